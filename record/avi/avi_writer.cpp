// avi_writer.cpp -- OpenDML AVI: the fixed header, data chunks, RIFF segments and their indexes.
#include "record/avi/avi_writer.h"

#include <cstdlib>
#include <cstring>

AviWriter aviWriter;

namespace {

constexpr uint32_t kAvihFlags = 0x110;          // AVIF_HASINDEX | AVIF_ISINTERLEAVED
constexpr uint32_t kIdx1KeyFrame = 0x10;        // AVIIF_KEYFRAME
constexpr uint32_t kSuperIndexDataBytes = 65560; // 24-byte head and 4,096 slots of 16 bytes
constexpr uint32_t kFirstIndexCapacity = 1024;
constexpr uint32_t kVideoStream = 0;
constexpr uint32_t kAudioStream = 1;

const char* const kChunkIds[2] = {"00db", "01wb"};
const char* const kStandardIndexIds[2] = {"ix00", "ix01"};
const uint64_t kSuperIndexAt[2] = {kAviVideoSuperIndexAt, kAviAudioSuperIndexAt};

AviWriter& w = aviWriter;

void fail()
{
    w.failed = 1;
}

// The current position; a failed report counts as position 0.
uint64_t position()
{
    const int64_t at = w.file.tell(w.file.context);
    if (at < 0) {
        fail();
        return 0;
    }
    return uint64_t(at);
}

void writeBytes(const void* data, size_t size)
{
    if (!w.file.write(w.file.context, data, size))
        fail();
}

void seekTo(uint64_t at)
{
    if (!w.file.seek(w.file.context, at))
        fail();
}

void write8(uint8_t value)
{
    writeBytes(&value, 1);
}

void write16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    writeBytes(bytes, 2);
}

void write32(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    writeBytes(bytes, 4);
}

void write64(uint64_t value)
{
    write32(uint32_t(value));
    write32(uint32_t(value >> 32));
}

void writeCode(const char* code)
{
    writeBytes(code, 4);
}

void writeZeros(size_t count)
{
    static const uint8_t zeros[4096] = {};
    while (count > 0) {
        const size_t step = count < sizeof zeros ? count : sizeof zeros;
        writeBytes(zeros, step);
        count -= step;
    }
    if (w.file.hasError(w.file.context))
        fail();
}

void patch32(uint64_t at, uint32_t value)
{
    const uint64_t back = position();
    seekTo(at);
    write32(value);
    seekTo(back);
}

uint64_t beginChunk(const char* code)
{
    const uint64_t at = position();
    writeCode(code);
    write32(0);
    return at;
}

uint64_t beginList(const char* type)
{
    const uint64_t at = beginChunk("LIST");
    writeCode(type);
    return at;
}

void endChunk(uint64_t at)
{
    const uint64_t end = position();
    const uint64_t size = end >= at + 8 ? end - at - 8 : 0;
    if (size >= (uint64_t(1) << 32)) { // a chunk size has 32 bits
        fail();
        return;
    }
    patch32(at + 4, uint32_t(size));
    if (size & 1)
        write8(0);
}

void writeChunkHeader(const char* code, uint32_t size)
{
    writeCode(code);
    write32(size);
}

void addIndexEntry(uint32_t stream, uint64_t chunkPos, uint32_t dataSize, uint32_t duration)
{
    AviIndexList& list = w.lists[stream];
    if (list.count == list.capacity) {
        const uint32_t capacity = list.capacity ? list.capacity * 2 : kFirstIndexCapacity;
        void* grown = capacity > list.capacity ? std::realloc(list.entries, size_t(capacity) * sizeof(AviIndexEntry))
                                               : nullptr;
        if (!grown) { // the entry is lost, so the file's indexes would be wrong
            fail();
            return;
        }
        list.entries = static_cast<AviIndexEntry*>(grown);
        list.capacity = capacity;
    }
    list.entries[list.count++] = AviIndexEntry{chunkPos, dataSize, duration};
    list.durationSum += duration;
}

void writeMainHeader()
{
    const AviFormat& f = w.format;
    writeChunkHeader("avih", 56);
    write32(1000000 / f.fps);
    write32(w.frameBytes * f.fps + f.sampleRate * 4); // 32-bit arithmetic, as the field is
    write32(0);
    write32(kAvihFlags);
    write32(0); // total frames of the first RIFF, patched
    write32(0);
    write32(2);
    write32(w.frameBytes);
    write32(f.width);
    write32(f.height);
    writeZeros(16);
}

void writeStreamHeader(const char* type, const char* handler, uint32_t scale, uint32_t rate,
                       uint32_t bufferSize, uint32_t sampleSize, uint16_t right, uint16_t bottom)
{
    writeChunkHeader("strh", 56);
    writeCode(type);
    if (handler)
        writeCode(handler);
    else
        write32(0);
    write32(0);       // dwFlags
    write16(0);       // wPriority
    write16(0);       // wLanguage
    write32(0);       // dwInitialFrames
    write32(scale);
    write32(rate);
    write32(0);       // dwStart
    write32(0);       // dwLength, patched
    write32(bufferSize);
    write32(0xFFFFFFFF); // dwQuality: default
    write32(sampleSize);
    write16(0);
    write16(0);
    write16(right);
    write16(bottom);
}

void writeSuperIndex(uint32_t stream)
{
    writeChunkHeader("indx", kSuperIndexDataBytes);
    write16(4); // wLongsPerEntry
    write8(0);  // bIndexSubType
    write8(0);  // AVI_INDEX_OF_INDEXES
    write32(0); // entries in use, patched after each segment
    writeCode(kChunkIds[stream]);
    writeZeros(12 + 16 * size_t(kAviSuperIndexSlots));
}

void writeHeader()
{
    const AviFormat& f = w.format;
    w.riffStart = beginChunk("RIFF");
    writeCode("AVI ");
    writeChunkHeader("LIST", 131696);
    writeCode("hdrl");
    writeMainHeader();

    writeChunkHeader("LIST", 65684);
    writeCode("strl");
    writeStreamHeader("vids", "DIB ", 1, f.fps, w.frameBytes, 0, uint16_t(f.width), uint16_t(f.height));
    writeChunkHeader("strf", 40); // BITMAPINFOHEADER
    write32(40);
    write32(f.width);
    write32(f.height); // positive: bottom row first
    write16(1);
    write16(24);
    write32(0); // BI_RGB
    write32(w.frameBytes);
    writeZeros(16);
    writeSuperIndex(kVideoStream);

    writeChunkHeader("LIST", 65660);
    writeCode("strl");
    writeStreamHeader("auds", nullptr, 4, f.sampleRate * 4, f.sampleRate * 4, 4, 0, 0);
    writeChunkHeader("strf", 16); // WAVEFORMATEX without cbSize
    write16(1); // PCM
    write16(2);
    write32(f.sampleRate);
    write32(f.sampleRate * 4);
    write16(4);
    write16(16);
    writeSuperIndex(kAudioStream);

    writeChunkHeader("LIST", 260);
    writeCode("odml");
    writeChunkHeader("dmlh", 248);
    write32(0); // total frames over all RIFFs, patched
    writeZeros(244);

    w.moviStart = beginList("movi");
    if (position() != kAviHeaderBytes)
        fail();
}

void startSegment()
{
    w.riffStart = beginChunk("RIFF");
    writeCode("AVIX");
    w.moviStart = beginList("movi");
    w.segmentOpen = 1;
}

void writeStandardIndex(uint32_t stream)
{
    const AviIndexList& list = w.lists[stream];
    const uint64_t at = beginChunk(kStandardIndexIds[stream]);
    write16(2); // wLongsPerEntry
    write8(0);  // bIndexSubType
    write8(1);  // AVI_INDEX_OF_CHUNKS
    write32(list.count);
    writeCode(kChunkIds[stream]);
    write64(w.riffStart);
    write32(0);
    for (uint32_t i = 0; i < list.count; ++i) {
        const AviIndexEntry& entry = list.entries[i];
        write32(uint32_t(entry.chunkPos - w.riffStart + 8)); // the data, relative to the RIFF
        write32(entry.dataSize); // bit 31 clear: every chunk is a key frame
    }
    endChunk(at);
    const uint64_t length = position() - at;

    const uint64_t countAt = kSuperIndexAt[stream] + 4;
    const uint64_t back = position();
    seekTo(countAt + 20 + 16 * uint64_t(w.segmentsDone));
    write64(at);
    write32(uint32_t(length));
    write32(list.durationSum);
    seekTo(back);
    patch32(countAt, w.segmentsDone + 1);
}

void writeLegacyIndex()
{
    const uint64_t at = beginChunk("idx1");
    const AviIndexList& video = w.lists[kVideoStream];
    const AviIndexList& audio = w.lists[kAudioStream];
    for (uint32_t i = 0; i < video.count; ++i) {
        const AviIndexList* pair[2] = {&video, &audio};
        for (uint32_t stream = 0; stream < 2; ++stream) {
            if (i >= pair[stream]->count)
                continue;
            const AviIndexEntry& entry = pair[stream]->entries[i];
            writeCode(kChunkIds[stream]);
            write32(kIdx1KeyFrame);
            write32(uint32_t(entry.chunkPos - (w.moviStart + 8))); // the chunk, relative to "movi"
            write32(entry.dataSize);
        }
    }
    endChunk(at);
}

// Bytes the current segment's indexes take once it holds videoEntries frames and audioEntries
// audio chunks: "ix00" and "ix01" with 8 bytes an entry, and in the first RIFF "idx1" with 16.
uint64_t segmentIndexBytes(uint64_t videoEntries, uint64_t audioEntries)
{
    uint64_t bytes = 2 * (8 + 24) + 8 * (videoEntries + audioEntries);
    if (w.segmentsDone == 0)
        bytes += 8 + 16 * (videoEntries + audioEntries);
    return bytes;
}

void finishSegment()
{
    // Slot 4,096 does not exist: past it the index would overwrite the audio stream's header.
    if (w.segmentsDone >= kAviSuperIndexSlots) {
        fail();
        return;
    }
    // The standard indexes close the "movi" list from inside it, as other writers place them:
    // MediaInfo, finding them after the list instead, reports the sound of a file of several
    // RIFFs short.
    writeStandardIndex(kVideoStream);
    writeStandardIndex(kAudioStream);
    endChunk(w.moviStart);
    if (w.segmentsDone == 0) {
        w.firstSegmentFrames = w.videoFramesWritten;
        writeLegacyIndex();
    }
    endChunk(w.riffStart);
    for (AviIndexList& list : w.lists) {
        list.count = 0;
        list.durationSum = 0;
    }
    ++w.segmentsDone;
    w.segmentOpen = 0;
}

} // namespace

uint32_t aviFrameStride(uint32_t width)
{
    return (width * 3 + 3) & ~uint32_t(3);
}

bool aviOpen(const AviFile& file, const AviFormat& format)
{
    aviRelease();
    w.file = file;
    w.isOpen = 1;
    w.format = format;
    w.frameStride = aviFrameStride(format.width);
    w.frameBytes = w.frameStride * format.height;
    writeHeader();
    w.segmentOpen = 1;
    return !w.failed;
}

bool aviWriteAudio(const int16_t* samples, uint32_t sampleFrames)
{
    if (!w.segmentOpen) {
        fail();
        return false;
    }
    const uint64_t bytes = uint64_t(sampleFrames) * 4;
    if (bytes >= (uint64_t(1) << 32)) {
        fail();
        return false;
    }
    const uint64_t at = position();
    writeChunkHeader(kChunkIds[kAudioStream], uint32_t(bytes));
    writeBytes(samples, size_t(bytes));
    addIndexEntry(kAudioStream, at, uint32_t(bytes), sampleFrames);
    return !w.failed;
}

AviVideoResult aviWriteVideo(const uint8_t* frame)
{
    if (!w.segmentOpen) {
        fail();
        return AviVideoRefused;
    }
    const uint64_t at = position();
    const uint64_t used = at > w.riffStart ? at - w.riffStart : 0;
    const uint64_t audioPerFrame = w.format.sampleRate * 4 / w.format.fps;
    // The indexes grow with the frames (48 bytes a frame in the first RIFF): at hundreds of frames
    // a second they alone pass any fixed reserve. Room is kept for them as they will be with this
    // frame and the audio chunk that follows it.
    const uint64_t indexes = segmentIndexBytes(uint64_t(w.lists[kVideoStream].count) + 1,
                                               uint64_t(w.lists[kAudioStream].count) + 1);
    if (used + w.frameBytes + audioPerFrame + kAviSegmentHeadroom + indexes > kAviSegmentLimit &&
        w.lists[kVideoStream].count > 0) {
        finishSegment();
        if (w.segmentsDone >= kAviSuperIndexSlots) { // the super indexes are full
            fail();
            return AviVideoRefused;
        }
        startSegment();
    }
    const uint64_t chunkAt = position();
    writeChunkHeader(kChunkIds[kVideoStream], w.frameBytes);
    writeBytes(frame, w.frameBytes);
    addIndexEntry(kVideoStream, chunkAt, w.frameBytes, 1);
    ++w.videoFramesWritten;
    return w.failed ? AviVideoFailed : AviVideoWritten;
}

bool aviComplete(uint32_t videoFrames, uint32_t audioFrames)
{
    if (!w.isOpen)
        return false;
    if (w.segmentOpen)
        finishSegment();
    patch32(kAviMainTotalFramesAt, w.firstSegmentFrames);
    patch32(kAviExtendedTotalFramesAt, videoFrames);
    patch32(kAviVideoLengthAt, videoFrames);
    patch32(kAviAudioLengthAt, audioFrames);
    w.isOpen = 0;
    if (!w.file.close(w.file.context))
        fail();
    return !w.failed;
}

void aviRelease()
{
    if (w.isOpen)
        w.file.close(w.file.context);
    for (AviIndexList& list : w.lists)
        std::free(list.entries);
    w = AviWriter{};
}
