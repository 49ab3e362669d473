// animation_palette.cpp -- the four ramps of the animation and title palette.
#include "tools/art2d/animation_palette.h"

#include <algorithm>
#include <cmath>

namespace {

struct Key {
    float at;            // position along the used part of the ramp, 0 to 1
    float red, green, blue; // 6-bit levels
};

// Key colours of each ramp, interpolated in between. Brightness grows about quadratically.
const std::vector<Key> rampKeys[4] = {
    {{0.0f, 1, 0, 0}, {0.15f, 9, 1, 0}, {0.35f, 27, 5, 1}, {0.55f, 48, 17, 3}, {0.72f, 60, 33, 7},
     {0.86f, 63, 48, 18}, {1.0f, 63, 61, 46}},
    {{0.0f, 0, 0, 1}, {0.3f, 2, 4, 10}, {0.6f, 8, 15, 28}, {0.85f, 22, 34, 48}, {1.0f, 44, 52, 62}},
    {{0.0f, 1, 1, 1}, {0.4f, 8, 7, 6}, {0.75f, 21, 19, 17}, {1.0f, 40, 37, 34}},
    {{0.0f, 1, 0, 0}, {0.3f, 12, 7, 2}, {0.6f, 33, 21, 7}, {0.85f, 53, 40, 17}, {1.0f, 63, 57, 38}},
};

// Finds the first key at or beyond the position and blends from the one before it. Keys must rise
// strictly in position, or the division fails. Fire's red at 0.25 lies halfway between 9 and 27,
// giving 18.
float interpolate(const std::vector<Key>& keys, float at, float Key::*component)
{
    for (size_t i = 1; i < keys.size(); ++i)
        if (at <= keys[i].at) {
            const float t = (at - keys[i - 1].at) / (keys[i].at - keys[i - 1].at);
            return keys[i - 1].*component + t * (keys[i].*component - keys[i - 1].*component);
        }
    return keys.back().*component;
}

} // namespace

// The 55 steps above a ramp's black entries carry the level: fire at 0 gives 8, brass at 1 gives
// 192 + 8 + 55 = 255. Without the clamp, a level above 1 would run into the next ramp.
uint8_t animationIndex(AnimationRamp ramp, float level)
{
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    const uint32_t used = rampEntries - rampDarkEntries - 1;
    return uint8_t(uint32_t(ramp) * rampEntries + rampDarkEntries + uint32_t(std::lround(clamped * float(used))));
}

std::vector<uint8_t> generateAnimationPalette()
{
    std::vector<uint8_t> palette;
    for (uint32_t ramp = 0; ramp < 4; ++ramp)
        for (uint32_t entry = 0; entry < rampEntries; ++entry) {
            if (entry < rampDarkEntries) {
                palette.insert(palette.end(), {0, 0, 0});
                continue;
            }
            // The inverse of animationIndex: entry 8 is position 0 and entry 63 is 55 / 55 = 1.
            // Both must change together.
            const float at = float(entry - rampDarkEntries) / float(rampEntries - rampDarkEntries - 1);
            // This order fixes the bytes as red, green, blue, 768 in all.
            for (float Key::*component : {&Key::red, &Key::green, &Key::blue})
                palette.push_back(uint8_t(std::clamp(std::lround(interpolate(rampKeys[ramp], at, component)), 0L, 63L)));
        }
    return palette;
}
