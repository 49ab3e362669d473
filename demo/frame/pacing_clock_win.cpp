// pacing_clock_win.cpp -- the frame pacing's clocks and sleep: timeGetTime, Sleep and the
// performance counter. With timeBeginPeriod(1) in force both tick in milliseconds.
#include "demo/frame/pacing_host.h"

#include "app/performance_counter_win.h"

#include <windows.h>
#include <mmsystem.h>

uint32_t pacingTimeMs() { return timeGetTime(); }

void pacingSleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

uint64_t pacingCounter() { return performanceCounterNow(); }

uint64_t pacingCounterFrequency() { return performanceCounterFrequency(); }
