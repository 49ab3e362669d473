// placeholder_graphics.cpp -- stand-in palettes, textures, colour tables and curves: plain
// patterns in the exact formats the engine reads, so that every effect can run before the real
// art exists.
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

}
