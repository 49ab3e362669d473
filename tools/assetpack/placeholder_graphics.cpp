// placeholder_graphics.cpp -- stand-in pictures, palettes, textures, colour tables, curves and
// animation frames: plain patterns in the exact formats the engine reads, so that every effect
// can run before the real art exists.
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

// A bright frame around a diagonal ramp, so position and size show on screen.
Bytes generatePlaceholderPicture(uint32_t picture) {
    const AssetPicture& layout = assetPictures[picture];
    Bytes pixels;
    for (uint32_t y = 0; y < layout.height; y++)
        for (uint32_t x = 0; x < layout.width; x++) {
            const bool frame = x == 0 || y == 0 || x + 1 == layout.width || y + 1 == layout.height;
            pixels.push_back(uint8_t(frame ? 255 : 64 + (x + y + picture * 16) % 160));
        }
    return pixels;
}

Bytes generateClosingPicture() {
    Bytes item = generatePlaceholderPicture(assetClosingPicture);
    const Bytes palette = generateRampPalette(7);
    item.insert(item.end(), palette.begin(), palette.end());
    return item;
}

// A moving interference pattern; values from 8 up, so the magnifier's bevel never borrows.
Bytes generatePlaceholderAnimation() {
    Bytes frames;
    for (uint32_t frame = 0; frame < assetAnimationFrames; frame++)
        for (uint32_t stored = 0; stored < assetAnimationHeight; stored++) {
            const uint32_t y = assetAnimationHeight - 1 - stored;   // bottom row first
            for (uint32_t x = 0; x < assetAnimationWidth; x++) {
                const int32_t wave = sineOf(x * 13 + frame * 7) + sineOf(y * 17 + frame * 11) +
                                     sineOf((x + y) * 5 + frame * 3);   // -768 .. 768
                frames.push_back(uint8_t(8 + (wave + 768) * 247 / 1536));
            }
        }
    return frames;
}
