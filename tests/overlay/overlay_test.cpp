// overlay_test.cpp -- the performance panel's statistics, texts, font size and layout.
#include "app/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the panel's calculations with made-up input, without a window or a clock. The statistics
// tests feed invented counter values through countPresent and read back rates and times in tenths.
// The text tests fill an OverlayInputs and compare the composed lines, while the font and layout
// tests pass in sizes and compare whole pixels.
constexpr uint64_t kTicksPerSecond = 10000000; // the performance counter's rate under Wine and on most PCs

// The present at start is not counted, so a test that wants n frames in the window calls
// countPresent n more times.
FrameStatistics startedStatistics(uint64_t frequency, uint64_t start)
{
    FrameStatistics stats;
    setStatisticsFrequency(stats, frequency);
    countPresent(stats, start); // only starts the window
    return stats;
}

TEST(FrameStatistics, SeventyPresentsInOneSecondShowSeventyFpsAndFourteenPointThreeMs)
{
    FrameStatistics stats = startedStatistics(kTicksPerSecond, 123456789);
    // 69 presents inside the first half second, the 70th exactly one second after the start.
    for (uint32_t i = 1; i < 70; ++i) {
        // The 69th present comes at 483,000 ticks, or 48.3 ms, far short of the 5,000,000 ticks
        // that close a window.
        countPresent(stats, 123456789 + i * 7000);
        ASSERT_EQ(stats.statsValid, 0u) << "present " << i;
    }
    countPresent(stats, 123456789 + kTicksPerSecond);
    ASSERT_EQ(stats.statsValid, 1u);
    EXPECT_EQ(stats.fpsTenths, 700u);
    EXPECT_EQ(stats.msTenths, 143u); // 142.857 rounded on its own
    // The closing present belongs to the window it ends and also starts the next one, so the count
    // returns to zero and no time is lost between windows.
    EXPECT_EQ(stats.framesInWindow, 0u);
    EXPECT_EQ(stats.windowStart, 123456789 + kTicksPerSecond);
}

TEST(FrameStatistics, AWindowClosesAtHalfASecondAndNotBefore)
{
    FrameStatistics stats = startedStatistics(kTicksPerSecond, 0);
    // Too early to close the window, but still counted: the next present makes it 2 frames in 0.5
    // s, which is 4.0 FPS and 250.0 ms.
    countPresent(stats, kTicksPerSecond / 2 - 1);
    EXPECT_EQ(stats.statsValid, 0u);
    countPresent(stats, kTicksPerSecond / 2);
    ASSERT_EQ(stats.statsValid, 1u);
    EXPECT_EQ(stats.fpsTenths, 40u); // 2 presents in 0.5 s
    EXPECT_EQ(stats.msTenths, 2500u);
}

// Elapsed time is in ticks of the given frequency, and frames includes the present that closes the
// window.
struct RoundingCase {
    uint64_t frequency, elapsed;
    uint32_t frames, fpsTenths, msTenths;
};

TEST(FrameStatistics, RoundsTiesToEven)
{
    // The first two cases are exact ties: 10 x 4 x 10 / 160 = 2.5 must go down and 10 x 3 x 10 / 8
    // = 37.5 must go up, which neither truncation nor rounding halves up would give. The first
    // also shows that the time is not derived from the rounded rate: 16 s / 4 is 4,000.0 ms, while
    // 0.2 FPS would give 5,000.0.
    const RoundingCase cases[] = {
        {10, 160, 4, 2, 40000},    // 2.5 tenths of a frame per second down to 2
        {10, 8, 3, 38, 2667},      // 37.5 up to 38; 2,666.67 to 2,667
        {1000, 1000, 3, 30, 3333}, // 3333.33
        {1000, 600, 7, 117, 857},  // 116.67, 857.14
        {16, 10, 1, 16, 6250},     // exact
    };
    for (const RoundingCase& c : cases) {
        FrameStatistics stats = startedStatistics(c.frequency, 1000);
        // These presents share the start's tick, so no time passes and the window stays open; the
        // last present brings the whole elapsed time.
        for (uint32_t i = 1; i < c.frames; ++i)
            countPresent(stats, 1000);
        countPresent(stats, 1000 + c.elapsed);
        ASSERT_EQ(stats.statsValid, 1u) << c.frequency << " " << c.elapsed;
        EXPECT_EQ(stats.fpsTenths, c.fpsTenths) << c.frequency << " " << c.elapsed;
        EXPECT_EQ(stats.msTenths, c.msTenths) << c.frequency << " " << c.elapsed;
    }
}

TEST(FrameStatistics, AResetDiscardsTheWindowAndTheResult)
{
    FrameStatistics stats = startedStatistics(kTicksPerSecond, 0);
    countPresent(stats, kTicksPerSecond);
    ASSERT_EQ(stats.statsValid, 1u);
    resetFrameStatistics(stats);
    EXPECT_EQ(stats.statsValid, 0u);
    EXPECT_EQ(stats.fpsTenths, 0u);
    // Had the window start of 1 s survived the reset, this present would close a window of four
    // seconds and set statsValid.
    countPresent(stats, 5 * kTicksPerSecond); // starts a fresh window, counts nothing
    EXPECT_EQ(stats.statsValid, 0u);
    EXPECT_EQ(stats.windowStart, 5 * kTicksPerSecond);
}

OverlayInputs allOn()
{
    OverlayInputs in;
    in.syncName = "VSync";
    in.rendererName = "D3D11 (hardware)";
    in.crtStatus = "CRT: GPU shaders";
    in.crtEnabled = true;
    for (bool& effect : in.effects)
        effect = true;
    return in;
}

TEST(OverlayText, LineAShowsPausedDashesOrTheLastResult)
{
    FrameStatistics stats;
    OverlayInputs in = allOn();
    // The inputs hold a pointer, so later changes to stats show in the next composed text without
    // setting it again.
    in.stats = &stats;
    OverlayText text;
    composeOverlayText(in, text);
    EXPECT_STREQ(text.lineA, "--.- FPS (--.- ms/frame) [VSync]");
    stats.statsValid = 1;
    stats.fpsTenths = 700;
    stats.msTenths = 143;
    composeOverlayText(in, text);
    EXPECT_STREQ(text.lineA, "70.0 FPS (14.3 ms/frame) [VSync]");
    // The statistics are still valid here, so this shows that the pause takes precedence over a
    // result.
    in.paused = true;
    composeOverlayText(in, text);
    EXPECT_STREQ(text.lineA, "Paused [VSync]");
}

// 1,999 microseconds tell truncation from rounding, which would show 2.00.
TEST(OverlayText, RenderWorkTruncatesToHundredths)
{
    const struct {
        bool valid;
        uint32_t microseconds;
        const char* expected;
    } cases[] = {
        {true, 1239, "Render work: 1.23 ms/frame"},
        {true, 1999, "Render work: 1.99 ms/frame"},
        {true, 9, "Render work: 0.00 ms/frame"},
        {true, 14286, "Render work: 14.28 ms/frame"},
        {false, 1239, "Render work: --.-- ms/frame"},
    };
    for (const auto& c : cases) {
        OverlayInputs in = allOn();
        in.workValid = c.valid;
        in.workMicroseconds = c.microseconds;
        OverlayText text;
        composeOverlayText(in, text);
        EXPECT_STREQ(text.lineB, c.expected);
    }
}

TEST(OverlayText, NineEffectLinesWithTheFiltersOnAndOneWithThemOff)
{
    OverlayInputs in = allOn();
    in.effects[1] = false; // distortion
    in.effects[7] = false; // bloom
    OverlayText text;
    composeOverlayText(in, text);
    EXPECT_STREQ(text.lineC, "D3D11 (hardware)");
    EXPECT_STREQ(text.lineD, "CRT: GPU shaders");
    const char* expected[] = {
        "[Space] CRT filters: ON", "[L] Scanlines: ON", "[C] CRT distortion: OFF", "[G] Phosphor glow: ON",
        "[R] RGB mask: ON", "[V] Persistence: ON", "[H] Chromatic: ON", "[B] Color bleed: ON", "[O] Bloom: OFF",
    };
    ASSERT_EQ(text.effectLineCount, 9u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_STREQ(text.effectLines[i], expected[i]);

    // The same text object is used again, so the count has to fall from nine to one although the
    // effects' own flags have not changed.
    in.crtEnabled = false;
    in.crtStatus = "CRT: Off";
    composeOverlayText(in, text);
    ASSERT_EQ(text.effectLineCount, 1u);
    EXPECT_STREQ(text.effectLines[0], "[Space] CRT filters: OFF");
}

TEST(OverlayText, ALongSyncNameIsCutAtTheLineLength)
{
    const std::string longName(200, 'x');
    OverlayInputs in = allOn();
    in.syncName = longName.c_str();
    OverlayText text;
    composeOverlayText(in, text);
    // The line length includes the terminating zero, which must survive the cut.
    EXPECT_EQ(std::strlen(text.lineA), kOverlayLineChars - 1);
}

TEST(OverlayFontSize, FollowsHeightLinesAndWidth)
{
    const uint32_t lineA = 32; // "70.0 FPS (14.3 ms/frame) [VSync]"
    // The smallest of the limits by height, lines and width wins, but never less than 8. The
    // divisions drop their remainders: for 320 x 200, 180 / 13 = 13 (four text lines plus nine
    // effects), then 11 x 4 / 5 = 8. The width limit takes 28 pixels off and divides by three
    // times the characters of line A, 32 x 3 = 96.
    const struct {
        uint32_t width, height, effectLines, expected;
    } cases[] = {
        {320, 200, 9, 8},     // 16 by height, then (180 / 13 - 2) x 4 / 5 = 8
        {1920, 1080, 9, 18},  // 18 by height; 63 by the lines, 98 by the width
        {1920, 1080, 1, 18},  // five lines only
        {320, 240, 9, 11},    // (220 / 13 - 2) x 4 / 5 = 11
        {640, 480, 9, 16},    // the lines allow 26
        {3840, 4000, 9, 36},  // at most 36
        {200, 1080, 9, 8},    // the width allows 8: 172 x 5 / 96
        {24, 1080, 9, 8},     // no room at all still gives 8
        {1920, 24, 9, 8},     // no height at all still gives 8
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlayFontSize(c.width, c.height, c.effectLines, lineA), c.expected) << c.width << "x" << c.height;
}

TEST(OverlayLayout, PanelHugsTheTopRightCorner)
{
    const OverlayExtent a = {250, 18}, b = {230, 18}, c = {130, 18}, d = {140, 18};
    const OverlayLayout at = layoutOverlay(1280, 960, a, b, c, d, 200, 18, 9, 96);
    EXPECT_EQ(at.right, 1272);
    EXPECT_EQ(at.top, 8);
    // Line A is the widest at 250; the other 20 are the right margin of 8 and a padding of 6 on
    // either side.
    EXPECT_EQ(at.left, 1280 - 250 - 20);
    EXPECT_EQ(at.textX, at.left + 6);
    EXPECT_EQ(at.yA, 12);
    EXPECT_EQ(at.yB, 32);
    EXPECT_EQ(at.yC, 52);
    EXPECT_EQ(at.yD, 72);
    EXPECT_EQ(at.yEffects, 92);
    // Text height 18 plus a gap of 2.
    EXPECT_EQ(at.lineStep, 20);
    EXPECT_EQ(at.bottom, 92 + 9 * 20 + 4);

    // A wide effect line widens the panel; a small client area cuts it.
    const OverlayLayout cut = layoutOverlay(200, 100, a, b, c, d, 300, 18, 9, 96);
    // Uncut, the left edge would be 200 - 300 - 20 = -120 and the bottom 276.
    EXPECT_EQ(cut.left, 0);
    EXPECT_EQ(cut.bottom, 100);
}

TEST(OverlayLayout, MarginsAndGapsGrowWithTheDisplayScale)
{
    // At 150 % the lines measure half as much again (27 pixels high); the margins follow.
    const OverlayExtent a = {375, 27}, b = {345, 27}, c = {195, 27}, d = {210, 27};
    // The text sizes are passed in already scaled; only the fixed distances grow by 144 / 96, so
    // 8, 6, 4 and 2 become 12, 9, 6 and 3.
    const OverlayLayout at = layoutOverlay(1920, 1440, a, b, c, d, 300, 27, 9, 144);
    EXPECT_EQ(at.right, 1920 - 12);
    EXPECT_EQ(at.top, 12);
    EXPECT_EQ(at.left, 1920 - 375 - 30);
    EXPECT_EQ(at.textX, at.left + 9);
    EXPECT_EQ(at.yA, 18);
    EXPECT_EQ(at.yB, 18 + 27 + 3);
    EXPECT_EQ(at.yEffects, 18 + 4 * 30);
    EXPECT_EQ(at.lineStep, 30);
    EXPECT_EQ(at.bottom, 18 + 4 * 30 + 9 * 30 + 6);
}

} // namespace
