// screen_state.h -- the variables of the screen primitives: the palette fade and the step clock.
//
// They live in the engine's scratch region (engine_regions.h), which every run starts at zero,
// so no fade and no step count leaks from one run into the next.
#pragma once

#include <cstdint>

constexpr uint32_t paletteBytes = 768; // 256 entries of red, green, blue, each 0 to 63

struct ScreenState {
    int16_t fadeCurrent[paletteBytes]; // each component in 8.8 fixed point, level in the high byte
    int16_t fadeDelta[paletteBytes];   // change per step in the same units: 1/64 of the distance
    uint8_t fadeSteps;                 // steps still to apply; the fade is active while above 0
    uint32_t stepLast;                 // demo time (ms) up to which steps have been counted
    uint32_t framesElapsed;            // 14 ms steps counted by the last presentAndWait()
    uint32_t animationLast;            // demo time of the animation's frame clock
};
