// screenshot_test.cpp -- a screenshot's names and numbers, and its two pictures read back by
// libpng: the window's pixel words as RGB, the VGA frame as indices with its colour table.
#include "app/screenshot.h"
#include "demo/frame/vga_frame.h"
#include "tests/png/png_read_back.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks how a free screenshot number is found, then encodes a window surface and a VGA frame as
// PNG and compares what readPng decodes with the source. The number search gets its knowledge of
// files through a callback, so no real files are needed. Both picture tests confirm the decode and
// its size before indexing the returned pixels.
TEST(Screenshot, NamesCountFromOneAndSkipANumberWhenEitherFileExists)
{
    EXPECT_EQ(screenshotName(1), "Fenn-shot-1.png");
    EXPECT_EQ(screenshotVgaName(12), "Fenn-shot-12-vga.png");

    struct Case {
        std::set<std::string> present;
        uint32_t from;
        uint32_t expected;
    };
    // Names must match exactly: in the fourth case 1 and 2 are taken, but the .pngx file doesn't
    // block 3. A start of 0 counts as 1, and a start past the limit gives 0, meaning no number is
    // free.
    const Case cases[] = {
        {{}, 1, 1},
        {{"Fenn-shot-1.png"}, 1, 2},
        {{"Fenn-shot-1-vga.png"}, 1, 2},                      // a lone VGA file keeps its number too
        {{"Fenn-shot-1.png", "Fenn-shot-2-vga.png", "Fenn-shot-3.pngx"}, 1, 3},
        {{"Fenn-shot-5.png"}, 5, 6},
        {{}, 0, 1},
        {{}, kScreenshotNumberLimit + 1, 0},
    };
    for (const Case& c : cases) {
        const uint32_t found = freeScreenshotNumber(c.from, [&](const std::string& name) { return c.present.count(name) > 0; });
        EXPECT_EQ(found, c.expected) << "from " << c.from << " with " << c.present.size() << " files";
    }
    // Every number taken: none left.
    EXPECT_EQ(freeScreenshotNumber(1, [](const std::string&) { return true; }), 0u);
}

TEST(Screenshot, TheWindowPictureIsItsPixelWordsAsRgb)
{
    // Unequal, odd sizes make swapped dimensions or a wrong row length show up.
    const uint32_t width = 37, height = 5;
    std::vector<uint32_t> words(width * height);
    // Word 0 is 0x00A05010: red 0xA0, green 0x50, blue 0x10. The mask keeps the top byte zero.
    for (uint32_t i = 0; i < words.size(); ++i)
        words[i] = (i * 0x010203u + 0x00A05010u) & 0x00FFFFFFu;
    const PngReadBack back = readPng(encodeSurfacePng(words.data(), width, height));
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.paletted);
    ASSERT_EQ(back.width, width);
    ASSERT_EQ(back.height, height);
    for (uint32_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(back.rgb[3 * i + 0], uint8_t(words[i] >> 16)) << "red of pixel " << i;
        EXPECT_EQ(back.rgb[3 * i + 1], uint8_t(words[i] >> 8)) << "green of pixel " << i;
        EXPECT_EQ(back.rgb[3 * i + 2], uint8_t(words[i])) << "blue of pixel " << i;
    }
}

TEST(Screenshot, TheVgaPictureIsThe320By200FrameInItsOwnColours)
{
    // Static storage keeps the large frame off the stack.
    static PresentedFrame frame;
    writeVgaBitmapHeader(frame.bitmapInfo);
    uint8_t* entries = frame.bitmapInfo + kBitmapHeaderBytes;
    // The three channels follow different formulas, so a swap shows: entry 1 is blue 4, green 252,
    // red 20. The 0xFC mask leaves multiples of 4, as a 6-bit palette load does.
    for (uint32_t i = 0; i < 256; ++i) {
        entries[4 * i + 0] = uint8_t((i * 4) & 0xFC);         // blue
        entries[4 * i + 1] = uint8_t((255 - i) & 0xFC);       // green
        entries[4 * i + 2] = uint8_t((i * 12 + 8) & 0xFC);    // red
    }
    for (uint32_t p = 0; p < kVgaPixelBytes; ++p)
        frame.pixels[p] = uint8_t(p / kVgaWidth + p % 7);
    frame.lineCount = kVgaHeight;

    const PngReadBack back = readPng(encodeVgaFramePng(frame));
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.paletted);
    ASSERT_EQ(back.width, kVgaWidth);
    ASSERT_EQ(back.height, kVgaHeight);
    for (uint32_t p = 0; p < kVgaPixelBytes; ++p) {
        // The expected colour is looked up through the frame's own table, stored blue first, while
        // the decoded pixels are red first.
        const uint8_t* colour = entries + 4 * frame.pixels[p];
        ASSERT_EQ(back.rgb[3 * p + 0], colour[2]) << "pixel " << p;
        ASSERT_EQ(back.rgb[3 * p + 1], colour[1]) << "pixel " << p;
        ASSERT_EQ(back.rgb[3 * p + 2], colour[0]) << "pixel " << p;
    }
}

} // namespace
