// scenes.cpp -- the unseen run that finds where the scenes start, their snapshots, and the jump.
#include "demo/timeline/scenes.h"

#include "audio/output/audio_output.h"
#include "demo/assets/asset_store.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/timeline/engine_state.h"
#include "demo/timeline/production.h"

#include <cstdlib>

void (*sceneRunFrameDone)() = nullptr;

namespace {

struct SceneSnapshot {
    EngineState engine;     // the engine as the scene's first stage begins
    uint32_t runTimeMs;     // runTimeMs() then
    uint64_t songPosition;  // the song's position then, in sample frames
};

SceneSnapshot* snapshots[kSceneCount];
uint32_t preparedTarget = 0; // the unseen run stops once this many scenes are prepared

bool snapshotScene(uint32_t scene)
{
    if (!snapshots[scene]) {
        snapshots[scene] = static_cast<SceneSnapshot*>(std::malloc(sizeof(SceneSnapshot)));
        if (!snapshots[scene])
            return false;
    }
    SceneSnapshot& snapshot = *snapshots[scene];
    saveEngineState(snapshot.engine);
    snapshot.runTimeMs = runTimeMs();
    snapshot.songPosition = hiddenSongPosition();
    publishSceneStart(scene, framePacing.hiddenFrames);
    return true;
}

} // namespace

bool prepareScenes(uint32_t sceneCount)
{
    publishSceneStart(0, 0); // the opening is the run's start
    if (scenePreparedCount() >= sceneCount)
        return true;
    preparedTarget = sceneCount;
    startProductionRun(RunView::unseen);
    hiddenFrameDone = sceneRunFrameDone; // only now: the run's start rewrites the asset store
    bool ok = true;
    for (uint32_t stage = 1; stage <= productionStageCount && scenePreparedCount() < preparedTarget; ++stage) {
        const uint32_t scene = sceneOfStage(stage);
        if (productionScenes[scene].firstStage == stage && !snapshotScene(scene)) {
            ok = false;
            break;
        }
        if (scenePreparedCount() < preparedTarget)
            playStage(stage);
    }
    hiddenFrameDone = nullptr;
    return ok;
}

void enterScene(uint32_t scene)
{
    const SceneSnapshot& snapshot = *snapshots[scene];
    // The asset store as every run has it after its start (this thread's run may not have had one).
    restoreAssetStoreForRun();

    const FramePacing seen = framePacing;
    const uint32_t handedOff = seen.framesHandedOff;
    loadEngineState(snapshot.engine);
    // The pacing is this run's, with the scene's time: due at once, as after a pause.
    const uint32_t snapshotHandedOff = framePacing.framesHandedOff;
    framePacing = seen;
    framePacing.hidden = 0;
    framePacing.hiddenFrames = 0;
    const uint32_t now = clockMs();
    framePacing.deadlineMs = now;
    framePacing.carrySevenths = 0;
    framePacing.pausedTotalMs = now - snapshot.runTimeMs; // modulo 2^32, as runTimeMs() subtracts it
    framePacing.runOriginMs = 0; // runTimeMs() now reads the time in the production
    resetMeter();
    // A poll since the last hand-off stays one (it matters in a recording, where a poll without
    // a hand-off hands one off).
    musicPosition.lastPolledFrame =
        musicPosition.lastPolledFrame == snapshotHandedOff ? handedOff : handedOff - 1;
    musicPosition.songPlaying = 0;
    musicPosition.songStartSamples = 0;
    playbackStartAt(snapshot.songPosition);
}

void playScenesFrom(uint32_t first, uint32_t end)
{
    const uint32_t lastStage = end < kSceneCount ? productionScenes[end].firstStage - 1 : productionStageCount;
    uint32_t stage = productionScenes[first].firstStage;
    if (stage == 0) {
        setFlag(demoControl.stage, 0);
        startProductionRun();
        stage = 1;
    }
    for (; stage <= lastStage; ++stage) {
        setFlag(demoControl.stage, stage);
        if (stageStarted)
            stageStarted(stage);
        playStage(stage);
    }
}

void releaseScenes()
{
    forgetSceneStarts();
    for (SceneSnapshot*& snapshot : snapshots) {
        std::free(snapshot);
        snapshot = nullptr;
    }
}
