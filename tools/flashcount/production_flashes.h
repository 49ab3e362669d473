// production_flashes.h -- the whole production played off line (tools/preview/offline_engine.h),
// every handed-off frame counted for flashes (flash_counter.h).
//
// USAGE
//   std::string error;
//   if (!loadOfflineContent(path, error)) { report error }
//   ProductionFlashes run = countProductionFlashes(reduceFlashing);
//   run.transitions, run.frameCount: what worstFlashWindows() takes
//
// The engine is deterministic, so every run with the same switch gives the same count.
#pragma once

#include "tools/flashcount/flash_counter.h"

#include <cstdint>
#include <vector>

struct ProductionFlashes {
    uint32_t frameCount = 0;                  // frames handed off from the first black one to the last
    std::vector<ScreenTransition> transitions;
};

// Plays the production from its start to its end with the engine's "reduce flashing" switch as
// given (it is put back off afterwards), counting changes of areaPixels or more.
ProductionFlashes countProductionFlashes(bool reduceFlashing, uint32_t areaPixels = kFlashQuarterScreen);

// Six-bit levels of a handed-off frame's colour table (entries blue, green, red, 0 of the level
// times 4), as 256 entries of red, green, blue.
void presentedPalette6(const uint8_t* bitmapInfo, uint8_t palette6[768]);
