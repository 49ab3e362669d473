// fake_wave_out.cpp -- the audio output's outside world, simulated.
#include "tests/audio/fake_wave_out.h"

#include "audio/output/wave_out.h"

// Replaces the wave device, lock and performance counter with functions that read and write one
// global record. Tests set its switches and clock values, the audio code calls the functions, and
// the tests then inspect the log and the last volume.
FakeWaveOut fakeWave;

void waveLockCreate() {}
void waveLockEnter() { ++fakeWave.lockDepth; }
void waveLockLeave() { --fakeWave.lockDepth; }
uint64_t waveCounterNow() { return fakeWave.counter; }
uint64_t waveCounterFrequency() { return fakeWave.frequency; }

bool waveDeviceOpen(uint32_t)
{
    // Logged before the result is known, so refused opens appear in the log too.
    fakeWave.calls.push_back("open");
    return fakeWave.deviceAvailable;
}

void waveDeviceClose() { fakeWave.calls.push_back("close"); }

bool waveDevicePrepare(const void*, uint32_t)
{
    fakeWave.calls.push_back("prepare");
    // A failed prepare leaves nothing to unprepare, so a following reset logs plain "reset".
    fakeWave.prepared = fakeWave.prepareWorks;
    return fakeWave.prepareWorks;
}

bool waveDeviceWrite()
{
    fakeWave.calls.push_back("write");
    return fakeWave.writeWorks;
}

void waveDeviceReset()
{
    fakeWave.calls.push_back(fakeWave.prepared ? "reset+unprepare" : "reset");
    fakeWave.prepared = false;
}

void waveDevicePause() { fakeWave.calls.push_back("pause"); }
void waveDeviceRestart() { fakeWave.calls.push_back("restart"); }

// Position queries are not logged, so a test can poll without disturbing the expected call list.
bool waveDevicePosition(uint32_t* samples)
{
    *samples = fakeWave.devicePosition;
    return fakeWave.positionWorks;
}

bool waveDeviceSetVolume(uint32_t levels)
{
    fakeWave.calls.push_back("volume");
    fakeWave.lastVolume = levels;
    return true;
}
