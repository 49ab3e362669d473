// scene3d_bench.cpp -- how long the engine works on each frame of the 3D scenes.
//
// Each scene runs its stage loop on the offline engine, where time moves 1/70 s per hand-off
// and the engine never waits, so the wall time from one hand-off to the next is the engine's
// own work for that frame: camera and light, transform, sort, fill, show, clear and the music
// poll, measured in the thread's CPU time, the least of three runs for each frame. The first frame (the stage's set-up: mesh and table loads) is left out. A plain 2D
// frame (the closing picture copied in and shown) is timed the same way for scale.
#include <algorithm>
#include <cstdio>
#include <string>
#include <time.h>
#include <vector>

#include "demo/assets/asset_store.h"
#include "demo/screen/screen.h"
#include "tools/preview/offline_engine.h"
#include "tools/preview/preview_scenes.h"

namespace {

// CPU time of this thread: the machine is shared, and time the scheduler gives to other
// processes is not the engine's work.
double nowMs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
    double mean, p99, worst;
    size_t frames;
};

std::vector<double> oneRun(void (*play)())
{
    std::vector<double> times;
    beginOfflineRun();
    double last = nowMs();
    setHandOffObserver([&](uint32_t) {
        const double now = nowMs();
        times.push_back(now - last);
        last = nowMs(); // the observer's own time is not the engine's
    });
    runOffline(play);
    setHandOffObserver(nullptr);
    if (!times.empty()) times.erase(times.begin());
    return times;
}

// Every run of a scene draws the same frames, so each frame's least time over a few runs is its
// cost without the interrupts and cache upsets of a busy machine.
Figures frameTimes(void (*play)())
{
    constexpr int runs = 3;
    std::vector<double> times = oneRun(play);
    for (int run = 1; run < runs; ++run) {
        const std::vector<double> again = oneRun(play);
        for (size_t i = 0; i < std::min(times.size(), again.size()); ++i) times[i] = std::min(times[i], again[i]);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : times) sum += t;
    const size_t n = sorted.size();
    return {n ? sum / n : 0, n ? sorted[std::min(n - 1, n * 99 / 100)] : 0, n ? sorted.back() : 0, n};
}

// 600 frames of the closing picture copied into the back buffer and shown.
void playPlainFrames()
{
    const AssetPicture& picture = assetPictures[assetClosingPicture];
    for (int frame = 0; frame < 600; ++frame) {
        blitCentred(assetStore + picture.offset, picture.width, picture.height);
        presentAndWait();
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (!loadOfflineContent(argc > 1 ? argv[1] : FENN_CONTENT_BLOCK_PATH, error)) {
        std::fprintf(stderr, "bench_scene3d: %s\n", error.c_str());
        return 1;
    }
    struct Scene {
        const char* name;
        void (*play)();
    };
    const Scene scenes[] = {
        {"flight 1 (mesh 1, path A)", playFlight1},
        {"flight 2 (mesh 2, path B)", playFlight2},
        {"lantern (mesh 3)", playLanternScene},
        {"flight 4 (mesh 4, path B)", playFlight4},
    };
    const Figures plain = frameTimes(playPlainFrames);
    std::printf("engine work per frame, ms          frames    mean     p99   worst   mean/2D\n");
    double worstOfAll = 0;
    for (const Scene& scene : scenes) {
        const Figures f = frameTimes(scene.play);
        worstOfAll = std::max(worstOfAll, f.worst);
        std::printf("%-34s %6zu  %6.3f  %6.3f  %6.3f  %6.1fx\n", scene.name, f.frames, f.mean, f.p99, f.worst,
                    f.mean / plain.mean);
    }
    std::printf("%-34s %6zu  %6.3f  %6.3f  %6.3f\n", "plain 2D frame (closing picture)", plain.frames, plain.mean,
                plain.p99, plain.worst);
    std::printf("worst 3D frame %.3f ms: %s the 1 ms goal\n", worstOfAll, worstOfAll < 1.0 ? "within" : "OVER");
    return 0;
}
