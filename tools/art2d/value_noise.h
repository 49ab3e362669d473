// value_noise.h -- the smooth noise and easing the 2D art is drawn with: integer hashing to
// values 0 to 1, interpolated smoothly between cells, so flames, embers and skies move without
// speckle. Deterministic on every compiler the build uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

inline float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

inline uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return x;
}

inline float random01(uint32_t seed) { return float(hash(seed) & 0xFFFFFF) / float(0x1000000); }

// Smooth value noise in 1 and 2 dimensions, 0 to 1.
inline float noise1(float x, uint32_t seed)
{
    const float cell = std::floor(x), t = x - cell;
    const float a = random01(uint32_t(int32_t(cell)) * 747796405u + seed), b = random01(uint32_t(int32_t(cell) + 1) * 747796405u + seed);
    return a + (b - a) * t * t * (3 - 2 * t);
}

inline float noise2(float x, float y, uint32_t seed)
{
    const float cx = std::floor(x), cy = std::floor(y), tx = x - cx, ty = y - cy;
    auto at = [&](int32_t i, int32_t j) {
        return random01(uint32_t(int32_t(cx) + i) * 1664525u ^ uint32_t(int32_t(cy) + j) * 22695477u ^ seed);
    };
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx, bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}
