// atlas.h -- where each surface of texture 3 sits and which texel values it uses.
//
// Texture 3 is shared by the lantern (colour table 3) and the metal flights (colour table 2), so
// it is laid out as an atlas, and the texel value says what a pixel is made of as well as how
// bright it is: the colour tables send each band of values to its own ramp of the palette.
//
//   texels  0 to 15  metal: polished brass for the lantern, steel in the flights
//   texels 16 to 25  the lantern's glass; in the flights, plates in lantern light
//   texels 26 to 31  flame: lit whatever the light, the lantern's flame and the flights' lamps
//
// A mesh face maps its corners onto one rectangle; faces next to each other mirror it, so a
// region's pattern must meet itself at its edges.
#pragma once

#include <cstdint>

struct AtlasRegion {
    uint32_t u0, v0, u1, v1; // corners, inclusive
};

constexpr uint32_t atlasMetalFirst = 0, atlasMetalLevels = 16;
constexpr uint32_t atlasGlassFirst = 16, atlasGlassLevels = 10;
constexpr uint32_t atlasFlameFirst = 26, atlasFlameLevels = 6;

constexpr AtlasRegion atlasBrass = {0, 0, 63, 255};       // polished brass, bands along v
constexpr AtlasRegion atlasGlass = {64, 0, 127, 255};     // glass, lit from inside, along v
constexpr AtlasRegion atlasSteel = {128, 0, 255, 127};    // a riveted steel plate
constexpr AtlasRegion atlasLitPlate = {128, 128, 255, 191}; // a plate in lantern light
constexpr AtlasRegion atlasFlame = {128, 192, 255, 255};  // flame, hottest at the middle of v
