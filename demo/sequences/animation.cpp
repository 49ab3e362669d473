// animation.cpp -- the magnified animation and its fade-in and fade-out window.
#include "demo/assets/asset_store.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"

namespace {

// The middle rows of a block are p repeated, less 4 in the outer two bytes; the top and bottom
// rows are that less 4 in every byte. Subtracting whole words lets a byte below 4 or 8 borrow
// from its neighbour, which the palette's low entries are designed around.
constexpr uint32_t bevelMiddle = 0x04000004;
constexpr uint32_t bevelEdge = 0x04040404;

void storeLittleEndian(uint8_t* at, uint32_t word)
{
    at[0] = uint8_t(word);
    at[1] = uint8_t(word >> 8);
    at[2] = uint8_t(word >> 16);
    at[3] = uint8_t(word >> 24);
}

const uint8_t* animationPalette()
{
    return assetStore + assetAnimationPaletteOffset;
}

// Passes of fadeStep1, animation and hand-off until the row; one pulse of the fade-out.
void fadeOutPulse(uint32_t untilRow)
{
    do {
        fadeStep1();
        drawAnimation();
        presentAndWait();
        pollMusic();
    } while (!musicRowReached(untilRow));
}

} // namespace

void drawAnimation()
{
    const uint8_t* frame = assetStore + assetAnimationOffset + sequenceState.animationFrame * assetAnimationFrameSize;
    for (uint32_t k = 0; k < assetAnimationHeight; ++k) {
        // Stored bottom row first: the picture's top row k is the frame's row 49 - k.
        const uint8_t* source = frame + (assetAnimationHeight - 1 - k) * assetAnimationWidth;
        uint8_t* block = backBuffer + 4 * k * kVgaWidth;
        for (uint32_t j = 0; j < assetAnimationWidth; ++j) {
            const uint32_t middle = source[j] * 0x01010101u - bevelMiddle;
            const uint32_t edge = middle - bevelEdge;
            uint8_t* column = block + 4 * j;
            storeLittleEndian(column, edge);
            storeLittleEndian(column + kVgaWidth, middle);
            storeLittleEndian(column + 2 * kVgaWidth, middle);
            storeLittleEndian(column + 3 * kVgaWidth, edge);
        }
    }

    // Whole 86 ms periods since the last tick; the remainder stays on the clock.
    const uint32_t periods = (runTimeMs() - screenState.animationLast) / animationFrameMs;
    screenState.animationLast += periods * animationFrameMs;
    if (periods > 0) {
        sequenceState.animationFrame += periods;
        if (sequenceState.animationFrame > animationLastFrame)
            sequenceState.animationFrame = animationLastFrame; // the last frame holds
    }
}

void animationWindow(const SequenceCues& cues)
{
    clearAndShow();
    do {
        pollMusic();
    } while (!musicReached(cues.firstWait));

    screenState.fadeSteps = 16;
    fadeSetup(engineParameterBlock.values.blackPalette, animationPalette());
    resetFrameSteps();
    do {
        fadeStep4();
        drawAnimation();
        presentAndWait();
        pollMusic();
    } while (!musicReached(cues.secondWait));

    // The fade-out starts from the full palette, cutting the fade-in short if it had not ended.
    screenState.fadeSteps = 12;
    fadeSetup(animationPalette(), engineParameterBlock.values.blackPalette);
    resetFrameSteps();
    fadeOutPulse(cues.beatRows[0]);
    for (uint32_t beat = 1; beat < 5; ++beat) {
        screenState.fadeSteps = 12;
        resetFrameSteps();
        fadeOutPulse(cues.beatRows[beat]);
    }
}
