// balls_bench.cpp -- the ball scene's engine work per frame, as the render-work meter sees it.
//
// The scene runs on the offline engine (the recording clock, the real content and song) from
// its start to order 14 row 55; every pass that hands off a frame is timed: rotating, plotting,
// moving the rows out, clearing them and the hand-off itself, with no waiting. For scale, the
// same number of plain 2D frames (show the back buffer and hand it off) is timed in the same
// run. Every run draws the same frames, so each frame keeps its best time over several runs:
// a frame's work is what is left once the other programs on the machine stop interrupting it.
// Prints mean, 99th percentile and worst in microseconds, and the ratio of the means.
//   bench_balls [content.lzms [runs]]
#include "audio/soundtrack/soundtrack.h"
#include "demo/balls/balls.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "tools/preview/offline_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double nowMicroseconds()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figures {
    double mean, percentile99, worst;
};

Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double time : times) sum += time;
    return {sum / double(times.size()), times[times.size() * 99 / 100], times.back()};
}

bool songReached(uint32_t order, uint32_t row)
{
    const uint32_t position = musicSyncValue();
    return (position & 0xFFFF) >= order && (position >> 24) >= row;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (!loadOfflineContent(argc > 1 ? argv[1] : FENN_CONTENT_BLOCK_PATH, error)) {
        std::fprintf(stderr, "bench_balls: %s\n", error.c_str());
        return 1;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> ballFrames, plainFrames; // best time of each frame over the runs
    for (int run = 0; run < runs; ++run) {
        std::vector<double> ballTimes, plainTimes;
        beginOfflineRun();
        runOffline([&] {
            clearBallBuffers();
            loadBallObject();
            startMusicAt(10, 33);
            ballSceneStart();
            do {
                const uint32_t handedOff = framePacing.framesHandedOff;
                const double start = nowMicroseconds();
                ballScenePass();
                const double end = nowMicroseconds();
                if (framePacing.framesHandedOff != handedOff) ballTimes.push_back(end - start);
                else waitRetrace(); // the timeline's poll moves the recording clock on
            } while (!songReached(14, 55));
            for (size_t frame = 0; frame < ballTimes.size(); ++frame) {
                const double start = nowMicroseconds();
                showBackBuffer();
                waitRetrace();
                plainTimes.push_back(nowMicroseconds() - start);
            }
        });
        if (run == 0) {
            ballFrames = ballTimes;
            plainFrames = plainTimes;
        }
        for (size_t frame = 0; frame < ballFrames.size() && frame < ballTimes.size(); ++frame) {
            ballFrames[frame] = std::min(ballFrames[frame], ballTimes[frame]);
            plainFrames[frame] = std::min(plainFrames[frame], plainTimes[frame]);
        }
    }
    if (ballFrames.empty()) {
        std::fprintf(stderr, "bench_balls: the scene drew no frame\n");
        return 1;
    }
    const Figures balls = figuresOf(ballFrames), plain = figuresOf(plainFrames);
    std::printf("best of %d runs per frame\n", runs);
    std::printf("ball scene, %zu frames, %u balls: mean %.1f us, 99th percentile %.1f us, worst %.1f us\n",
                ballFrames.size(), ballState.total, balls.mean, balls.percentile99, balls.worst);
    std::printf("plain 2D frame (show and hand off): mean %.1f us, 99th percentile %.1f us, worst %.1f us\n",
                plain.mean, plain.percentile99, plain.worst);
    std::printf("ratio of means, ball scene / plain 2D frame: %.2f; worst frame %s 1 ms\n", balls.mean / plain.mean,
                balls.worst < 1000 ? "under" : "OVER");
    return 0;
}
