// fake_recorder_host.h -- the capture paint as the recorder tests see it: a picture of the demo
// frame on screen, into a file kept in memory.
#pragma once

#include "tests/record/avi_test_files.h"

#include <cstdint>
#include <vector>

struct FakeCapture {
    uint32_t demoFrame;     // the demo frame on screen: demoFramesStepped + 1
    uint64_t clockSamples;  // the clock the paint saw
};

struct FakeRecorderHost {
    bool paints = true;                // false: the paint does not capture
    MemoryAviFile file;                // the recording's file
    uint32_t filesCreated = 0;         // times the recorder had the file created
    std::vector<FakeCapture> captures;
};

extern FakeRecorderHost fakeRecorderHost;

// The picture the fake paints for a demo frame: every pixel's blue and green hold its number.
uint32_t fakePicturePixel(uint32_t demoFrame, uint32_t x, uint32_t y);
