// picture_layout_test.cpp -- size and position of the picture in the client area.
#include "render/paint/picture_layout.h"
#include "demo/frame/vga_frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pairs a client area and a source picture with the rectangle layoutPicture must return, and
// checks the colour table that goes with the picture's 8-bit bitmap. The layout cases run through
// one loop, so a new case is one more row. The bitmap tests rebuild header fields and colour
// entries from raw bytes, so byte order counts as well as value.
struct LayoutCase {
    uint32_t targetWidth, targetHeight, sourceWidth, sourceRows;
    PictureOptions options;
    PictureRect expected;
};

TEST(PictureLayout, FitsCentresAndZooms)
{
    const PictureOptions fit4x3 = {true, false, 1, 1};
    const PictureOptions stretch = {false, false, 1, 1};
    // Centring halves the spare room: 800 x 600 in 1000 x 600 starts at x = (1000 - 800) / 2 =
    // 100. A zoomed picture larger than its target starts at a negative position: 640 x 400 times
    // 3 is 1920 x 1200, so in 1280 x 1024 x is -320 and y is -88.
    const LayoutCase cases[] = {
        {320, 200, 320, 200, stretch, {0, 0, 320, 200}},
        {320, 240, 320, 200, fit4x3, {0, 0, 320, 240}},
        {640, 480, 320, 200, fit4x3, {0, 0, 640, 480}},
        {640, 480, 320, 200, stretch, {0, 0, 640, 480}},   // stretched, not letterboxed
        {1000, 600, 320, 200, fit4x3, {100, 0, 800, 600}},
        {800, 700, 320, 200, fit4x3, {0, 50, 800, 600}},
        {1920, 1080, 320, 200, {true, true, 4, 4}, {320, 60, 1280, 960}},
        {1280, 1024, 640, 400, {false, true, 3, 3}, {-320, -88, 1920, 1200}},
        {1280, 1024, 320, 200, {false, true, 2, 3}, {320, 212, 640, 600}},
    };
    for (const LayoutCase& c : cases) {
        const PictureRect r = layoutPicture(c.targetWidth, c.targetHeight, c.sourceWidth, c.sourceRows, c.options);
        EXPECT_EQ(r.x, c.expected.x) << c.targetWidth << "x" << c.targetHeight;
        EXPECT_EQ(r.y, c.expected.y) << c.targetWidth << "x" << c.targetHeight;
        EXPECT_EQ(r.width, c.expected.width) << c.targetWidth << "x" << c.targetHeight;
        EXPECT_EQ(r.height, c.expected.height) << c.targetWidth << "x" << c.targetHeight;
    }
}

TEST(VgaBitmap, HeaderDescribesA320By200TopDown8BitPicture)
{
    uint8_t info[kBitmapInfoBytes];
    // Filled with a non-zero byte first, so a header field left unwritten cannot pass as zero.
    std::memset(info, 0xAA, sizeof info);
    writeVgaBitmapHeader(info);
    auto le32 = [&](int at) { return uint32_t(info[at] | info[at + 1] << 8 | info[at + 2] << 16 | uint32_t(info[at + 3]) << 24); };
    auto le16 = [&](int at) { return uint32_t(info[at] | info[at + 1] << 8); };
    EXPECT_EQ(le32(0), 40u);
    EXPECT_EQ(int32_t(le32(4)), 320);
    // A negative height marks the rows as stored top first.
    EXPECT_EQ(int32_t(le32(8)), -200);
    EXPECT_EQ(le16(12), 1u);
    EXPECT_EQ(le16(14), 8u);
    EXPECT_EQ(le32(16), 0u);
    EXPECT_EQ(le32(20), 64000u);
    EXPECT_EQ(le32(24), 0u);
    EXPECT_EQ(le32(28), 0u);
    EXPECT_EQ(le32(32), 256u);
    EXPECT_EQ(le32(36), 256u);
}

TEST(VgaBitmap, ColourEntriesFollowTheDacAsXRGB)
{
    resetVgaFrame();
    vgaFrame.dac[7][0] = 252; // red
    vgaFrame.dac[7][1] = 128; // green
    vgaFrame.dac[7][2] = 4;   // blue
    refreshVgaColours(7, 1);
    const uint8_t* entry = vgaFrame.bitmapInfo + kBitmapHeaderBytes + 7 * 4;
    // Bytes lie as blue, green, red, zero; 4, 128, 252 therefore read as 0x00FC8004.
    const uint32_t word = uint32_t(entry[0] | entry[1] << 8 | entry[2] << 16 | uint32_t(entry[3]) << 24);
    EXPECT_EQ(word, 0x00FC8004u);
    const uint8_t* untouched = vgaFrame.bitmapInfo + kBitmapHeaderBytes + 8 * 4;
    EXPECT_EQ(untouched[0] | untouched[1] | untouched[2] | untouched[3], 0);
}

} // namespace
