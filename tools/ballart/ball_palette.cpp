// ball_palette.cpp -- the ball palette: six material ramps of 42 shades each.
//
// Each ramp runs from near black through the material's deep colour and its full colour to a
// hot highlight, straight between four key colours, so that a ball's shading from its dark rim
// to its highlight moves at most a level or two per shade and shows no steps.
#include "tools/ballart/ballart.h"

#include "demo/balls/ball_sprites.h"

namespace {

struct Rgb {
    int32_t red, green, blue; // 6-bit levels
};

struct Ramp {
    Rgb keys[4]; // at levels 0, 14, 30 and 41
};

constexpr int32_t keyLevels[4] = {0, 14, 30, int32_t(ballRampLevels) - 1};

// In ramp order: soot, bronze, amber, gold, steel blue, flame.
constexpr Ramp ramps[ballRampCount] = {
    {{{1, 1, 1}, {8, 7, 6}, {21, 19, 17}, {46, 42, 37}}},
    {{{2, 1, 0}, {13, 6, 2}, {31, 17, 6}, {57, 43, 27}}},
    {{{3, 1, 0}, {24, 9, 1}, {49, 26, 4}, {63, 54, 32}}},
    {{{3, 2, 0}, {25, 16, 2}, {53, 41, 10}, {63, 61, 42}}},
    {{{0, 1, 3}, {4, 10, 21}, {14, 29, 48}, {48, 57, 63}}},
    {{{8, 2, 0}, {40, 13, 0}, {62, 39, 6}, {63, 63, 50}}},
};

// From one key value to the next, t in 0..span, rounded to nearest.
int32_t blend(int32_t from, int32_t to, int32_t t, int32_t span)
{
    const int32_t scaled = 2 * (to - from) * t;
    return from + (scaled >= 0 ? scaled + span : scaled - span) / (2 * span);
}

}  // namespace

std::vector<uint8_t> generateBallPalette()
{
    std::vector<uint8_t> palette(768, 0);
    for (uint32_t ramp = 0; ramp < ballRampCount; ++ramp) {
        for (int32_t level = 0; level < int32_t(ballRampLevels); ++level) {
            uint32_t key = 0;
            while (key < 2 && level > keyLevels[key + 1]) ++key;
            const Rgb& from = ramps[ramp].keys[key];
            const Rgb& to = ramps[ramp].keys[key + 1];
            const int32_t t = level - keyLevels[key], span = keyLevels[key + 1] - keyLevels[key];
            uint8_t* entry = &palette[3 * (1 + ramp * ballRampLevels + uint32_t(level))];
            entry[0] = uint8_t(blend(from.red, to.red, t, span));
            entry[1] = uint8_t(blend(from.green, to.green, t, span));
            entry[2] = uint8_t(blend(from.blue, to.blue, t, span));
        }
    }
    return palette;
}
