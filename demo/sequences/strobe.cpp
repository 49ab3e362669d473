// strobe.cpp -- animation frames alternating with black, or, with "reduce flashing" on, with the
// same frames dimmed just short of a flash.
//
// A flash, as photosensitivity guidelines count it, is a change of relative luminance of a
// tenth of full white or more; the strobe's black frames make one on most of the screen about
// twelve times a second. The gentle strobe keeps the rhythm but dims each colour by at most
// kGentleDimBudget of that scale, so no pixel ever changes by a tenth.
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"

namespace {

// The sRGB curve: each 6-bit level's linear light, in 1/65535 of full (round(lin(v / 63) x 65535)).
constexpr uint16_t linearLight[64] = {
        0,    81,   161,   244,   345,   466,   609,   776,
      965,  1180,  1420,  1687,  1980,  2301,  2651,  3030,
     3439,  3879,  4349,  4851,  5386,  5953,  6554,  7189,
     7858,  8562,  9302, 10078, 10890, 11739, 12626, 13551,
    14513, 15515, 16556, 17636, 18757, 19918, 21120, 22363,
    23648, 24974, 26344, 27756, 29211, 30710, 32253, 33840,
    35471, 37148, 38870, 40638, 42452, 44312, 46219, 48173,
    50174, 52223, 54320, 56465, 58659, 60901, 63193, 65535,
};

// Relative luminance in 1/65535 of white: the Rec. 709 weights 0.2126, 0.7152, 0.0722.
uint32_t luminance(uint32_t red, uint32_t green, uint32_t blue)
{
    return (2126 * linearLight[red & 63] + 7152 * linearLight[green & 63] + 722 * linearLight[blue & 63]) / 10000;
}

} // namespace

void gentleStrobePalette(const uint8_t* palette, uint8_t* dimmed)
{
    for (uint32_t entry = 0; entry < 256; ++entry) {
        const uint8_t* colour = palette + 3 * entry;
        const uint32_t full = luminance(colour[0], colour[1], colour[2]);
        const uint32_t lowest = full > kGentleDimBudget ? full - kGentleDimBudget : 0;
        // The darkest scale of the colour, in 64ths, that stays within the budget; scaling every
        // level keeps the hue, and luminance only grows with the scale.
        uint32_t scale = 0;
        while (scale < 64 &&
               luminance(colour[0] * scale / 64, colour[1] * scale / 64, colour[2] * scale / 64) < lowest)
            ++scale;
        for (uint32_t c = 0; c < 3; ++c)
            dimmed[3 * entry + c] = uint8_t((colour[c] & 63) * scale / 64);
    }
}

void strobe(uint32_t untilRow)
{
    // The palette the animation plays in, and its dimmed twin; the DAC holds each level times 4.
    uint8_t shown[paletteBytes];
    uint8_t dimmed[paletteBytes];
    for (uint32_t j = 0; j < paletteBytes; ++j)
        shown[j] = uint8_t(vgaFrame.dac[j / 3][j % 3] >> 2);
    gentleStrobePalette(shown, dimmed);
    bool dimmedLoaded = false;

    bool showing = true;
    uint32_t framesLeft = 2;
    do {
        // Read every frame: the option may be switched while the strobe runs.
        const bool gentle = flagSet(demoControl.reduceFlashing);
        if (showing || gentle) {
            drawAnimation();
            showBackBuffer();
        } else {
            clearScreen();
        }
        const bool wantDimmed = gentle && !showing;
        if (wantDimmed != dimmedLoaded) {
            setPalette6(wantDimmed ? dimmed : shown);
            dimmedLoaded = wantDimmed;
        }
        waitRetrace();
        if (--framesLeft == 0) {
            showing = !showing;
            framesLeft = 3;
        }
        pollMusic();
    } while (!musicRowReached(untilRow));
    if (dimmedLoaded)
        setPalette6(shown); // the animation goes on in its own colours
}
