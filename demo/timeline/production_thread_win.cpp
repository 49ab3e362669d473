// production_thread_win.cpp -- the demo thread's entry and exit path.
#include "demo/timeline/production_thread_win.h"

#include "app/host_win.h"
#include "audio/output/audio_output.h"
#include "demo/assets/asset_store.h"
#include "demo/assets/engine_regions.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "demo/timeline/test_pattern.h"

#include <cstring>

namespace {

// Every run starts from the same data: the first run keeps copies of the store and the engine
// regions, every later run puts them back. Then the palettes are brightened for the run.
bool restoreRunState()
{
    return snapshotOrRestore(assetStore, assetStoreSize, 0) &&
           snapshotOrRestore(&engineParameterBlock, engineParameterBlockSize, 1) &&
           snapshotOrRestore(&engineScratch, engineScratchSize, 2) &&
           snapshotOrRestore(&engineWorkBuffers, engineWorkBuffersSize, 3);
}

} // namespace

DWORD WINAPI productionThreadMain(LPVOID)
{
    resetMeter();
    if (!restoreRunState()) {
        setFlag(demoControl.exitCode, 1);
        endProductionThread();
    }
    adjustPalettesForRun();
    beginFramePacing();
    resetVgaFrame();
    std::memset(vgaFrame.pixels, 0, sizeof vgaFrame.pixels);

    if (!playbackStart()) {
        setFlag(demoControl.exitCode, 1);
        endProductionThread();
    }
    playTestPattern();
    endProductionThread();
}

void endProductionThread()
{
    // ExitThread skips destructors: nothing on the demo thread's stack owns a resource, since
    // the engine keeps all its state in fixed records.
    playbackStop();
    PostMessageA(hostState.mainWindow, WM_APP_CLOSE_MENU, 0, 0);
    ExitThread(0);
}
