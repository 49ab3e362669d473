// crt_bench_win.cpp -- time of the CRT chain on the Direct3D 11 device (uploads, all passes
// and the readback) against the CPU reference on the same frames, all effects on, at the
// default window size and larger ones.
//
// Prints, per output size, the median milliseconds per frame of each, the frames per second
// and the ratio reference / GPU (above 1: the GPU chain is faster). The two are run
// alternately so both see the same machine load. Then the memory the chain needs at a screen's
// size and at a large recording size: its buffers on the device, its own blocks and the
// preparation's on the processor, and the process's peak (under Wine the software device's
// buffers live in the process too).
#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "bench/bench_timing.h"
#include "render/crt/crt_preparation.h"
#include "render/crt/crt_reference.h"
#include "render/settings/crt_settings.h"
#include "tests/crt/crt_gpu_test_host_win.h"
#include "tests/crt/crt_test_pictures.h"

namespace {

constexpr int kRuns = 25;

double mebibytes(uint64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

uint64_t processPeakBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.PeakWorkingSetSize;
}

// One frame at each size, the largest last (the process's peak only grows).
int printMemory(const TestPicture& picture)
{
    std::printf("\nCRT chain memory, all effects (MiB)\n");
    std::printf("%-10s %14s %16s %16s %14s\n", "output", "device peak", "chain on host", "preparation", "process peak");
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{1920, 1080}, {7680, 4320}}) {
        if (!renderCrtFrame(picture.pixels.data(), picture.palette, 320, 200, 320, width, height, false, 0)) {
            std::printf("%ux%u: the chain did not run\n", width, height);
            return 1;
        }
        const CrtMemory memory = crtGpuMemory();
        // The preparation holds the map (12 bytes) and the picture (4) per output pixel.
        const uint64_t preparation = uint64_t(width) * height * 16;
        char label[16];
        std::snprintf(label, sizeof label, "%ux%u", width, height);
        std::printf("%-10s %14.1f %16.1f %16.1f %14.1f\n", label, mebibytes(memory.peakDeviceBytes),
                    mebibytes(memory.hostBytes), mebibytes(preparation), mebibytes(processPeakBytes()));
    }
    return 0;
}

} // namespace

int main()
{
    timeBeginPeriod(1); // as the program does: the chain's wait sleeps a millisecond at a time
    if (!createTestDevice()) {
        std::printf("no hardware Direct3D 11 device at feature level 11.0\n");
        return 2;
    }
    crtSettings = CrtSettings{};
    crtSettings.Persistence = 1; // all eight effects
    applyCrtSettings();
    TestPicture picture = makeDemoLikePicture(320, 200, 320);

    struct Size {
        uint32_t width, height;
    };
    std::printf("CRT chain, 320x200 source, all effects, median of %d alternating runs\n", kRuns);
    std::printf("%-10s %12s %10s %12s %10s %8s\n", "output", "GPU ms", "GPU fps", "CPU ref ms", "CPU fps", "ratio");
    int status = 0;
    for (const Size size : {Size{320, 240}, Size{640, 480}, Size{1280, 960}, Size{1920, 1080}}) {
        std::vector<double> gpuTimes;
        std::vector<double> cpuTimes;
        for (int run = 0; run <= kRuns; ++run) {
            drawMovingSprite(picture, static_cast<uint32_t>(run));
            crtGpuTestHost.clockMs += 14;
            CrtFrame frame;
            if (!prepareCrtFrame(picture.pixels.data(), picture.palette, 320, 200, 320, size.width, size.height,
                                 false, 0, &frame))
                return 1;
            std::vector<uint32_t> cpuOutput(static_cast<size_t>(size.width) * size.height);
            std::vector<uint32_t> cpuHistory(frame.history, frame.history + 322 * 202);
            CrtFrame cpuFrame = frame;
            cpuFrame.output = cpuOutput.data();
            cpuFrame.history = cpuHistory.data();

            const double gpuStart = nowMs();
            const bool ok = runCrtChain(frame);
            const double gpuEnd = nowMs();
            finishCrtFrame(ok, 0);
            crtReferenceChain(cpuFrame);
            const double cpuEnd = nowMs();
            if (!ok)
                return 1;
            if (!std::equal(cpuOutput.begin(), cpuOutput.end(), frame.output))
                status = 1;
            // The first run of a size makes the buffers and uploads the map; it is not timed.
            if (run > 0) {
                gpuTimes.push_back(gpuEnd - gpuStart);
                cpuTimes.push_back(cpuEnd - gpuEnd);
            }
        }
        const double gpu = median(gpuTimes);
        const double cpu = median(cpuTimes);
        char label[16];
        std::snprintf(label, sizeof label, "%ux%u", size.width, size.height);
        std::printf("%-10s %12.2f %10.1f %12.2f %10.1f %8.2f\n", label, gpu, 1000.0 / gpu, cpu, 1000.0 / cpu,
                    cpu / gpu);
    }
    if (status != 0)
        std::printf("the GPU picture differed from the reference\n");
    releaseCrtBuffers();
    releaseCrtResources();
    if (printMemory(picture) != 0)
        status = 1;
    releaseCrtBuffers();
    releaseTestDevice();
    return status;
}
