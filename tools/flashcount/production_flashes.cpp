// production_flashes.cpp -- the offline run with a flash counter on its hand-offs.
#include "tools/flashcount/production_flashes.h"

#include "demo/frame/demo_control.h"
#include "demo/frame/vga_frame.h"
#include "demo/timeline/production.h"
#include "tools/preview/offline_engine.h"

void presentedPalette6(const uint8_t* bitmapInfo, uint8_t palette6[768])
{
    // The colour table follows the header directly. Shifting right by 2 undoes the times 4, so 252
    // becomes 63.
    const uint8_t* entries = bitmapInfo + kBitmapHeaderBytes;
    for (uint32_t i = 0; i < 256; ++i) {
        palette6[3 * i + 0] = uint8_t(entries[4 * i + 2] >> 2);
        palette6[3 * i + 1] = uint8_t(entries[4 * i + 1] >> 2);
        palette6[3 * i + 2] = uint8_t(entries[4 * i + 0] >> 2);
    }
}

ProductionFlashes countProductionFlashes(bool reduceFlashing, uint32_t areaPixels)
{
    setFlag(demoControl.reduceFlashing, reduceFlashing ? 1 : 0);
    FlashCounter counter(areaPixels);
    beginOfflineRun();
    // The observer holds a reference to the local counter, which numbers the frames itself, so the
    // argument goes unused.
    setHandOffObserver([&](uint32_t) {
        uint8_t palette6[768];
        presentedPalette6(presentedFrame.bitmapInfo, palette6);
        counter.addFrame(presentedFrame.pixels, palette6);
    });
    runOffline(playProduction);
    // Must be cleared before returning, or a later hand-off would reach a destroyed counter.
    setHandOffObserver(nullptr);
    setFlag(demoControl.reduceFlashing, 0);
    // The transitions are copied, since the counter ends with this call.
    return {counter.frameCount(), counter.transitions()};
}
