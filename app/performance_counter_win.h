// performance_counter_win.h -- the high-resolution counter as 64-bit unsigned values.
// Shared by the frame pacing's work meter and the audio output's counter clock.
#pragma once

#include <windows.h>

#include <cstdint>

inline uint64_t performanceCounterNow()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return uint64_t(now.QuadPart);
}

inline uint64_t performanceCounterFrequency()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return uint64_t(frequency.QuadPart);
}
