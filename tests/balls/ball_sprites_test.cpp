// ball_sprites_test.cpp -- the computed sprites against the table of counts and extents.
#include "demo/balls/ball_sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the computed ball sprites against fixed expectations. One test reduces each pixel list to
// the count and extents held in this struct and compares them with a table. The others examine the
// pixels themselves: the depth curve of one row, the equality of two types, buffer offsets,
// palette ranges and the direction of the light. They read the shared sprite table without
// changing it, so their order does not matter.
struct SpriteExtents {
    uint32_t pixels;
    int32_t firstRow, lastRow, firstColumn, lastColumn;
    int32_t nearest, farthest; // depth offsets
};

// Nearest is the larger number in each entry, because a greater depth offset lies closer to the
// viewer. The last entry equals the third, as type 6 repeats type 2.
constexpr SpriteExtents expectedExtents[ballSpriteTypes] = {
    {113, -6, 4, -6, 6, 1280, 817},  {122, -6, 4, -6, 6, 1280, 853},  {139, -7, 4, -7, 6, 1341, 921},
    {150, -7, 5, -7, 7, 1408, 951},  {158, -7, 5, -7, 7, 1408, 899},  {172, -8, 5, -8, 7, 1470, 961},
    {139, -7, 4, -7, 6, 1341, 921},
};

TEST(BallSprites, CountsRowsColumnsAndDepthRangesMatchTheTable)
{
    for (uint32_t type = 0; type < ballSpriteTypes; ++type) {
        SCOPED_TRACE(type);
        const BallSprite& sprite = ballSprites[type];
        const SpriteExtents& expected = expectedExtents[type];
        ASSERT_EQ(sprite.pixelCount, expected.pixels);
        // Minimums start high and maximums start low, beyond any expected extent, so the first
        // pixel replaces them all.
        SpriteExtents seen{sprite.pixelCount, 99, -99, 99, -99, -99, 99999};
        for (uint32_t i = 0; i < sprite.pixelCount; ++i) {
            const BallSpritePixel& pixel = sprite.pixels[i];
            seen.firstRow = std::min<int32_t>(seen.firstRow, pixel.dy);
            seen.lastRow = std::max<int32_t>(seen.lastRow, pixel.dy);
            seen.firstColumn = std::min<int32_t>(seen.firstColumn, pixel.dx);
            seen.lastColumn = std::max<int32_t>(seen.lastColumn, pixel.dx);
            seen.nearest = std::max<int32_t>(seen.nearest, pixel.depthOffset);
            seen.farthest = std::min<int32_t>(seen.farthest, pixel.depthOffset);
        }
        EXPECT_EQ(seen.firstRow, expected.firstRow);
        EXPECT_EQ(seen.lastRow, expected.lastRow);
        EXPECT_EQ(seen.firstColumn, expected.firstColumn);
        EXPECT_EQ(seen.lastColumn, expected.lastColumn);
        EXPECT_EQ(seen.nearest, expected.nearest);
        EXPECT_EQ(seen.farthest, expected.farthest);
    }
}

TEST(BallSprites, TypeZerosMiddleRowBulgesLikeASphere)
{
    // One value for each column from -6 to 6, peaking at 1280 in the middle and falling off
    // equally on both sides. The comparison also needs the row's pixels to be listed in column
    // order.
    const std::vector<int32_t> expected = {987, 1086, 1160, 1214, 1251, 1273, 1280, 1273, 1251, 1214, 1160, 1086, 987};
    std::vector<int32_t> row;
    const BallSprite& sprite = ballSprites[0];
    for (uint32_t i = 0; i < sprite.pixelCount; ++i)
        if (sprite.pixels[i].dy == -1) row.push_back(sprite.pixels[i].depthOffset);
    EXPECT_EQ(row, expected);
}

TEST(BallSprites, TypeSixIsTypeTwo)
{
    // Equal counts are required first, so the loop can index both sprites with one bound.
    ASSERT_EQ(ballSprites[6].pixelCount, ballSprites[2].pixelCount);
    for (uint32_t i = 0; i < ballSprites[2].pixelCount; ++i) {
        const BallSpritePixel& a = ballSprites[2].pixels[i];
        const BallSpritePixel& b = ballSprites[6].pixels[i];
        EXPECT_EQ(a.bufferOffset, b.bufferOffset);
        EXPECT_EQ(a.depthOffset, b.depthOffset);
        EXPECT_EQ(a.colour, b.colour);
    }
}

TEST(BallSprites, PixelsAreUniqueWithTheirBufferOffsetAndColoursInTheirRamp)
{
    for (uint32_t type = 0; type < ballSpriteTypes; ++type) {
        SCOPED_TRACE(type);
        const BallSprite& sprite = ballSprites[type];
        // Ramps start at palette entry 1, so entry 0 belongs to none of them.
        const uint32_t rampFirst = 1 + ballSpriteShapes[type].ramp * ballRampLevels;
        std::vector<int32_t> offsets;
        for (uint32_t i = 0; i < sprite.pixelCount; ++i) {
            const BallSpritePixel& pixel = sprite.pixels[i];
            // Rows are 320 bytes apart: a pixel at dy -1, dx 4 has offset -316.
            EXPECT_EQ(pixel.bufferOffset, pixel.dy * 320 + pixel.dx);
            EXPECT_GE(pixel.colour, rampFirst);
            EXPECT_LT(pixel.colour, rampFirst + ballRampLevels);
            offsets.push_back(pixel.bufferOffset);
        }
        // Sorting puts equal offsets side by side, where adjacent_find can detect a pixel listed
        // twice.
        std::sort(offsets.begin(), offsets.end());
        EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end());
    }
}

TEST(BallSprites, TheLitSideIsUpperLeft)
{
    // Shading must read as a ball lit from the upper left: the brightest pixel lies there and
    // the lower right rim is darker than the centre.
    for (uint32_t type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        const BallSprite& sprite = ballSprites[type];
        const BallSpritePixel* brightest = &sprite.pixels[0];
        // These starting values make the last check fail if either pixel is absent: nothing is
        // below 0, and 255 is below no 8-bit colour.
        uint8_t centre = 0, lowerRight = 255;
        for (uint32_t i = 0; i < sprite.pixelCount; ++i) {
            const BallSpritePixel& pixel = sprite.pixels[i];
            // Colours can be compared as brightness because a sprite stays within one ramp. On a
            // tie the earlier pixel is kept.
            if (pixel.colour > brightest->colour) brightest = &pixel;
            if (pixel.dx == 0 && pixel.dy == -1) centre = pixel.colour;
            if (pixel.dx == 4 && pixel.dy == 2) lowerRight = pixel.colour;
        }
        EXPECT_LT(brightest->dx, 0);
        // The centre is taken at row -1, so lying above it means a dy of -2 or less.
        EXPECT_LT(brightest->dy, -1);
        EXPECT_LT(lowerRight, centre);
    }
}

}  // namespace
