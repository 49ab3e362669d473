// offline_engine.cpp -- content, song, run start, music seek and the exit path.
#include "tools/preview/offline_engine.h"

#include "audio/output/audio_output.h"
#include "audio/soundtrack/soundtrack.h"
#include "demo/assets/asset_store.h"
#include "demo/assets/engine_regions.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "tools/preview/offline_host.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Prepares the engine for repeatable runs and lets a run be cut short from deep inside an effect.
// Content is loaded once; each run then resets state, places the song, installs an observer and
// calls its routine through runOffline. endOfflineRun throws this private type, which runOffline
// catches, so it must be called from within runOffline. Other exceptions pass through. The clock,
// frame count and observer share offlineHost.
struct OfflineRunEndedSignal {};

} // namespace

bool loadOfflineContent(const std::string& contentBlockPath, std::string& error)
{
    std::ifstream file(contentBlockPath, std::ios::binary);
    if (!file) {
        error = "cannot read the content block " + contentBlockPath;
        return false;
    }
    const std::vector<uint8_t> block{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!unpackAssetsWithOwnDecoder(block.data(), block.size())) {
        error = "the content block " + contentBlockPath + " does not unpack to the asset store";
        return false;
    }
    demoControl.recordingMode = 1; // never wait: time moves with the hand-offs
    audioOpen(NoDevice, kOfflineSampleRate);
    // The song is read out of the asset store, so unpacking must already have succeeded.
    if (!soundtrackLoad(assetStore, assetModuleSize)) {
        error = "the song in the content block does not load";
        return false;
    }
    setSyncResolution(256);
    return true;
}

void beginOfflineRun()
{
    playbackStop();
    // This drops the observer along with the clock and frame count, so setHandOffObserver has to
    // be called after beginOfflineRun, not before.
    offlineHost = OfflineHost{};
    restoreAssetStoreForRun();
    // The first run saves these regions and later runs get them back, so an engine routine run
    // before the first call would leave its changes in every later starting state.
    snapshotOrRestore(&engineParameterBlock, engineParameterBlockSize, 1);
    snapshotOrRestore(&engineScratch, engineScratchSize, 2);
    snapshotOrRestore(&engineWorkBuffers, engineWorkBuffersSize, 3);
    beginFramePacing();
    resetVgaFrame();
    std::memset(vgaFrame.pixels, 0, kVgaPixelBytes);
}

bool startMusicAt(uint32_t order, uint32_t row)
{
    uint64_t firstFrame = 0;
    bool found = false;
    // The search stops at the first match, so a row the song plays more than once starts at its
    // earliest occurrence. When nothing matches, playback is not started.
    for (uint32_t i = 0; i < soundtrack.rowCount && !found; ++i) {
        if (uint32_t(soundtrack.rows[i].order) == order && uint32_t(soundtrack.rows[i].row) == row) {
            firstFrame = soundtrack.rows[i].startFrame;
            found = true;
        }
    }
    if (!found || !playbackStart())
        return false;
    // The counter clock counts from the start; the song is placed so that it is at the row now.
    audioOutput.pausedPosition = firstFrame;
    return true;
}

void setHandOffObserver(std::function<void(uint32_t frame)> observer)
{
    offlineHost.observer = std::move(observer);
}

bool runOffline(const std::function<void()>& routine)
{
    try {
        routine();
        return true;
    } catch (const OfflineRunEndedSignal&) {
        return false;
    }
}

void endOfflineRun()
{
    throw OfflineRunEndedSignal{};
}

uint32_t offlineFramesHandedOff() { return offlineHost.framesHandedOff; }
uint64_t offlineSampleClock() { return offlineHost.sampleClock; }
