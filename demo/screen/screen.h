// screen.h -- the back buffer, the emulated palette and its fades, and the step clock.
//
// USAGE (demo thread only)
//   Draw into backBuffer, then presentAndWait() to show it and wait for the next retrace; it
//   leaves in screenState.framesElapsed how many 14 ms steps passed, which effects use to move
//   at the same speed however many frames were dropped.
//
//   Palettes are 768 bytes of 6-bit levels (red, green, blue per entry). setPalette6() loads
//   one into the emulated DAC. A fade goes from one palette to another in 64 units:
//     fadeSetup(from, to); screenState.fadeSteps = 64;
//     each frame: fadeStep1();   // shows the fade's current state, then advances it
//   fadeStep2() and fadeStep4() advance 2 and 4 units per step. The state reached by a fade's
//   last step is only shown by a later call after fadeSteps has been set again, so a fade of
//   64 units spent in steps that add up to more never shows the wrapped-around overshoot.
//
// THE BACK BUFFER
//   201 rows of 320 palette indices. Rows 0 to 199 are the picture; row 200 is a guard row that
//   the 3D scenes draw into and clear, never shown.
#pragma once

#include <cstdint>

#include "demo/assets/engine_regions.h"
#include "demo/frame/vga_frame.h"

constexpr uint32_t backBufferRows = 201;
extern uint8_t backBuffer[backBufferRows * kVgaWidth];

// The screen variables in the engine's scratch region.
inline ScreenState& screenState = engineScratch.variables.screen;

void showBackBuffer();  // back-buffer rows 0 to 199 to the emulated screen
void clearScreen();     // the emulated screen to colour 0
void clearBackBuffer(); // back-buffer rows 0 to 199 to colour 0
void clearAndShow();      // clear, show, idle slice, one retrace wait
void clearAndShowTwice(); // clear, show, two retrace waits
void presentAndWait();    // show, idle slice, retrace wait, then count the 14 ms steps

// Clears the back buffer and copies a width x height picture (rows top first) into its centre.
void blitCentred(const uint8_t* picture, uint32_t width, uint32_t height);

void setPalette6(const uint8_t* palette);
void fadeSetup(const uint8_t* from, const uint8_t* to);
void fadeStep1();
void fadeStep2();
void fadeStep4();

// Whole periods of periodMs of demo time since the last count; the remainder carries over.
uint32_t stepsSince(uint32_t periodMs);
// Restarts the step clock and the animation's frame clock now, with one step pending.
void resetFrameSteps();
