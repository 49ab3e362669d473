// fake_recorder_host.cpp -- captures without a window.
#include "tests/record/fake_recorder_host.h"

#include "record/recorder/recorder.h"
#include "record/recorder/recorder_file.h"
#include "record/recorder/recorder_host.h"

// Serves the recorder's paint request with a computed picture, has the in-memory file opened at
// the first capture, and logs what each paint saw in this one object shared with the tests.
FakeRecorderHost fakeRecorderHost;

namespace {

bool createFakeFile(AviFile* file)
{
    ++fakeRecorderHost.filesCreated;
    *file = fakeRecorderHost.file.file();
    return true;
}

} // namespace

uint32_t fakePicturePixel(uint32_t demoFrame, uint32_t x, uint32_t y)
{
    return (demoFrame & 0xFFFF) | uint32_t(uint8_t(x + y)) << 16 | 0xAA000000u;
}

void recorderHostCapturePaint()
{
    FakeRecorderHost& host = fakeRecorderHost;
    if (!host.paints)
        return;
    const uint32_t demoFrame = recorder.demoFramesStepped + 1;
    // Logged before the file is begun, so a paint whose frame buffer cannot be allocated still
    // counts as one capture with no file created.
    host.captures.push_back({demoFrame, recorder.clockSamples});
    if (!recorder.fileOpen && !recorderBeginFile(createFakeFile))
        return;
    std::vector<uint32_t> picture(size_t(recorder.recordWidth) * recorder.recordHeight);
    for (uint32_t y = 0; y < recorder.recordHeight; ++y)
        for (uint32_t x = 0; x < recorder.recordWidth; ++x)
            picture[size_t(y) * recorder.recordWidth + x] = fakePicturePixel(demoFrame, x, y);
    recorderWriteFrame(picture.data());
}
