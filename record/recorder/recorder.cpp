// recorder.cpp -- the recorder's state and clock.
#include "record/recorder/recorder.h"

#include <cstdlib>

// Holds the single recorder state and moves its clock, which counts audio sample frames instead of
// real time. Arming comes first, because taking the soundtrack checks the stored size and derives
// the tail length from the stored rate of frames. Taking the soundtrack also sets the sample rate
// from which later clock values are computed. Music marks are then read off that clock, so the
// song can be placed in the file.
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
    // Computed from the whole count, so rounding never adds up: at 48,000 samples per second,
    // frames 1, 2 and 3 give 685, 1371 and 2057. It also replaces the output frame's time that
    // recorderRequestCapture left in the clock.
    recorder.clockSamples = uint64_t(k) * recorder.sampleRate / kDemoFramesPerSecond;
}

void recorderStartAtDemoFrame(uint32_t frame)
{
    recorder.demoFramesStepped = frame;
    recorder.firstDemoFrame = frame;
    recorder.clockBase = uint64_t(frame) * recorder.sampleRate / kDemoFramesPerSecond;
    recorder.clockSamples = recorder.clockBase;
    // Must come after recorderSetSoundtrack, which sets the tail to fps x 5.
    recorder.tailFrameCount = 0;
}

void recorderMusicStarted(uint64_t songFrame)
{
    // Where the song's first frame lies on the clock, even when it started further on.
    recorder.musicStart = recorder.clockSamples - songFrame;
    recorder.musicStop = kClockNever;
}

void recorderMusicStopped()
{
    if (recorder.musicStop == kClockNever)
        recorder.musicStop = recorder.clockSamples;
}

bool recorderSetSoundtrack(const int16_t* pcm, uint32_t frames, uint32_t sampleRate)
{
    recorder.sampleRate = sampleRate;
    if (recorder.recordWidth == 0 || recorder.recordWidth > kRecordMaxSize || recorder.recordHeight == 0 ||
        recorder.recordHeight > kRecordMaxSize)
        return false;
    recorder.soundtrackFrames = frames;
    recorder.tailFrameCount = recorder.fps * 5;
    recorderReleaseSoundtrack();
    // The zeroed block is already the silence needed when music is off.
    recorder.soundtrackCopy = static_cast<int16_t*>(std::calloc(size_t(frames) * 2, sizeof(int16_t)));
    if (!recorder.soundtrackCopy)
        return false;
    if (recorder.musicEnabled) {
        for (size_t i = 0; i < size_t(frames) * 2; ++i) // truncating toward zero, as C++ division does
            recorder.soundtrackCopy[i] = int16_t(int32_t(pcm[i]) * int32_t(recorder.musicVolumePercent) / 100);
    }
    return true;
}

void recorderReleaseSoundtrack()
{
    std::free(recorder.soundtrackCopy);
    recorder.soundtrackCopy = nullptr;
}
