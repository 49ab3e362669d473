// ballart_test.cpp -- the lantern item and the ball palette are what the engine can draw.
#include "tools/ballart/ballart.h"

#include "demo/assets/asset_store.h"
#include "demo/balls/ball_sprites.h"
#include "demo/balls/balls.h"
#include "tests/pacing/fake_pacing_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(BallArt, TheItemHoldsTheLanternWithinItsSize)
{
    fakeHost.reset(); // the engine's loader, on the tests' clock
    const std::vector<uint8_t> item = generateBallObject();
    const std::vector<BallPoint> points = lanternPoints();
    ASSERT_EQ(item.size(), assetBallObjectSize);
    ASSERT_LE(points.size(), 885u);
    EXPECT_GE(points.size(), 600u); // a lantern, not a sketch of one
    std::memcpy(assetStore + assetBallObjectOffset, item.data(), item.size());
    EXPECT_TRUE(loadBallObject());
    ASSERT_EQ(ballState.total, points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(ballBuffers.x[i], points[i].x);
        EXPECT_EQ(ballBuffers.y[i], points[i].y);
        EXPECT_EQ(ballBuffers.z[i], points[i].z);
        EXPECT_EQ(ballBuffers.spriteType[i], points[i].type);
    }
}

TEST(BallArt, EveryBallStaysWhollyOnScreenAtEveryTurn)
{
    // The cloud turns about the vertical axis: a ball's distance from it bounds its column.
    // Sprites reach 8 pixels up and sideways and 5 down.
    for (const BallPoint& point : lanternPoints()) {
        const double axisDistance = std::sqrt(double(point.x) * point.x + double(point.z) * point.z) / 128;
        const double row = 100 + point.y / 128.0;
        EXPECT_LE(axisDistance, 160 - 9) << point.x << " " << point.z;
        EXPECT_GE(row, 8);
        EXPECT_LE(row, 199 - 5);
    }
}

TEST(BallArt, TheLanternGrowsFromTheFootUpAndLightsLast)
{
    // Build order is what the viewer sees: the first balls are the foot, the last the flame.
    const std::vector<BallPoint> points = lanternPoints();
    ASSERT_GE(points.size(), 100u);
    EXPECT_GT(points.front().y, 60 * 128);
    EXPECT_EQ(points.back().type, 2);      // the amber tip of the flame
    EXPECT_LT(points.back().y, -20 * 128);
    uint32_t typesUsed = 0;
    for (const BallPoint& point : points) typesUsed |= 1u << point.type;
    EXPECT_EQ(typesUsed, 0x3Fu); // all six materials
}

TEST(BallArt, ThePaletteRampsClimbSmoothlyFromBlack)
{
    const std::vector<uint8_t> palette = generateBallPalette();
    ASSERT_EQ(palette.size(), 768u);
    EXPECT_EQ(palette[0] + palette[1] + palette[2], 0);
    for (uint32_t ramp = 0; ramp < ballRampCount; ++ramp) {
        SCOPED_TRACE(ramp);
        int32_t previousSum = -1;
        for (uint32_t level = 0; level < ballRampLevels; ++level) {
            const uint8_t* entry = &palette[3 * (1 + ramp * ballRampLevels + level)];
            const int32_t sum = entry[0] + entry[1] + entry[2];
            for (int c = 0; c < 3; ++c) ASSERT_LE(entry[c], 63);
            // Never darker at a higher level, never a jump that would show as a band.
            EXPECT_GE(sum, previousSum);
            if (previousSum >= 0) {
                EXPECT_LE(sum - previousSum, 12);
            }
            previousSum = sum;
        }
        EXPECT_GT(previousSum, 100); // the highlight is bright
    }
}

}  // namespace
