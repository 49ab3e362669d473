// triangle_filler_test.cpp -- the three filler variants, edge rules, column clipping and the
// colour lookup.
#include "demo/filler/triangle_filler.h"
#include "demo/screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Surface {
    std::vector<uint8_t> texels = std::vector<uint8_t>(65536);
    std::vector<uint8_t> colourTable = std::vector<uint8_t>(8192);
    std::vector<uint8_t> shadeCurve = std::vector<uint8_t>(256);
};

// Every texel, shade row and table entry different enough that a wrong step shows as a wrong
// colour, not just a wrong shape.
Surface variedSurface()
{
    Surface s;
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t u = 0; u < 256; ++u) s.texels[v * 256 + u] = uint8_t((u * 7 + v * 13) % 32);
    for (uint32_t i = 0; i < 8192; ++i) s.colourTable[i] = uint8_t(1 + (i * 37 + i / 32 * 11) % 255);
    for (uint32_t i = 0; i < 256; ++i) s.shadeCurve[i] = uint8_t(255 - i);
    return s;
}

std::vector<uint8_t> draw(const FillerVertex (&corners)[3], const Surface& s, bool clipRows, bool clipColumns)
{
    std::memset(backBuffer, 0, sizeof backBuffer);
    fillTriangle(corners, s.texels.data(), s.colourTable.data(), s.shadeCurve.data(), clipRows, clipColumns);
    return std::vector<uint8_t>(backBuffer, backBuffer + sizeof backBuffer);
}

uint8_t pixelAt(int32_t column, int32_t row)
{
    return backBuffer[row * 320 + column];
}

uint32_t paintedInRow(int32_t row)
{
    uint32_t painted = 0;
    for (int32_t column = 0; column < 320; ++column) painted += pixelAt(column, row) != 0;
    return painted;
}

TEST(TriangleFiller, ThreeVariantsDrawTheSamePixelsOnScreen)
{
    const Surface s = variedSurface();
    std::vector<std::array<FillerVertex, 3>> table = {
        {{{10, 1, 0, 0, 0}, {320, 1, 255, 0, 255}, {0, 200, 0, 255, 128}}},      // corners on the limits
        {{{160, 20, 10, 200, 30}, {40, 180, 250, 5, 200}, {300, 150, 128, 128, 90}}},
        {{{50, 10, 0, 0, 0}, {20, 40, 60, 0, 255}, {80, 40, 0, 60, 0}}},          // flat bottom
        {{{20, 40, 3, 3, 3}, {80, 40, 90, 9, 250}, {50, 90, 40, 250, 10}}},       // flat top
        {{{100, 100, 0, 0, 0}, {101, 199, 255, 255, 255}, {102, 5, 255, 0, 0}}}, // a sliver
    };
    std::mt19937 random(12);
    for (int n = 0; n < 60; ++n) {
        std::array<FillerVertex, 3> t;
        for (FillerVertex& c : t)
            c = {int16_t(random() % 321), int16_t(1 + random() % 200), uint16_t(random() % 256),
                 uint16_t(random() % 256), uint16_t(random() % 256)};
        table.push_back(t);
    }
    uint32_t drawn = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        const FillerVertex corners[3] = {table[i][0], table[i][1], table[i][2]};
        const std::vector<uint8_t> plain = draw(corners, s, false, false);
        EXPECT_EQ(draw(corners, s, true, false), plain);
        EXPECT_EQ(draw(corners, s, true, true), plain);
        drawn += std::count_if(plain.begin(), plain.end(), [](uint8_t p) { return p != 0; }) > 0;
    }
    EXPECT_GE(drawn, table.size() - 2); // the table exercises real spans, not empty triangles
}

TEST(TriangleFiller, BottomRowIsDrawnAndAPointedTopRowIsEmpty)
{
    const Surface s = variedSurface();
    const FillerVertex corners[3] = {{50, 10, 0, 0, 0}, {20, 40, 0, 0, 0}, {80, 40, 0, 0, 0}};
    for (bool clip : {false, true}) {
        draw(corners, s, clip, clip);
        EXPECT_EQ(paintedInRow(9), 0u);
        EXPECT_EQ(paintedInRow(10), 0u); // both edges start at the apex: a row of width 0
        EXPECT_GT(paintedInRow(11), 0u);
        EXPECT_EQ(paintedInRow(40), 60u); // columns 20 to 79 on the bottom row yC
        EXPECT_NE(pixelAt(20, 40), 0);
        EXPECT_NE(pixelAt(79, 40), 0);
        EXPECT_EQ(paintedInRow(41), 0u);
    }
    // A flat top has no upper half: its top row is the lower half's first, drawn once.
    const FillerVertex flatTop[3] = {{20, 40, 0, 0, 0}, {50, 90, 0, 0, 0}, {80, 40, 0, 0, 0}};
    for (bool clip : {false, true}) {
        draw(flatTop, s, clip, clip);
        EXPECT_EQ(paintedInRow(39), 0u);
        EXPECT_EQ(paintedInRow(40), 60u); // columns 20 to 79
        EXPECT_EQ(paintedInRow(90), 0u); // the edges meet at the bottom point
    }
}

TEST(TriangleFiller, DegenerateAndOffScreenTrianglesDrawNothing)
{
    const Surface s = variedSurface();
    const FillerVertex cases[][3] = {
        {{10, 50, 0, 0, 0}, {200, 50, 0, 0, 0}, {300, 50, 0, 0, 0}},     // yA = yB = yC
        {{10, -50, 0, 0, 0}, {200, -20, 0, 0, 0}, {300, 0, 0, 0, 0}},    // above row 1
        {{10, 201, 0, 0, 0}, {200, 220, 0, 0, 0}, {300, 250, 0, 0, 0}},  // below the guard row
        {{-90, 10, 0, 0, 0}, {-20, 50, 0, 0, 0}, {-1, 90, 0, 0, 0}},     // left of column 0
        {{321, 10, 0, 0, 0}, {400, 50, 0, 0, 0}, {500, 90, 0, 0, 0}},    // right of the screen
    };
    for (const auto& corners : cases) {
        const std::vector<uint8_t> drawn = draw(corners, s, true, true);
        EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](uint8_t p) { return p == 0; }));
    }
}

TEST(TriangleFiller, LeftEdgeLeftOfTheScreenEntersAtColumnZeroWithUAdvanced)
{
    Surface s;
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t u = 0; u < 256; ++u) s.texels[v * 256 + u] = uint8_t(u % 32);
    for (uint32_t i = 0; i < 8192; ++i) s.colourTable[i] = uint8_t(100 + i % 32);
    // The long edge is vertical at x = -5 with u = 0 all along; B, 105 pixels to its right, has
    // u = 210, so du is 2 texels per pixel (512 in 8.8).
    const FillerVertex corners[3] = {{-5, 10, 0, 0, 0}, {100, 30, 210, 0, 0}, {-5, 60, 0, 0, 0}};
    draw(corners, s, true, true);
    EXPECT_EQ(pixelAt(0, 30), 100 + 10);   // u = 5 x 2
    EXPECT_EQ(pixelAt(1, 30), 100 + 12);
    EXPECT_EQ(pixelAt(10, 30), 100 + 30);
    EXPECT_EQ(pixelAt(0, 50), 100 + 10);   // lower half, same start
}

TEST(TriangleFiller, RightEdgePastTheScreenStopsAtColumn319)
{
    const Surface s = variedSurface();
    const FillerVertex corners[3] = {{300, 10, 0, 0, 0}, {400, 30, 0, 0, 0}, {300, 60, 0, 0, 0}};
    draw(corners, s, true, true);
    EXPECT_EQ(paintedInRow(30), 20u); // columns 300 to 319
    EXPECT_NE(pixelAt(319, 30), 0);
    EXPECT_EQ(pixelAt(0, 31), 0);     // nothing wrapped into the next row
}

TEST(TriangleFiller, RowsAboveTheScreenAreSteppedOverNotDrawn)
{
    const Surface s = variedSurface();
    // Same triangle as seen through the clipping variant, and moved down on screen entirely:
    // the visible part must match the corresponding rows of the unclipped picture.
    const FillerVertex high[3] = {{100, -40, 0, 0, 0}, {200, 60, 200, 100, 255}, {20, 80, 50, 250, 60}};
    const std::vector<uint8_t> clipped = draw(high, s, true, false);
    EXPECT_EQ(paintedInRow(0), 0u);
    FillerVertex low[3];
    for (int i = 0; i < 3; ++i) low[i] = high[i], low[i].y = int16_t(high[i].y + 50);
    const std::vector<uint8_t> whole = draw(low, s, false, false);
    for (int32_t row = 1; row <= 80; ++row)
        for (int32_t column = 0; column < 320; ++column)
            ASSERT_EQ(clipped[row * 320 + column], whole[(row + 50) * 320 + column]) << row << "," << column;
}

TEST(TriangleFiller, TexelThreeAtShadeRowTenSelectsEntry323)
{
    Surface s;
    std::fill(s.texels.begin(), s.texels.end(), 3);
    std::fill(s.shadeCurve.begin(), s.shadeCurve.end(), 10);
    std::fill(s.colourTable.begin(), s.colourTable.end(), 1);
    s.colourTable[323] = 99;
    const FillerVertex corners[3] = {{10, 10, 0, 0, 0}, {100, 90, 255, 255, 255}, {10, 150, 0, 255, 40}};
    draw(corners, s, false, false);
    uint32_t painted = 0;
    for (uint32_t i = 0; i < 320 * 201; ++i) {
        if (backBuffer[i] == 0) continue;
        ASSERT_EQ(backBuffer[i], 99) << i;
        ++painted;
    }
    EXPECT_GT(painted, 1000u);
}

TEST(TriangleFiller, ATexelAboveThirtyOneAddsIntoTheLowByteWithoutCarry)
{
    Surface s;
    std::fill(s.texels.begin(), s.texels.end(), 200);
    std::fill(s.shadeCurve.begin(), s.shadeCurve.end(), 7); // row offset 224
    std::fill(s.colourTable.begin(), s.colourTable.end(), 1);
    s.colourTable[(224 + 200) & 0xFF] = 77; // 168: the carry into 256 is dropped
    const FillerVertex corners[3] = {{10, 10, 0, 0, 0}, {60, 40, 0, 0, 0}, {10, 70, 0, 0, 0}};
    draw(corners, s, false, false);
    EXPECT_EQ(pixelAt(12, 40), 77);
}

} // namespace
