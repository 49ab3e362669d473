// production_bench.cpp -- how long the engine works on each frame of the whole production.
//
// The production plays from its run start to the closing picture on the offline engine, where
// time moves 1/70 s per hand-off and the engine never waits, so the time from one hand-off to
// the next is the engine's own work for that frame: a stage's set-up, the effect's drawing, the
// show, the music poll and the hand-off itself. Each frame counts for the stage running when it
// is handed off, so a stage's set-up (a mesh load, a table load) lands on the stage's first
// frame. Times are the thread's CPU time, each frame's least over a few runs: every run draws the
// same frames, and the least is the frame's cost without the interrupts of a busy machine.
//
// The timed runs restore the state at their start, as every run of the player after its first
// does; the first run takes the snapshots instead, and that once-only cost is printed apart.
//
// Prints mean, 99th percentile and worst per kind of stage and overall, the worst against the
// 1 ms goal, the frames that cost most, and a plain 2D frame (the closing picture copied in and
// shown) timed the same way for scale.
//   bench_production [content.lzms [runs]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <time.h>
#include <vector>

#include "demo/assets/asset_store.h"
#include "demo/screen/screen.h"
#include "demo/timeline/production.h"
#include "tools/preview/offline_engine.h"

namespace {

constexpr double kGoalMs = 1.0; // the worst frame's budget

// Far beyond the production's length: a stage that never ends stops the run instead of the bench.
constexpr uint32_t kFrameLimit = 20000;

// CPU time of this thread: the machine is shared, and time the scheduler gives to other
// processes is not the engine's work.
double nowMs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Stages grouped by the effect they run; stage 0 is the run start with the black lead-in.
struct StageKind {
    const char* name;
    std::vector<uint32_t> stages;
};

const std::vector<StageKind> stageKinds = {
    {"run start, black lead-in", {0}},
    {"animation windows", {1, 4, 7, 10, 13}},
    {"title sequences", {2, 5, 8, 11}},
    {"animation playing, strobes", {14, 15, 16, 17, 18, 19, 20}},
    {"black frames, flash", {3, 6, 9, 12, 21, 23, 25, 27, 29, 31}},
    {"flight 1 (mesh 1, path A)", {22}},
    {"ball cloud", {24}},
    {"credit cards", {26}},
    {"flight 2 (mesh 2, path B)", {28}},
    {"spinning object (mesh 3)", {30}},
    {"flight 4 (mesh 4, path B)", {32}},
    {"closing picture, end", {33, 34}},
};

// The kind of every stage, 0 to 34; false when the table leaves a stage out or names it twice.
bool kindOfEveryStage(std::vector<size_t>& kindOfStage)
{
    kindOfStage.assign(productionStageCount + 1, stageKinds.size());
    for (size_t kind = 0; kind < stageKinds.size(); ++kind)
        for (uint32_t stage : stageKinds[kind].stages) {
            if (stage > productionStageCount || kindOfStage[stage] != stageKinds.size()) return false;
            kindOfStage[stage] = kind;
        }
    return std::find(kindOfStage.begin(), kindOfStage.end(), stageKinds.size()) == kindOfStage.end();
}

struct Frame {
    double ms;
    uint32_t stage;
    uint32_t ofStage; // 0 for the stage's first frame
};

uint32_t runningStage = 0;

void noteStage(uint32_t stage) { runningStage = stage; }

// One run of the production; empty when it did not reach its end.
std::vector<Frame> oneRun()
{
    std::vector<Frame> frames;
    frames.reserve(kFrameLimit);
    beginOfflineRun();
    runningStage = 0;
    stageStarted = noteStage;
    double last = nowMs();
    setHandOffObserver([&](uint32_t) {
        const double now = nowMs();
        const bool sameStage = !frames.empty() && frames.back().stage == runningStage;
        frames.push_back({now - last, runningStage, sameStage ? frames.back().ofStage + 1 : 0});
        if (frames.size() >= kFrameLimit) endOfflineRun();
        last = nowMs(); // the observer's own time is not the engine's
    });
    const bool ended = runOffline(playProduction);
    setHandOffObserver(nullptr);
    stageStarted = nullptr;
    return ended ? frames : std::vector<Frame>{};
}

struct Figures {
    double mean = 0, p99 = 0, worst = 0;
    size_t frames = 0, worstAt = 0; // worstAt: the frame's number in the run
};

Figures figuresOf(const std::vector<Frame>& frames, const std::vector<size_t>& numbers)
{
    Figures f;
    f.frames = numbers.size();
    if (numbers.empty()) return f;
    std::vector<double> sorted;
    for (size_t number : numbers) {
        sorted.push_back(frames[number].ms);
        if (frames[number].ms > f.worst) f.worst = frames[number].ms, f.worstAt = number;
    }
    std::sort(sorted.begin(), sorted.end());
    f.mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
    f.p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    return f;
}

// 600 frames of the closing picture copied into the back buffer and shown; each frame's least
// time over the runs.
std::vector<double> plainFrameTimes(int runs)
{
    std::vector<double> least;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> times;
        beginOfflineRun();
        double last = nowMs();
        setHandOffObserver([&](uint32_t) {
            times.push_back(nowMs() - last);
            last = nowMs();
        });
        runOffline([] {
            const AssetPicture& picture = assetPictures[assetClosingPicture];
            for (int frame = 0; frame < 600; ++frame) {
                blitCentred(assetStore + picture.offset, picture.width, picture.height);
                presentAndWait();
            }
        });
        setHandOffObserver(nullptr);
        times.erase(times.begin()); // the first frame starts from the black screen
        if (run == 0) least = times;
        for (size_t i = 0; i < least.size() && i < times.size(); ++i) least[i] = std::min(least[i], times[i]);
    }
    return least;
}

void printRow(const char* name, const Figures& f, double plainMean)
{
    std::printf("%-30s %6zu  %6.3f  %6.3f  %6.3f  %7zu  %7.1fx\n", name, f.frames, f.mean, f.p99, f.worst, f.worstAt,
                f.mean / plainMean);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<size_t> kindOfStage;
    if (!kindOfEveryStage(kindOfStage)) {
        std::fprintf(stderr, "bench_production: the stage kinds do not name every stage once\n");
        return 1;
    }
    std::string error;
    if (!loadOfflineContent(argc > 1 ? argv[1] : FENN_CONTENT_BLOCK_PATH, error)) {
        std::fprintf(stderr, "bench_production: %s\n", error.c_str());
        return 1;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    // The player's first run takes the four state snapshots in its first frame, where every later
    // run restores them. Taking them fills memory touched for the first time, a cost paid once
    // per process, so it is one sample and not part of the per-frame least.
    const double snapshotsStart = nowMs();
    beginOfflineRun();
    const double firstSnapshotsMs = nowMs() - snapshotsStart;

    std::vector<Frame> frames;
    for (int run = 0; run < runs; ++run) {
        const std::vector<Frame> again = oneRun();
        if (again.empty()) {
            std::fprintf(stderr, "bench_production: the production did not reach its end\n");
            return 1;
        }
        if (run == 0) frames = again;
        const bool sameFrames = again.size() == frames.size() &&
                                std::equal(again.begin(), again.end(), frames.begin(), [](const Frame& a, const Frame& b) {
                                    return a.stage == b.stage && a.ofStage == b.ofStage;
                                });
        if (!sameFrames) {
            std::fprintf(stderr, "bench_production: run %d handed off other frames than the first\n", run + 1);
            return 1;
        }
        for (size_t i = 0; i < frames.size(); ++i) frames[i].ms = std::min(frames[i].ms, again[i].ms);
    }
    const std::vector<double> plain = plainFrameTimes(runs);
    const double plainMean = std::accumulate(plain.begin(), plain.end(), 0.0) / double(plain.size());

    std::vector<std::vector<size_t>> framesOfKind(stageKinds.size());
    for (size_t i = 0; i < frames.size(); ++i) framesOfKind[kindOfStage[frames[i].stage]].push_back(i);
    std::vector<size_t> everyFrame(frames.size()), firstFrames;
    std::iota(everyFrame.begin(), everyFrame.end(), size_t(0));
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].ofStage == 0) firstFrames.push_back(i);

    std::printf("engine work per frame over the whole production: thread CPU ms, least of %d runs per frame\n", runs);
    std::printf("%-30s %6s  %6s  %6s  %6s  %7s  %8s\n", "stage kind", "frames", "mean", "p99", "worst", "at frame",
                "mean/2D");
    for (size_t kind = 0; kind < stageKinds.size(); ++kind)
        printRow(stageKinds[kind].name, figuresOf(frames, framesOfKind[kind]), plainMean);
    const Figures whole = figuresOf(frames, everyFrame);
    printRow("whole production", whole, plainMean);
    printRow("stages' first frames (set-up)", figuresOf(frames, firstFrames), plainMean);
    std::printf("%-30s %6zu  %6.3f\n", "plain 2D frame (for scale)", plain.size(), plainMean);

    auto verdict = [](double ms) { return ms < kGoalMs ? "within the goal" : "OVER the goal"; };
    std::printf("worst frame / %.0f ms goal: %.2f (%s)\n", kGoalMs, whole.worst / kGoalMs, verdict(whole.worst));
    std::printf("the first run's first frame takes the state snapshots instead of restoring them: %.3f ms for the "
                "snapshots alone (one sample) / %.0f ms goal: %.2f (%s)\n",
                firstSnapshotsMs, kGoalMs, firstSnapshotsMs / kGoalMs, verdict(firstSnapshotsMs));
    std::vector<size_t> costliest = everyFrame;
    const size_t shown = std::min<size_t>(5, costliest.size());
    std::partial_sort(costliest.begin(), costliest.begin() + shown, costliest.end(),
                      [&](size_t a, size_t b) { return frames[a].ms > frames[b].ms; });
    std::printf("costliest frames:");
    for (size_t i = 0; i < shown; ++i) {
        const Frame& f = frames[costliest[i]];
        std::printf("%s frame %zu (stage %u, its frame %u) %.3f ms", i ? ";" : "", costliest[i], f.stage, f.ofStage,
                    f.ms);
    }
    std::printf("\n");
    return 0;
}
