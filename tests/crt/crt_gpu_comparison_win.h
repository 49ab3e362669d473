// crt_gpu_comparison_win.h -- one frame through the CRT chain on the device and through the CPU
// reference, compared bit for bit; shared by the Windows test programs of the chain.
#pragma once

#include <cstdint>

#include "tests/crt/crt_test_pictures.h"

// Prepares picture for an output of ow x oh, runs the GPU chain and the reference on the same
// frame and compares the pictures (and the history with persistence). Prints what differs.
bool frameMatches(const TestPicture& picture, uint32_t ow, uint32_t oh, bool paused, uint32_t runCount);

// The test programs' tally: check() counts a case and prints "FAIL what" when it does not hold;
// checksFinished() prints how many held (after the given words) and gives the exit code, 0 when
// all did.
void check(bool ok, const char* what);
int checksFinished(const char* held);

// Sets the six GPU effect switches from bits 0-5 (glow, bloom, persistence, colour bleeding,
// chromatic separation, RGB mask) and the two geometry switches.
void setSwitches(uint32_t gpuSwitches, bool scanlines, bool distortion);
