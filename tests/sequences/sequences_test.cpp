// sequences_test.cpp -- the magnified animation, title sequences, strobe and credit cards, and
// the music polling they run on, against a simulated clock and a scripted song position.
#include "audio/soundtrack/soundtrack.h"
#include "demo/assets/asset_store.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"
#include "record/recorder/recorder.h"
#include "tests/pacing/fake_pacing_host.h"
#include "tests/sequences/scripted_music.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

uint8_t* animationFrameBytes(uint32_t frame)
{
    return assetStore + assetAnimationOffset + frame * assetAnimationFrameSize;
}

uint8_t* animationPalette()
{
    return assetStore + assetAnimationPaletteOffset;
}

void fillPicture(uint32_t picture, uint8_t value)
{
    const AssetPicture& layout = assetPictures[picture];
    std::memset(assetStore + layout.offset, value, uint32_t(layout.width) * layout.height);
}

// What one hand-off showed at the centre of the screen: the index and its red level (6-bit).
struct Seen {
    uint8_t index;
    uint8_t red;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{" << int(seen.index) << ", " << int(seen.red) << "}";
}

Seen seenAt(uint32_t row, uint32_t column)
{
    const uint8_t index = vgaFrame.pixels[row * kVgaWidth + column];
    return {index, uint8_t(vgaFrame.dac[index][0] / 4)};
}

class SequencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeHost.reset();
        scriptedMusic.reset();
        setFlag(demoControl.quitRequested, 0);
        setFlag(demoControl.paused, 0);
        demoControl.recordingMode = 0;
        engineScratch = EngineScratch{};
        resetVgaFrame();
        beginFramePacing();
        beginMusicPolling();
        std::memset(backBuffer, 0, sizeof backBuffer);
        // Every entry's red at full level, so the DAC shows the fade's level directly.
        std::memset(animationPalette(), 0, assetPaletteSize);
        for (uint32_t entry = 0; entry < 256; ++entry)
            animationPalette()[3 * entry] = 63;
    }

    // Records the centre of the screen at every poll: the frame the pass just handed off.
    void watchCentre()
    {
        scriptedMusic.onPoll = [this] { seen.push_back(seenAt(kVgaHeight / 2, kVgaWidth / 2)); };
    }

    std::vector<Seen> seen;
};

TEST_F(SequencesTest, BevelledBlocksAreTwoWordSubtractionsThatBorrowBelowEight)
{
    uint8_t* frame = animationFrameBytes(0);
    std::memset(frame, 100, assetAnimationFrameSize);
    uint8_t* topRow = frame + 49 * assetAnimationWidth; // stored last
    topRow[0] = 40;
    topRow[1] = 2;
    frame[79] = 77; // stored first: the bottom right corner
    drawAnimation();

    const uint8_t expected[4][8] = {
        {32, 36, 36, 32, 250, 253, 253, 249},
        {36, 40, 40, 36, 254, 1, 2, 254},
        {36, 40, 40, 36, 254, 1, 2, 254},
        {32, 36, 36, 32, 250, 253, 253, 249},
    };
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 8; ++column)
            EXPECT_EQ(backBuffer[row * kVgaWidth + column], expected[row][column]) << row << ", " << column;
    EXPECT_EQ(backBuffer[199 * kVgaWidth + 319], 69);
    EXPECT_EQ(backBuffer[198 * kVgaWidth + 318], 77);
    EXPECT_EQ(backBuffer[196 * kVgaWidth + 316], 69);
    EXPECT_EQ(backBuffer[100 * kVgaWidth + 100], 92); // a block's top row: 100 - 8
    EXPECT_EQ(backBuffer[200 * kVgaWidth], 0);          // the guard row is not touched
}

TEST_F(SequencesTest, FrameClockAdvancesWholePeriodsOf86MsAndKeepsTheRemainder)
{
    struct Case {
        uint32_t elapsedMs;
        uint32_t framesAdvanced;
        uint32_t clockLagMs; // how far animationLast stays behind the present
    };
    for (const Case& c : {Case{0, 0, 0}, Case{85, 0, 85}, Case{86, 1, 0}, Case{200, 2, 28}, Case{860, 10, 0}}) {
        SCOPED_TRACE(c.elapsedMs);
        sequenceState.animationFrame = 100;
        resetFrameSteps();
        fakeHost.doWork(c.elapsedMs);
        drawAnimation();
        EXPECT_EQ(sequenceState.animationFrame, 100 + c.framesAdvanced);
        EXPECT_EQ(runTimeMs() - screenState.animationLast, c.clockLagMs);
    }
}

TEST_F(SequencesTest, AnimationDrawsTheFrameBeforeTheAdvanceAndHoldsAt357)
{
    for (uint32_t frame = 350; frame <= 357; ++frame)
        std::memset(animationFrameBytes(frame), frame - 300, assetAnimationFrameSize);
    sequenceState.animationFrame = 355;
    resetFrameSteps();
    fakeHost.doWork(5 * 86);
    drawAnimation();
    EXPECT_EQ(backBuffer[kVgaWidth + 1], 55); // frame 355, drawn before the clock moved it on
    EXPECT_EQ(sequenceState.animationFrame, 357u);
    for (uint32_t ms : {1u, 86u, 100000u}) {
        fakeHost.doWork(ms);
        drawAnimation();
        EXPECT_EQ(backBuffer[kVgaWidth + 1], 57);
        EXPECT_EQ(sequenceState.animationFrame, 357u);
    }
}

TEST_F(SequencesTest, TitleSequenceFadesInThenShrinksOnTheBeatsWhileFadingOut)
{
    for (uint32_t picture = 0; picture < 4; ++picture)
        fillPicture(picture, uint8_t(10 + picture));
    scriptedMusic.at(0, 60, 2);
    scriptedMusic.at(1, 2); // first wait reached: 3 passes drawn in black
    scriptedMusic.at(1, 2, 3);
    scriptedMusic.at(1, 3); // fade-in ends after 4 passes
    scriptedMusic.at(1, 5);
    scriptedMusic.at(1, 8); // beat rows 8, 14, 20, 26, 31
    scriptedMusic.at(1, 10);
    scriptedMusic.at(1, 14);
    scriptedMusic.at(1, 20);
    scriptedMusic.at(1, 26);
    scriptedMusic.at(1, 31);
    watchCentre();
    titleSequence(titleSequencePictures[0], {{1, 2}, {1, 3}, {8, 14, 20, 26, 31}}, TitlePolling::plain);

    const std::vector<Seen> expected = {
        {10, 0}, {10, 0}, {10, 0},           // black palette
        {10, 0}, {10, 1}, {10, 3}, {10, 5},  // 2 units a step: each pass shows the state before its step
        {10, 63}, {10, 62},                  // the fade-out starts from the full palette
        {11, 61}, {11, 60}, {12, 59}, {13, 58}, {13, 57}, // each beat a smaller picture, the fade continuing
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(scriptedMusic.calls, expected.size());
    EXPECT_EQ(fakeHost.handOffTimes.size(), expected.size() + 1); // and the cleared frame first
}

TEST_F(SequencesTest, OnlyTheSecondTitleSequencePollsAgainBetweenOrderAndRow)
{
    struct Case {
        TitlePolling polling;
        uint32_t fadeInPasses;
    };
    for (const Case& c : {Case{TitlePolling::plain, 3}, Case{TitlePolling::extraRowPoll, 2}}) {
        SetUp();
        scriptedMusic.at(2, 2);  // first wait reached at once
        scriptedMusic.at(1, 63); // order not reached: no extra poll
        scriptedMusic.at(2, 2);  // order reached, row not; the extra poll reads the next value
        scriptedMusic.at(2, 3);
        scriptedMusic.at(2, 31);
        titleSequence(titleSequencePictures[1], {{2, 2}, {2, 3}, {8, 14, 20, 26, 31}}, c.polling);
        EXPECT_EQ(scriptedMusic.calls, 9u);
        // The cleared frame, one pass before the first wait, the fade-in, one pass per beat.
        EXPECT_EQ(fakeHost.handOffTimes.size(), 1 + 1 + c.fadeInPasses + 5);
    }
}

TEST_F(SequencesTest, AnimationWindowStartsAfterOneClearedFrameAndPulsesUpTo12Steps)
{
    for (uint32_t frame = 0; frame < 10; ++frame)
        std::memset(animationFrameBytes(frame), 20 + frame, assetAnimationFrameSize);
    sequenceState.animationFrame = 1;
    scriptedMusic.at(0, 2);    // first wait already reached
    scriptedMusic.at(0, 2, 2);
    scriptedMusic.at(0, 3);    // fade-in: 3 passes
    scriptedMusic.at(0, 7, 13);
    scriptedMusic.at(0, 8);    // first pulse: 14 passes, longer than its 12 steps
    scriptedMusic.at(0, 14);
    scriptedMusic.at(0, 20);
    scriptedMusic.at(0, 26);
    scriptedMusic.at(0, 31);
    waitRetrace(); // the pacing in its steady rhythm, as after the stage before
    fakeHost.handOffTimes.clear();
    std::vector<uint32_t> handOffsAtPoll;
    scriptedMusic.onPoll = [&] {
        handOffsAtPoll.push_back(uint32_t(fakeHost.handOffTimes.size()));
        seen.push_back(seenAt(kVgaHeight / 2 + 1, kVgaWidth / 2 + 1));
    };
    animationWindow({{0, 2}, {0, 3}, {8, 14, 20, 26, 31}});

    ASSERT_EQ(seen.size(), 1u + 3 + 14 + 4);
    EXPECT_EQ(handOffsAtPoll[0], 1u);       // the first wait polled right after the cleared frame
    EXPECT_EQ(seen[0], (Seen{0, 0}));
    EXPECT_EQ(seen[1], (Seen{21, 0}));      // the next frame is animation frame 1, fading in
    EXPECT_EQ(seen[2].red, 3);              // 4 units a step
    EXPECT_EQ(seen[3].red, 7);
    const uint8_t pulse[14] = {63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 52, 52};
    for (uint32_t pass = 0; pass < 14; ++pass)
        EXPECT_EQ(seen[4 + pass].red, pulse[pass]) << "pass " << pass; // the DAC rests after 12 steps
    const uint8_t beats[4] = {51, 50, 49, 48};
    for (uint32_t beat = 0; beat < 4; ++beat)
        EXPECT_EQ(seen[18 + beat].red, beats[beat]) << "beat " << beat + 1;
    // 21 passes of about 14.3 ms: the animation moved on by whole 86 ms periods meanwhile.
    EXPECT_GE(seen.back().index, 23);
    EXPECT_LE(seen.back().index, 25);
}

TEST_F(SequencesTest, StrobeShowsTwoFramesThenAlternatesThreeBlackAndThreeShown)
{
    std::memset(animationFrameBytes(0), 100, assetAnimationFrameSize);
    scriptedMusic.at(0, 0, 10);
    scriptedMusic.at(0, 57);
    std::vector<bool> shown;
    scriptedMusic.onPoll = [&] { shown.push_back(vgaFrame.pixels[kVgaWidth + 1] == 100); };
    strobe(57);
    const std::vector<bool> expected = {true, true, false, false, false, true, true, true, false, false, false};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(fakeHost.handOffTimes.size(), expected.size());
}

TEST_F(SequencesTest, StrobeWithReduceFlashingDimsTheOffFramesInTheSameRhythmAndEndsInFullColour)
{
    // The animation moves on every 86 ms; its first frames all show colour 100.
    std::memset(animationFrameBytes(0), 100, 3 * assetAnimationFrameSize);
    setPalette6(animationPalette());
    scriptedMusic.at(0, 0, 10);
    scriptedMusic.at(0, 57);
    std::vector<bool> shown;
    std::vector<uint8_t> red;
    scriptedMusic.onPoll = [&] {
        shown.push_back(vgaFrame.pixels[kVgaWidth + 1] == 100);
        red.push_back(seenAt(kVgaHeight / 2, kVgaWidth / 2).red);
    };
    setFlag(demoControl.reduceFlashing, 1);
    strobe(57);
    setFlag(demoControl.reduceFlashing, 0);
    // The animation stays on screen; its colour pulses in the strobe's 2, 3, 3 rhythm.
    EXPECT_EQ(shown, std::vector<bool>(11, true));
    uint8_t dimmed[paletteBytes];
    gentleStrobePalette(animationPalette(), dimmed);
    const uint8_t on = 63, off = dimmed[3 * 100];
    EXPECT_LT(off, on);
    EXPECT_EQ(red, (std::vector<uint8_t>{on, on, off, off, off, on, on, on, off, off, off}));
    EXPECT_EQ(vgaFrame.dac[100][0], 63 * 4) << "the animation's own colours after the strobe";
}

// Relative luminance of 6-bit levels, computed here on its own: sRGB curve, Rec. 709 weights.
double luminanceOf(const uint8_t* colour)
{
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = colour[c] / 63.0;
        sum += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

TEST(GentleStrobePalette, DimsEachColourAsFarAsItCanWithoutATenthOfWhitesLuminance)
{
    // Greys, the three primaries and mixed colours at many levels.
    uint8_t palette[paletteBytes];
    for (uint32_t entry = 0; entry < 256; ++entry) {
        const uint8_t level = uint8_t(entry % 64);
        const uint32_t kind = entry / 64;
        palette[3 * entry + 0] = kind == 0 || kind == 1 ? level : uint8_t((level * 7) % 64);
        palette[3 * entry + 1] = kind == 0 || kind == 2 ? level : uint8_t((level * 13) % 64);
        palette[3 * entry + 2] = kind == 0 || kind == 3 ? level : uint8_t((level * 29) % 64);
    }
    uint8_t dimmed[paletteBytes];
    gentleStrobePalette(palette, dimmed);
    uint32_t visiblyDimmed = 0;
    for (uint32_t entry = 0; entry < 256; ++entry) {
        const uint8_t* colour = palette + 3 * entry;
        const uint8_t* dim = dimmed + 3 * entry;
        const double drop = luminanceOf(colour) - luminanceOf(dim);
        EXPECT_GE(drop, 0.0) << "entry " << entry;
        EXPECT_LT(drop, 0.0801) << "entry " << entry;
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(dim[c], colour[c]) << "entry " << entry;
        // The dimmed colour is the colour scaled by some s/64; scaled by (s - 1)/64 it would
        // drop more than the budget allows.
        auto scaled = [&](uint32_t s, int c) { return uint8_t(colour[c] * s / 64); };
        uint32_t scale = 0;
        while (scale <= 64 && !(scaled(scale, 0) == dim[0] && scaled(scale, 1) == dim[1] && scaled(scale, 2) == dim[2]))
            ++scale;
        ASSERT_LE(scale, 64u) << "entry " << entry << " is not a darker scale of its colour";
        if (scale > 0) {
            const uint8_t darker[3] = {scaled(scale - 1, 0), scaled(scale - 1, 1), scaled(scale - 1, 2)};
            EXPECT_GT(luminanceOf(colour) - luminanceOf(darker), 0.0799) << "entry " << entry;
        }
        visiblyDimmed += drop > 0.05;
    }
    EXPECT_GT(visiblyDimmed, 128u) << "most colours pulse visibly";
}

TEST_F(SequencesTest, CreditCardsAccumulateInTheirPlacesAndHoldTheirTimes)
{
    for (uint32_t card = 0; card < 4; ++card)
        fillPicture(16 + card, uint8_t(40 + card));
    std::memset(backBuffer, 15, kVgaPixelBytes);
    creditCards();

    struct Corner {
        uint32_t column, row;
        uint8_t value;
    };
    for (const Corner& c : {Corner{64, 11, 40}, Corner{155, 31, 40}, Corner{63, 11, 15}, Corner{156, 11, 15},
                            Corner{0, 41, 41}, Corner{319, 75, 41}, Corner{0, 76, 15}, Corner{141, 89, 42},
                            Corner{221, 121, 42}, Corner{222, 121, 15}, Corner{140, 100, 15},
                            Corner{0, 135, 43}, Corner{319, 183, 43}, Corner{0, 184, 15}, Corner{0, 0, 15}}) {
        EXPECT_EQ(vgaFrame.pixels[c.row * kVgaWidth + c.column], c.value) << c.column << ", " << c.row;
    }
    const std::vector<uint32_t>& times = fakeHost.handOffTimes;
    ASSERT_EQ(times.size(), 4u); // one frame per card; the holds hand off nothing
    const uint32_t holds[4] = {143, 143, 214, 143};
    for (uint32_t card = 1; card < 4; ++card) {
        EXPECT_GE(times[card] - times[card - 1], holds[card - 1]);
        EXPECT_LE(times[card] - times[card - 1], holds[card - 1] + 16);
    }
    EXPECT_GE(fakeHost.nowMs - times[3], holds[3]);
    EXPECT_LE(fakeHost.nowMs - times[3], holds[3] + 1);
}

TEST_F(SequencesTest, PollReadsOrderAndRowAndIgnoresTheRowFraction)
{
    scriptedMusic.syncValues = {0x1F7A0003, kNoMusicSync};
    pollMusic();
    EXPECT_EQ(musicPosition.musicOrder, 3u);
    EXPECT_EQ(musicPosition.musicRow, 31u);
    EXPECT_TRUE(musicReached({3, 31}));
    EXPECT_FALSE(musicReached({4, 0}));
    EXPECT_FALSE(musicReached({2, 32})); // order and row are each tested on their own
    pollMusic();                         // no soundtrack: every condition holds
    EXPECT_TRUE(musicReached({65535, 255}));
    EXPECT_TRUE(musicRowReached(63));
}

TEST_F(SequencesTest, RecordingPollHandsOffAFrameWhenNoneWasSinceTheLastPoll)
{
    demoControl.recordingMode = 1;
    recorder.sampleRate = 44100;
    pollMusic(); // the first poll of a run only notes the count
    EXPECT_EQ(fakeHost.handOffTimes.size(), 0u);
    pollMusic();
    pollMusic();
    EXPECT_EQ(fakeHost.handOffTimes.size(), 2u);
    waitRetrace(); // a stage that draws: its poll adds nothing
    pollMusic();
    EXPECT_EQ(fakeHost.handOffTimes.size(), 3u);
    demoControl.recordingMode = 0;
}

TEST_F(SequencesTest, PollAndHoldEndTheThreadWhenQuitIsRequested)
{
    setFlag(demoControl.quitRequested, 1);
    EXPECT_THROW(pollMusic(), ThreadEnded);
    EXPECT_THROW(holdMs(100), ThreadEnded);
    EXPECT_EQ(scriptedMusic.calls, 0u);
}

TEST_F(SequencesTest, HoldLetsTimePassWithoutHandingOffOutsideRecording)
{
    const uint32_t start = runTimeMs();
    holdMs(214);
    EXPECT_EQ(runTimeMs() - start, 214u);
    EXPECT_TRUE(fakeHost.handOffTimes.empty());
}

} // namespace
