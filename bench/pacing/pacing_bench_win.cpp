// pacing_bench_win.cpp -- how close the real retrace wait keeps hand-offs to the 70 Hz schedule.
//
// Runs the program's own waitRetrace() with the Windows clock (timeGetTime, Sleep(1),
// timeBeginPeriod(1)) for ten seconds, timing every hand-off with the performance counter, and
// prints the mean and worst deviation from the ideal schedule of 14 2/7 ms per frame. For
// comparison it runs a naive pacer in the same process: Sleep(14) between frames, which is what
// a 70 Hz loop without a deadline does.
#include "bench/bench_timing.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/frame/pacing_host.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPeriodMs = 1000.0 / 70.0;
constexpr int kSeconds = 10;
constexpr int kFrames = kSeconds * 70;

std::vector<double> handOffMs; // performance-counter time of each hand-off

struct Deviation { double mean, p99, worst; };

// Deviation of each hand-off from start + n x 14 2/7 ms, where start is the first hand-off.
Deviation measure(const std::vector<double>& times)
{
    std::vector<double> offsets;
    double sum = 0;
    for (size_t n = 0; n < times.size(); ++n) {
        offsets.push_back(std::fabs(times[n] - times[0] - double(n) * kPeriodMs));
        sum += offsets.back();
    }
    std::sort(offsets.begin(), offsets.end());
    return {sum / double(offsets.size()), offsets[offsets.size() * 99 / 100], offsets.back()};
}

} // namespace

// The pacing's outside world for a single-threaded run: no window, no sound, no recording.
void pacingLockFrame() {}
void pacingUnlockFrame() {}
void pacingRequestRepaint() { handOffMs.push_back(nowMs()); }
void pacingPausePlayback() {}
void pacingResumePlayback() {}
uint64_t pacingRecordingClock() { return 0; }
uint32_t pacingRecordingSampleRate() { return 44100; }
void pacingRecordStep() {}
void pacingEndThread() { ExitProcess(1); }

int main()
{
    timeBeginPeriod(1);
    handOffMs.reserve(kFrames);
    beginFramePacing();
    for (int frame = 0; frame < kFrames; ++frame)
        waitRetrace();
    const Deviation ours = measure(handOffMs);

    std::vector<double> naive;
    naive.reserve(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        naive.push_back(nowMs());
        Sleep(14);
    }
    const Deviation plain = measure(naive);
    timeEndPeriod(1);

    std::printf("pacing: %d frames at 70 Hz with timeGetTime and Sleep(1)\n", kFrames);
    std::printf("  retrace wait:    mean deviation %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", ours.mean,
                ours.p99, ours.worst);
    std::printf("  naive Sleep(14): mean deviation %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", plain.mean,
                plain.p99, plain.worst);
    std::printf("  ratio (ours / naive, mean): %.3f\n", ours.mean / plain.mean);
    return 0;
}
