// recorder_file.h -- the recording's file: names, frames, audio placement and completion.
//
// User interface thread only (the demo thread waits inside the capture paint). The AVI writer
// does the file format; this turns captured 32-bit pictures into bottom-up 24-bit frames and
// the recorder's soundtrack copy into the audio chunk due before each frame.
#pragma once

#include "record/avi/avi_file.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kRecordNameAttempts = 10000;
constexpr char kRecordFailedMessage[] = "Recording failed (file write, rendering, or size limit).\n"
                                        "Any partial output has been kept with a .partial suffix.";

// The attempt-th candidate name: "Fenn-record-70.avi", then "Fenn-record-70-001.avi", ...;
// writes finalName and partialName of the recorder.
void recorderNameAttempt(uint32_t attempt);

// Allocates the frame buffer, then has createFile create the recording's file and writes the AVI
// header into it. False (and the recording failed) when any step fails. The memory comes first:
// a file created for a recording that cannot run would stay behind empty and take its name.
bool recorderBeginFile(bool (*createFile)(AviFile* file));

// Writes the audio up to the start of the next frame, then the picture (width x height pixels
// 0x00RRGGBB, top row first) as that frame.
void recorderWriteFrame(const uint32_t* pixels);

// Converts a picture into frameBuffer: rows bottom first, blue, green, red, padding kept zero.
void recorderConvertFrame(const uint32_t* pixels);

// Writes the silence and song of the recording clock from audioFramesWritten up to target.
void recorderWriteAudio(uint64_t target);

// Writes the last frame's audio (unless the recording failed), completes the indexes and totals
// and closes the file. False when the recording has failed.
bool recorderCompleteFile();

// Frees the frame buffer and the writer's index lists; safe to call twice.
void recorderReleaseFile();
