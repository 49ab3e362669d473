// triangle_filler.cpp -- scanline filling with 16.16 edges, packed u/v stepping and the
// two-level colour lookup; one template gives the three clipping variants.
#include "demo/filler/triangle_filler.h"

#include <initializer_list>

#include "demo/filler/wrapping_arithmetic.h"
#include "demo/screen/screen.h"

namespace {

using fixed16_t = int32_t;                   // 16.16
constexpr int32_t fixedShift = 16;
constexpr int32_t fixedHalf = 1 << (fixedShift - 1);
constexpr int32_t rowStride = int32_t(kVgaWidth);
constexpr fixed16_t rightEdgeFixed = fillerRightEdge << fixedShift;
// The back-buffer offset's row term of an edge step; edges keep only their x part, but the
// choice of the left edge compares whole steps, row term included, with its wrap-around.
constexpr int32_t rowStepTerm = rowStride << fixedShift;

struct Edge {
    fixed16_t x;    // column plus half a pixel
    fixed16_t step; // change of x per row
};

// Texture and shade at the left edge of the current row, and their changes per row.
struct LeftSide {
    uint32_t texture;     // packed: v 8.8 in the high half, u 8.8 in the low half
    uint32_t textureStep; // same packing; one addition carries u into v
    uint16_t shade;       // 8.8
    uint16_t shadeStep;
};

// Changes per pixel along a row, the same for every row of the triangle.
struct PixelSteps {
    int32_t u, v;       // 8.8
    uint32_t texture;   // dv in the high half, the low 16 bits of du in the low half
    int32_t shade;      // 8.8
};

uint32_t packTexture(int32_t u, int32_t v)
{
    return uint32_t(v) << 16 | (uint32_t(u) & 0xFFFF);
}

fixed16_t edgeStart(const FillerVertex& p)
{
    return wrapAdd(wrapMultiply(p.x, 1 << fixedShift), fixedHalf);
}

fixed16_t edgeSlope(const FillerVertex& from, const FillerVertex& to)
{
    const int32_t rows = to.y - from.y;
    // A flat bottom's short edge covers one row only; its slope is never used.
    if (rows == 0) return 0;
    return divideTruncating(wrapMultiply(to.x - from.x, 1 << fixedShift), rows);
}

// Texture and shade starting at `from`, stepping per row towards `to`.
LeftSide leftSideAlong(const FillerVertex& from, const FillerVertex& to)
{
    LeftSide side;
    side.texture = (uint32_t(from.v) << 24) + (uint32_t(from.u) << 8);
    side.shade = uint16_t(from.shade << 8);
    const int32_t rows = to.y - from.y;
    if (rows == 0) { // one row to draw: nothing to step
        side.textureStep = 0;
        side.shadeStep = 0;
        return side;
    }
    const int16_t du = int16_t(divideTruncating(wrapMultiply(to.u - from.u, 256), rows));
    const int16_t dv = int16_t(divideTruncating(wrapMultiply(to.v - from.v, 256), rows));
    side.textureStep = packTexture(du, dv);
    side.shadeStep = uint16_t(divideTruncating(wrapMultiply(to.shade - from.shade, 256), rows));
    return side;
}

// The increments across the row through B, from B to the long edge A-C, in 8.8 per pixel.
PixelSteps pixelSteps(const FillerVertex& a, const FillerVertex& b, const FillerVertex& c)
{
    const int32_t t = divideTruncating(wrapMultiply(b.y - a.y, 65536), c.y - a.y); // 0.16 of A-C
    const int32_t width = wrapAdd(wrapMultiply(c.x - a.x, t) >> 8, wrapMultiply(a.x - b.x, 256));
    PixelSteps steps = {0, 0, 0, 0};
    if (width == 0 || width == 1) return steps; // no room to step across
    auto across = [&](int32_t atA, int32_t atB, int32_t atC) {
        return divideTruncating(wrapAdd(wrapMultiply(atC - atA, t), wrapMultiply(atA - atB, 65536)), width);
    };
    steps.u = across(a.u, b.u, c.u);
    steps.v = across(a.v, b.v, c.v);
    steps.shade = across(a.shade, b.shade, c.shade);
    steps.texture = packTexture(steps.u, steps.v);
    return steps;
}

struct Surface {
    const uint8_t* texels;
    const uint8_t* colourTable;
    const uint8_t* shadeCurve;
};

template <bool clipColumns>
void fillSpan(int32_t row, const Edge& left, const Edge& right, const LeftSide& side, const PixelSteps& steps,
              const Surface& surface)
{
    int32_t start = left.x >> fixedShift;
    int32_t count = (right.x >> fixedShift) - start;
    uint32_t texture = side.texture;
    uint32_t shade = side.shade;
    if (clipColumns) {
        if (left.x > rightEdgeFixed || right.x < 0) return;
        if (start <= 0) {
            // Enter the row at column 0 with u, v and shade where the row would have had them;
            // u and v advance in their own 16 bits here, without the carry of the pixel loop.
            const int32_t skipped = -start;
            count -= skipped;
            const uint32_t u = (texture + uint32_t(wrapMultiply(skipped, steps.u))) & 0xFFFF;
            const uint32_t v = ((texture >> 16) + uint32_t(wrapMultiply(skipped, steps.v))) & 0xFFFF;
            texture = v << 16 | u;
            shade += uint32_t(wrapMultiply(skipped, steps.shade));
            start = 0;
        }
        if ((right.x >> fixedShift) >= fillerRightEdge) count = fillerRightEdge - start;
    }
    uint8_t* pixel = backBuffer + row * rowStride + start;
    const uint32_t textureStep = steps.texture;
    const uint32_t shadeStep = uint32_t(steps.shade);
    const uint8_t* texels = surface.texels;
    const uint8_t* colourTable = surface.colourTable;
    const uint8_t* shadeCurve = surface.shadeCurve;
    for (; count > 0; --count) {
        const uint32_t texel = texels[(texture >> 24) << 8 | ((texture >> 8) & 0xFF)];
        const uint32_t tableRow = uint32_t(shadeCurve[(shade >> 8) & 0xFF]) << 5;
        // The texel goes into the low byte of the row's offset without carrying into the row.
        *pixel++ = colourTable[(tableRow & 0xFF00) + ((tableRow + texel) & 0xFF)];
        texture += textureStep;
        shade += shadeStep;
    }
}

// Rows `first` to `last` inclusive; false once a clipped triangle has passed the bottom row.
template <bool clipRows, bool clipColumns>
bool fillRows(int32_t first, int32_t last, Edge& left, Edge& right, LeftSide& side, const PixelSteps& steps,
              const Surface& surface)
{
    for (int32_t row = first; row <= last; ++row) {
        if (clipRows && row > fillerBottomRow) return false;
        if (!clipRows || row >= fillerTopRow) fillSpan<clipColumns>(row, left, right, side, steps, surface);
        side.texture += side.textureStep;
        side.shade = uint16_t(side.shade + side.shadeStep);
        left.x = wrapAdd(left.x, left.step);
        right.x = wrapAdd(right.x, right.step);
    }
    return true;
}

template <bool clipRows, bool clipColumns>
void fillSorted(const FillerVertex& a, const FillerVertex& b, const FillerVertex& c, const Surface& surface)
{
    const PixelSteps steps = pixelSteps(a, b, c);
    Edge longEdge = {edgeStart(a), edgeSlope(a, c)};
    Edge shortEdge = {edgeStart(a), edgeSlope(a, b)};
    bool longOnLeft;
    if (a.y != b.y)
        longOnLeft = wrapAdd(longEdge.step, rowStepTerm) < wrapAdd(shortEdge.step, rowStepTerm);
    else
        longOnLeft = a.x < b.x; // flat top: no upper half, the corners decide
    LeftSide side = longOnLeft ? leftSideAlong(a, c) : leftSideAlong(a, b);
    Edge& left = longOnLeft ? longEdge : shortEdge;
    Edge& right = longOnLeft ? shortEdge : longEdge;

    if (!fillRows<clipRows, clipColumns>(a.y, b.y - 1, left, right, side, steps, surface)) return;

    shortEdge = {edgeStart(b), edgeSlope(b, c)};
    if (!longOnLeft) side = leftSideAlong(b, c);
    fillRows<clipRows, clipColumns>(b.y, c.y, left, right, side, steps, surface);
}

void compareExchange(FillerVertex& first, FillerVertex& second)
{
    if (first.y > second.y) {
        const FillerVertex kept = first;
        first = second;
        second = kept;
    }
}

} // namespace

void fillTriangle(const FillerVertex corners[3], const uint8_t* texels, const uint8_t* colourTable,
                  const uint8_t* shadeCurve, bool clipRows, bool clipColumns)
{
    FillerVertex a = corners[0], b = corners[1], c = corners[2];
    compareExchange(a, b);
    compareExchange(a, c);
    compareExchange(b, c);

    int32_t smallestX = a.x, largestX = a.x;
    for (int32_t x : {int32_t(b.x), int32_t(c.x)}) {
        if (x < smallestX) smallestX = x;
        if (x > largestX) largestX = x;
    }
    if (c.y < fillerTopRow || a.y > fillerBottomRow || largestX < 0 || smallestX > fillerRightEdge || a.y == c.y)
        return;

    const Surface surface = {texels, colourTable, shadeCurve};
    if (clipColumns) // column clipping implies row clipping: the safe variant
        fillSorted<true, true>(a, b, c, surface);
    else if (clipRows)
        fillSorted<true, false>(a, b, c, surface);
    else
        fillSorted<false, false>(a, b, c, surface);
}
