// The pass table, the phosphor mask gain and the dispatch sizes of the CRT chain.
#include <gtest/gtest.h>

#include <string>

#include "render/crt/crt_passes.h"

namespace {

// Checks the arithmetic that turns a CrtFrame into work for the device: mask gain, constants, list
// of passes and groups per dispatch. frameOfSize builds a frame with everything but the four sizes
// zero, and a test then sets the switches it needs. Nothing is rendered; plans are compared as
// text through describe, and the buffer rules are checked over every combination of five effect
// switches.
CrtFrame frameOfSize(uint32_t sw, uint32_t sh, uint32_t ow, uint32_t oh)
{
    CrtFrame frame = {};
    frame.sourceWidth = sw;
    frame.sourceHeight = sh;
    frame.outputWidth = ow;
    frame.outputHeight = oh;
    return frame;
}

// Each direction gives (output - 2 x source) x strength / (2 x source), capped at the strength,
// and the smaller of the two is taken from 256. For 1000x700 that is min(22, 30) = 22, so 256 - 22
// = 234. With one direction not beyond twice the size the smaller value is 0 and the gain stays
// 256.
TEST(CrtPassesTest, MaskGainFadesInFromTwiceToFourTimesTheSourceSize)
{
    struct Case {
        uint32_t ow, oh, rgbMask, strength, gain;
    };
    const Case cases[] = {
        {640, 400, 1, 40, 256},   // exactly twice does not start the fade
        {1280, 800, 1, 40, 216},  // 640 x 40 / 640 = 40 either way
        {1280, 800, 0, 40, 256},  // mask off
        {1920, 1080, 1, 40, 216}, // gx = 80, gy = 68: both past full strength
        {1000, 700, 1, 40, 234},  // gx = 360 x 40 / 640 = 22 (truncated), gy = 30
        {960, 600, 1, 128, 192},  // three times: gx = 320 x 128 / 640 = 64, gy = 64, halfway
        {1920, 400, 1, 40, 256},  // only one direction beyond twice
        {2560, 1600, 1, 128, 128},
    };
    for (const Case& c : cases) {
        CrtFrame frame = frameOfSize(320, 200, c.ow, c.oh);
        frame.rgbMask = c.rgbMask;
        frame.maskStrength = c.strength;
        EXPECT_EQ(crtMaskGain(frame), c.gain) << c.ow << "x" << c.oh;
    }
}

TEST(CrtPassesTest, ParamsCarryTheFrameAndThePitchOfTheUpload)
{
    CrtFrame frame = frameOfSize(320, 200, 1280, 800);
    // Differs from the width of 320, so a pitch copied from the caller's picture would show up in
    // inputPitch below.
    frame.sourcePitch = 1024;
    frame.rgbMask = 1;
    frame.maskStrength = 40;
    frame.glowThreshold = 96;
    frame.bleedSide = 3;
    frame.bleedCenter = 10;
    frame.persistenceGain = 161;
    frame.persistenceReset = 1;
    const CrtParams params = crtMakeParams(frame);
    EXPECT_EQ(params.sw, 320u);
    EXPECT_EQ(params.oh, 800u);
    EXPECT_EQ(params.inputPitch, 320u); // rows are uploaded back to back
    EXPECT_EQ(params.maskGain, 216u);
    EXPECT_EQ(params.glowThreshold, 96u);
    EXPECT_EQ(params.bleedCenter, 10u);
    EXPECT_EQ(params.persistenceGain, 161u);
    EXPECT_EQ(params.persistenceReset, 1u);
    EXPECT_EQ(params.trueColor, 0u);
}

// Writes each pass as operation:input,second>output and a space, which is why the expected plans
// end in a space. The names are looked up by the enum's number, so they have to stay in its order.
std::string describe(const CrtPassPlan& plan)
{
    static const char* names[] = {"w0", "w1", "w2", "w3", "hist", "out", "-"};
    std::string text;
    for (uint32_t i = 0; i < plan.count; ++i) {
        const CrtPass& pass = plan.passes[i];
        text += std::to_string(pass.operation) + ":" + names[static_cast<int>(pass.input)] + "," +
                names[static_cast<int>(pass.second)] + ">" + names[static_cast<int>(pass.output)] +
                (pass.keepsHistory ? "+keep" : "") + " ";
    }
    return text;
}

// The picture moves back and forth between w0 and w1 while w3 takes the output of the bright
// passes. Some switches share a pass: glow with persistence runs 14 in place of 6 and 7, and
// bleeding with chromatic separation runs 13 in place of 8 and 10.
TEST(CrtPassesTest, PlanFollowsTheSwitches)
{
    struct Case {
        uint32_t bloom, glow, persistence, bleeding, chromatic;
        const char* plan;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, "0:w2,->w0 9:w0,->out "},
        {0, 0, 1, 0, 0, "0:w2,->w0 7:w0,hist>w1+keep 9:w1,->out "},
        {1, 0, 0, 0, 0, "0:w2,->w0 11:w0,->w3 3:w3,w0>w1 9:w1,->out "},
        {0, 1, 0, 0, 0, "0:w2,->w0 12:w0,->w3 6:w3,w0>w1 9:w1,->out "},
        {0, 1, 1, 0, 0, "0:w2,->w0 12:w0,->w3 14:w3,w0>w1+keep 9:w1,->out "},
        {1, 1, 0, 0, 0, "0:w2,->w0 11:w0,->w3 3:w3,w0>w1 12:w1,->w3 6:w3,w1>w0 9:w0,->out "},
        {1, 1, 1, 1, 1,
         "0:w2,->w0 11:w0,->w3 3:w3,w0>w1 12:w1,->w3 14:w3,w1>w0+keep "
         "13:w0,->w1 9:w1,->out "},
        {0, 0, 0, 1, 1, "0:w2,->w0 13:w0,->w1 9:w1,->out "},
        {0, 0, 0, 1, 0, "0:w2,->w0 8:w0,->w1 9:w1,->out "},
        {0, 0, 0, 0, 1, "0:w2,->w0 10:w0,->w1 9:w1,->out "},
    };
    for (const Case& c : cases) {
        CrtFrame frame = frameOfSize(320, 200, 640, 400);
        frame.bloom = c.bloom;
        frame.glow = c.glow;
        frame.persistence = c.persistence;
        frame.colorBleeding = c.bleeding;
        frame.chromaticSeparation = c.chromatic;
        frame.rgbMask = 1; // shapes the constants only, never the passes
        EXPECT_EQ(describe(crtPlanPasses(frame)), c.plan);
    }
}

// Direct3D 11 does not let a buffer be bound for reading and writing in the same dispatch, so
// input and second must both differ from the output.
TEST(CrtPassesTest, NoPassReadsWhatItWrites)
{
    for (uint32_t switches = 0; switches < 32; ++switches) {
        CrtFrame frame = frameOfSize(320, 200, 640, 400);
        frame.bloom = switches & 1;
        frame.glow = (switches >> 1) & 1;
        frame.persistence = (switches >> 2) & 1;
        frame.colorBleeding = (switches >> 3) & 1;
        frame.chromaticSeparation = (switches >> 4) & 1;
        const CrtPassPlan plan = crtPlanPasses(frame);
        // Decode and the final pass are in every plan, bloom and glow add two each, and
        // persistence adds one only without glow. All five switches on give 2 + 2 + 2 + 0 + 1 = 7.
        // The assertion stops the test here, as the lines below index by this count.
        ASSERT_EQ(plan.count, 2 + 2 * frame.bloom + 2 * frame.glow + (frame.persistence && !frame.glow) +
                                  (frame.colorBleeding | frame.chromaticSeparation));
        for (uint32_t i = 0; i < plan.count; ++i) {
            EXPECT_NE(plan.passes[i].input, plan.passes[i].output) << switches << " pass " << i;
            EXPECT_NE(plan.passes[i].second, plan.passes[i].output) << switches << " pass " << i;
        }
        // The final pass reads the picture the previous pass wrote.
        EXPECT_EQ(plan.passes[plan.count - 1].input, plan.passes[plan.count - 2].output) << switches;
    }
}

TEST(CrtPassesTest, DispatchCoversThePaddedOrTheOutputPicture)
{
    CrtParams params = {};
    params.sw = 320;
    params.sh = 200;
    params.ow = 1920;
    params.oh = 1081;
    const CrtGroupCount padded = crtPassGroups(params, kCrtBloomBlurHorizontal);
    EXPECT_EQ(padded.x, 41u); // 322 / 8 rounded up
    EXPECT_EQ(padded.y, 26u); // 202 / 8 rounded up
    // The final pass covers the output in groups of 32x8: 1920 / 32 = 60, and 1081 / 8 = 135.1
    // becomes 136, so the last row is not lost.
    const CrtGroupCount output = crtPassGroups(params, kCrtFinalResample);
    EXPECT_EQ(output.x, 60u);  // 32 wide
    EXPECT_EQ(output.y, 136u);
}

} // namespace
