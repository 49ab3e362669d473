// scene_opening.cpp -- the 2D part of the production: the animation, the four title sequences,
// the strobe, the credit cards and the closing picture, each run as the timeline runs it.
#include "tools/preview/preview_scenes.h"

#include "demo/assets/asset_store.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"
#include "tools/preview/offline_engine.h"

#include <cstring>

namespace {

// Where each title sequence waits, fades and beats, and the animation window before it.
struct OpeningPart {
    uint32_t order;
    uint32_t animationStart;
    SequenceCues window;
    SequenceCues title;
};

const OpeningPart openingParts[4] = {
    {0, 1, {{0, 2}, {0, 3}, {8, 14, 20, 26, 31}}, {{1, 2}, {1, 3}, {8, 14, 20, 26, 31}}},
    {1, 35, {{1, 34}, {1, 35}, {40, 46, 52, 58, 63}}, {{2, 2}, {2, 3}, {8, 14, 20, 26, 31}}},
    {2, 80, {{2, 34}, {2, 35}, {40, 46, 52, 58, 63}}, {{3, 2}, {3, 3}, {8, 14, 20, 26, 31}}},
    {3, 119, {{3, 34}, {3, 35}, {40, 46, 52, 58, 63}}, {{4, 2}, {4, 3}, {8, 14, 20, 26, 31}}},
};

// The animation window of a part, then its title sequence, from the window's first row.
void playOpeningPart(uint32_t part)
{
    const OpeningPart& p = openingParts[part];
    beginMusicPolling();
    startMusicAt(p.window.firstWait.order, part == 0 ? 0 : 32);
    sequenceState.animationFrame = p.animationStart;
    animationWindow(p.window);
    titleSequence(titleSequencePictures[part], p.title, part == 1 ? TitlePolling::extraRowPoll : TitlePolling::plain);
}

} // namespace

void playOpening1() { playOpeningPart(0); }
void playOpening2() { playOpeningPart(1); }
void playOpening3() { playOpeningPart(2); }
void playOpening4() { playOpeningPart(3); }

// Every frame of the animation in turn, one per hand-off, in its palette.
void playAnimationFrames()
{
    setPalette6(assetStore + assetAnimationPaletteOffset);
    for (uint32_t frame = 0; frame <= animationLastFrame; ++frame) {
        sequenceState.animationFrame = frame;
        drawAnimation();
        showBackBuffer();
        waitRetrace();
    }
}

// The first strobe as the timeline reaches it: the animation playing on in its palette, then
// frames alternating with black until row 57 of order 4.
void playStrobe()
{
    beginMusicPolling();
    startMusicAt(4, 52);
    sequenceState.animationFrame = 200;
    setPalette6(assetStore + assetAnimationPaletteOffset);
    do {
        drawAnimation();
        presentAndWait();
        pollMusic();
    } while (!musicReached({4, 54}));
    strobe(57);
}

// The flash in colour 15, then the four cards on it, and a moment to read them.
void playCreditCards()
{
    beginMusicPolling();
    std::memset(backBuffer, 15, kVgaPixelBytes);
    showBackBuffer();
    waitRetrace();
    waitRetrace();
    setPalette6(assetStore + assetCreditPaletteOffset);
    creditCards();
    holdMs(500);
}

// The closing picture fading in from black over 63 frames, then held.
void playClosingPicture()
{
    beginMusicPolling();
    clearAndShowTwice();
    fadeSetup(engineParameterBlock.values.blackPalette, assetStore + assetClosingPaletteOffset);
    std::memcpy(backBuffer, assetStore + assetPictures[assetClosingPicture].offset, kVgaPixelBytes);
    screenState.fadeSteps = 63;
    screenState.framesElapsed = 1;
    for (uint32_t step = 0; step < 63; ++step) {
        fadeStep1();
        showBackBuffer();
        idleSlice();
        waitRetrace();
    }
    holdMs(2000);
}
