// fake_pacing_host.cpp -- the pacing's outside world, simulated.
#include "tests/pacing/fake_pacing_host.h"

#include "demo/frame/demo_control.h"
#include "demo/frame/pacing_host.h"
#include "record/recorder/recorder.h"

// Gives the pacing code a simulated clock, lock and playback, all kept in this one object.
// Sleeping moves the time forward at once, and calls are logged in order for tests to compare.
FakePacingHost fakeHost;

void FakePacingHost::reset()
{
    *this = FakePacingHost{};
    // These flags live outside the fake host, so the assignment above does not clear them.
    setFlag(demoControl.quitRequested, 0);
    setFlag(demoControl.paused, 0);
    demoControl.recordingMode = 0;
}

uint32_t pacingTimeMs() { return fakeHost.nowMs; }

void pacingSleepMs(uint32_t milliseconds)
{
    ++fakeHost.sleeps;
    // Moved before the hook runs, so the hook sees the time of waking.
    fakeHost.nowMs += milliseconds;
    if (fakeHost.onSleep)
        fakeHost.onSleep(milliseconds);
}

// Derived from the same milliseconds, so both clocks advance together.
uint64_t pacingCounter() { return uint64_t(fakeHost.nowMs) * fakeHost.counterPerMs + fakeHost.counterExtra; }
uint64_t pacingCounterFrequency() { return fakeHost.counterPerMs * 1000; }

void pacingLockFrame()
{
    ++fakeHost.lockDepth;
    fakeHost.events.push_back("lock");
}

void pacingUnlockFrame()
{
    --fakeHost.lockDepth;
    fakeHost.events.push_back("unlock");
}

void pacingRequestRepaint()
{
    fakeHost.handOffTimes.push_back(fakeHost.nowMs);
    fakeHost.events.push_back(fakeHost.lockDepth ? "repaint-under-lock" : "repaint");
}

void pacingPausePlayback() { fakeHost.events.push_back("pause"); }
void pacingResumePlayback() { fakeHost.events.push_back("resume"); }

uint64_t pacingRecordingClock() { return recordingClock(); }
uint32_t pacingRecordingSampleRate() { return recorder.sampleRate; }

void pacingRecordStep()
{
    fakeHost.events.push_back("step");
    recorderAdvanceDemoClock();
}

// Unwinds to the caller, which has to catch it.
void pacingEndThread() { throw ThreadEnded{}; }
