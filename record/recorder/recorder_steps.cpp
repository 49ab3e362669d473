// recorder_steps.cpp -- which output frames are due, on the demo's and the interlude's clock.
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_host.h"

void recorderRequestCapture()
{
    // Anything the paint reads from the clock sees the output frame's own time.
    recorder.clockSamples = recorder.clockBase + uint64_t(recorder.framesWritten) * recorder.sampleRate / recorder.fps;
    recorderHostCapturePaint();
}

bool recorderStepDemo()
{
    const uint64_t k = uint64_t(recorder.demoFramesStepped) + 1 - recorder.firstDemoFrame;
    // Output frame n is due while n / fps lies before demo frame k's start, k / 70: at 60 frames
    // per second every seventh demo frame is passed over, at 140 each is captured twice.
    while (!recorder.recordingFailed && uint64_t(recorder.framesWritten) * kDemoFramesPerSecond < k * recorder.fps) {
        const uint32_t before = recorder.framesWritten;
        recorderRequestCapture();
        if (recorder.framesWritten == before) // the paint did not capture
            recorder.recordingFailed = 1;
    }
    recorderAdvanceDemoClock();
    return !recorder.recordingFailed;
}

void recorderBeginTail()
{
    if (recorder.recordingFailed)
        return;
    recorder.tailStartFrame = recorder.framesWritten;
    recorder.clockSamples = recorder.clockBase + uint64_t(recorder.framesWritten) * recorder.sampleRate / recorder.fps;
}

bool recorderTailStep()
{
    const uint64_t end = uint64_t(recorder.tailStartFrame) + recorder.tailFrameCount;
    if (recorder.recordingFailed || recorder.framesWritten >= end)
        return false;
    const uint32_t before = recorder.framesWritten;
    recorderRequestCapture();
    if (recorder.framesWritten == before) {
        recorder.recordingFailed = 1;
        return false;
    }
    return recorder.framesWritten < end;
}
