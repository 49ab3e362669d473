// title_sequence.cpp -- a word that fades in, then shrinks and fades toward black on the beats.
#include "demo/assets/asset_store.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"

namespace {

void blitPicture(uint32_t picture)
{
    const AssetPicture& layout = assetPictures[picture];
    blitCentred(assetStore + layout.offset, layout.width, layout.height);
}

bool fadeInEnded(MusicMark mark, TitlePolling polling)
{
    if (musicPosition.musicOrder < mark.order)
        return false;
    if (polling == TitlePolling::extraRowPoll)
        pollMusic();
    return musicPosition.musicRow >= mark.row;
}

// One beat: the picture on a fade-out instalment of 13 steps, until the row.
void fadeOutBeat(uint32_t picture, uint32_t untilRow)
{
    do {
        fadeStep1();
        blitPicture(picture);
        presentAndWait();
        pollMusic();
    } while (!musicRowReached(untilRow));
}

} // namespace

void titleSequence(const uint32_t pictures[4], const SequenceCues& cues, TitlePolling polling)
{
    const uint8_t* black = engineParameterBlock.values.blackPalette;
    const uint8_t* palette = assetStore + assetAnimationPaletteOffset;

    setPalette6(black);
    clearAndShow();
    do { // drawn in black: the screen stays dark until the fade-in
        blitPicture(pictures[0]);
        presentAndWait();
        pollMusic();
    } while (!musicReached(cues.firstWait));

    screenState.fadeSteps = 31;
    fadeSetup(black, palette);
    resetFrameSteps();
    do {
        fadeStep2();
        blitPicture(pictures[0]);
        presentAndWait();
        pollMusic();
    } while (!fadeInEnded(cues.secondWait, polling));

    // One fade of 64 units spent in five instalments of 13 steps; the 65th step, which would
    // wrap below black, is never shown because a fade shows its state before stepping.
    fadeSetup(palette, black);
    const uint32_t beatPictures[5] = {pictures[0], pictures[1], pictures[2], pictures[3], pictures[3]};
    for (uint32_t beat = 0; beat < 5; ++beat) {
        screenState.fadeSteps = 13;
        resetFrameSteps();
        fadeOutBeat(beatPictures[beat], cues.beatRows[beat]);
    }
}
