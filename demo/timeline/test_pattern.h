// test_pattern.h -- a built-in moving picture that exercises the whole road of a frame.
//
// A diagonal gradient of palette indices whose palette scrolls with demo time, framed by a
// white border and crossed by a bar that moves one pixel per frame. Along the bottom border a
// black marker follows the music: it steps across the 64 rows of the pattern being played. The
// palette follows runTimeMs(), the bar the frame count and the marker the music sync value, so a
// pause freezes the picture, and a screenshot shows at a glance whether frames arrive, in which
// colours, the right way up, and whether the music clock runs.
#pragma once

#include <cstdint>

constexpr uint32_t kTestPatternMs = 5000; // how long the pattern plays

// Draws the pattern for the given demo time (ms) and frame number into vgaFrame: pixels, DAC
// and colour entries.
// musicSync is the music sync value (kNoMusicSync draws no marker).
void drawTestPattern(uint32_t timeMs, uint32_t frame, uint32_t musicSync);

// Plays the pattern for kTestPatternMs of demo time, one frame per retrace.
void playTestPattern();
