// scene_jumps_win.cpp -- the arrow keys, the "Scenes" submenu and the start of a jump's run.
#include "app/scene_jumps_win.h"

#include "app/host_win.h"
#include "demo/frame/demo_control.h"
#include "demo/timeline/scene_table.h"
#include "render/crt/crt_preparation.h"

#include <cstdio>

namespace {

// Within this much of a scene's start, Left goes to the scene before.
constexpr uint32_t kBackToPreviousMs = 2000;

struct SceneJumps {
    uint32_t pending = 0;        // 1 + the scene a jump asked for, until its run starts
    HMENU submenu = nullptr;     // "Scenes", owned by the options popup once added
};

SceneJumps jumps;

uint32_t scenePlaying()
{
    if (jumps.pending)
        return jumps.pending - 1;
    return sceneOfStage(demoControl.stage.load(std::memory_order_relaxed));
}

// The time into the scene playing; a scene whose start is not yet known counts as well begun.
uint32_t timeIntoScene(uint32_t scene)
{
    if (jumps.pending)
        return 0;
    if (scene >= scenePreparedCount())
        return kBackToPreviousMs;
    const uint32_t now = demoControl.productionMs.load(std::memory_order_relaxed);
    const uint32_t start = sceneStartMs(scene);
    return now > start ? now - start : 0;
}

void jumpTo(uint32_t scene)
{
    if (demoControl.recordingMode || hostState.interludeActive || !hostState.demoHandle || scene >= kSceneCount)
        return;
    jumps.pending = scene + 1;
    setFlag(demoControl.quitRequested, 1); // the thread ends at its next retrace wait
}

} // namespace

void jumpToPreviousScene()
{
    const uint32_t scene = scenePlaying();
    jumpTo(scene > 0 && timeIntoScene(scene) < kBackToPreviousMs ? scene - 1 : scene);
}

void jumpToNextScene()
{
    const uint32_t scene = scenePlaying();
    if (scene + 1 < kSceneCount)
        jumpTo(scene + 1);
}

bool runSceneCommand(WORD id)
{
    if (id < CMD_SCENE_FIRST || id >= CMD_SCENE_FIRST + kSceneCount)
        return false;
    jumpTo(id - CMD_SCENE_FIRST);
    return true;
}

void cancelSceneJump()
{
    jumps.pending = 0;
}

bool startPendingSceneJump()
{
    if (!jumps.pending)
        return false;
    const uint32_t scene = jumps.pending - 1;
    jumps.pending = 0;
    // What the panel and the keys read until the new thread shows its first frame.
    setFlag(demoControl.stage, productionScenes[scene].firstStage);
    setFlag(demoControl.productionMs, scene < scenePreparedCount() ? sceneStartMs(scene) : 0);
    setFlag(demoControl.startScene, scene + 1);
    setFlag(demoControl.quitRequested, 0);
    resetPersistence(); // a new picture: no afterglow of the old one
    if (!startDemoThread()) {
        setFlag(demoControl.exitCode, 1);
        PostQuitMessage(0);
    }
    return true;
}

void refreshSceneMenu(HMENU popup)
{
    if (!popup)
        return;
    if (!jumps.submenu) {
        HMENU submenu = CreatePopupMenu();
        if (!submenu)
            return;
        for (uint32_t scene = 0; scene < kSceneCount; ++scene)
            AppendMenuA(submenu, MF_STRING, CMD_SCENE_FIRST + scene, productionScenes[scene].name);
        AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        if (!AppendMenuA(popup, MF_POPUP | MF_STRING, UINT_PTR(submenu), "Scenes")) {
            DestroyMenu(submenu);
            return;
        }
        jumps.submenu = submenu; // destroyed with the popup
    }
    const uint32_t prepared = scenePreparedCount();
    const bool running = hostState.demoHandle && !hostState.interludeActive;
    for (uint32_t scene = 0; scene < kSceneCount; ++scene) {
        char time[16] = "-:--";
        if (scene < prepared)
            formatMinutesSeconds(sceneStartMs(scene), time, sizeof time);
        char text[64];
        std::snprintf(text, sizeof text, "%s\t%s", productionScenes[scene].name, time);
        const UINT id = CMD_SCENE_FIRST + scene;
        ModifyMenuA(jumps.submenu, id, MF_BYCOMMAND | MF_STRING, id, text);
        CheckMenuItem(jumps.submenu, id, MF_BYCOMMAND | (running && scene == scenePlaying() ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(jumps.submenu, id, MF_BYCOMMAND | (running ? MF_ENABLED : MF_GRAYED));
    }
}
