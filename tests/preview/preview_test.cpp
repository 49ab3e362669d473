// preview_test.cpp -- the offline engine's clock and music, and the pictures it writes.
#include "audio/soundtrack/soundtrack.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "demo/screen/screen.h"
#include "tools/preview/contact_sheet.h"
#include "tools/preview/offline_engine.h"
#include "record/png/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs effect code against a clock that moves with handed-off frames, then checks the music
// position, the observer and the pictures made from frames. Content is loaded once for the suite,
// while beginOfflineRun gives each test a fresh run. TearDown removes the observer, so a test that
// sets one cannot affect the next. The picture tests need none of this and use plain TEST.
class OfflineEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(loadOfflineContent(FENN_CONTENT_BLOCK_PATH, error)) << error;
    }
    void SetUp() override { beginOfflineRun(); }
    void TearDown() override { setHandOffObserver(nullptr); }
};

// The order sits in the low 16 bits and the row in the top byte: order 2, row 8 is 0x08000002.
uint32_t syncOrder(uint32_t sync) { return sync & 0xFFFF; }
uint32_t syncRow(uint32_t sync) { return sync >> 24; }

TEST_F(OfflineEngineTest, EachHandOffIsOneSeventiethOfASecondOfSamples)
{
    // runOffline returns true when the function comes back by itself, and false when endOfflineRun
    // cuts it short, as the observer test expects.
    EXPECT_TRUE(runOffline([] {
        for (int i = 0; i < 70; ++i)
            waitRetrace();
    }));
    EXPECT_EQ(offlineFramesHandedOff(), 70u);
    // 70 frames of 44100 / 70 = 630 samples each.
    EXPECT_EQ(offlineSampleClock(), 44100u);
    EXPECT_EQ(runTimeMs(), 1000u);
}

TEST_F(OfflineEngineTest, MusicStartsAtTheAskedRowAndFollowsTheSampleClock)
{
    ASSERT_TRUE(startMusicAt(2, 8));
    uint32_t sync = musicSyncValue();
    EXPECT_EQ(syncOrder(sync), 2u);
    EXPECT_EQ(syncRow(sync), 8u);
    EXPECT_EQ((sync >> 16) & 0xFF, 0u);
    // One row at speed 6 and 110 BPM lasts 6 ticks of 2.5 / 110 s: about 0.136 s, 9.5 frames.
    runOffline([] {
        for (int i = 0; i < 70; ++i)
            waitRetrace();
    });
    sync = musicSyncValue();
    EXPECT_EQ(syncOrder(sync), 2u);
    // One second holds about 7.3 rows, so row 8 moves on to 15; 16 is allowed as a margin.
    EXPECT_GE(syncRow(sync), 15u);
    EXPECT_LE(syncRow(sync), 16u);
    EXPECT_FALSE(startMusicAt(2, 64)); // no such row
}

TEST_F(OfflineEngineTest, ObserverCanEndTheRunAndTheNextRunStartsClean)
{
    // Frames are numbered from 0, so ending at frame 9 leaves 10 handed off. The loop below has no
    // exit of its own; only this call stops it.
    setHandOffObserver([](uint32_t frame) {
        if (frame == 9)
            endOfflineRun();
    });
    screenState.fadeSteps = 5;
    std::memset(backBuffer, 7, kVgaPixelBytes);
    EXPECT_FALSE(runOffline([] {
        for (;;)
            presentAndWait();
    }));
    EXPECT_EQ(offlineFramesHandedOff(), 10u);
    EXPECT_EQ(presentedFrame.pixels[100], 7);
    setHandOffObserver(nullptr);
    beginOfflineRun();
    EXPECT_EQ(screenState.fadeSteps, 0); // the scratch region restored
    EXPECT_EQ(offlineFramesHandedOff(), 0u);
    EXPECT_EQ(vgaFrame.pixels[100], 0);
}

// Reads a PNG back with libpng, as an independent reader.
bool readPng(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set before the size is taken, because PNG_IMAGE_SIZE depends on the format: 37 x 11 in RGB
    // is 1221 bytes.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = image.width;
    height = image.height;
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(PreviewPictures, PngReadsBackThroughLibpng)
{
    const uint32_t width = 37, height = 11;
    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7 + i / 3);
    const std::string path = testing::TempDir() + "preview_test.png";
    ASSERT_TRUE(writePng(path, width, height, rgb));
    uint32_t readWidth = 0, readHeight = 0;
    std::vector<uint8_t> readRgb;
    ASSERT_TRUE(readPng(path, readWidth, readHeight, readRgb));
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    EXPECT_EQ(readRgb, rgb);
    std::remove(path.c_str());
    // Five bytes cannot fill 37 x 11 pixels, so writePng must refuse; the next call fails on the
    // folder instead.
    EXPECT_FALSE(writePng(path, width, height, std::vector<uint8_t>(5)));
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", width, height, rgb));
}

TEST(PreviewPictures, FrameColoursComeFromItsColourTableAndSheetsLayOutCells)
{
    PresentedFrame frame{};
    writeVgaBitmapHeader(frame.bitmapInfo);
    frame.lineCount = kVgaHeight;
    uint8_t* colour9 = frame.bitmapInfo + kBitmapHeaderBytes + 9 * 4;
    colour9[0] = 30; colour9[1] = 20; colour9[2] = 10; // blue, green, red
    // Offset 321 is 1 * 320 + 1, pixel (1, 1); being off both edges, it exposes a wrong row width
    // or offset.
    frame.pixels[321] = 9;
    const RgbPicture picture = frameToRgb(frame);
    ASSERT_EQ(picture.width, 320u);
    ASSERT_EQ(picture.height, 200u);
    EXPECT_EQ(picture.rgb[321 * 3 + 0], 10);
    EXPECT_EQ(picture.rgb[321 * 3 + 1], 20);
    EXPECT_EQ(picture.rgb[321 * 3 + 2], 30);

    const RgbPicture doubled = magnify(picture, 2);
    EXPECT_EQ(doubled.width, 640u);
    EXPECT_EQ(doubled.rgb[(3 * 640 + 2) * 3], 10); // pixel (1, 1) covers (2..3, 2..3)

    // Five pictures at four to a row need two rows. With gaps of 4 the sheet is 4 + 4 * 324 = 1300
    // wide and 4 + 2 * 204 = 412 high, and the fifth picture's pixel (1, 1) lands at (5, 209).
    ContactSheet sheet(4, 1);
    for (int i = 0; i < 5; ++i)
        sheet.add(picture);
    const RgbPicture composed = sheet.compose();
    EXPECT_EQ(composed.width, 4 + 4 * (320 + 4));
    EXPECT_EQ(composed.height, 4 + 2 * (200 + 4));
    const uint32_t cell5x = 4 + 1, cell5y = 4 + 204 + 1; // second row, first cell, pixel (1, 1)
    EXPECT_EQ(composed.rgb[(size_t(cell5y) * composed.width + cell5x) * 3], 10);
}

} // namespace
