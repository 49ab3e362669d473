// fake_pacing_host.h -- a simulated clock, sleep, counter and frame lock for the pacing tests.
//
// Time moves only when the code under test sleeps or when a test says work was done. Every
// call that matters is logged, so a test can check order as well as timing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ThreadEnded {}; // thrown by pacingEndThread: the test's stand-in for ExitThread

struct FakePacingHost {
    uint32_t nowMs = 0;                    // the millisecond clock
    uint64_t counterPerMs = 1000;          // the counter runs at 1 MHz
    uint64_t counterExtra = 0;             // counter ticks added by doWork() beyond whole ms
    std::vector<uint32_t> handOffTimes;    // clock at every repaint request
    std::vector<std::string> events;       // "lock", "unlock", "repaint", "pause", "resume", "step"
    uint32_t lockDepth = 0;
    uint32_t sleeps = 0;
    std::function<void(uint32_t sleptMs)> onSleep; // lets a test flip flags while the code sleeps

    void reset(); // also: no quit, no pause, not recording
    void doWork(uint32_t milliseconds) { nowMs += milliseconds; }
};

extern FakePacingHost fakeHost;
