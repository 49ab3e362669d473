// surfaces.cpp -- textures with their palettes, colour tables and the light and shade curves.
//
// A texel is a surface's brightness (albedo) in 32 levels; a colour-table row is an amount of
// light. Each palette is one ramp of 256 colours from black to its brightest, so entry
// 255 x albedo x light is the lit texel and light falls off through every step of the ramp;
// the tunnels' entry 0, never a lit texel, is their far gloom.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "demo/assets/asset_layout.h"
#include "tools/world3d/world3d.h"

namespace {

constexpr uint32_t side = 256;

// Lattice value noise that tiles every 256 texels; a fixed hash, so the bytes never change.
double latticeValue(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = (x & 0xFF) * 374761393u + (y & 0xFF) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

double smooth(double t) { return t * t * (3 - 2 * t); }

double valueNoise(double x, double y, uint32_t cell, uint32_t seed)
{
    const double fx = x / cell, fy = y / cell;
    const uint32_t period = side / cell;
    const uint32_t x0 = uint32_t(std::floor(fx)), y0 = uint32_t(std::floor(fy));
    const double tx = smooth(fx - x0), ty = smooth(fy - y0);
    auto at = [&](uint32_t x, uint32_t y) { return latticeValue(x % period, y % period, seed + cell); };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Four octaves, 0 to 1.
double fractalNoise(double x, double y, uint32_t seed)
{
    double sum = 0, weight = 0, amplitude = 1;
    for (uint32_t cell : {32u, 16u, 8u, 4u}) {
        sum += amplitude * valueNoise(x, y, cell, seed);
        weight += amplitude;
        amplitude *= 0.55;
    }
    return sum / weight;
}

uint8_t level(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 31L)); }

// Texture 1: rough stone blocks in courses, set in dark mortar.
uint8_t stoneTexel(uint32_t u, uint32_t v)
{
    const uint32_t course = v / 64;
    const uint32_t shifted = (u + (course % 2) * 64) % side;
    const uint32_t block = shifted / 128;
    const double inX = shifted % 128, inY = v % 64;
    const double edge = std::min({inX, 127 - inX, inY, 63 - inY});
    const double grain = fractalNoise(u, v, 11);
    if (edge < 3) return level(2 + 4 * grain);                                     // mortar
    const double tone = 15 + 6 * latticeValue(block, course, 5);                   // each block its own stone
    const double bevel = edge < 9 ? (inY < 9 || inX < 9 ? 3.0 : -4.0) * (1 - edge / 9) : 0;
    return level(tone + 12 * (grain - 0.5) + bevel);
}

// Texture 2: steel plates with rivets along their seams, lightly brushed.
uint8_t plateTexel(uint32_t u, uint32_t v)
{
    const double inX = u % 128, inY = v % 128;
    const double edge = std::min({inX, 127 - inX, inY, 127 - inY});
    const double brushed = valueNoise(u * 0.25, v * 4.0, 4, 21);   // streaks along u
    const double grain = fractalNoise(u, v, 23);
    if (edge < 2) return level(3);                                  // the seam
    double value = 17 + 6 * (grain - 0.5) + 3 * (brushed - 0.5);
    if (edge < 6) value += 3;                                       // the plate's turned-up rim
    // Rivets every 32 texels, 10 in from the seam: a bright dome with a dark rim.
    const double rx = std::fmod(inX + 16, 32.0) - 16, ry = std::fmod(inY + 16, 32.0) - 16;
    const bool nearSeam = edge >= 6 && edge < 14;
    const double fromRivet = std::hypot(inX < 14 || inX > 113 ? std::min(std::fabs(inX - 10), std::fabs(inX - 117)) : rx,
                                        inY < 14 || inY > 113 ? std::min(std::fabs(inY - 10), std::fabs(inY - 117)) : ry);
    if (nearSeam && fromRivet < 5) value = 30 - 2.5 * fromRivet;
    else if (nearSeam && fromRivet < 6.5) value = 4;
    return level(value);
}

// Texture 3: hammered brass with an engraved diamond lattice.
uint8_t brassTexel(uint32_t u, uint32_t v)
{
    const double a = std::fmod(u + v, 32.0), b = std::fmod(u + side - v, 32.0);
    const double line = std::min({a, 32 - a, b, 32 - b});
    const double dents = fractalNoise(u, v, 31);
    double value = 21 + 6 * (dents - 0.5);
    if (line < 1.5) value = 6 + 4 * dents;           // the engraving
    else if (line < 3) value += 4;                   // its polished edge
    return level(value);
}

struct Ramp {
    double stops[5][3]; // colours at 0, 1/4, 1/2, 3/4 and 1, components 0 to 63
};

// Soot and amber for the stone tunnel; cold steel with warm glints for the metal flights;
// copper to gold for the lantern.
constexpr Ramp ramps[4] = {
    {},
    {{{0, 0, 0}, {14, 8, 5}, {34, 20, 9}, {54, 36, 14}, {63, 58, 42}}},
    {{{0, 0, 0}, {6, 9, 16}, {18, 24, 34}, {36, 40, 46}, {63, 56, 44}}},
    {{{0, 0, 0}, {16, 7, 3}, {40, 20, 6}, {58, 42, 14}, {63, 61, 44}}},
};

uint8_t rampLevel(const Ramp& ramp, uint32_t entry, uint32_t component)
{
    const double position = entry / 255.0 * 4;
    const uint32_t stop = std::min(uint32_t(position), 3u);
    const double t = position - stop;
    const double value = ramp.stops[stop][component] + (ramp.stops[stop + 1][component] - ramp.stops[stop][component]) * t;
    return uint8_t(std::clamp(std::lround(value), 0L, 63L));
}

// Entry 0 is what a flight's frame is cleared to, and it shows wherever the tunnel runs on
// beyond the renderer's reach. In the tunnels' palettes it is an average wall as the ambient
// light alone shows it, so the far end reads as distance instead of a black hole cut into the
// picture. The lantern spins in front of true black.
uint32_t farGloomEntry()
{
    const uint32_t ambientRow = generateShadeCurve()[generateLightCurve()[0]];
    return generateWorldColourTable(1)[ambientRow * 32 + 16];
}

} // namespace

Bytes generateWorldTexture(uint32_t texture)
{
    Bytes out(assetTextureSize);
    for (uint32_t v = 0; v < side; v++)
        for (uint32_t u = 0; u < side; u++)
            out[v * side + u] = texture == 1 ? stoneTexel(u, v) : texture == 2 ? plateTexel(u, v) : brassTexel(u, v);
    const uint32_t background = texture == 3 ? 0 : farGloomEntry();
    for (uint32_t entry = 0; entry < 256; entry++)
        for (uint32_t component = 0; component < 3; component++)
            out[assetTexelsSize + entry * 3 + component] =
                rampLevel(ramps[texture], entry == 0 ? background : entry, component);
    return out;
}

// Row r, texel t: the ramp entry of albedo x light, the darkest texel still a little above black.
Bytes generateWorldColourTable(uint32_t table)
{
    Bytes out(assetColourTableSize);
    const double reach = table == 3 ? 1.1 : 1.0; // the lantern's brass catches the light harder
    for (uint32_t row = 0; row < 256; row++)
        for (uint32_t texel = 0; texel < 32; texel++) {
            const double albedo = 0.14 + 0.86 * texel / 31.0;
            const double entry = 255 * std::min(1.0, albedo * reach * row / 255.0);
            out[row * 32 + texel] = uint8_t(std::lround(entry));
        }
    return out;
}

// Light (the cosine between normal and light, 0 to 255) to vertex shade: a floor of ambient
// light so turned-away walls stay faintly visible, a steady rise, and a tight highlight.
Bytes generateLightCurve()
{
    Bytes out(assetCurveSize);
    for (uint32_t d = 0; d < 256; d++) {
        const double x = d / 255.0;
        out[d] = uint8_t(std::lround(46 + 209 * (0.82 * std::pow(x, 1.15) + 0.18 * std::pow(x, 10))));
    }
    return out;
}

// Vertex shade to colour-table row: slightly lifted mid-tones.
Bytes generateShadeCurve()
{
    Bytes out(assetCurveSize);
    for (uint32_t s = 0; s < 256; s++) out[s] = uint8_t(std::lround(255 * std::pow(s / 255.0, 0.9)));
    return out;
}
