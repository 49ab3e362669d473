// triangle_filler.h -- draws one affinely textured, Gouraud-shaded triangle into the back buffer.
//
// USAGE (demo thread only)
//   FillerVertex corners[3] = {{x, y, u, v, shade}, ...};
//   fillTriangle(corners, texels, colourTable, shadeCurve, clipRows, clipColumns);
//
//   The visible area is columns 0 to 319 and rows 1 to 200 of the back buffer (row 200 is its
//   guard row). Three variants give identical pixels where they apply; the caller picks the
//   cheapest one the corners allow:
//     (false, false)  every corner in columns 0 to 320 and rows 1 to 200
//     (true,  false)  every corner in columns 0 to 320, rows anywhere
//     (true,  true)   corners anywhere
//   Calling a variant outside its range writes outside the visible area: that is the caller's
//   contract, kept by the 3D renderer's choice.
//
// COLOUR
//   texels: 256 x 256 values (row v, column u), each a column of the colour table.
//   colourTable: 256 rows of 32 palette indices; shadeCurve: 256 bytes, shade to table row.
//   A pixel's colour is colourTable[row * 32 + texel] with row = shadeCurve[shade], the texel
//   added into the low byte of row * 32 without carry (the same for texels 0 to 31).
//
// FIXED POINT
//   Edges in 16.16 pixels; texture coordinates packed as v 8.8 in the high half and u 8.8 in the
//   low half of one 32-bit word, stepped by one 32-bit addition so a carry out of u passes into
//   v; shade in 8.8.
#pragma once

#include <cstdint>

struct FillerVertex {
    int16_t x;      // screen column
    int16_t y;      // screen row
    uint16_t u;     // texture column, texel coordinate in the low 8 bits
    uint16_t v;     // texture row, likewise
    uint16_t shade; // 0 to 255
};

constexpr int32_t fillerTopRow = 1;
constexpr int32_t fillerBottomRow = 200;
constexpr int32_t fillerRightEdge = 320; // a corner may sit on this column; no pixel is drawn there

void fillTriangle(const FillerVertex corners[3], const uint8_t* texels, const uint8_t* colourTable,
                  const uint8_t* shadeCurve, bool clipRows, bool clipColumns);
