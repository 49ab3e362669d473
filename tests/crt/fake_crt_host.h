// fake_crt_host.h -- stand-ins for what the CRT preparation needs from the rest of the program
// in the native tests: a clock the test sets, and a runCrtChain() that runs the CPU reference
// and remembers what it was asked.
#pragma once

#include <cstdint>

#include "render/crt/crt_frame.h"

struct FakeCrtHost {
    uint32_t clockMs = 0;        // what clockMs() answers
    bool chainSucceeds = true;   // what runCrtChain() answers
    uint32_t chainRuns = 0;      // calls of runCrtChain()
    CrtFrame lastFrame = {};     // the frame of the latest call
};

extern FakeCrtHost fakeCrtHost;
