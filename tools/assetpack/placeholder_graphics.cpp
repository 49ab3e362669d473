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

// Texel values 0 to 31 in 32 x 32 tiles: each tile one value, with a darker border value. The
// palette holds 32 hue bands of 8 brightness steps, which the colour tables below address.
Bytes generatePlaceholderTexture(uint32_t texture) {
    Bytes item;
    for (uint32_t v = 0; v < assetTextureSide; v++)
        for (uint32_t u = 0; u < assetTextureSide; u++) {
            const uint32_t tile = (u / 32 + v / 32 * 3 + texture * 5) % 16;
            const bool border = u % 32 == 0 || v % 32 == 0;
            item.push_back(uint8_t(border ? 16 + tile : tile));
        }
    for (uint32_t band = 0; band < 32; band++)
        for (uint32_t step = 0; step < 8; step++)
            appendColour(item, (band + texture) % 7 + 1, band < 16 ? step * 9 : step * 5);
    return item;
}

// Row r (shade) and column t (texel value) give palette index t x 8 + r / 32: the texel picks
// the hue band, the shade the brightness step.
Bytes generatePlaceholderColourTable(uint32_t) {
    Bytes table;
    for (uint32_t row = 0; row < 256; row++)
        for (uint32_t texel = 0; texel < 32; texel++) table.push_back(uint8_t(texel * 8 + row / 32));
    return table;
}

Bytes generateIdentityCurve() {
    Bytes curve;
    for (uint32_t i = 0; i < assetCurveSize; i++) curve.push_back(uint8_t(i));
    return curve;
}
