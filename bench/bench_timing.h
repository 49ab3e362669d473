// bench_timing.h -- what every benchmark here needs to turn runs into figures.
#pragma once

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include "app/performance_counter_win.h"

// Milliseconds on the high-resolution counter.
inline double nowMs()
{
    return double(performanceCounterNow()) * 1000.0 / double(performanceCounterFrequency());
}
#endif

// The middle value of a run's times: one slow run, as the machine does other work, does not move it.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
