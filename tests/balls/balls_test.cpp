// balls_test.cpp -- loading, rotating, plotting and presenting the ball object.
#include "demo/assets/asset_store.h"
#include "demo/balls/ball_sprites.h"
#include "demo/balls/balls.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "tests/pacing/fake_pacing_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void writeS16(uint32_t offset, int32_t value)
{
    assetStore[offset] = uint8_t(value);
    assetStore[offset + 1] = uint8_t(uint32_t(value) >> 8);
}

// Table entries (1,024 per turn, scaled by 256) the rotations below read.
void setTrigEntry(uint32_t entry, int32_t sine, int32_t cosine)
{
    writeS16(assetSineOffset + 2 * entry, sine);
    writeS16(assetCosineOffset + 2 * entry, cosine);
}

class BallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeHost.reset();
        engineScratch = EngineScratch{};
        engineParameterBlock = EngineParameterBlock{};
        engineWorkBuffers = EngineWorkBuffers{};
        resetVgaFrame();
        beginFramePacing();
        clearBallBuffers();
        setTrigEntry(0, 0, 256);     // no turn
        setTrigEntry(128, 181, 181); // an eighth of a turn
        setTrigEntry(256, 256, 0);   // a quarter
        setTrigEntry(768, -256, 0);  // three quarters
    }

    // Opens every depth entry, guard rows included, so that pixels landing there show.
    static void openWholeDepthBuffer()
    {
        for (int16_t& entry : ballBuffers.depth) entry = -0x8000;
    }

    static void placeBall(uint32_t index, int32_t screenX, int32_t screenY, int16_t depth, uint8_t type)
    {
        ballBuffers.rotatedX[index] = int16_t(screenX - 160);
        ballBuffers.rotatedY[index] = int16_t(screenY - 100);
        ballBuffers.rotatedZ[index] = depth;
        ballBuffers.spriteType[index] = type;
    }

    static uint32_t pixelsDrawn()
    {
        uint32_t drawn = 0;
        for (uint8_t pixel : ballBuffers.pixels) drawn += pixel != 0;
        return drawn;
    }
};

TEST_F(BallsTest, PointsJustInsideTheBoundsAreDrawnAndJustOutsideSkipped)
{
    struct Case { int32_t x, y; bool drawn; };
    const Case cases[] = {
        {160, -10, true}, {160, -11, false}, {160, 209, true}, {160, 210, false},
        {10, 100, true},  {9, 100, false},   {309, 100, true}, {310, 100, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "x " << test.x << " y " << test.y);
        clearBallBuffers();
        openWholeDepthBuffer();
        placeBall(0, test.x, test.y, 0, 5);
        ballState.visibleCount = 1;
        plotBalls();
        EXPECT_EQ(pixelsDrawn(), test.drawn ? ballSprites[5].pixelCount : 0u);
    }
}

TEST_F(BallsTest, ABallAtTheTopBoundLandsInTheGuardRowsAndNeverShows)
{
    // Its centre row is buffer row 10: every pixel is in the guard band, blocked by 0x7FFF.
    openWholeDepthBuffer();
    placeBall(0, 160, -10, 0, 0);
    ballState.visibleCount = 1;
    plotBalls();
    for (uint32_t i = 0; i < ballSprites[0].pixelCount; ++i) {
        const BallSpritePixel& pixel = ballSprites[0].pixels[i];
        EXPECT_EQ(ballBuffers.pixels[(10 + pixel.dy) * 320 + 160 + pixel.dx], pixel.colour);
    }
    // In a run the guard rows keep 0x7FFF, and the same ball leaves the picture untouched.
    clearBallBuffers();
    presentBallsAndWait();
    plotBalls();
    EXPECT_EQ(pixelsDrawn(), 0u);
}

// The pixel of `sprite` at the same place as `pixel`, or null.
const BallSpritePixel* samePlace(const BallSprite& sprite, const BallSpritePixel& pixel)
{
    for (uint32_t i = 0; i < sprite.pixelCount; ++i)
        if (sprite.pixels[i].bufferOffset == pixel.bufferOffset) return &sprite.pixels[i];
    return nullptr;
}

TEST_F(BallsTest, TheLaterOfTwoEqualBallsShows)
{
    // Types 0 and 1 share their centre and their nearest depth; where a pixel's depth ties, the
    // ball drawn later owns it, in either order. Their colours come from different ramps.
    const uint8_t orders[2][2] = {{0, 1}, {1, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << "types " << int(order[0]) << " then " << int(order[1]));
        clearBallBuffers();
        openWholeDepthBuffer();
        placeBall(0, 100, 100, 500, order[0]);
        placeBall(1, 100, 100, 500, order[1]);
        ballState.visibleCount = 2;
        plotBalls();
        const BallSprite& earlier = ballSprites[order[0]];
        const BallSprite& later = ballSprites[order[1]];
        uint32_t ties = 0;
        for (uint32_t i = 0; i < later.pixelCount; ++i) {
            const BallSpritePixel& pixel = later.pixels[i];
            const BallSpritePixel* under = samePlace(earlier, pixel);
            const uint8_t shown = ballBuffers.pixels[120 * 320 + 100 + pixel.bufferOffset];
            if (under == nullptr || under->depthOffset <= pixel.depthOffset) {
                ties += under != nullptr && under->depthOffset == pixel.depthOffset;
                EXPECT_EQ(shown, pixel.colour);
            } else {
                EXPECT_EQ(shown, under->colour);
            }
        }
        EXPECT_GE(ties, 10u);
    }
}

TEST_F(BallsTest, ANearerBallStaysInFrontOfOneDrawnAfterIt)
{
    openWholeDepthBuffer();
    placeBall(0, 100, 100, 1000, 3); // its farthest pixel, 1,951, beats type 0's nearest, 1,780
    placeBall(1, 100, 100, 500, 0);
    ballState.visibleCount = 2;
    plotBalls();
    for (uint32_t i = 0; i < ballSprites[0].pixelCount; ++i) {
        const BallSpritePixel& pixel = ballSprites[0].pixels[i];
        const BallSpritePixel* front = samePlace(ballSprites[3], pixel);
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(ballBuffers.pixels[120 * 320 + 100 + pixel.bufferOffset], front->colour);
    }
}

TEST_F(BallsTest, DepthWrapsAtSixteenBitsAndComparesSigned)
{
    // 32,000 + a depth offset wraps to a negative value: it loses against a ball at depth 0.
    openWholeDepthBuffer();
    placeBall(0, 100, 100, 0, 0);
    placeBall(1, 100, 100, 32000, 0);
    ballState.visibleCount = 2;
    plotBalls();
    const int32_t centre = 120 * 320 + 100 - 320; // dy = -1, dx = 0: offset 1,280
    EXPECT_EQ(ballBuffers.depth[centre], 1280);
    clearBallBuffers();
    openWholeDepthBuffer();
    placeBall(0, 100, 100, 32000, 0);
    ballState.visibleCount = 1;
    plotBalls();
    EXPECT_EQ(ballBuffers.depth[centre], int16_t(uint16_t(32000 + 1280)));
}

TEST_F(BallsTest, RotationMatchesHandComputedPoints)
{
    struct Case {
        uint16_t angle1, angle2, angle3;
        int16_t x, y, z;
        int16_t expectedX, expectedY, expectedZ;
    };
    const Case cases[] = {
        // No turn: x and y in 1/128 pixel become pixels, z stays.
        {0, 0, 0, 1280, -2560, 640, 10, -20, 640},
        // An eighth about the view axis, a quarter about the vertical: a = 2,715, b = -905,
        // c = 640; Y' = -231,680 >> 15 = -8 (the shift rounds down), Z' = -2,715, X' = 5.
        {256, 0, 512, 1280, -2560, 640, 5, -8, -2715},
        // A quarter about the horizontal axis: c = -b = -1,280, Y' = z / 128.
        {0, 512, 0, 0, 1280, 2560, 0, 20, -1280},
        // a = 65,535 x 181 >> 8 = 46,335, which Z' = a stores as -19,201; b = -181 >> 8 = -1,
        // so Y' = -256 >> 15 = -1.
        {256, 0, 1536, 32767, -32768, 0, 0, -1, -19201},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << test.angle1 << " " << test.angle2 << " " << test.angle3);
        ballBuffers.x[3] = test.x;
        ballBuffers.y[3] = test.y;
        ballBuffers.z[3] = test.z;
        ballState.angle1 = test.angle1;
        ballState.angle2 = test.angle2;
        ballState.angle3 = test.angle3;
        rotateBalls(3, 1);
        EXPECT_EQ(ballBuffers.rotatedX[3], test.expectedX);
        EXPECT_EQ(ballBuffers.rotatedY[3], test.expectedY);
        EXPECT_EQ(ballBuffers.rotatedZ[3], test.expectedZ);
    }
}

TEST_F(BallsTest, RotateTouchesOnlyTheGivenRange)
{
    for (uint32_t i = 0; i < 6; ++i) ballBuffers.x[i] = int16_t(128 * (i + 1));
    rotateBalls(2, 3);
    EXPECT_EQ(ballBuffers.rotatedX[1], 0);
    EXPECT_EQ(ballBuffers.rotatedX[2], 3);
    EXPECT_EQ(ballBuffers.rotatedX[4], 5);
    EXPECT_EQ(ballBuffers.rotatedX[5], 0);
}

TEST_F(BallsTest, TheFirstFrameOfARunDrawsNothingThenPresentingOpensTheVisibleRows)
{
    placeBall(0, 160, 100, 0, 5);
    ballState.visibleCount = 1;
    plotBalls();
    EXPECT_EQ(pixelsDrawn(), 0u);
    presentBallsAndWait();
    EXPECT_EQ(ballBuffers.depth[19 * 320], 0x7FFF);
    EXPECT_EQ(ballBuffers.depth[20 * 320], -0x8000);
    EXPECT_EQ(ballBuffers.depth[219 * 320 + 319], -0x8000);
    EXPECT_EQ(ballBuffers.depth[220 * 320], 0x7FFF);
    plotBalls();
    EXPECT_EQ(pixelsDrawn(), ballSprites[5].pixelCount);
    presentBallsAndWait();
    // The frame went out through the back buffer, and the ball buffers are empty again.
    uint32_t shown = 0;
    for (uint32_t i = 0; i < kVgaPixelBytes; ++i) shown += vgaFrame.pixels[i] != 0;
    EXPECT_EQ(shown, ballSprites[5].pixelCount);
    for (uint32_t i = 0; i < ballSprites[5].pixelCount; ++i) {
        const BallSpritePixel& pixel = ballSprites[5].pixels[i];
        EXPECT_EQ(vgaFrame.pixels[100 * 320 + 160 + pixel.bufferOffset], pixel.colour);
    }
    EXPECT_EQ(pixelsDrawn(), 0u);
    EXPECT_EQ(fakeHost.handOffTimes.size(), 2u);
}

// Writes a ball object item: count N in the header, then the points.
void writeBallItem(uint16_t count, const int16_t* x, const int16_t* y, const int16_t* z, const uint8_t* types,
                   uint32_t points)
{
    uint8_t* item = assetStore + assetBallObjectOffset;
    std::memset(item, 0, assetBallObjectSize);
    item[30] = uint8_t(count);
    item[31] = uint8_t(count >> 8);
    for (uint32_t i = 0; i < points; ++i) {
        writeS16(assetBallObjectOffset + 32 + 2 * i, x[i]);
        writeS16(assetBallObjectOffset + 32 + 2 * points + 2 * i, y[i]);
        writeS16(assetBallObjectOffset + 32 + 4 * points + 2 * i, z[i]);
        item[32 + 6 * points + i] = types[i];
    }
}

TEST_F(BallsTest, LoadReadsTheArraysOfTheItem)
{
    const int16_t x[3] = {1, -2, 300}, y[3] = {-32768, 5, 6}, z[3] = {7, 32767, -9};
    const uint8_t types[3] = {6, 0, 3};
    writeBallItem(3, x, y, z, types, 3);
    EXPECT_TRUE(loadBallObject());
    EXPECT_EQ(ballState.total, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ballBuffers.x[i], x[i]);
        EXPECT_EQ(ballBuffers.y[i], y[i]);
        EXPECT_EQ(ballBuffers.z[i], z[i]);
        EXPECT_EQ(ballBuffers.spriteType[i], types[i]);
    }
}

TEST_F(BallsTest, AMalformedItemLoadsOnlyWhatItHolds)
{
    // A count past the item's 885 points would read the next item; a type past 6 has no sprite.
    const int16_t coordinates[1] = {0};
    const uint8_t types[1] = {200};
    writeBallItem(1, coordinates, coordinates, coordinates, types, 1);
    EXPECT_FALSE(loadBallObject());
    EXPECT_EQ(ballState.total, 1u);
    EXPECT_EQ(ballBuffers.spriteType[0], 6);
    writeBallItem(60000, coordinates, coordinates, coordinates, types, 0);
    EXPECT_FALSE(loadBallObject());
    EXPECT_EQ(ballState.total, 885u);
}

TEST_F(BallsTest, TheScenePassGrowsOneBallAndTurnsSixPerStepKeepingAnglesEven)
{
    const int16_t coordinates[4] = {0, 0, 0, 0};
    const uint8_t types[4] = {0, 1, 2, 3};
    writeBallItem(4, coordinates, coordinates, coordinates, types, 4);
    loadBallObject();
    ballSceneStart();
    EXPECT_EQ(ballState.visibleCount, 1u);
    EXPECT_EQ(screenState.fadeSteps, 63);
    // A pass before 14 ms have passed draws nothing but still fades.
    ballScenePass();
    EXPECT_EQ(fakeHost.handOffTimes.size(), 0u);
    EXPECT_EQ(screenState.fadeSteps, 62);
    // Three steps at once: three balls more (capped at four) and 18/2048 of a turn.
    fakeHost.doWork(3 * 14);
    ballScenePass();
    EXPECT_EQ(fakeHost.handOffTimes.size(), 1u);
    EXPECT_EQ(ballState.visibleCount, 4u);
    EXPECT_EQ(ballState.spinAngle, 18);
    // Round and round: the spin is 6 per step counted since the start, wraps at 2,048 and stays
    // even; the count stays at total.
    const uint32_t sceneStart = screenState.stepLast - 3 * 14;
    for (uint32_t pass = 0; pass < 400; ++pass) {
        fakeHost.doWork(14);
        ballScenePass();
        const uint32_t steps = (screenState.stepLast - sceneStart) / 14;
        ASSERT_EQ(ballState.spinAngle, 6 * steps % 2048);
        ASSERT_EQ(ballState.angle3 % 2, 0);
        ASSERT_EQ(ballState.visibleCount, 4u);
    }
    EXPECT_GT((screenState.stepLast - sceneStart) / 14, 2048u / 6);
}

}  // namespace
