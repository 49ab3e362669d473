// interlude_test.cpp -- the text-mode screen: glyphs, prompt, cursor blink, typing and restart.
#include "app/interlude.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The prompt "C:\NIMB\RELEASES\FENN>" is 22 characters long and fills cells 0 to 21, so the cursor
// starts in the cell after it. A change to the prompt's length moves this number and the pixel
// columns checked below.
constexpr uint32_t kCursorCell = 22;

class Interlude : public testing::Test {
protected:
    // 0xEE is none of the colours the tests expect (0, 1, 7, 14), so a pixel that was not drawn
    // fails every check instead of passing as black.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kTextScreenBytes, 0xEE);

    // interludeScreen outlives each test and points into this fixture's buffer, so it is reset
    // before the buffer is destroyed.
    void TearDown() override { forgetInterludeScreen(); }

    uint8_t at(uint32_t x, uint32_t y) const { return pixels[y * kTextScreenWidth + x]; }

    // True when cell shows glyph code in light grey on black.
    bool cellShows(uint32_t cell, uint8_t code) const
    {
        // Cells count left to right, 80 to a row, each 8 x 16 pixels: cell 22 starts at (176, 0),
        // cell 81 at (8, 16).
        const uint32_t x0 = (cell % 80) * 8, y0 = (cell / 80) * 16;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                if (at(x0 + x, y0 + y) != ((textModeFont[code * 16 + y] & (0x80 >> x)) ? 7 : 0))
                    return false;
        return true;
    }

    // True when the underline cursor shows in cell: rows 13 and 14 grey, the rest black.
    bool cursorShownIn(uint32_t cell) const
    {
        // All 128 pixels must match, so a letter left under the cursor also makes this false.
        const uint32_t x0 = (cell % 80) * 8, y0 = (cell / 80) * 16;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                if (at(x0 + x, y0 + y) != ((y == 13 || y == 14) ? 7 : 0))
                    return false;
        return true;
    }

    // Every pixel outside the first count cells of text row 0 is black.
    bool blackBeyondCell(uint32_t count) const
    {
        // Only the first 16 pixel lines skip the counted cells: with a count of 23 they start at x
        // = 184, lower lines at 0.
        for (uint32_t y = 0; y < kTextScreenHeight; ++y)
            for (uint32_t x = (y < 16 ? count * 8 : 0); x < kTextScreenWidth; ++x)
                if (at(x, y) != 0)
                    return false;
        return true;
    }
};

TEST(TextModeFont, HoldsCodePage437InOrder)
{
    // Each glyph takes 16 bytes, one per pixel row with the leftmost pixel in the top bit, so row
    // r of character c is byte c * 16 + r.
    const uint8_t* glyph = textModeFont;
    for (uint32_t row = 0; row < 16; ++row) {
        EXPECT_EQ(glyph[0 * 16 + row], 0x00) << "byte 0 is an empty cell";
        EXPECT_EQ(glyph[32 * 16 + row], 0x00) << "space";
        EXPECT_EQ(glyph[0xDB * 16 + row], 0xFF) << "full block";
    }
    EXPECT_EQ(glyph[0xDF * 16 + 0], 0xFF) << "upper half block";
    EXPECT_EQ(glyph[0xDF * 16 + 15], 0x00);
    EXPECT_EQ(glyph[0xDC * 16 + 0], 0x00) << "lower half block";
    EXPECT_EQ(glyph[0xDC * 16 + 15], 0xFF);
    EXPECT_EQ(glyph[0xDD * 16 + 8], 0xF0) << "left half block";
    EXPECT_EQ(glyph[0xDE * 16 + 8], 0x0F) << "right half block";
    EXPECT_EQ(glyph[0xC4 * 16 + 15], 0x00) << "the horizontal line stays inside the cell";
    // Every printable ASCII character has some ink, and no two share a shape.
    for (uint32_t c = 33; c < 127; ++c) {
        uint32_t ink = 0;
        for (uint32_t row = 0; row < 16; ++row)
            ink |= glyph[c * 16 + row];
        EXPECT_NE(ink, 0u) << "character " << c;
        // Comparing with lower codes only covers each pair once.
        for (uint32_t other = 33; other < c; ++other)
            EXPECT_NE(std::memcmp(glyph + c * 16, glyph + other * 16, 16), 0) << c << " and " << other;
    }
}

TEST_F(Interlude, DrawTextCellWritesEveryPixelInTheAttributesColours)
{
    // The buffer is set directly because startInterludeScreen would paint the whole screen, and
    // the neighbour checks need the 0xEE fill intact.
    interludeScreen.pixels = pixels.data();
    const uint32_t cell = 2 * 80 + 79; // column 79 of row 2: the last cell of a line
    drawTextCell('A', 0x1E, cell);     // yellow on blue
    const uint32_t x0 = 79 * 8, y0 = 2 * 16;
    uint32_t yellow = 0, blue = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // The attribute's low four bits colour the set pixels and the high four the clear
            // ones: 0x1E gives 14 and 1.
            const uint8_t expected = (textModeFont['A' * 16 + y] & (0x80 >> x)) ? 14 : 1;
            ASSERT_EQ(at(x0 + x, y0 + y), expected) << x << "," << y;
            (expected == 14 ? yellow : blue) += 1;
        }
    // These bounds on the cell's 128 pixels keep the loop from passing on an empty or solid glyph.
    EXPECT_GT(yellow, 10u);
    EXPECT_GT(blue, 64u);
    // Its neighbours are untouched.
    EXPECT_EQ(at(x0 - 1, y0), 0xEE);
    EXPECT_EQ(at(x0, y0 - 1), 0xEE);
    EXPECT_EQ(at(x0, y0 + 16), 0xEE);
}

TEST_F(Interlude, StartsWithThePromptAndTheCursorOnABlackScreen)
{
    startInterludeScreen(pixels.data(), 1000);
    for (uint32_t i = 0; i < kInterludePromptLength; ++i)
        EXPECT_TRUE(cellShows(i, uint8_t("C:\\NIMB\\RELEASES\\FENN>"[i]))) << "cell " << i;
    EXPECT_TRUE(cursorShownIn(kCursorCell));
    // The underline: pixel rows 13 and 14, x from 176 to 183.
    EXPECT_EQ(at(176, 13), 7);
    EXPECT_EQ(at(183, 14), 7);
    EXPECT_EQ(at(184, 13), 0);
    EXPECT_EQ(at(176, 15), 0);
    // The count is one past the cursor's cell, because its underline is not black.
    EXPECT_TRUE(blackBeyondCell(kCursorCell + 1));
}

TEST_F(Interlude, TheCursorBlinksEveryHalfSecondFromTheStart)
{
    // 512 ms before the 32-bit clock wraps: the steps up to 500 ms come before the wrap, those
    // from 999 ms after it.
    const uint32_t start = 0xFFFFFE00u; // the clock wraps during the interlude
    startInterludeScreen(pixels.data(), start);
    const struct {
        uint32_t ms;
        bool shown;
    } steps[] = {{0, true}, {499, true}, {500, false}, {999, false}, {1000, true}, {1499, true}, {1500, false},
                 {2000, true}, {4999, false}};
    for (const auto& step : steps) {
        // The cursor shows while elapsed / 500 is even: 1,499 gives 2, shown; 4,999 gives 9,
        // hidden.
        refreshInterludeCursor(start + step.ms);
        EXPECT_EQ(interludeScreen.blinkPhase, step.shown ? 1 : 0) << step.ms;
        EXPECT_EQ(cursorShownIn(kCursorCell), step.shown) << step.ms;
        EXPECT_EQ(!step.shown, cellShows(kCursorCell, ' ')) << step.ms;
    }
}

TEST_F(Interlude, WithLoopingTheNameIsTypedThenTheProductionRestarts)
{
    // The wrap comes after 16 ms, so the first tick reads a clock near its maximum and the later
    // ones small values.
    const uint32_t start = 0xFFFFFFF0u;
    startInterludeScreen(pixels.data(), start);
    const struct {
        uint32_t ms;
        InterludeTick result;
        uint32_t typed;
    } ticks[] = {
        {14, InterludeContinue, 0},   {4998, InterludeContinue, 0}, {5000, InterludeContinue, 1},
        {5099, InterludeContinue, 1}, {5100, InterludeContinue, 2}, {5213, InterludeContinue, 3},
        {5300, InterludeContinue, 4}, {5699, InterludeContinue, 4}, {5700, InterludeRestart, 4},
    };
    // The ticks run in order on one screen, and letters fall due at 5,000, 5,100, 5,200 and 5,300
    // ms; the tick at 5,213 therefore finds three typed.
    for (const auto& tick : ticks) {
        EXPECT_EQ(stepInterlude(start + tick.ms, true, false), tick.result) << tick.ms;
        EXPECT_EQ(interludeScreen.typedCount, tick.typed) << tick.ms;
        for (uint32_t i = 0; i < tick.typed; ++i)
            EXPECT_TRUE(cellShows(kCursorCell + i, uint8_t("fenn"[i]))) << tick.ms << " letter " << i;
        // The cell after the last letter is left out, as the cursor may be showing there.
        EXPECT_TRUE(blackBeyondCell(kCursorCell + tick.typed + 1)) << tick.ms;
    }
    // The prompt directly followed by "fenn", the cursor under cell 26 as drawn at 5,300 ms (shown).
    EXPECT_TRUE(cellShows(21, '>'));
    // 5,699 and 5,700 ms lie in a hidden half-second, yet the cursor stays: a step that types
    // nothing does not redraw it.
    EXPECT_TRUE(cursorShownIn(26));
}

TEST_F(Interlude, TheFirstTickAtOrAfterFiveSecondsRestartsLateTicksToo)
{
    startInterludeScreen(pixels.data(), 0);
    // A machine too busy to tick at 5,000 ms: the first tick types all four letters at once.
    EXPECT_EQ(stepInterlude(5800, true, false), InterludeRestart);
    // The letters must be in place even though the same call already reports the restart.
    EXPECT_EQ(interludeScreen.typedCount, 4u);
    EXPECT_TRUE(cellShows(25, 'n'));
}

TEST_F(Interlude, WithoutLoopingOrAfterAQuitRequestTheProcessEndsAtFiveSecondsUntyped)
{
    const struct {
        bool loop, quit;
    } cases[] = {{false, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        // Starting again for each case resets the start time and the typed count on the shared
        // screen.
        startInterludeScreen(pixels.data(), 700);
        EXPECT_EQ(stepInterlude(700 + 4999, c.loop, c.quit), InterludeContinue);
        // Quit wins over looping: in the second case both are set and the result is still
        // InterludeQuit.
        EXPECT_EQ(stepInterlude(700 + 5000, c.loop, c.quit), InterludeQuit);
        EXPECT_EQ(interludeScreen.typedCount, 0u);
        EXPECT_TRUE(blackBeyondCell(kCursorCell + 1));
    }
}

TEST_F(Interlude, ForgettingTheScreenDropsThePixels)
{
    startInterludeScreen(pixels.data(), 0);
    // This step types four letters, so the zero count below shows a real reset, not a value that
    // never changed.
    stepInterlude(5300, true, false);
    forgetInterludeScreen();
    EXPECT_EQ(interludeScreen.pixels, nullptr);
    EXPECT_EQ(interludeScreen.typedCount, 0u);
    // -1 differs from both drawn phases, 0 for hidden and 1 for shown.
    EXPECT_EQ(interludeScreen.blinkPhase, -1);
}

} // namespace
