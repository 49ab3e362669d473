// avi_writer.h -- OpenDML (AVI 2.0) files of uncompressed 24-bit video and 16-bit stereo PCM.
//
// One process-wide writer, used by the recording on the user interface thread. Stream 0 is
// video ("00db" chunks, rows bottom first, each row padded to 4 bytes), stream 1 is audio ("01wb"
// chunks). The first RIFF "AVI " carries a fixed header of 131,728 bytes with a super index of
// 4,096 slots per stream; whenever the current RIFF would pass 256 MiB the writer closes it with
// its standard indexes ("ix00" and "ix01" at the end of its "movi" list, "idx1" after that list in
// the first RIFF) and continues in a RIFF "AVIX". Nothing already written ever moves: only sizes,
// counts and index slots are patched.
//
// Failures are sticky (aviWriter.failed) and the writer carries on, so a file that failed still
// receives as much of its index structure and totals as can be written.
#pragma once

#include "record/avi/avi_file.h"

#include <cstdint>

constexpr uint64_t kAviHeaderBytes = 131728;        // the first RIFF's fixed header, up to the first chunk
constexpr uint64_t kAviFirstMoviStart = 131716;     // position of the first "movi" list header
constexpr uint64_t kAviSegmentLimit = 268435456;    // 256 MiB: the largest RIFF we let grow
constexpr uint64_t kAviSegmentHeadroom = 1048576;   // room kept besides the indexes (headers, the last audio)
constexpr uint32_t kAviSuperIndexSlots = 4096;      // RIFF segments one file can hold

// Fixed positions in the header that are patched later.
constexpr uint64_t kAviMainTotalFramesAt = 48;       // avih dwTotalFrames: frames of the first RIFF
constexpr uint64_t kAviVideoLengthAt = 140;          // stream 0 dwLength
constexpr uint64_t kAviVideoSuperIndexAt = 220;      // stream 0 "indx" data
constexpr uint64_t kAviAudioLengthAt = 65832;        // stream 1 dwLength
constexpr uint64_t kAviAudioSuperIndexAt = 65888;    // stream 1 "indx" data
constexpr uint64_t kAviExtendedTotalFramesAt = 131468; // dmlh total frames over all RIFFs

struct AviFormat {
    uint32_t fps = 0;        // video frames per second, 1..240
    uint32_t width = 0;      // pixels, 16..8192
    uint32_t height = 0;
    uint32_t sampleRate = 0; // audio sample frames per second
};

struct AviIndexEntry {
    uint64_t chunkPos; // file position of the chunk header
    uint32_t dataSize; // the chunk's data size
    uint32_t duration; // 1 for a video frame, sample frames for an audio chunk
};

// One stream's chunks in the current RIFF segment.
struct AviIndexList {
    AviIndexEntry* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;    // 1,024 at the first entry, doubled when full
    uint32_t durationSum = 0; // frames or sample frames in this segment
};

struct AviWriter {
    AviFile file;                     // the open file; close() has not been called while isOpen
    uint32_t isOpen = 0;
    uint32_t failed = 0;              // sticky: any write, seek, position, size or memory failure
    uint32_t segmentOpen = 0;         // a RIFF is being filled (clear once the file is full)
    AviFormat format;
    uint32_t frameStride = 0;         // bytes per video row: width x 3 rounded up to 4
    uint32_t frameBytes = 0;          // frameStride x height
    uint64_t riffStart = 0;           // position of the current "RIFF" header
    uint64_t moviStart = 0;           // position of the current "movi" list header
    uint32_t segmentsDone = 0;        // RIFF segments completed
    uint32_t firstSegmentFrames = 0;  // video frames in the first RIFF, known when it is completed
    uint32_t videoFramesWritten = 0;  // video chunks written so far
    AviIndexList lists[2];            // stream 0 (video) and stream 1 (audio)
};

extern AviWriter aviWriter;

enum AviVideoResult {
    AviVideoWritten,  // the frame is in the file
    AviVideoFailed,   // the frame counts, but writing it failed
    AviVideoRefused,  // the file is full (4,096 RIFFs): the frame was not written
};

// Row length of a 24-bit frame, padded to a multiple of 4 bytes.
uint32_t aviFrameStride(uint32_t width);

// Takes the file over and writes the fixed header up to the first "movi" list. False on failure
// (the file then stays with the writer: aviComplete still closes it).
bool aviOpen(const AviFile& file, const AviFormat& format);

// One "01wb" chunk of sampleFrames frames of interleaved 16-bit stereo.
bool aviWriteAudio(const int16_t* samples, uint32_t sampleFrames);

// One "00db" chunk of frameBytes bytes, bottom row first. Starts a new RIFF first when this
// frame would take the current one past 256 MiB.
AviVideoResult aviWriteVideo(const uint8_t* frame);

// Completes the current RIFF and its indexes, patches the totals and closes the file. False
// when this or anything before it failed.
bool aviComplete(uint32_t videoFrames, uint32_t audioFrames);

// Frees the index lists and forgets the file; safe to call twice.
void aviRelease();
