// offline_host.cpp -- what the pacing and the audio output ask of the system, without one.
//
// The pacing runs in recording mode: clockMs() is the sample clock, and each hand-off steps it.
// The audio output has no device, so its counter clock plays the song; the counter here is the
// same sample clock, so music and pictures stay in step exactly as in a recording.
#include "tools/preview/offline_host.h"

#include "audio/output/wave_out.h"
#include "demo/frame/pacing_host.h"
#include "tools/preview/offline_engine.h"

#include <chrono>

OfflineHost offlineHost;

// ---- pacing ------------------------------------------------------------------------------------

uint32_t pacingTimeMs() { return uint32_t(offlineHost.sampleClock * 1000 / kOfflineSampleRate); }
void pacingSleepMs(uint32_t) {}

// The render-work meter measures real work, so its counter is the machine's.
uint64_t pacingCounter()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count());
}
uint64_t pacingCounterFrequency() { return 1000000000; }

void pacingLockFrame() {}
void pacingUnlockFrame() {}
void pacingRequestRepaint() {}
void pacingPausePlayback() {}
void pacingResumePlayback() {}

uint64_t pacingRecordingClock() { return offlineHost.sampleClock; }
uint32_t pacingRecordingSampleRate() { return kOfflineSampleRate; }

void pacingRecordStep()
{
    const uint32_t frame = offlineHost.framesHandedOff++;
    offlineHost.sampleClock += kOfflineSamplesPerFrame;
    if (offlineHost.observer)
        offlineHost.observer(frame);
}

void pacingEndThread() { endOfflineRun(); }

// ---- the audio output's device: none, and the sample clock as its counter ---------------------

void waveLockCreate() {}
void waveLockEnter() {}
void waveLockLeave() {}
uint64_t waveCounterNow() { return offlineHost.sampleClock; }
uint64_t waveCounterFrequency() { return kOfflineSampleRate; }
bool waveDeviceOpen(uint32_t) { return false; }
void waveDeviceClose() {}
bool waveDevicePrepare(const void*, uint32_t) { return false; }
bool waveDeviceWrite() { return false; }
void waveDeviceReset() {}
void waveDevicePause() {}
void waveDeviceRestart() {}
bool waveDevicePosition(uint32_t*) { return false; }
bool waveDeviceSetVolume(uint32_t) { return false; }
