// flash_counter_test.cpp -- the flash counting rule on made-up frame sequences: luminance, the
// 0.10 step, the 0.80 ceiling of the darker state, the quarter of the screen, fades, moving
// detail and the one-second windows.
#include "tools/flashcount/flash_counter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A palette whose entry i is the grey of 6-bit level i (0 to 63); entries above 63 are black.
std::vector<uint8_t> greyPalette()
{
    std::vector<uint8_t> palette(768, 0);
    for (uint32_t i = 0; i < 64; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
    return palette;
}

// The grey level whose luminance is closest to the given one.
uint8_t greyOf(double luminance)
{
    uint8_t best = 0;
    for (uint8_t level = 0; level < 64; ++level)
        if (std::abs(relativeLuminance(level, level, level) - luminance) <
            std::abs(relativeLuminance(best, best, best) - luminance))
            best = level;
    return best;
}

// Frames where the first `area` pixels show level a or b by the pattern's phase (true: b), the
// rest level `rest`.
std::vector<ScreenTransition> countPattern(uint32_t frames, uint32_t area, uint8_t a, uint8_t b,
                                           const std::function<bool(uint32_t)>& phase, uint8_t rest = 0)
{
    const std::vector<uint8_t> palette = greyPalette();
    std::vector<uint8_t> pixels(kFlashFramePixels);
    FlashCounter counter;
    for (uint32_t f = 0; f < frames; ++f) {
        std::memset(pixels.data(), rest, pixels.size());
        std::memset(pixels.data(), phase(f) ? b : a, area);
        counter.addFrame(pixels.data(), palette.data());
    }
    return counter.transitions();
}

// The strobe's rhythm: 2 on, then 3 off and 3 on.
bool strobeOff(uint32_t frame)
{
    return frame >= 2 && ((frame - 2) / 3) % 2 == 0;
}

TEST(FlashCounter, LuminanceIsTheSrgbOneOfTheSixBitLevels)
{
    EXPECT_DOUBLE_EQ(relativeLuminance(0, 0, 0), 0.0);
    EXPECT_NEAR(relativeLuminance(63, 63, 63), 1.0, 1e-12);
    EXPECT_NEAR(relativeLuminance(63, 0, 0), 0.2126, 1e-12);
    EXPECT_NEAR(relativeLuminance(0, 63, 0), 0.7152, 1e-12);
    EXPECT_NEAR(relativeLuminance(0, 0, 63), 0.0722, 1e-12);
    // Level 32 of 63, sRGB 0.508, is 22.1 % linear light, not 50 %.
    EXPECT_NEAR(relativeLuminance(32, 32, 32), 0.2215, 0.0005);
    // Low levels sit on the linear part of the curve; the DAC ignores the top two bits.
    EXPECT_NEAR(relativeLuminance(0, 2, 0), 0.7152 * (2 / 63.0) / 12.92, 1e-12);
    EXPECT_DOUBLE_EQ(relativeLuminance(64 + 5, 64, 128), relativeLuminance(5, 0, 0));
}

struct StrobeCase {
    const char* name;
    uint32_t area;        // pixels that alternate
    double dark, light;   // their luminance in the off and on frames
    bool flashes;         // whether the alternation makes screen transitions
};

TEST(FlashCounter, AStrobeFlashesOnlyWithAQuarterOfTheScreenATenthApartAndTheDarkerBelowFourFifths)
{
    const StrobeCase cases[] = {
        {"full screen, black and white", kFlashFramePixels, 0.0, 1.0, true},
        {"a quarter of the screen", kFlashQuarterScreen, 0.0, 1.0, true},
        {"a pixel row short of a quarter", kFlashQuarterScreen - 320, 0.0, 1.0, false},
        {"0.12 apart", kFlashFramePixels, 0.30, 0.42, true},
        {"0.07 apart", kFlashFramePixels, 0.30, 0.37, false},
        {"darker state 0.82", kFlashFramePixels, 0.82, 1.0, false},
        {"darker state 0.70", kFlashFramePixels, 0.70, 1.0, true},
    };
    for (const StrobeCase& c : cases) {
        const uint8_t dark = greyOf(c.dark), light = greyOf(c.light);
        const std::vector<ScreenTransition> found =
            countPattern(140, c.area, light, dark, strobeOff, greyOf(c.dark));
        if (!c.flashes) {
            EXPECT_TRUE(found.empty()) << c.name;
            continue;
        }
        // Two seconds of the rhythm: a fall at frame 2, then a change every third frame.
        ASSERT_FALSE(found.empty()) << c.name;
        EXPECT_EQ(found.size(), 46u) << c.name;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].frame, 2 + 3 * i) << c.name << " transition " << i;
            EXPECT_EQ(found[i].rising, i % 2 == 1) << c.name << " transition " << i;
        }
    }
}

TEST(FlashCounter, TheFieldAreaIsAQuarterOfA341By256RectangleOfA1024By768Screen)
{
    EXPECT_EQ(kFlashQuarterField, 1776u); // 64,000 x (341 x 256) / (1024 x 768) / 4
    // A strobe over 1,800 pixels flashes for a counter of the field's area, not of the screen's.
    EXPECT_TRUE(countPattern(70, 1800, 63, 0, strobeOff).empty());
    const auto countField = [](uint32_t area) {
        const std::vector<uint8_t> palette = greyPalette();
        std::vector<uint8_t> pixels(kFlashFramePixels, 0);
        FlashCounter counter(kFlashQuarterField);
        for (uint32_t f = 0; f < 70; ++f) {
            std::memset(pixels.data(), strobeOff(f) ? 0 : 63, area);
            counter.addFrame(pixels.data(), palette.data());
        }
        return counter.transitions().size();
    };
    EXPECT_EQ(countField(1800), 23u);
    EXPECT_EQ(countField(1700), 0u);
}

TEST(FlashCounter, AFadeIsOneTransitionWhereverItCrossesTheStep)
{
    // Black to white and back in 40 frames each, level by level: two transitions, not one per
    // tenth of luminance.
    const std::vector<uint8_t> palette = greyPalette();
    std::vector<uint8_t> pixels(kFlashFramePixels);
    FlashCounter counter;
    for (uint32_t f = 0; f < 160; ++f) {
        const uint32_t level = f < 63 ? f : f < 80 ? 63 : f < 143 ? 143 - f : 0;
        std::memset(pixels.data(), int(level), pixels.size());
        counter.addFrame(pixels.data(), palette.data());
    }
    const std::vector<ScreenTransition>& found = counter.transitions();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].rising);
    EXPECT_FALSE(found[1].rising);
    // The rise counts on the first level 0.10 above black; the fall once the grey is below 0.80.
    uint32_t riseLevel = 0;
    while (relativeLuminance(riseLevel, riseLevel, riseLevel) < 0.10 - 1e-6)
        ++riseLevel;
    uint32_t fallLevel = 63;
    while (relativeLuminance(fallLevel, fallLevel, fallLevel) >= 0.80)
        --fallLevel;
    EXPECT_EQ(found[0].frame, riseLevel);
    EXPECT_EQ(found[1].frame, 143 - fallLevel);
}

TEST(FlashCounter, MovingDetailMakesNoTransitions)
{
    // Black and white stripes four pixels wide moving one pixel a frame: every pixel changes
    // between black and white, but as many rise as fall at any time.
    const std::vector<uint8_t> palette = greyPalette();
    std::vector<uint8_t> pixels(kFlashFramePixels);
    FlashCounter counter;
    for (uint32_t f = 0; f < 70; ++f) {
        for (uint32_t p = 0; p < kFlashFramePixels; ++p)
            pixels[p] = ((p % kFlashFrameWidth + f) / 4) % 2 ? 63 : 0;
        counter.addFrame(pixels.data(), palette.data());
    }
    EXPECT_TRUE(counter.transitions().empty());
}

TEST(FlashCounter, WindowsCountTheTransitionsInsideThemAndTheWorstDoNotOverlap)
{
    // Transitions at frames 10, 13, ..., 31 (8 of them) and 200, 203 (2).
    std::vector<ScreenTransition> transitions;
    for (uint32_t i = 0; i < 8; ++i)
        transitions.push_back({10 + 3 * i, i % 2 == 1});
    transitions.push_back({200, true});
    transitions.push_back({203, false});
    const std::vector<uint32_t> counts = transitionsPerWindow(transitions, 300, 70);
    ASSERT_EQ(counts.size(), 231u);
    EXPECT_EQ(counts[0], 8u);
    EXPECT_EQ(counts[10], 8u);
    EXPECT_EQ(counts[11], 7u);     // frame 10 left the window
    EXPECT_EQ(counts[134], 2u);    // [134, 204) holds 200 and 203
    EXPECT_EQ(counts[133], 1u);
    EXPECT_EQ(counts[130], 0u);

    const std::vector<FlashWindow> worst = worstFlashWindows(transitions, 300, 70, 5);
    ASSERT_EQ(worst.size(), 2u);
    EXPECT_EQ(worst[0].firstFrame, 0u);
    EXPECT_EQ(worst[0].transitions, 8u);
    EXPECT_EQ(worst[1].firstFrame, 134u); // the earliest window holding both late transitions
    EXPECT_EQ(worst[1].transitions, 2u);

    // A run shorter than a window has one window.
    EXPECT_EQ(transitionsPerWindow(transitions, 40, 70), std::vector<uint32_t>{8});
}

} // namespace
