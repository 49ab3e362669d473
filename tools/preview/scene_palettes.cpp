// scene_palettes.cpp -- one frame per palette of the content: the 256 colours as swatches.
//
// The palettes are shown as the run sees them, after the per-run brightening, so ramps can be
// checked for steps and banding before any scene uses them.
#include "tools/preview/preview_scenes.h"

#include "demo/assets/asset_store.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"

void playPalettes()
{
    const uint32_t palettes[] = {
        assetAnimationPaletteOffset, assetCreditPaletteOffset, assetBallPaletteOffset, assetClosingPaletteOffset,
        assetTextureOffsets[1] + assetTexelsSize, assetTextureOffsets[2] + assetTexelsSize,
        assetTextureOffsets[3] + assetTexelsSize,
    };
    // 16 x 16 swatches of 18 x 11 pixels with a black gap, centred.
    for (uint32_t offset : palettes) {
        clearBackBuffer();
        for (uint32_t colour = 0; colour < 256; ++colour) {
            const uint32_t left = 16 + (colour % 16) * 18;
            const uint32_t top = 12 + (colour / 16) * 11;
            for (uint32_t y = 0; y < 10; ++y)
                for (uint32_t x = 0; x < 17; ++x)
                    backBuffer[(top + y) * kVgaWidth + left + x] = uint8_t(colour);
        }
        setPalette6(assetStore + offset);
        showBackBuffer();
        waitRetrace();
    }
}
