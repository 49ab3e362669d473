// scenes_bench.cpp -- what a jump between scenes costs.
//
// The player finds the scenes by playing the whole production ahead, unseen, and keeps the
// engine's state at each scene's start; a jump then only puts a snapshot back. This measures,
// on the offline engine:
//   preparation   the unseen run of the whole production with its ten snapshots
//   jump (ready)  putting a scene's snapshot back and placing the song: the work of a jump
//   jump (before) a jump before the scenes are ready: the unseen run up to that scene
// and compares them with one frame time at 70 Hz (14.3 ms), with the engine's mean work per
// frame in the same unseen run, and with playing there in real time.
#include "bench/bench_timing.h"
#include "demo/timeline/scenes.h"
#include "tools/preview/offline_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kFrameMs = 1000.0 / 70;
constexpr int kPreparations = 3;
constexpr int kJumpsPerScene = 20;

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The unseen run from the production's start until sceneCount scenes are known.
double timePreparation(uint32_t sceneCount)
{
    releaseScenes();
    beginOfflineRun();
    const double start = wallMs();
    bool ok = false;
    runOffline([&ok, sceneCount] { ok = prepareScenes(sceneCount); });
    const double elapsed = wallMs() - start;
    if (!ok || scenePreparedCount() < sceneCount) {
        std::fprintf(stderr, "bench_scenes: the unseen run did not prepare %u scenes\n", sceneCount);
        std::exit(1);
    }
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (!loadOfflineContent(argc > 1 ? argv[1] : FENN_CONTENT_BLOCK_PATH, error)) {
        std::fprintf(stderr, "bench_scenes: %s\n", error.c_str());
        return 1;
    }

    std::vector<double> preparations;
    for (int i = 0; i < kPreparations; ++i)
        preparations.push_back(timePreparation(kSceneCount));
    const double preparation = median(preparations);
    const uint32_t productionFrames = sceneStartFrame(kSceneCount - 1) + 450; // the closing picture lasts 450
    const double perFrame = preparation / productionFrames;
    const double productionMs = productionFrames * kFrameMs;
    std::printf("preparation (unseen run of %u frames, %u snapshots): %.0f ms, %.3f ms a frame\n", productionFrames,
                kSceneCount - 1, preparation, perFrame);
    std::printf("  vs playing the production: %.4fx (%.1f s)\n", preparation / productionMs, productionMs / 1000);

    std::printf("%-18s %8s %12s %10s %14s %14s %12s\n", "scene", "start", "jump ready", "/ frame", "/ engine frame",
                "before ready", "/ playing");
    double worstJump = 0, worstBefore = 0;
    for (uint32_t scene = 1; scene < kSceneCount; ++scene) {
        std::vector<double> jumps;
        for (int i = 0; i < kJumpsPerScene; ++i) {
            const double start = wallMs();
            enterScene(scene);
            jumps.push_back(wallMs() - start);
        }
        const double jump = median(jumps);
        const uint32_t startFrame = sceneStartFrame(scene);
        const double before = timePreparation(scene + 1);
        timePreparation(kSceneCount); // every scene ready again for the next jumps
        const double playing = startFrame * kFrameMs;
        std::printf("%-18s %5u:%02u %9.3f ms %9.3fx %13.2fx %11.0f ms %11.4fx\n", productionScenes[scene].name,
                    startFrame / 70 / 60, startFrame / 70 % 60, jump, jump / kFrameMs, jump / perFrame, before,
                    before / playing);
        worstJump = std::max(worstJump, jump);
        worstBefore = std::max(worstBefore, before);
    }
    std::printf("worst jump once ready: %.3f ms = %.3f of a frame time (goal: at most 1)\n", worstJump,
                worstJump / kFrameMs);
    std::printf("worst jump before ready: %.0f ms = %.1f frame times\n", worstBefore, worstBefore / kFrameMs);
    releaseScenes();
    return 0;
}
