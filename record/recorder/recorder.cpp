// recorder.cpp -- the recorder's state and clock.
#include "record/recorder/recorder.h"

RecorderState recorder;

void recorderArm(const RecordRequest& request)
{
    recorder.recordingMode = request.requested ? 1 : 0;
    recorder.fps = request.fps;
    recorder.recordWidth = request.width;
    recorder.recordHeight = request.height;
}

void recorderSetMusic(bool enabled)
{
    recorder.musicEnabled = enabled ? 1 : 0;
    recorder.musicVolumePercent = 100;
}

uint64_t recordingClock()
{
    return recorder.clockSamples;
}

void recorderAdvanceDemoClock()
{
    const uint32_t k = recorder.demoFramesStepped + 1;
    recorder.demoFramesStepped = k;
    recorder.clockSamples = uint64_t(k) * recorder.sampleRate / kDemoFramesPerSecond;
}

void recorderMusicStarted()
{
    recorder.musicStart = recorder.clockSamples;
    recorder.musicStop = kClockNever;
}

void recorderMusicStopped()
{
    if (recorder.musicStop == kClockNever)
        recorder.musicStop = recorder.clockSamples;
}
