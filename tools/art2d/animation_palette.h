// animation_palette.h -- the palette of the animation and the title words: four ramps of 64
// entries from black to a hot highlight.
//
// The magnified animation draws each pixel p as a bevelled block of p, p - 4 and p - 8, so within
// a ramp brightness rises roughly with the square of the index: four entries down is a visibly
// darker shade of the same colour at every level. The first eight entries of every ramp are
// black, so the bevel of a ramp's darkest used entries stays dark instead of reaching into the
// hot end of the ramp below.
#pragma once

#include <cstdint>
#include <vector>

enum class AnimationRamp : uint32_t {
    fire = 0,  // black, ember red, orange, amber, gold, near white: flame, embers, words
    night = 1, // black, deep blue, steel, moonlight: the sky and smoke
    soot = 2,  // black, warm graphite grey: unlit metal
    brass = 3, // black, dark brass, polished highlight: the lantern's frame in its own light
};

constexpr uint32_t rampEntries = 64;
constexpr uint32_t rampDarkEntries = 8;

// The entry of `ramp` for a brightness from 0 (the darkest entry above the black ones) to 1.
uint8_t animationIndex(AnimationRamp ramp, float level);

std::vector<uint8_t> generateAnimationPalette();
