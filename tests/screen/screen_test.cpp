// screen_test.cpp -- fades, palette loads, centred pictures and the step clock.
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "tests/pacing/fake_pacing_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Drives palette fades, picture placement, the step clock and frame hand-off against a fake host
// whose clock moves when a test moves it. A test writes the shared screenState, backBuffer or
// palette arrays, calls one routine, then reads vgaFrame for what was loaded or presentedFrame for
// what was handed off. For a fade, fadeSetup comes first, then fadeSteps and framesElapsed are
// set, then a step function is called.
class ScreenTest : public ::testing::Test {
protected:
    // The host is reset before beginFramePacing, which the clock tests likewise call after setting
    // nowMs.
    void SetUp() override
    {
        fakeHost.reset();
        engineScratch = EngineScratch{};
        resetVgaFrame();
        beginFramePacing();
    }
};

// Red level of palette entry `entry` as the hand-off would show it (DAC and colour table).
uint8_t shownRed(uint32_t entry)
{
    const uint8_t dacRed = vgaFrame.dac[entry][0];
    // Colour table entries run blue, green, red, spare byte, so red sits at offset 2, while the
    // DAC holds it at index 0.
    EXPECT_EQ(vgaFrame.bitmapInfo[kBitmapHeaderBytes + entry * 4 + 2], dacRed);
    return dacRed;
}

// The first and last entries are checked, so a load that stops early or shifts by a component
// shows.
TEST_F(ScreenTest, SetPalette6LoadsTheDacTimesFourAndTheColourTable)
{
    uint8_t palette[paletteBytes] = {};
    palette[0] = 63; palette[1] = 1; palette[2] = 32; // entry 0
    palette[765] = 10; palette[766] = 20; palette[767] = 30; // entry 255
    setPalette6(palette);
    EXPECT_EQ(vgaFrame.dac[0][0], 252);
    EXPECT_EQ(vgaFrame.dac[0][1], 4);
    EXPECT_EQ(vgaFrame.dac[0][2], 128);
    const uint8_t* colour255 = vgaFrame.bitmapInfo + kBitmapHeaderBytes + 255 * 4;
    EXPECT_EQ(colour255[0], 120); // blue
    EXPECT_EQ(colour255[1], 80);  // green
    EXPECT_EQ(colour255[2], 40);  // red
    EXPECT_EQ(colour255[3], 0);
}

TEST_F(ScreenTest, FadeFromBlackShowsEachStateBeforeAdvancingAndEndsOneShort)
{
    uint8_t to[paletteBytes] = {};
    to[0] = 63;
    fadeSetup(engineParameterBlock.values.blackPalette, to);
    // 63 to 0 spans 63 x 256 = 16,128, which is 64 steps of 252, so 63 steps leave the fade one
    // short of its target.
    screenState.fadeSteps = 63;
    screenState.framesElapsed = 1;
    std::vector<uint8_t> shown;
    // Each call must take a step for this loop to end, which holds because framesElapsed stays 1;
    // at 0 the count would not move.
    while (screenState.fadeSteps > 0) {
        fadeStep1();
        // Dividing by 4 undoes the DAC scaling and gives back the 6-bit level.
        shown.push_back(shownRed(0) / 4);
    }
    ASSERT_EQ(shown.size(), 63u);
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[1], 0);
    EXPECT_EQ(shown[2], 1);
    EXPECT_EQ(shown[3], 2);
    EXPECT_EQ(shown[4], 3);
    EXPECT_EQ(shown.back(), 61); // high byte of 62 x 252 = 15,624
    EXPECT_EQ(shownRed(0), 244);
}

TEST_F(ScreenTest, FadeStepTakesNoMoreStepsThanRemainAndThenDoesNothing)
{
    uint8_t from[paletteBytes] = {}, to[paletteBytes] = {};
    from[3] = 40; to[3] = 8; // a fade down: the difference is negative
    fadeSetup(from, to);
    // The unit is the level difference times 4: (8 - 40) x 4 = -128.
    EXPECT_EQ(screenState.fadeDelta[3], -128);
    screenState.fadeSteps = 2;
    // Three frames elapsed against two steps left: the advance is cut to two.
    screenState.framesElapsed = 3;
    fadeStep1();
    EXPECT_EQ(screenState.fadeSteps, 0);
    EXPECT_EQ(vgaFrame.dac[1][0], 160); // 40 shown, the state before the steps
    EXPECT_EQ(screenState.fadeCurrent[3], 40 * 256 - 2 * 128);
    // 7 is a mark no palette load could leave, since loaded levels are multiples of 4.
    vgaFrame.dac[1][0] = 7;
    fadeStep1();
    EXPECT_EQ(vgaFrame.dac[1][0], 7); // an idle fade leaves the DAC alone
}

TEST_F(ScreenTest, FadeStepsOfTwoAndFourUnitsAndNoStepsElapsed)
{
    uint8_t to[paletteBytes] = {};
    to[0] = 32; // delta 128 per unit
    struct Case { void (*step)(); int16_t afterOneFrame; };
    // One frame moves the colour by two or four units, 2 x 128 or 4 x 128, yet takes just one from
    // fadeSteps.
    for (const Case& c : {Case{fadeStep2, 256}, Case{fadeStep4, 512}}) {
        fadeSetup(engineParameterBlock.values.blackPalette, to);
        screenState.fadeSteps = 16;
        screenState.framesElapsed = 0;
        c.step();
        EXPECT_EQ(screenState.fadeSteps, 16); // no step elapsed, nothing happens
        screenState.framesElapsed = 1;
        c.step();
        EXPECT_EQ(screenState.fadeCurrent[0], c.afterOneFrame);
        EXPECT_EQ(screenState.fadeSteps, 15);
    }
}

TEST_F(ScreenTest, FadeComponentsWrapIn16Bits)
{
    uint8_t from[paletteBytes] = {}, to[paletteBytes] = {};
    from[0] = 63; // 63 to 0: one unit is -252, the 65th step crosses zero and wraps
    fadeSetup(from, to);
    screenState.fadeSteps = 65;
    screenState.framesElapsed = 65;
    fadeStep1();
    // 16,128 - 16,380 = -252, whose 16-bit pattern is 0xFF04.
    EXPECT_EQ(screenState.fadeCurrent[0], int16_t(63 * 256 - 65 * 252));
    screenState.fadeSteps = 1;
    // A second call is needed to see the wrapped value, because a step shows the state it found
    // before advancing.
    screenState.framesElapsed = 1;
    fadeStep1();
    EXPECT_EQ(vgaFrame.dac[0][0], uint8_t(255 * 4)); // high byte 0xFF read unsigned, times 4, low byte
}

TEST_F(ScreenTest, BlitCentredClearsAndPlacesThePicture)
{
    std::memset(backBuffer, 9, sizeof backBuffer);
    std::vector<uint8_t> picture(77 * 12);
    // Picture bytes run from 1 to 200, never 0, so they can't be mistaken for the cleared border.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(1 + i % 200);
    blitCentred(picture.data(), 77, 12);
    // The 77 x 12 picture lands at row (200 - 12) / 2 = 94 and column 122, the odd spare column
    // going to the left; it ends at row 105, column 198.
    EXPECT_EQ(backBuffer[94 * 320 + 122], picture[0]);
    EXPECT_EQ(backBuffer[94 * 320 + 121], 0);
    EXPECT_EQ(backBuffer[93 * 320 + 122], 0);
    EXPECT_EQ(backBuffer[105 * 320 + 198], picture.back());
    EXPECT_EQ(backBuffer[105 * 320 + 199], 0);
    EXPECT_EQ(backBuffer[106 * 320 + 198], 0);
    EXPECT_EQ(backBuffer[200 * 320], 9); // the guard row is not the picture's to clear
}

TEST_F(ScreenTest, StepsSinceKeepsTheRemainder)
{
    fakeHost.nowMs = 1000;
    resetFrameSteps();
    EXPECT_EQ(screenState.framesElapsed, 1u);
    EXPECT_EQ(screenState.animationLast, 1000u);
    fakeHost.nowMs = 1029;
    // 29 ms holds two steps of 14, and stepLast moves by 28 rather than to the present time, so
    // the odd millisecond counts towards the next step.
    EXPECT_EQ(stepsSince(14), 2u);
    EXPECT_EQ(screenState.stepLast, 1028u);
    fakeHost.nowMs = 1041;
    EXPECT_EQ(stepsSince(14), 0u);
    fakeHost.nowMs = 1042;
    EXPECT_EQ(stepsSince(14), 1u);
    fakeHost.nowMs = 1062;
    EXPECT_EQ(stepsSince(10), 2u);
}

TEST_F(ScreenTest, StepClockFollowsRunTimeAcrossTheClocksWrap)
{
    fakeHost.nowMs = 0xFFFFFFF0u;
    beginFramePacing();
    resetFrameSteps();
    fakeHost.nowMs = 0x0000000Cu; // 28 ms later
    // Unsigned subtraction gives 16 + 12 = 28 ms across the wrap, exactly two steps.
    EXPECT_EQ(stepsSince(14), 2u);
}

TEST_F(ScreenTest, PresentAndWaitShowsTheFrameHandsItOffAndCountsSteps)
{
    fakeHost.nowMs = 500;
    beginFramePacing();
    resetFrameSteps();
    std::memset(backBuffer, 5, sizeof backBuffer);
    presentAndWait();
    EXPECT_EQ(presentedFrame.pixels[0], 5);
    EXPECT_EQ(presentedFrame.pixels[kVgaPixelBytes - 1], 5);
    EXPECT_EQ(fakeHost.handOffTimes.size(), 1u);
    // resetFrameSteps left 1 here, so 0 shows that presentAndWait recounted.
    EXPECT_EQ(screenState.framesElapsed, 0u); // the first frame is due at once
    fakeHost.doWork(40); // a slow frame: the steps catch up
    presentAndWait();
    EXPECT_EQ(screenState.framesElapsed, 3u);
}

TEST_F(ScreenTest, ClearAndShowTwiceHandsOffTwoBlackFrames)
{
    std::memset(backBuffer, 5, sizeof backBuffer);
    clearAndShowTwice();
    EXPECT_EQ(fakeHost.handOffTimes.size(), 2u);
    EXPECT_EQ(presentedFrame.pixels[1234], 0);
    std::memset(vgaFrame.pixels, 3, kVgaPixelBytes);
    clearScreen();
    EXPECT_EQ(vgaFrame.pixels[kVgaPixelBytes - 1], 0);
    clearAndShow();
    // Two hand-offs came from clearAndShowTwice and one from clearAndShow, so clearScreen clears
    // the pixels without handing off a frame.
    EXPECT_EQ(fakeHost.handOffTimes.size(), 3u);
}

} // namespace
