// placeholder_graphics.cpp -- a stand-in palette in the exact format the engine reads, for the
// content whose real art does not exist yet.
#include "demo/assets/asset_layout.h"
#include "tools/assetpack/manifest.h"

namespace {

// A palette entry's three 6-bit levels for brightness 0..63 in one of eight hues.
void appendColour(Bytes& palette, uint32_t hue, uint32_t level) {
    const uint32_t half = level / 2;
    palette.push_back(uint8_t(hue & 1 ? level : half));
    palette.push_back(uint8_t(hue & 2 ? level : half));
    palette.push_back(uint8_t(hue & 4 ? level : half));
}

}  // namespace

// Black to full brightness over the 256 entries, four entries per level.
Bytes generateRampPalette(uint32_t hue) {
    Bytes palette;
    for (uint32_t entry = 0; entry < 256; entry++) appendColour(palette, hue, entry / 4);
    return palette;
}
