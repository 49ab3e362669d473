// scenes.cpp -- the scene table, the unseen run that finds the scenes' starts, and the jump.
#include "demo/timeline/scenes.h"

#include "audio/output/audio_output.h"
#include "demo/assets/asset_store.h"
#include "demo/frame/pacing.h"
#include "demo/timeline/engine_state.h"
#include "demo/timeline/production.h"

#include <cstdlib>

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

void (*sceneRunFrameDone)() = nullptr;

namespace {

struct SceneSnapshot {
    EngineState engine;     // the engine as the scene's first stage begins
    uint32_t runTimeMs;     // runTimeMs() then
    uint64_t songPosition;  // the song's position then, in sample frames
};

SceneSnapshot* snapshots[kSceneCount];
uint32_t startFrames[kSceneCount];
std::atomic<uint32_t> preparedCount{0};
uint32_t preparedTarget = 0; // the unseen run stops once this many scenes are prepared

struct UnseenRunDone {};

// The count only grows: a reader never sees a scene it was told of disappear.
void publish(uint32_t scene, uint32_t frame)
{
    if (scene < scenePreparedCount())
        return;
    startFrames[scene] = frame;
    preparedCount.store(scene + 1, std::memory_order_release);
}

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
    publish(scene, framePacing.hiddenFrames);
    return true;
}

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

bool prepareScenes(uint32_t sceneCount)
{
    if (scenePreparedCount() >= sceneCount)
        return true;
    preparedTarget = sceneCount;
    publish(0, 0); // the opening is the run's start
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
    snapshotOrRestore(assetStore, assetStoreSize, 0);
    adjustPalettesForRun();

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
        startProductionRun();
        stage = 1;
    }
    for (; stage <= lastStage; ++stage) {
        if (stageStarted)
            stageStarted(stage);
        playStage(stage);
    }
}

void releaseScenes()
{
    preparedCount.store(0, std::memory_order_release);
    for (SceneSnapshot*& snapshot : snapshots) {
        std::free(snapshot);
        snapshot = nullptr;
    }
}
