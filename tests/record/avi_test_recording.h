// avi_test_recording.h -- writes a recording the way the recorder orders it: the audio of the
// previous frame's span before each frame after the first, one more audio chunk at the end.
// Pixels and samples follow a pattern each test can recompute.
#pragma once

#include "record/avi/avi_writer.h"

#include <cstdint>
#include <vector>

// Blue, green, red of pixel (x, y) of frame k, y counted from the top.
uint8_t testPixelByte(uint32_t k, uint32_t x, uint32_t y, uint32_t channel);
// Left (0) or right (1) sample at sample frame s.
int16_t testSample(uint64_t s, uint32_t channel);

// Frame k in the file's layout: bottom row first, rows padded with zeros.
std::vector<uint8_t> testFrame(const AviFormat& format, uint32_t k);

// The sample frame where output frame k starts.
uint64_t testFrameStart(const AviFormat& format, uint32_t k);

struct TestRecordingResult {
    uint32_t framesWritten = 0;
    uint32_t audioFramesWritten = 0;
    bool refused = false; // the writer refused a frame: the file was full
};

// What the frames of a test recording show.
enum class TestPictures {
    EachItsOwn, // frame k is testFrame(format, k)
    FirstOnly,  // every frame is frame 0's picture: for speed where only sizes and positions matter
    Blank,      // every frame is all zeros: a sparse file keeps long recordings cheap on disk
};

// Opens, writes frames (fewer if the writer refuses one) and completes.
TestRecordingResult writeTestRecording(const AviFile& file, const AviFormat& format, uint32_t frames,
                                       TestPictures pictures = TestPictures::EachItsOwn);
