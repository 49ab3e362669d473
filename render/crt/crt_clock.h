// crt_clock.h -- the clock the persistence afterglow fades with.
//
// The emulated millisecond clock of the frame pacing (demo/frame/pacing.h): timeGetTime, or the
// recording's own time in recording mode, so trails in a recording do not depend on how fast
// it is made. Declared here so the CRT preparation needs nothing else from the demo engine;
// tests supply their own.
#pragma once

#include <cstdint>

uint32_t clockMs();
