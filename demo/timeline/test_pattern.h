// test_pattern.h -- a built-in moving picture that exercises the whole road of a frame.
//
// A diagonal gradient of palette indices whose palette scrolls with demo time, framed by a
// white border and crossed by a bar that moves one pixel per frame. Because both the palette and
// the bar follow runTimeMs() and the frame count, a pause freezes the picture and a screenshot
// shows at a glance whether frames arrive, in which colours, and the right way up.
#pragma once

#include <cstdint>

constexpr uint32_t kTestPatternMs = 5000; // how long the pattern plays

// Draws the pattern for the given demo time (ms) and frame number into vgaFrame: pixels, DAC
// and colour entries.
void drawTestPattern(uint32_t timeMs, uint32_t frame);

// Plays the pattern for kTestPatternMs of demo time, one frame per retrace.
void playTestPattern();
