// png_writer_test.cpp -- the shared PNG writer's pictures, read back by libpng as an independent
// reader: truecolour and paletted, and the sizes it refuses.
#include "record/png/png_writer.h"
#include "tests/png/png_read_back.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Encodes small pictures in memory, decodes them with readPng and compares the pixels with the
// input. The encoders report a refused size by returning an empty vector, which the last test
// checks, along with one valid call.
TEST(PngWriter, PalettedPicturesKeepTheirIndicesColoursAndSize)
{
    const uint32_t width = 320, height = 200;
    std::vector<uint8_t> palette(768);
    // Red equals the entry number, so no two entries share a colour and a wrong index shows up in
    // the RGB comparison. Entry 10 is (10, 245, 70).
    for (uint32_t i = 0; i < 256; ++i) {
        palette[3 * i] = uint8_t(i);
        palette[3 * i + 1] = uint8_t(255 - i);
        palette[3 * i + 2] = uint8_t(i * 7);
    }
    std::vector<uint8_t> indices(width * height);
    for (uint32_t p = 0; p < indices.size(); ++p)
        indices[p] = uint8_t((p * 31 + p / width) % 256);

    const PngReadBack back = readPng(encodePngPaletted(width, height, indices, palette));
    ASSERT_TRUE(back.ok);
    // The reader expands to RGB either way, so only this flag tells that a colour table was
    // stored.
    EXPECT_TRUE(back.paletted);
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    for (uint32_t p = 0; p < indices.size(); ++p)
        for (uint32_t c = 0; c < 3; ++c)
            ASSERT_EQ(back.rgb[3 * p + c], palette[3 * indices[p] + c]) << "pixel " << p << " channel " << c;
}

TEST(PngWriter, TruecolourPicturesReadBackExactly)
{
    const uint32_t width = 7, height = 3; // rows of 21 bytes: no alignment to lean on
    std::vector<uint8_t> rgb(width * height * 3);
    for (uint32_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 37 + 11);
    const PngReadBack back = readPng(encodePngRgb(width, height, rgb));
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.paletted);
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.rgb, rgb);
}

TEST(PngWriter, RefusesSizesThatDoNotMatchTheData)
{
    const std::vector<uint8_t> palette(768), indices(100);
    EXPECT_TRUE(encodePngPaletted(0, 100, indices, palette).empty());
    // Needs 110 indices but gets 100; the next two calls are one palette byte short and 200 RGB
    // bytes short.
    EXPECT_TRUE(encodePngPaletted(10, 11, indices, palette).empty());
    EXPECT_TRUE(encodePngPaletted(10, 10, indices, std::vector<uint8_t>(767)).empty());
    EXPECT_TRUE(encodePngRgb(10, 10, indices).empty());
    // Here the data length matches, so the refusal must come from the width.
    EXPECT_TRUE(encodePngRgb(16385, 1, std::vector<uint8_t>(16385 * 3)).empty());
    EXPECT_FALSE(encodePngPaletted(10, 10, indices, palette).empty());
}

} // namespace
