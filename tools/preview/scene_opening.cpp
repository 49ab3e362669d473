// scene_opening.cpp -- the 2D part of the production: the animation, the four title sequences,
// the strobe, the credit cards and the closing picture, each run as the timeline runs it.
#include "tools/preview/preview_scenes.h"

#include "demo/assets/asset_store.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"
#include "demo/timeline/music_poll.h"

// Each opening part is the timeline's animation window and the title sequence after it; the song
// starts at the window's first row.
void playOpening1() { playStagesFrom(0, 0, 1, 2); }
void playOpening2() { playStagesFrom(1, 32, 4, 5); }
void playOpening3() { playStagesFrom(2, 32, 7, 8); }
void playOpening4() { playStagesFrom(3, 32, 10, 11); }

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
    sequenceState.animationFrame = 200; // where the last animation window leaves it
    setPalette6(assetStore + assetAnimationPaletteOffset);
    playStagesFrom(4, 52, 14, 16);
}

// The flash in colour 15, then the four cards on it, and a moment to read them.
void playCreditCards()
{
    playStagesFrom(14, 55, 25, 26);
    holdMs(500);
}

// The closing picture fading in from black over 63 frames, then held.
void playClosingPicture()
{
    screenState.framesElapsed = 1; // the fade steps once per frame shown, as after the 3D scenes
    playStagesFrom(23, 0, 33, 33);
}
