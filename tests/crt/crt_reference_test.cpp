// The CPU reference of the CRT shader against the worked examples of each operation.
#include <gtest/gtest.h>

#include <vector>

#include "render/crt/crt_reference.h"

namespace {

constexpr uint32_t kGrey = 0x010101;

// A small padded picture and the buffers one pass binds.
class CrtReferenceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 16;
    static constexpr uint32_t kHeight = 10;
    static constexpr uint32_t kStride = kWidth + 2;

    CrtReferenceTest()
        : a(kStride * (kHeight + 2), 0), b(kStride * (kHeight + 2), 0),
          result(kStride * (kHeight + 2), 0xDEADBEEF), chroma(kWidth + kHeight, 0)
    {
        params.sw = kWidth;
        params.sh = kHeight;
        params.ow = kWidth;
        params.oh = kHeight;
        params.inputPitch = kWidth;
        params.maskGain = 256;
        params.bleedCenter = 16;
    }

    uint32_t& pixelA(uint32_t x, uint32_t y) { return a[(y + 1) * kStride + x + 1]; }
    void fillB(uint32_t word)
    {
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                b[(y + 1) * kStride + x + 1] = word;
    }
    uint32_t out(uint32_t x, uint32_t y) const { return result[(y + 1) * kStride + x + 1]; }

    void fillA(uint32_t word)
    {
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                pixelA(x, y) = word;
    }

    void run(uint32_t operation)
    {
        params.operation = operation;
        const CrtReferenceBindings bindings = {a.data(), b.data(), maps.data(), chroma.data(),
                                               palette, indexed.data(), result.data()};
        ASSERT_TRUE(crtReferencePass(params, bindings));
    }

    void expectBlackFrame() const
    {
        for (uint32_t y = 0; y < kHeight + 2; ++y) {
            for (uint32_t x = 0; x < kStride; ++x) {
                if (x == 0 || y == 0 || x == kStride - 1 || y == kHeight + 1) {
                    ASSERT_EQ(result[y * kStride + x], 0u) << x << "," << y;
                }
            }
        }
    }

    CrtParams params = {};
    std::vector<uint32_t> a, b, result, chroma, maps;
    std::vector<uint8_t> indexed;
    uint32_t palette[256] = {};
};

TEST_F(CrtReferenceTest, DecodeLooksIndicesUpThroughThePalette)
{
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0x00010203u * i;
    palette[255] = 0xFF123456; // the decode copies the word as it is
    params.inputPitch = 20;    // rows of the indices need not be back to back here
    indexed.assign(20 * kHeight, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            indexed[y * 20 + x] = static_cast<uint8_t>(y * 16 + x);
    indexed[9 * 20 + 15] = 255;
    a.assign(a.size(), 0x777777); // not read
    run(kCrtDecode);
    EXPECT_EQ(out(0, 0), 0u);
    EXPECT_EQ(out(5, 2), 0x00010203u * 37);
    EXPECT_EQ(out(15, 9), 0xFF123456u);
    expectBlackFrame();
}

TEST_F(CrtReferenceTest, BloomBlurSpreadsAWhitePixelBinomially)
{
    pixelA(8, 4) = 0xFFFFFF;
    run(kCrtBloomBlurHorizontal);
    const uint32_t row[9] = {0, 7, 27, 55, 69, 55, 27, 7, 0};
    for (uint32_t d = 0; d < 9; ++d)
        EXPECT_EQ(out(4 + d, 4), row[d] * kGrey) << d;
    EXPECT_EQ(out(3, 4), 0u);
    EXPECT_EQ(out(8, 3), 0u);
    EXPECT_EQ(out(8, 5), 0u);
    expectBlackFrame();
}

TEST_F(CrtReferenceTest, VerticalBlursAddTheirHaloWithStrength)
{
    pixelA(8, 4) = 0xFFFFFF;
    fillB(0x102030);
    params.bloomStrength = 60;
    params.glowStrength = 50;
    run(kCrtBloomBlurVerticalAdd);
    // 69 x 60 / 100 = 41 added to each channel of the unbloomed picture
    EXPECT_EQ(out(8, 4), 0x102030u + 41 * kGrey);
    EXPECT_EQ(out(8, 5), 0x102030u + 33 * kGrey); // 55 x 60 / 100
    EXPECT_EQ(out(8, 0), 0x102030u);              // 255 / 256 truncates to 0
    EXPECT_EQ(out(7, 4), 0x102030u);
    run(kCrtGlowBlurVerticalAdd);
    // 5 taps 1 4 6 4 1: 255 x 6 / 16 = 95, x 50 / 100 = 47
    EXPECT_EQ(out(8, 4), 0x102030u + 47 * kGrey);
    EXPECT_EQ(out(8, 6), 0x102030u + 7 * kGrey); // 255 / 16 = 15, x 0.5
    params.glowStrength = 100;
    fillB(0xF0F0F0);
    run(kCrtGlowBlurVerticalAdd);
    EXPECT_EQ(out(8, 4), 0xFFFFFFu) << "saturates at 255";
    expectBlackFrame();
}

TEST_F(CrtReferenceTest, BloomBrightPassRampsTheExcessLuma)
{
    struct Case {
        uint32_t threshold;
        uint32_t pixel;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0x808080, 0x202020},   // Y 128: t = 128, w = 128 x 128 / 256 = 64; 128 x 64 / 256
        {255, 0xFFFFFF, 0},        // nothing passes a threshold of 255
        {160, 0xA0A0A0, 0},        // at the threshold
        {160, 0xFFFFFF, 0xF9F9F9}, // t = 95 x 256 / 96 = 253, w = 250: 255 x 250 / 256 = 249
        {100, 0x00FF00, 0x000600}, // Y 127: t = 27 x 256 / 156 = 44, w = 7: 255 x 7 / 256 = 6
    };
    for (const Case& c : cases) {
        params.bloomThreshold = c.threshold;
        pixelA(3, 3) = c.pixel;
        run(kCrtBloomBrightPass);
        EXPECT_EQ(out(3, 3), c.expected) << c.threshold << " " << std::hex << c.pixel;
    }
}

TEST_F(CrtReferenceTest, GlowBrightPassKeepsEachChannelsExcess)
{
    params.glowThreshold = 96;
    pixelA(2, 2) = 0xFF6050; // red 255, green 96, blue 80
    run(kCrtGlowBrightPass);
    EXPECT_EQ(out(2, 2), 0x9F0000u);
    params.glowThreshold = 255;
    run(kCrtGlowBrightPass);
    EXPECT_EQ(out(2, 2), 0u);
}

TEST_F(CrtReferenceTest, PersistenceKeepsTheBrighterOfPictureAndDecayedHistory)
{
    pixelA(1, 1) = 0x204060;
    b[(1 + 1) * kStride + 2] = 0xC08020;
    struct Case {
        uint32_t gain, reset, expected;
    };
    const Case cases[] = {
        {161, 0, 0x785060}, // history 0xC0 x 161 / 256 = 120 red, 80 green, 20 blue < 0x60
        {0, 0, 0x204060},   // no history
        {256, 0, 0xC08060}, // history unfaded
        {256, 1, 0x204060}, // reset: the picture passes through
    };
    for (const Case& c : cases) {
        params.persistenceGain = c.gain;
        params.persistenceReset = c.reset;
        run(kCrtPersistence);
        EXPECT_EQ(out(1, 1), c.expected) << c.gain << " reset " << c.reset;
    }
}

TEST_F(CrtReferenceTest, GreyIsUnchangedByColourBleeding)
{
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            pixelA(x, y) = ((x * 16 + y * 7) & 255) * kGrey;
    for (uint32_t side = 0; side <= 8; ++side) {
        params.bleedSide = side;
        params.bleedCenter = 16 - 2 * side;
        run(kCrtColorBleeding);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                ASSERT_EQ(out(x, y), ((x * 16 + y * 7) & 255) * kGrey) << side << ": " << x << "," << y;
    }
}

TEST_F(CrtReferenceTest, ColourBleedingSpreadsChromaAroundTheCentreLuma)
{
    fillA(0x808080);
    pixelA(5, 5) = 0xFF0000; // luma 63, chroma red +192, green -63, blue -63
    params.bleedSide = 3;
    params.bleedCenter = 10;
    run(kCrtColorBleeding);
    // Right neighbour: luma 128, chroma 0 at the centre; from the left 3 x (192, -63, -63):
    // red 128 + (576 + 8) >> 4 = 164, green and blue 128 + (-189 + 8) >> 4 = 128 - 12 = 116.
    EXPECT_EQ(out(6, 5), 0xA47474u);
    // The red pixel itself: 63 + (10 x 192 + 8) >> 4 = 183, 63 + (-630 + 8) >> 4 = 63 - 39 = 24.
    EXPECT_EQ(out(5, 5), 0xB71818u);
    // Edge columns repeat themselves: a red pixel on the left edge keeps more of its own chroma
    pixelA(0, 2) = 0xFF0000;
    run(kCrtColorBleeding);
    // 63 + (13 x 192 + 8) >> 4 = 219, 63 + (-819 + 8) >> 4 = 63 - 51 = 12.
    EXPECT_EQ(out(0, 2), 0xDB0C0Cu);
}

TEST_F(CrtReferenceTest, ChromaticSeparationLeavesGreyAloneAwayFromTheEdges)
{
    fillA(0x808080);
    for (uint32_t x = 0; x < kWidth; ++x)
        chroma[x] = 160 - x * 10;
    for (uint32_t y = 0; y < kHeight; ++y)
        chroma[kWidth + y] = 100 - y * 10;
    run(kCrtChromaticSeparation);
    for (uint32_t y = 1; y + 1 < kHeight; ++y)
        for (uint32_t x = 1; x + 1 < kWidth; ++x)
            ASSERT_EQ(out(x, y), 0x808080u) << x << "," << y;
    // At the outermost columns blue is sampled from the black frame; with no row offsets:
    // left, offset 160: 128 + ((0 - 128) x 160) >> 8 = 48; right, offset 10: 128 - 5 = 123.
    // Red is sampled towards the centre and stays grey.
    for (uint32_t y = 0; y < kHeight; ++y)
        chroma[kWidth + y] = 0;
    run(kCrtChromaticSeparation);
    EXPECT_EQ(out(0, 4), 0x808030u);
    EXPECT_EQ(out(15, 4), 0x80807Bu);
}

TEST_F(CrtReferenceTest, FinalPassResamplesAndMasksByColumn)
{
    fillA(0xC8C8C8); // 200 in every channel
    params.ow = 6;
    params.oh = 1;
    // Each output pixel takes all of one source pixel: weights 256, 0, 0, 0.
    for (uint32_t x = 0; x < 6; ++x) {
        maps.push_back(kStride + 1 + x);
        maps.push_back(256);
        maps.push_back(0);
    }
    params.maskGain = 216; // 1280 x 800 from 320 x 200 with MaskStrength256 40
    run(kCrtFinalResample);
    // 200 x 216 / 256 = 168 for the two dimmed channels
    const uint32_t expected[6] = {0xC8A8A8, 0xA8C8A8, 0xA8A8C8, 0xC8A8A8, 0xA8C8A8, 0xA8A8C8};
    for (uint32_t x = 0; x < 6; ++x)
        EXPECT_EQ(result[x], expected[x]) << x;
    params.maskGain = 256;
    run(kCrtFinalResample);
    for (uint32_t x = 0; x < 6; ++x)
        EXPECT_EQ(result[x], 0xC8C8C8u) << x;
}

TEST_F(CrtReferenceTest, FinalPassBlendsFourTapsAndOutsideIsBlack)
{
    pixelA(0, 0) = 0x000064; // blue 100
    pixelA(1, 0) = 0x0000C8; // blue 200
    pixelA(0, 1) = 0x00FF00;
    pixelA(1, 1) = 0xFF0000;
    params.ow = 2;
    params.oh = 1;
    maps = {kStride + 1, 64 | 64u << 16, 64 | 64u << 16, 0, 0, 0};
    run(kCrtFinalResample);
    // blue (100 + 200) x 64 / 256 = 75, green 255 x 64 / 256 = 63, red 63
    EXPECT_EQ(result[0], 0x3F3F4Bu);
    EXPECT_EQ(result[1], 0u);
}

TEST_F(CrtReferenceTest, UnknownOperationIsRefused)
{
    params.operation = 11;
    const CrtReferenceBindings bindings = {a.data(), b.data(), nullptr, chroma.data(), palette,
                                           nullptr, result.data()};
    EXPECT_FALSE(crtReferencePass(params, bindings));
    EXPECT_EQ(result[0], 0xDEADBEEFu);
}

} // namespace
