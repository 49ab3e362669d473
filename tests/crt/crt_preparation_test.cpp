// The CRT preparation: validation, blocks, geometry map, offset tables and persistence weight.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/crt/crt_geometry.h"
#include "render/crt/crt_preparation.h"
#include "render/settings/crt_settings.h"
#include "tests/crt/fake_crt_host.h"

namespace {

// Drives renderCrtFrame with a fake host in place of the device and looks at what it leaves
// behind. A call checks its arguments, brings the blocks in crtPreparation up to date and hands a
// CrtFrame to the chain, which the fake host keeps as lastFrame. Settings, preparation and host
// are globals, so SetUp puts them back before each test. Tunings need applyCrtSettings before the
// next render, while the effect switches are read without it. CrtPersistenceTest adds persistence
// and reads the gain and reset of the last frame.
class CrtPreparationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        releaseCrtBuffers();
        crtSettings = CrtSettings{};
        applyCrtSettings();
        fakeCrtHost = FakeCrtHost{};
        // A grey ramp makes each channel equal to the index, so index 200 decodes to 200 in red,
        // green and blue.
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = i * 0x010101u;
        // Large enough for 640x400, the largest source that render() is given. The bigger sizes in
        // the refusal test pass this same buffer, so they have to be turned away before a pixel is
        // read.
        pixels.assign(640 * 400, 0);
    }
    void TearDown() override { releaseCrtBuffers(); }

    // Passes the source width as the pitch, so rows are back to back; tests that need another
    // pitch call renderCrtFrame themselves.
    bool render(uint32_t sw, uint32_t sh, uint32_t ow, uint32_t oh, bool paused = false,
                uint32_t runCount = 0)
    {
        return renderCrtFrame(pixels.data(), palette, sw, sh, sw, ow, oh, paused, runCount);
    }

    // Leaves Persistence as it is, which lets the history test switch off everything else and
    // still have a trail.
    void effectsOff()
    {
        crtSettings.Scanlines = 0;
        crtSettings.Distortion = 0;
        crtSettings.Glow = 0;
        crtSettings.RGBMask = 0;
        crtSettings.ChromaticSeparation = 0;
        crtSettings.ColorBleeding = 0;
        crtSettings.Bloom = 0;
    }

    // The map is stored row by row at the prepared output width, so this is valid only after a
    // successful render and for coordinates inside that output. The reference ends when the
    // buffers are released.
    static const CrtMapEntry& entryAt(uint32_t x, uint32_t y)
    {
        return crtPreparation.map[static_cast<size_t>(y) * crtPreparation.preparedOutputWidth + x];
    }

    uint32_t palette[256];
    std::vector<uint8_t> pixels;
};

// The index names the upper left of four taps in the padded picture, whose rows are the source
// width + 2 long. w10 belongs to the pixel on its right, w01 to the one below and w11 to the one
// diagonally below; 256 is full weight.
void expectEntry(const CrtMapEntry& e, uint32_t index, uint16_t w00, uint16_t w10, uint16_t w01, uint16_t w11)
{
    EXPECT_EQ(e.index, index);
    EXPECT_EQ(e.w00, w00);
    EXPECT_EQ(e.w10, w10);
    EXPECT_EQ(e.w01, w01);
    EXPECT_EQ(e.w11, w11);
}

TEST_F(CrtPreparationTest, SameSizeMapIsAlmostACopy)
{
    effectsOff();
    ASSERT_TRUE(render(320, 200, 320, 200));
    // nx and ny in single precision put the first sample a hair above the first source row.
    expectEntry(entryAt(0, 0), 1, 1, 0, 255, 0);
}

TEST_F(CrtPreparationTest, DoubleSizeMapSamplesQuarterPixelsIntoTheFrame)
{
    effectsOff();
    ASSERT_TRUE(render(320, 200, 640, 400));
    // The sample lies at (0 + 0.5) / 2 - 0.5 = -0.25, a quarter pixel into the border. The weights
    // are 0.25 x 0.25 x 256 = 16, 0.75 x 0.25 x 256 = 48 and 0.75 x 0.75 x 256 = 144.
    expectEntry(entryAt(0, 0), 0, 16, 48, 48, 144);
    // The far corner samples source (319.25, 199.25), which is padded column 320 and row 200: 200
    // x 322 + 320 = 64720. The weights mirror those of the first corner.
    expectEntry(entryAt(639, 399), 64720, 144, 48, 48, 16);
}

TEST_F(CrtPreparationTest, CurvedScreenLeavesTheCornersBlack)
{
    ASSERT_TRUE(render(320, 200, 960, 600));
    uint32_t outside = 0;
    for (size_t n = 0; n < 960u * 600u; ++n) {
        const CrtMapEntry& e = crtPreparation.map[n];
        const uint32_t k = e.w00 + e.w10 + e.w01 + e.w11;
        EXPECT_LE(k, 256u) << n;
        // Index 0 alone does not mean outside, since a sample on the edge of the picture can start
        // there with weights above 0. Only an entry with no weight as well counts as black.
        if (k == 0 && e.index == 0)
            ++outside;
    }
    // The count depends on the default curvature and on the rounding of the geometry, so a change
    // to either moves it.
    EXPECT_EQ(outside, 5848u);
    for (auto [x, y] : {std::pair{0u, 0u}, {959u, 0u}, {0u, 599u}, {959u, 599u}})
        expectEntry(entryAt(x, y), 0, 0, 0, 0, 0);
}

// Index + 322 + 1 is the lower right tap, the furthest one read. The padded picture has 322 x 202
// = 65044 pixels, so it may be 65043 at most; beyond that the final pass would read past the
// picture. The strongest curvature and outputs smaller than the source are included.
TEST_F(CrtPreparationTest, MapTapsStayInsideThePaddedPicture)
{
    crtSettings.CurvaturePermille = 100;
    applyCrtSettings();
    for (auto [ow, oh] : {std::pair{320u, 200u}, {333u, 211u}, {1920u, 1080u}, {100u, 60u}}) {
        ASSERT_TRUE(render(320, 200, ow, oh));
        for (size_t n = 0; n < static_cast<size_t>(ow) * oh; ++n)
            ASSERT_LE(crtPreparation.map[n].index + 322 + 1, 322u * 202u - 1) << ow << "x" << oh << " " << n;
    }
}

TEST_F(CrtPreparationTest, ScanlineAmplitudeFadesInWithOutputHeight)
{
    // Prepares the 200 source rows that the amplitude is measured against; the output height is
    // passed separately below. 240 rows are 1.2 per source row and show no scanlines, while 400
    // are 2 per row and show faint ones.
    ASSERT_TRUE(render(320, 200, 320, 200));
    struct Case {
        uint32_t oh;
        double amplitude;
    };
    const Case cases[] = {{200, 0.0}, {240, 0.0}, {400, 0.0283}, {600, 0.0827}, {1080, 0.0945}};
    for (const Case& c : cases) {
        const float a = crtScanlineAmplitude(crtPreparation, c.oh, true, crtDerivedSettings.scanAmplitude);
        EXPECT_NEAR(a, c.amplitude, 0.00005) << c.oh;
    }
    EXPECT_EQ(crtScanlineAmplitude(crtPreparation, 1080, false, crtDerivedSettings.scanAmplitude), 0.0f);
}

TEST_F(CrtPreparationTest, WithoutVisibleScanlinesThePictureIsDimmedToTheMean)
{
    // Without distortion no entry falls outside the picture, so each one has to carry the same
    // total weight.
    crtSettings.Distortion = 0;
    ASSERT_TRUE(render(320, 200, 320, 240)); // A = 0 at 240 rows
    for (size_t n = 0; n < 320u * 240u; ++n) {
        const CrtMapEntry& e = crtPreparation.map[n];
        // The four weights are whole numbers, yet they must add up to exactly 230, or flat areas
        // would show uneven brightness.
        ASSERT_EQ(e.w00 + e.w10 + e.w01 + e.w11, 230) << n; // floor(0.9 x 256)
    }
}

// There is one offset for each source column and row. At 100 percent the edge value is half the
// source size, 160 for columns and 100 for rows, and it falls to 0 at the centre. Row 50 is
// halfway there: 0.5 cubed x 100 = 12.5, cut to 12, and at 150 percent 12 x 1.5 = 18.
TEST_F(CrtPreparationTest, ChromaticOffsetsFallOffWithTheCubeOfTheDistance)
{
    struct Case {
        uint32_t strength;
        uint32_t firstColumn, centreColumn, lastColumn, firstRow, quarterRow;
    };
    const Case cases[] = {
        {100, 160, 0, 157, 100, 12}, // column 319: (159/160)^3 x 160 = 157.02; row 50: 0.125 x 100
        {150, 240, 0, 235, 150, 18}, // the floor comes before the scaling: 157 x 1.5
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        crtSettings.ChromaticStrengthPercent = c.strength;
        applyCrtSettings();
        ASSERT_TRUE(render(320, 200, 640, 400));
        EXPECT_EQ(crtPreparation.columnOffsets[0], c.firstColumn) << c.strength;
        EXPECT_EQ(crtPreparation.columnOffsets[160], c.centreColumn) << c.strength;
        EXPECT_EQ(crtPreparation.columnOffsets[319], c.lastColumn) << c.strength;
        EXPECT_EQ(crtPreparation.rowOffsets[0], c.firstRow) << c.strength;
        EXPECT_EQ(crtPreparation.rowOffsets[50], c.quarterRow) << c.strength;
    }
}

TEST_F(CrtPreparationTest, RefusedSizesNeverReachTheChain)
{
    // A good frame comes first, so that there are blocks and a generation for the refused calls to
    // leave alone.
    ASSERT_TRUE(render(320, 200, 640, 400));
    const uint32_t generation = crtPreparation.mapGeneration;
    struct Case {
        uint32_t sw, sh, pitch, ow, oh;
        bool nullPixels, nullPalette;
    };
    const Case cases[] = {
        {4097, 200, 4097, 640, 400, false, false},
        {320, 4097, 320, 640, 400, false, false},
        {320, 200, 320, 16385, 400, false, false},
        {320, 200, 320, 640, 16385, false, false},
        {320, 200, 320, 16384, 16384, false, false}, // 0x10000000 pixels
        {0, 200, 320, 640, 400, false, false},
        {320, 0, 320, 640, 400, false, false},
        {320, 200, 320, 0, 400, false, false},
        {320, 200, 320, 640, 0, false, false},
        {320, 200, 319, 640, 400, false, false},
        {4096, 4096, 0x00110000, 640, 400, false, false}, // last row beyond 32 bits
        {320, 200, 320, 640, 400, true, false},
        {320, 200, 320, 640, 400, false, true},
    };
    // Each case breaks one limit and keeps the rest valid. For the large pitch, 0x00110000 x 4095
    // = 4562288640, which is more than the 4294967296 that 32 bits can count.
    for (const Case& c : cases) {
        const bool ok = renderCrtFrame(c.nullPixels ? nullptr : pixels.data(), c.nullPalette ? nullptr : palette,
                                       c.sw, c.sh, c.pitch, c.ow, c.oh, false, 0);
        EXPECT_FALSE(ok) << c.sw << "x" << c.sh << " pitch " << c.pitch << " to " << c.ow << "x" << c.oh;
    }
    // The single run is the good frame at the start.
    EXPECT_EQ(fakeCrtHost.chainRuns, 1u);
    // The blocks of the last good frame are untouched.
    EXPECT_EQ(crtPreparation.preparedSourceWidth, 320u);
    EXPECT_EQ(crtPreparation.preparedOutputWidth, 640u);
    EXPECT_EQ(crtPreparation.mapGeneration, generation);
    // The largest source is accepted (the largest output is too big to allocate in a test).
    std::vector<uint8_t> big(4096u * 4096u, 0);
    CrtFrame frame;
    // Calls the preparation alone, so the chain does not have to work through 16 million pixels,
    // and the 64x64 output keeps the map small.
    EXPECT_TRUE(prepareCrtFrame(big.data(), palette, 4096, 4096, 4096, 64, 64, false, 0, &frame));
    EXPECT_EQ(frame.sourceWidth, 4096u);
}

TEST_F(CrtPreparationTest, MapIsRebuiltOnlyWhenItsInputsChange)
{
    ASSERT_TRUE(render(320, 200, 640, 400));
    uint32_t generation = crtPreparation.mapGeneration;
    ASSERT_TRUE(render(320, 200, 640, 400));
    EXPECT_EQ(crtPreparation.mapGeneration, generation);
    crtSettings.Glow = 0;
    crtSettings.RGBMask = 0;
    ASSERT_TRUE(render(320, 200, 640, 400));
    EXPECT_EQ(crtPreparation.mapGeneration, generation) << "switches outside the map";

    struct Step {
        const char* what;
        void (*change)();
        uint32_t ow, oh, sw, sh;
    };
    const Step steps[] = {
        {"Scanlines", [] { crtSettings.Scanlines = 0; }, 640, 400, 320, 200},
        {"Distortion", [] { crtSettings.Distortion = 0; }, 640, 400, 320, 200},
        {"applyCrtSettings", [] { applyCrtSettings(); }, 640, 400, 320, 200},
        {"output size", [] {}, 800, 600, 320, 200},
        {"source size", [] {}, 800, 600, 640, 400},
    };
    // The changes add up: scanlines and distortion stay off in the later steps, and the source
    // step keeps the 800x600 output, so each step alters one input. applyCrtSettings forces a
    // rebuild even when no value has changed.
    for (const Step& s : steps) {
        s.change();
        ASSERT_TRUE(render(s.sw, s.sh, s.ow, s.oh));
        EXPECT_EQ(crtPreparation.mapGeneration, generation + 1) << s.what;
        // The frame carries the generation too, which lets the chain tell a new map from the one
        // it already has.
        EXPECT_EQ(fakeCrtHost.lastFrame.mapGeneration, generation + 1) << s.what;
        generation = crtPreparation.mapGeneration;
    }
}

// The thresholds and strengths are all different, so two fields swapped on the way to the frame
// would be noticed. The pitch of 400 is likewise not the width.
TEST_F(CrtPreparationTest, FrameCarriesTheSettings)
{
    crtSettings.GlowThreshold = 11;
    crtSettings.GlowStrengthPercent = 12;
    crtSettings.BloomThreshold = 13;
    crtSettings.BloomStrengthPercent = 14;
    crtSettings.BleedingSideWeight = 2;
    crtSettings.MaskStrength256 = 15;
    crtSettings.Bloom = 0;
    applyCrtSettings();
    ASSERT_TRUE(renderCrtFrame(pixels.data(), palette, 320, 200, 400, 640, 400, false, 0));
    const CrtFrame& f = fakeCrtHost.lastFrame;
    // The frame holds the caller's own pointers, so the pixels and the palette must stay alive
    // while the chain runs.
    EXPECT_EQ(f.pixels, pixels.data());
    EXPECT_EQ(f.palette, palette);
    EXPECT_EQ(f.output, crtPreparation.outputPixels);
    EXPECT_EQ(f.history, crtPreparation.historyPixels);
    EXPECT_EQ(f.sourcePitch, 400u);
    EXPECT_EQ(f.glow, 1u);
    EXPECT_EQ(f.bloom, 0u);
    EXPECT_EQ(f.rgbMask, 1u);
    EXPECT_EQ(f.glowThreshold, 11u);
    EXPECT_EQ(f.glowStrength, 12u);
    EXPECT_EQ(f.bloomThreshold, 13u);
    EXPECT_EQ(f.bloomStrength, 14u);
    EXPECT_EQ(f.bleedSide, 2u);
    // 16 - 2 x 2 = 12: the two sides and the centre always share a total weight of 16, which keeps
    // grey unchanged.
    EXPECT_EQ(f.bleedCenter, 12u);
    EXPECT_EQ(f.maskStrength, 15u);
}

class CrtPersistenceTest : public CrtPreparationTest {
protected:
    void SetUp() override
    {
        // The base goes first because it resets crtSettings and would switch off a persistence set
        // before it.
        CrtPreparationTest::SetUp();
        crtSettings.Persistence = 1;
        applyCrtSettings();
    }
    uint32_t gain() const { return fakeCrtHost.lastFrame.persistenceGain; }
    uint32_t reset() const { return fakeCrtHost.lastFrame.persistenceReset; }
};

TEST_F(CrtPersistenceTest, GainFollowsTheTimeBetweenPaints)
{
    fakeCrtHost.clockMs = 5000;
    ASSERT_TRUE(render(320, 200, 640, 400));
    struct Step {
        uint32_t advanceMs;
        bool paused;
        uint32_t gain;
    };
    // The gains fit 256 x e^(-ms / 30), rounded: 14 ms gives 160.5 and so 161, and 30 ms gives
    // 94.2 and so 94. A gain of 256 keeps the trail unfaded.
    const Step steps[] = {
        {14, false, 161}, {15, false, 155}, {0, false, 256}, {30, false, 94},
        {14, true, 256},  // paused: the trail holds
        {14, false, 256}, // the first frame after a pause holds too
        {14, false, 161},
        {1023, false, 0}, {1, false, 248}, {1024, false, 0}, // gaps of a second or more drop it
    };
    for (const Step& s : steps) {
        // Time is counted from the previous render, paused ones included, so each step depends on
        // the one before.
        fakeCrtHost.clockMs += s.advanceMs;
        ASSERT_TRUE(render(320, 200, 640, 400, s.paused));
        EXPECT_EQ(gain(), s.gain) << "+" << s.advanceMs << (s.paused ? " paused" : "");
    }
}

TEST_F(CrtPersistenceTest, ClockWrapIsAShortGap)
{
    fakeCrtHost.clockMs = 0xFFFFFFF8u;
    ASSERT_TRUE(render(320, 200, 640, 400));
    // Unsigned subtraction gives 6 - 0xFFFFFFF8 = 14, the same gap as without the wrap and hence
    // the same gain.
    fakeCrtHost.clockMs += 14; // wraps to 6
    ASSERT_TRUE(render(320, 200, 640, 400));
    EXPECT_EQ(gain(), 161u);
}

TEST_F(CrtPersistenceTest, HistoryStartsAgainWhenItsPictureLostItsMeaning)
{
    ASSERT_TRUE(render(320, 200, 640, 400, false, 1));
    EXPECT_EQ(reset(), 1u) << "first frame";
    ASSERT_TRUE(render(320, 200, 640, 400, false, 1));
    EXPECT_EQ(reset(), 0u);
    ASSERT_TRUE(render(320, 200, 640, 400, false, 2));
    EXPECT_EQ(reset(), 1u) << "a new run of the production";
    ASSERT_TRUE(render(320, 200, 640, 400, false, 2));
    EXPECT_EQ(reset(), 0u);
    resetPersistence();
    ASSERT_TRUE(render(320, 200, 640, 400, false, 2));
    EXPECT_EQ(reset(), 1u) << "resetPersistence";
    applyCrtSettings();
    ASSERT_TRUE(render(320, 200, 640, 400, false, 2));
    EXPECT_EQ(reset(), 1u) << "applyCrtSettings";
    // The history has the size of the padded source, so one from 320x200 cannot be blended into a
    // 640x400 picture.
    ASSERT_TRUE(render(640, 400, 640, 400, false, 2));
    EXPECT_EQ(reset(), 1u) << "new source size";

    fakeCrtHost.chainSucceeds = false;
    // Makes the history invalid before the failing run. Otherwise it would still be valid from the
    // last good frame, and the check below could not show that a failed run leaves it invalid.
    resetPersistence();
    EXPECT_FALSE(render(640, 400, 640, 400, false, 2));
    fakeCrtHost.chainSucceeds = true;
    ASSERT_TRUE(render(640, 400, 640, 400, false, 2));
    EXPECT_EQ(reset(), 1u) << "a failed run validates nothing";
}

TEST_F(CrtPersistenceTest, HistoryHoldsThePersistencePassOutput)
{
    effectsOff();
    pixels[0] = 200; // grey 200 at source (0, 0)
    ASSERT_TRUE(render(320, 200, 320, 200, false, 0));
    // 322 + 1 skips the top border row and the left border pixel, which leads to source (0, 0).
    EXPECT_EQ(crtPreparation.historyPixels[322 + 1], 200u * 0x010101u);
    pixels[0] = 0;
    fakeCrtHost.clockMs += 14;
    ASSERT_TRUE(render(320, 200, 320, 200, false, 0));
    // 14 ms give a gain of 161, and 200 x 161 / 256 = 125.8 is cut to 125. The picture is black
    // there now, so the decayed history is the brighter value and stays.
    const uint32_t decayed = 200 * 161 / 256; // 125
    EXPECT_EQ(crtPreparation.historyPixels[322 + 1], decayed * 0x010101u);
}

TEST_F(CrtPreparationTest, ReleaseForgetsEverythingAndCanBeRepeated)
{
    ASSERT_TRUE(render(320, 200, 640, 400));
    releaseCrtBuffers();
    releaseCrtBuffers();
    EXPECT_EQ(crtPreparation.map, nullptr);
    EXPECT_EQ(crtPreparation.historyPixels, nullptr);
    EXPECT_EQ(crtPreparation.preparedSourceWidth, 0u);
    EXPECT_EQ(crtPreparation.preparedOutputHeight, 0u);
    // No valid key is -1, so the next render builds the map again even with the same sizes and
    // settings.
    EXPECT_EQ(crtPreparation.mapKey, -1);
    EXPECT_FALSE(crtPreparation.historyValid);
    // Read after the release, so the + 1 below counts only the rebuild.
    const uint32_t generation = crtPreparation.mapGeneration;
    ASSERT_TRUE(render(320, 200, 640, 400));
    EXPECT_EQ(crtPreparation.mapGeneration, generation + 1);
}

} // namespace
