// surfaces.cpp -- textures with their palettes, colour tables and the light and shade curves.
//
// A texel is a surface's brightness (albedo); a colour-table row is an amount of light. The
// stone tunnel's palette is one ramp of 256 colours from black to its brightest, so entry
// 255 x albedo x light is the lit texel and light falls off through every step of the ramp.
// The metal flights and the lantern share texture 3, an atlas whose texel values also name a
// material (tools/world3d/atlas.h); their palettes hold a ramp per material side by side.
// The tunnels' entry 0, never a lit texel, is their far gloom.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demo/assets/asset_layout.h"
#include "tools/world3d/atlas.h"
#include "tools/world3d/world3d.h"

namespace {

constexpr uint32_t side = 256;
constexpr double turn = 6.28318530717958647692;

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

// Texture 3, the atlas (tools/world3d/atlas.h). Each surface is smooth: its shapes come from
// a few broad gradients and low-frequency noise, never from single-texel detail, which the
// engine would shrink into speckle on the lantern's narrow faces.

// Metal from 0 (black) to 1 (its brightest), in the atlas's metal levels.
uint8_t metalLevel(double value)
{
    return uint8_t(atlasMetalFirst + std::clamp(std::lround(value * (atlasMetalLevels - 1)), 0L, long(atlasMetalLevels) - 1));
}

// Polished brass: the room it turns in, reflected as broad light and dark bands along the
// profile, a soft highlight down each face, and a little slow tarnish.
uint8_t brassTexel(double u, double v)
{
    const double bands = 4.5 * std::sin(v / 256 * turn * 1.5 + 0.4) + 1.5 * std::sin(v / 256 * turn * 4.0);
    const double streak = 3.0 * std::exp(-std::pow((u - 40) / 11, 2)) - 1.0 * (u / 63);
    const double tarnish = 2.0 * (fractalNoise(u * 2, v, 31) - 0.5);
    return metalLevel((11 + bands + streak + tarnish) / 19);
}

// Glass seen from inside against the far wall: brightest level with the flame, darker towards
// cap and base, and two reflections of a window running down it.
uint8_t glassTexel(double u, double v)
{
    const double glow = std::exp(-std::pow((v - 140) / 70, 2));
    const double window = std::exp(-std::pow((u - 18) / 5, 2)) + 0.6 * std::exp(-std::pow((u - 30) / 3, 2));
    const double value = 0.6 * glow + 0.45 * window * (0.4 + 0.6 * (1 - std::fabs(v - 128) / 128));
    return uint8_t(atlasGlassFirst + std::clamp(std::lround(value * (atlasGlassLevels - 1)), 0L, long(atlasGlassLevels) - 1));
}

// A flame along v: a dim tip, a white-hot heart two thirds of the way down, a dim root.
uint8_t flameTexel(double, double v)
{
    const double heat = std::exp(-std::pow((v - 40) / 16, 2)) * 0.8 + 0.2 * (1 - std::fabs(v - 32) / 32);
    return uint8_t(atlasFlameFirst + std::clamp(std::lround(heat * (atlasFlameLevels - 1)), 0L, long(atlasFlameLevels) - 1));
}

// A plate of `side` x `side` texels: its seam at the edges, a turned-up rim and a rivet every
// 32 texels along it. Returns the seam, rim, rivet or plate kind and the rivet's height 0 to 1.
enum class PlatePart { seam, rivetRim, rivet, rim, plate };

PlatePart platePart(double inX, double inY, double side, double& dome)
{
    const double edge = std::min({inX, side - 1 - inX, inY, side - 1 - inY});
    if (edge < 2) return PlatePart::seam;
    const double rx = std::fmod(inX + 16, 32.0) - 16, ry = std::fmod(inY + 16, 32.0) - 16;
    const double alongX = inX < 14 || inX > side - 15 ? std::min(std::fabs(inX - 9), std::fabs(inX - (side - 10))) : rx;
    const double alongY = inY < 14 || inY > side - 15 ? std::min(std::fabs(inY - 9), std::fabs(inY - (side - 10))) : ry;
    const double fromRivet = std::hypot(alongX, alongY);
    const bool nearSeam = edge >= 5 && edge < 14;
    dome = 1 - fromRivet / 5;
    if (nearSeam && fromRivet < 5) return PlatePart::rivet;
    if (nearSeam && fromRivet < 6.5) return PlatePart::rivetRim;
    return edge < 5 ? PlatePart::rim : PlatePart::plate;
}

// Steel: one brushed plate with rivets.
uint8_t steelTexel(double u, double v)
{
    double dome = 0;
    const double grain = fractalNoise(u * 2, v * 2, 23), brushed = valueNoise(u * 0.5, v * 8.0, 4, 21);
    double value = 10 + 4 * (grain - 0.5) + 2 * (brushed - 0.5);
    switch (platePart(u, v, 128, dome)) {
    case PlatePart::seam: value = 1; break;
    case PlatePart::rivetRim: value = 2; break;
    case PlatePart::rivet: value = 12 + 7 * dome; break;
    case PlatePart::rim: value += 2; break;
    case PlatePart::plate: break;
    }
    return metalLevel(value / 19);
}

// The same plate in lantern light, brightest across the middle of each ring of plates, where
// its lamp hangs, and dimmer towards the cold steel either side.
uint8_t litPlateTexel(double u, double v)
{
    double dome = 0;
    const double pool = std::exp(-std::pow((v - 32) / 24, 2));
    double value = 2 + 6 * pool;
    // The region is half as tall as wide: the plate is stretched back to its shape on the wall.
    switch (platePart(u, v * 2, 128, dome)) {
    case PlatePart::seam: value = 0; break;
    case PlatePart::rivetRim: value = 1; break;
    case PlatePart::rivet: value = 7 + 2 * dome; break;
    case PlatePart::rim: value += 1; break;
    case PlatePart::plate: break;
    }
    return uint8_t(atlasGlassFirst + std::clamp(std::lround(value), 0L, long(atlasGlassLevels) - 1));
}

uint8_t atlasTexel(uint32_t u, uint32_t v)
{
    auto inside = [&](const AtlasRegion& r) { return u >= r.u0 && u <= r.u1 && v >= r.v0 && v <= r.v1; };
    using Texel = uint8_t (*)(double, double);
    const std::pair<AtlasRegion, Texel> surfaces[] = {{atlasBrass, brassTexel}, {atlasGlass, glassTexel},
                                                      {atlasSteel, steelTexel}, {atlasLitPlate, litPlateTexel},
                                                      {atlasFlame, flameTexel}};
    for (const auto& [region, texel] : surfaces)
        if (inside(region)) return texel(double(u - region.u0), double(v - region.v0));
    return 0;
}

// A palette band: colours at evenly spaced stops from entry `first` to entry `last`,
// components 0 to 63, interpolated in between.
struct Band {
    uint32_t first, last;
    std::vector<std::array<double, 3>> stops;
};

// Soot and amber for the stone tunnel.
const std::vector<Band> stonePalette = {
    {0, 255, {{0, 0, 0}, {14, 8, 5}, {34, 20, 9}, {54, 36, 14}, {63, 58, 42}}},
};

// The metal flights: steel whose shadows are the cool blue of the art direction and whose
// lit faces turn to warm grey, plates in lantern light from brown through amber to gold, and
// the lamps' flames.
const std::array<double, 3> flameStops[] = {{46, 18, 3}, {58, 32, 7}, {63, 48, 16}, {63, 59, 36}, {63, 63, 54}};
const std::vector<Band> metalPalette = {
    {1, 127, {{1, 1, 2}, {4, 5, 10}, {11, 12, 16}, {21, 21, 23}, {33, 32, 31}, {47, 44, 39}, {60, 56, 48}}},
    {128, 223, {{8, 4, 2}, {20, 10, 4}, {35, 19, 6}, {49, 31, 10}, {59, 45, 19}, {63, 58, 38}}},
    {224, 255, {std::begin(flameStops), std::end(flameStops)}},
};

// The lantern: brass from copper-dark to a near-white shine, cool glass, and the flame.
const std::vector<Band> lanternPalette = {
    {1, 159, {{1, 0, 0}, {10, 5, 1}, {24, 12, 3}, {40, 24, 6}, {52, 37, 12}, {60, 49, 22}, {63, 58, 38}, {63, 63, 55}}},
    {160, 223, {{3, 5, 7}, {9, 13, 16}, {19, 24, 27}, {32, 36, 38}, {47, 50, 49}, {62, 62, 58}}},
    {224, 255, {std::begin(flameStops), std::end(flameStops)}},
};

uint8_t bandLevel(const std::vector<Band>& palette, uint32_t entry, uint32_t component)
{
    for (const Band& band : palette) {
        if (entry < band.first || entry > band.last) continue;
        const double position = double(entry - band.first) / (band.last - band.first) * (band.stops.size() - 1);
        const uint32_t stop = std::min(uint32_t(position), uint32_t(band.stops.size() - 2));
        const double t = position - stop;
        const double value = band.stops[stop][component] + (band.stops[stop + 1][component] - band.stops[stop][component]) * t;
        return uint8_t(std::clamp(std::lround(value), 0L, 63L));
    }
    return 0;
}

// Entry 0 is what a flight's frame is cleared to, and it shows wherever the tunnel runs on
// beyond the renderer's reach. In the tunnels' palettes it is an average wall as the ambient
// light alone shows it, so the far end reads as distance instead of a black hole cut into the
// picture. The lantern spins in front of true black.
uint32_t farGloomEntry(uint32_t table)
{
    const uint32_t ambientRow = generateShadeCurve()[generateLightCurve()[0]];
    return generateWorldColourTable(table)[ambientRow * 32 + (table == 1 ? 16 : atlasMetalFirst + 10)];
}

} // namespace

Bytes generateWorldTexture(uint32_t texture)
{
    Bytes out(assetTextureSize);
    for (uint32_t v = 0; v < side; v++)
        for (uint32_t u = 0; u < side; u++)
            out[v * side + u] = texture == 1 ? stoneTexel(u, v) : texture == 2 ? plateTexel(u, v) : atlasTexel(u, v);
    // Texture 1 is the stone tunnel's; texture 2's palette is the metal flights' (its plates
    // are the stone tunnel's floor); texture 3's the lantern's.
    const std::vector<Band>& palette = texture == 1 ? stonePalette : texture == 2 ? metalPalette : lanternPalette;
    const uint32_t background = texture == 3 ? 0 : farGloomEntry(texture);
    for (uint32_t entry = 0; entry < 256; entry++)
        for (uint32_t component = 0; component < 3; component++)
            out[assetTexelsSize + entry * 3 + component] = bandLevel(palette, entry == 0 ? background : entry, component);
    return out;
}

// Row r, texel t: the palette entry of the texel's material under light r.
//   Table 1, the stone tunnel: one ramp, entry 255 x albedo x light, the darkest texel still a
//   little above black.
//   Tables 2 and 3, the atlas's bands: metal the same way through its own ramp (the lantern's
//   brass catching the light harder, so it shines where the light curve peaks); lantern light
//   and glass bright even in shadow, as lit from the flame; flame all but independent of it.
Bytes generateWorldColourTable(uint32_t table)
{
    Bytes out(assetColourTableSize);
    const uint32_t metalTop = table == 3 ? 159 : 127, glowFirst = metalTop + 1;
    for (uint32_t row = 0; row < 256; row++) {
        const double light = row / 255.0;
        for (uint32_t texel = 0; texel < 32; texel++) {
            double entry;
            if (table == 1) {
                entry = 255 * std::min(1.0, (0.14 + 0.86 * texel / 31.0) * row / 255.0);
            } else if (texel < atlasGlassFirst) {
                const double albedo = 0.14 + 0.86 * (texel - atlasMetalFirst) / (atlasMetalLevels - 1.0);
                const double reach = table == 3 ? 1.15 : 1.0;
                entry = 1 + (metalTop - 1) * std::min(1.0, albedo * reach * light);
            } else if (texel < atlasFlameFirst) {
                const double level = (texel - atlasGlassFirst) / (atlasGlassLevels - 1.0);
                const double lit = table == 3 ? (0.3 + 0.7 * level) * (0.45 + 0.55 * light)
                                              : std::min(1.0, 1.15 * (0.45 + 0.55 * level) * (0.15 + 0.85 * light));
                entry = glowFirst + (223 - glowFirst) * lit;
            } else {
                const double level = (texel - atlasFlameFirst) / (atlasFlameLevels - 1.0);
                entry = 224 + 31 * (0.35 + 0.65 * level) * (0.8 + 0.2 * light);
            }
            out[row * 32 + texel] = uint8_t(std::lround(entry));
        }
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
