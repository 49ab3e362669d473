// sequences.h -- the 2D part of the production: the magnified animation, the title sequences,
// the strobe and the credit cards.
//
// USAGE (demo thread only, after the asset store is unpacked)
//   sequenceState.animationFrame = 35;               // where the next window's animation starts
//   animationWindow({{1, 34}, {1, 35}, {40, 46, 52, 58, 63}});
//   titleSequence(titleSequencePictures[1], {{2, 2}, {2, 3}, {8, 14, 20, 26, 31}}, TitlePolling::extraRowPoll);
//   strobe(57);
//   setPalette6(credit palette); fill the back buffer with colour 15; creditCards();
//
// Every routine runs until the music reaches its marks (music_poll.h), drawing into the back
// buffer and handing off frames through the screen primitives (screen.h). The animation runs on
// demo time, one frame per 86 ms, whatever the frame rate, and holds on its last frame.
//
// THE ANIMATION
//   358 frames of 80 x 50 palette indices, stored bottom row first, magnified four times into
//   the 320 x 200 back buffer. Each source pixel p becomes a bevelled 4 x 4 block:
//       p-8 p-4 p-4 p-8
//       p-4  p   p  p-4
//       p-4  p   p  p-4
//       p-8 p-4 p-4 p-8
//   computed as two 32-bit subtractions on the byte repeated four times, so for p below 8 the
//   borrows run into the neighbouring bytes. The palette is designed for this: p-4 and p-8 are
//   darker shades of p.
#pragma once

#include <cstdint>

#include "demo/assets/engine_regions.h"
#include "demo/timeline/music_poll.h"

inline SequenceState& sequenceState = engineScratch.variables.sequences;

constexpr uint32_t animationLastFrame = 357;
constexpr uint32_t animationFrameMs = 86;

// When a window or title sequence fades in and out, and its five beats (rows of the same order).
struct SequenceCues {
    MusicMark firstWait;  // the fade-in starts here
    MusicMark secondWait; // the fade-out starts here
    uint32_t beatRows[5]; // each beat restarts the fade-out's frame clock
};

// The second title sequence tests the song position once more between the order and the row of
// its fade-in's end; that extra poll moves the row it sees, so it is kept.
enum class TitlePolling { plain, extraRowPoll };

// The four pictures of each title sequence: one word, largest first.
constexpr uint32_t titleSequencePictures[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};

// Draws sequenceState.animationFrame into back-buffer rows 0 to 199, then advances the frame by
// the 86 ms periods of demo time since the animation clock's last tick.
void drawAnimation();

// Fades the animation in between the cues' two waits, then out in five pulses on the beats.
void animationWindow(const SequenceCues& cues);

// One word shrinking and fading on the beats: fades in on its largest picture, then each beat
// shows the next smaller one and continues the fade toward black.
void titleSequence(const uint32_t pictures[4], const SequenceCues& cues, TitlePolling polling);

// Animation frames alternating with black: 2 frames on, then 3 off and 3 on, until the row.
// With demoControl.reduceFlashing set, the off frames show the animation in the gentle palette
// below instead of black, and the animation's own palette is back when the strobe ends.
void strobe(uint32_t untilRow);

// Most a gentle strobe dims any colour: 0.08 of white's relative luminance (in 1/65535), below
// the 0.10 change that counts as a flash.
constexpr uint32_t kGentleDimBudget = 5243;

// Each of the 256 colours of a 6-bit palette scaled as dark as it can go while its relative
// luminance (sRGB) drops by no more than kGentleDimBudget.
void gentleStrobePalette(const uint8_t* palette, uint8_t* dimmed);

// The four credit pictures, one after another, on the back buffer as it is (the caller loads
// the credit palette and fills the screen with colour 15 first).
void creditCards();
