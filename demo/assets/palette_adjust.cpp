// palette_adjust.cpp -- the per-run brightening of the asset palettes.
#include <initializer_list>

#include "demo/assets/asset_store.h"

const uint8_t paletteCurveA[paletteCurveSize] = {
    0,  2,  3,  4,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 42, 43, 44, 45,
    46, 47, 48, 49, 50, 51, 52, 52, 53, 54, 55, 56, 57, 58, 59, 60, 60, 61, 62, 63,
};

const uint8_t paletteCurveB[paletteCurveSize] = {
    0,  1,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 38, 39, 40, 41, 42, 43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59, 60, 61, 62, 63,
};

namespace {

void applyCurve(uint32_t paletteOffset, const uint8_t* curve) {
    uint8_t* component = assetStore + paletteOffset;
    for (uint32_t i = 0; i < assetPaletteSize; i++) {
        // Levels are 6-bit; a stray larger byte is read as full level rather than past the curve.
        const uint8_t level = component[i] < paletteCurveSize ? component[i] : paletteCurveSize - 1;
        component[i] = curve[level];
    }
}

uint32_t texturePalette(uint32_t texture) { return assetTextureOffsets[texture] + assetTexelsSize; }

}  // namespace

bool restoreAssetStoreForRun() {
    if (!snapshotOrRestore(assetStore, assetStoreSize, 0)) return false;
    adjustPalettesForRun();
    return true;
}

void adjustPalettesForRun() {
    applyCurve(assetAnimationPaletteOffset, paletteCurveA);
    applyCurve(assetCreditPaletteOffset, paletteCurveA);
    applyCurve(assetBallPaletteOffset, paletteCurveA);
    applyCurve(assetClosingPaletteOffset, paletteCurveA);
    applyCurve(texturePalette(3), paletteCurveA);
    // Curve B follows the 3D engine's texture slots (textures 1, 2, 3, 1, 1) minus texture 3's,
    // one pass per slot: texture 1's palette is brightened three times, as the production did.
    for (uint32_t texture : {1u, 2u, 1u, 1u}) applyCurve(texturePalette(texture), paletteCurveB);
}
