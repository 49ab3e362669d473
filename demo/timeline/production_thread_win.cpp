// production_thread_win.cpp -- the demo thread's entry: one run of the production, from its start
// or from a scene, and the unseen run that finds the scenes, played in the demo thread's idle time.
//
// The unseen run needs the engine's process-wide records, which the seen run is using. So it
// runs on the demo thread itself, as a fiber: whenever the seen run would sleep (waiting for
// the retrace, idling, paused), the seen run's records are put aside, the unseen run's put back,
// and the unseen run plays frames until the sleep would have ended; then the records are swapped
// back. Nothing is shared between threads, and the seen run's frames come on time. The fiber
// outlives the demo thread that created it: each run's thread takes it up where the last left it.
#include "demo/timeline/production_thread_win.h"

#include "app/performance_counter_win.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/frame/pacing_host.h"
#include "demo/timeline/engine_state.h"
#include "demo/timeline/production.h"
#include "demo/timeline/scenes.h"
#include "record/recorder/recorder.h"

#include <cstdlib>

namespace {

struct UnseenRun {
    LPVOID fiber = nullptr;        // the unseen run; created once, by the first demo thread
    LPVOID seenFiber = nullptr;    // the demo thread now running, as a fiber
    EngineState* seenState = nullptr;   // the seen run's records while the unseen run plays
    EngineState* unseenState = nullptr; // the unseen run's records while the seen run plays
    uint32_t started = 0;          // unseenState holds a run in progress
    uint32_t finished = 0;         // every scene is prepared (or the run failed)
    uint64_t turnEnd = 0;          // counter value at which the unseen run yields; 0: see wantedScenes
    uint32_t wantedScenes = 0;     // with turnEnd 0: the unseen run yields once this many are prepared
};

UnseenRun unseen;

void CALLBACK unseenRunMain(LPVOID)
{
    prepareScenes(kSceneCount);
    unseen.finished = 1;
    for (;;) // a fiber must never return: that would end the thread
        SwitchToFiber(unseen.seenFiber);
}

// After every frame of the unseen run: its turn ends when the time given is used up, when the
// scene waited for is prepared, or when the user wants the seen run to end.
void unseenFrameDone()
{
    const bool turnOver = unseen.turnEnd != 0 ? performanceCounterNow() >= unseen.turnEnd
                                              : scenePreparedCount() >= unseen.wantedScenes;
    if (turnOver || flagSet(demoControl.quitRequested))
        SwitchToFiber(unseen.seenFiber);
}

// One turn of the unseen run, between two swaps of the engine's records.
void unseenTurn()
{
    saveEngineState(*unseen.seenState);
    if (unseen.started)
        loadEngineState(*unseen.unseenState);
    unseen.started = 1; // a first turn starts the run, which sets up every record itself
    SwitchToFiber(unseen.fiber);
    saveEngineState(*unseen.unseenState);
    loadEngineState(*unseen.seenState);
}

bool spendIdleOnUnseenRun(uint32_t milliseconds)
{
    if (unseen.finished)
        return false;
    unseen.turnEnd = performanceCounterNow() + performanceCounterFrequency() * milliseconds / 1000;
    unseenTurn();
    return true;
}

// The demo thread becomes a fiber; the first one also creates the unseen run. False when
// fibers or memory are not to be had: scenes are then prepared only when a jump needs them.
bool takeUpUnseenRun()
{
    unseen.seenFiber = ConvertThreadToFiber(nullptr);
    if (!unseen.seenFiber)
        return false;
    if (!unseen.fiber) {
        unseen.seenState = static_cast<EngineState*>(std::malloc(sizeof(EngineState)));
        unseen.unseenState = static_cast<EngineState*>(std::malloc(sizeof(EngineState)));
        if (unseen.seenState && unseen.unseenState)
            unseen.fiber = CreateFiber(0, unseenRunMain, nullptr);
        if (!unseen.fiber)
            return false;
        sceneRunFrameDone = unseenFrameDone;
    }
    spendIdleTime = spendIdleOnUnseenRun;
    return true;
}

// Prepares scenes up to scene, at full speed, before a jump to it.
void prepareThrough(uint32_t scene, bool fiberReady)
{
    if (!fiberReady) {
        prepareScenes(scene + 1); // the records are this run's to overwrite: it is about to jump
        return;
    }
    while (scenePreparedCount() <= scene && !unseen.finished) {
        unseen.turnEnd = 0;
        unseen.wantedScenes = scene + 1;
        unseenTurn();
        if (flagSet(demoControl.quitRequested)) // asked for meanwhile: end as at a retrace wait
            pacingEndThread();
    }
}

// A recording of one scene: played ahead unseen on this thread, then recorded from the scene's
// first frame to the next scene's start.
void recordScene(uint32_t scene)
{
    if (scene == 0) { // the opening is the run's start: nothing to play ahead
        playScenesFrom(0, 1);
        return;
    }
    if (!prepareScenes(scene + 1)) {
        setFlag(demoControl.exitCode, 1);
        return;
    }
    recorderStartAtDemoFrame(sceneStartFrame(scene));
    enterScene(scene);
    playScenesFrom(scene, scene + 1);
}

} // namespace

DWORD WINAPI productionThreadMain(LPVOID)
{
    // Read once: the run after the interlude (Loop demo) starts from the beginning again.
    const uint32_t startScene = demoControl.startScene.exchange(0, std::memory_order_relaxed);
    if (demoControl.recordingMode) {
        if (startScene != 0)
            recordScene(startScene - 1);
        else
            playProduction();
        endProductionThread();
    }

    const bool fiberReady = takeUpUnseenRun();
    if (startScene <= 1) {
        playScenesFrom(0, kSceneCount);
        endProductionThread();
    }
    const uint32_t scene = startScene - 1;
    prepareThrough(scene, fiberReady);
    if (scenePreparedCount() <= scene) { // the unseen run failed: play from the start instead
        playScenesFrom(0, kSceneCount);
        endProductionThread();
    }
    enterScene(scene);
    setFlag(demoControl.stage, productionScenes[scene].firstStage);
    handOffFrame(); // what a run that played there shows at this moment
    playScenesFrom(scene, kSceneCount);
    endProductionThread();
}
