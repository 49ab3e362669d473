// scene_table.cpp -- the scene table and the published scene starts.
#include "demo/timeline/scene_table.h"

#include <atomic>
#include <cstdio>

const SceneDescription productionScenes[kSceneCount] = {
    {"Opening", 0},          // the lead-in and the lantern's first window
    {"Title words", 2},      // "nIMB", "PRESENTS", "CARBON", "LANTERN" between the windows
    {"Strobes", 16},         // the first strobe after the fast animation
    {"Knotted tunnel", 22},  // the first flight
    {"Ball lantern", 24},
    {"Credits", 25},         // the white flash that opens the credit cards
    {"Duct", 28},            // the second flight
    {"Spinning lantern", 30},
    {"Gallery", 32},         // the long flight
    {"Closing picture", 33},
};

namespace {

uint32_t startFrames[kSceneCount];
std::atomic<uint32_t> preparedCount{0};

} // namespace

uint32_t sceneOfStage(uint32_t stage)
{
    uint32_t scene = 0;
    while (scene + 1 < kSceneCount && productionScenes[scene + 1].firstStage <= stage)
        ++scene;
    return scene;
}

uint32_t scenePreparedCount() { return preparedCount.load(std::memory_order_acquire); }

uint32_t sceneStartFrame(uint32_t scene) { return scene < kSceneCount ? startFrames[scene] : 0; }

uint32_t sceneStartMs(uint32_t scene) { return uint32_t(uint64_t(sceneStartFrame(scene)) * 1000 / 70); }

void formatMinutesSeconds(uint32_t milliseconds, char* text, size_t size)
{
    const uint32_t seconds = milliseconds / 1000;
    std::snprintf(text, size, "%u:%02u", seconds / 60, seconds % 60);
}

void publishSceneStart(uint32_t scene, uint32_t frame)
{
    if (scene < scenePreparedCount())
        return;
    startFrames[scene] = frame;
    preparedCount.store(scene + 1, std::memory_order_release);
}

void forgetSceneStarts()
{
    preparedCount.store(0, std::memory_order_release);
}
