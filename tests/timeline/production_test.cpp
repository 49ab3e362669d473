// production_test.cpp -- the whole production on the offline engine: every stage begins where
// the timeline says, shows its pictures, palettes, fades and light, the run ends after the
// closing picture, and runs are identical.
#include "audio/output/audio_output.h"
#include "audio/soundtrack/soundtrack.h"
#include "demo/assets/asset_store.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/vga_frame.h"
#include "demo/scene3d/scene3d.h"
#include "demo/screen/screen.h"
#include "demo/timeline/production.h"
#include "tests/timeline/presented_frame_hash.h"
#include "tools/preview/offline_engine.h"
#include "tools/preview/offline_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct StageStart {
    uint32_t stage;
    uint32_t frame; // hand-offs before it began
    uint32_t order;
    uint32_t row;
};

// What one hand-off showed, and the engine's fade and light at that moment.
struct FrameLook {
    uint32_t stage = 0;
    bool black = false;  // every pixel colour 0: its palette cannot be seen
    int32_t picture = -1; // the title picture centred on the frame, if one is
    uint64_t sampleClock = 0;
    uint8_t fadeSteps = 0;
    uint16_t lightAngleA = 0, lightAngleB = 0;
    std::array<int16_t, 768> fadeCurrent{}, fadeDelta{};
    std::array<uint8_t, 256 * 4> colours{}; // the colour entries, blue, green, red, 0
};

struct ProductionRun {
    std::vector<StageStart> stages;
    std::vector<uint64_t> frameHashes;  // one per hand-off: pixels and colours
    std::vector<uint32_t> orders, rows; // the music position after each hand-off
    std::vector<FrameLook> looks;       // one per hand-off, when asked for
    std::map<uint32_t, int32_t> firstAnimationFrame; // per stage: the animation frame first drawn
    bool ended = false;
};

ProductionRun* currentRun = nullptr;

uint32_t syncNow() { return musicSyncValue(); }

void noteStage(uint32_t stage)
{
    const uint32_t sync = syncNow();
    currentRun->stages.push_back({stage, uint32_t(currentRun->frameHashes.size()), sync & 0xFFFF, sync >> 24});
}

// The 4 x 4 magnification of animation frame f, worked out here from the stored frame: each
// pixel p as the byte repeated four times, minus 0x04000004 on the middle rows and minus
// 0x04000004 + 0x04040404 on the top and bottom rows, 32-bit, borrows and all.
std::vector<uint8_t> magnifiedAnimationFrame(uint32_t f)
{
    std::vector<uint8_t> picture(kVgaPixelBytes);
    const uint8_t* stored = assetStore + assetAnimationOffset + f * assetAnimationFrameSize;
    for (uint32_t k = 0; k < assetAnimationHeight; ++k) {
        for (uint32_t j = 0; j < assetAnimationWidth; ++j) {
            const uint32_t p = stored[(assetAnimationHeight - 1 - k) * assetAnimationWidth + j];
            const uint32_t middle = p * 0x01010101u - 0x04000004u;
            const uint32_t edge = middle - 0x04040404u;
            for (uint32_t r = 0; r < 4; ++r) {
                const uint32_t word = (r == 1 || r == 2) ? middle : edge;
                for (uint32_t b = 0; b < 4; ++b)
                    picture[(4 * k + r) * kVgaWidth + 4 * j + b] = uint8_t(word >> (8 * b));
            }
        }
    }
    return picture;
}

int32_t animationFrameShown(const uint8_t* pixels)
{
    for (uint32_t f = 0; f < assetAnimationFrames; ++f) {
        if (std::memcmp(magnifiedAnimationFrame(f).data(), pixels, kVgaPixelBytes) == 0)
            return int32_t(f);
    }
    return -1;
}

// The title picture (0 to 15) whose pixels fill the frame's centre: top-left corner at row
// 100 - h/2, column 160 - w/2.
int32_t titlePictureShown(const uint8_t* pixels)
{
    for (uint32_t p = 0; p < 16; ++p) {
        const AssetPicture& picture = assetPictures[p];
        const uint32_t top = 100 - picture.height / 2, left = 160 - picture.width / 2;
        bool same = true;
        for (uint32_t y = 0; y < picture.height && same; ++y)
            same = std::memcmp(pixels + (top + y) * kVgaWidth + left,
                               assetStore + picture.offset + y * picture.width, picture.width) == 0;
        if (same)
            return int32_t(p);
    }
    return -1;
}

bool isAnimationWindow(uint32_t stage) { return stage == 1 || stage == 4 || stage == 7 || stage == 10 || stage == 13; }
bool isTitleSequence(uint32_t stage) { return stage == 2 || stage == 5 || stage == 8 || stage == 11; }

void lookAtFrame(ProductionRun& run)
{
    FrameLook look;
    look.stage = run.stages.empty() ? 0 : run.stages.back().stage;
    const uint8_t* pixels = presentedFrame.pixels;
    look.black = std::all_of(pixels, pixels + kVgaPixelBytes, [](uint8_t p) { return p == 0; });
    if (isTitleSequence(look.stage) && !look.black)
        look.picture = titlePictureShown(pixels);
    if (isAnimationWindow(look.stage) && !look.black && !run.firstAnimationFrame.count(look.stage))
        run.firstAnimationFrame[look.stage] = animationFrameShown(pixels);
    look.sampleClock = offlineSampleClock();
    look.fadeSteps = screenState.fadeSteps;
    look.lightAngleA = sceneParameters.lightAngleA;
    look.lightAngleB = sceneParameters.lightAngleB;
    std::memcpy(look.fadeCurrent.data(), screenState.fadeCurrent, sizeof(look.fadeCurrent));
    std::memcpy(look.fadeDelta.data(), screenState.fadeDelta, sizeof(look.fadeDelta));
    std::memcpy(look.colours.data(), presentedFrame.bitmapInfo + kBitmapHeaderBytes, look.colours.size());
    run.looks.push_back(look);
}

// At most this many frames: far beyond the song, so a stage that never ends fails the test.
constexpr uint32_t kFrameLimit = 20000;

enum class RunStart {
    offlineEngine, // the offline engine restores every region first, then the production's start runs
    productionOnly // only the production's own run start: what a second run of the player does
};

ProductionRun playWholeRun(RunStart start = RunStart::offlineEngine, bool look = false)
{
    ProductionRun run;
    currentRun = &run;
    if (start == RunStart::offlineEngine) {
        beginOfflineRun();
    } else {
        offlineHost.sampleClock = 0; // the clock and the count start again; the engine's state does not
        offlineHost.framesHandedOff = 0;
    }
    setHandOffObserver([&run, look](uint32_t frame) {
        run.frameHashes.push_back(hashPresentedFrame());
        const uint32_t sync = syncNow();
        run.orders.push_back(sync & 0xFFFF);
        run.rows.push_back(sync >> 24);
        if (look)
            lookAtFrame(run);
        if (frame + 1 >= kFrameLimit)
            endOfflineRun();
    });
    stageStarted = noteStage;
    run.ended = runOffline(playProduction);
    stageStarted = nullptr;
    setHandOffObserver(nullptr);
    currentRun = nullptr;
    return run;
}

class ProductionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(loadOfflineContent(FENN_CONTENT_BLOCK_PATH, error)) << error;
        firstRun = new ProductionRun(playWholeRun(RunStart::offlineEngine, true));
    }
    static void TearDownTestSuite() { delete firstRun; }
    static ProductionRun* firstRun;
};

ProductionRun* ProductionTest::firstRun = nullptr;

// The palettes a stage shows, read from the store as the run prepared it.
enum class Palette { none, black, animation, credit, ball, closing, texture1, texture2, texture3 };

const uint8_t* paletteLevels(Palette palette)
{
    static const uint8_t black[768] = {};
    switch (palette) {
    case Palette::none: return nullptr;
    case Palette::black: return black;
    case Palette::animation: return assetStore + assetAnimationPaletteOffset;
    case Palette::credit: return assetStore + assetCreditPaletteOffset;
    case Palette::ball: return assetStore + assetBallPaletteOffset;
    case Palette::closing: return assetStore + assetClosingPaletteOffset;
    case Palette::texture1: return assetStore + assetTextureOffsets[1] + assetTexelsSize;
    case Palette::texture2: return assetStore + assetTextureOffsets[2] + assetTexelsSize;
    case Palette::texture3: return assetStore + assetTextureOffsets[3] + assetTexelsSize;
    }
    return nullptr;
}

// A fade from one palette to another, m units of 1/64 of the way per step.
struct Fade {
    Palette from, to;
    uint32_t unitsPerStep;
};

// Component j of a fade after u units, in the fade's 8.8 fixed point: the start level times 256
// plus u times 4 times the signed 8-bit difference, 16-bit and wrapping.
int16_t fadeComponent(const Fade& fade, uint32_t j, uint32_t u)
{
    const uint8_t from = paletteLevels(fade.from)[j], to = paletteLevels(fade.to)[j];
    return int16_t(uint16_t(from * 256 + u * 4 * int32_t(int8_t(uint8_t(to - from)))));
}

// The colour entries a 6-bit palette, or a fade after u units, puts on screen: each level's
// integer part times 4.
std::array<uint8_t, 1024> coloursOf(const Fade& fade, uint32_t u)
{
    std::array<uint8_t, 1024> colours{};
    for (uint32_t i = 0; i < 256; ++i)
        for (uint32_t c = 0; c < 3; ++c)
            colours[i * 4 + 2 - c] = uint8_t((uint16_t(fadeComponent(fade, i * 3 + c, u)) >> 8) * 4);
    return colours;
}

constexpr uint32_t kMostFadeUnits = 70; // a fade's 64 units and the steps that overshoot it

// The units a fade's state has reached, when the engine's fade is this one: its step the
// difference of the two palettes, its state one of the fade's. (A fade to black passes through
// the states of the fade back from black; the step tells them apart.)
int32_t fadeUnits(const Fade& fade, const FrameLook& look)
{
    for (uint32_t j = 0; j < 768; ++j)
        if (look.fadeDelta[j] != int16_t(4 * int8_t(uint8_t(paletteLevels(fade.to)[j] - paletteLevels(fade.from)[j]))))
            return -1;
    const std::array<int16_t, 768>& current = look.fadeCurrent;
    for (uint32_t u = 0; u <= kMostFadeUnits; ++u) {
        bool same = true;
        for (uint32_t j = 0; j < 768 && same; ++j)
            same = current[j] == fadeComponent(fade, j, u);
        if (same)
            return int32_t(u);
    }
    return -1;
}

// How each stage ends: at a music position ("until (o, r)" or "until row r"), or after a fixed
// number of hand-offs.
struct StageEnd {
    enum Kind { atPosition, atRow, afterFrames, special } kind;
    uint32_t order;
    uint32_t row;   // for atRow: the row; for afterFrames: the count
    uint32_t lateFrames = 0; // passes the stage still plays once its position is reached
};

const StageEnd stageEnds[productionStageCount + 1] = {
    {},
    {StageEnd::atRow, 0, 31},      // 1 animation window
    {StageEnd::atRow, 0, 31},      // 2 title sequence 1
    {StageEnd::afterFrames, 0, 1},    // 3 clear and show
    {StageEnd::atRow, 0, 63},      // 4
    {StageEnd::atRow, 0, 31},      // 5
    {StageEnd::afterFrames, 0, 1},    // 6
    {StageEnd::atRow, 0, 63},      // 7
    {StageEnd::atRow, 0, 31},      // 8
    {StageEnd::afterFrames, 0, 1},    // 9
    {StageEnd::atRow, 0, 63},      // 10
    {StageEnd::atRow, 0, 31},      // 11
    {StageEnd::afterFrames, 0, 1},    // 12
    {StageEnd::atRow, 0, 52, 2},   // 13: its last three beats are all row 52, a pass each
    {StageEnd::atPosition, 4, 54}, // 14 animation playing
    {StageEnd::afterFrames, 0, 0},    // 15 palette set
    {StageEnd::atRow, 0, 57},      // 16 strobe
    {StageEnd::atPosition, 5, 59}, // 17
    {StageEnd::atRow, 0, 62},      // 18
    {StageEnd::atPosition, 6, 59}, // 19
    {StageEnd::atRow, 0, 62},      // 20
    {StageEnd::afterFrames, 0, 2},    // 21 black
    {StageEnd::special, 10, 33},   // 22 first flight, then its fade-out
    {StageEnd::afterFrames, 0, 2},    // 23
    {StageEnd::atPosition, 14, 55},// 24 ball cloud
    {StageEnd::afterFrames, 0, 2},    // 25 flash
    {StageEnd::special, 0, 0},     // 26 credit cards: 643 ms of holds
    {StageEnd::afterFrames, 0, 2},    // 27
    {StageEnd::atPosition, 16, 55},// 28 second flight
    {StageEnd::afterFrames, 0, 2},    // 29
    {StageEnd::atPosition, 19, 0}, // 30 spinning object
    {StageEnd::afterFrames, 0, 2},    // 31
    {StageEnd::atPosition, 23, 0}, // 32 fourth flight
    {StageEnd::special, 0, 0},     // 33 closing picture
    {StageEnd::afterFrames, 0, 0},    // 34 the end
};

bool reached(const StageEnd& end, uint32_t order, uint32_t row)
{
    return end.kind == StageEnd::atRow ? row >= end.row : order >= end.order && row >= end.row;
}

TEST_F(ProductionTest, EveryStageBeginsInOrderWhereTheOneBeforeEnds)
{
    const ProductionRun& run = *firstRun;
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.stages.size(), productionStageCount);
    for (uint32_t i = 0; i + 1 < run.stages.size(); ++i) {
        const StageStart& start = run.stages[i];
        const StageStart& next = run.stages[i + 1];
        ASSERT_EQ(start.stage, i + 1);
        const StageEnd& end = stageEnds[start.stage];
        SCOPED_TRACE("stage " + std::to_string(start.stage));
        if (end.kind == StageEnd::afterFrames) {
            EXPECT_EQ(next.frame - start.frame, end.row);
        } else if (end.kind == StageEnd::atPosition || end.kind == StageEnd::atRow) {
            // Ended at its position: reached at its last hand-off, not yet at the one before.
            EXPECT_TRUE(reached(end, next.order, next.row)) << next.order << ":" << next.row;
            ASSERT_GT(next.frame, start.frame);
            // Index of the last hand-off at which the stage had not yet reached its position.
            const uint32_t before = next.frame - 2 - end.lateFrames;
            if (before > start.frame) {
                EXPECT_FALSE(reached(end, run.orders[before], run.rows[before]))
                    << run.orders[before] << ":" << run.rows[before];
            }
        }
    }
    // The first flight flies on while it fades out: from the first hand-off at or past (10, 33),
    // one fade step per pass and a hand-off per pass, 63 of them, and the next stage is dark.
    const StageStart& flight = run.stages[21];
    const StageStart& afterFlight = run.stages[22];
    uint32_t fadeStart = flight.frame;
    while (fadeStart < afterFlight.frame && !reached({StageEnd::atPosition, 10, 33}, run.orders[fadeStart], run.rows[fadeStart]))
        ++fadeStart;
    EXPECT_EQ(afterFlight.frame - fadeStart, 63u);
    // There the palette is the fade's last state shown, 62 of its 64 units toward black: every
    // level at most one step of the DAC above black.
    ASSERT_GT(run.looks.size(), afterFlight.frame);
    const std::array<uint8_t, 1024>& dark = run.looks[afterFlight.frame].colours;
    EXPECT_EQ(dark, coloursOf({Palette::texture1, Palette::black, 1}, 62));
    EXPECT_TRUE(std::all_of(dark.begin(), dark.end(), [](uint8_t level) { return level <= 4; }));
    // The credit cards: four frames and holds of 143, 143, 214 and 143 ms. A frame is 14 2/7 ms
    // and the clock counts whole milliseconds, so a 143 ms hold takes 10 or 11 frames and the
    // 214 ms hold 15 or 16.
    const uint32_t creditFrames = run.stages[26].frame - run.stages[25].frame;
    EXPECT_GE(creditFrames, 4u + 10 + 10 + 15 + 10);
    EXPECT_LE(creditFrames, 4u + 11 + 11 + 16 + 11);
}

// How the light turns in a 3D scene: per step of periodMs, or once per frame drawn.
struct Light {
    enum Kind { none, perStep, perFrameDrawn } kind = none;
    uint16_t incrementA = 0, incrementB = 0;
    uint32_t periodMs = 0;
};

struct StageLook {
    uint32_t stage;
    int32_t animationStart;          // the animation frame drawn first, or -1
    std::vector<uint32_t> pictures;  // the title pictures, in the order shown
    Palette palette;                 // loaded whole: every frame shows it
    std::vector<Fade> fades;         // or: every frame shows a state of one of these
    // Where each instalment of steps brings its fade, in units: where the fade stood before
    // plus the instalment's steps times its units per step.
    std::vector<uint32_t> fadeTargets;
    Light light;
};

const Fade animationIn{Palette::black, Palette::animation, 4};
const Fade animationOut{Palette::animation, Palette::black, 1};
const Fade titleIn{Palette::black, Palette::animation, 2};
const std::vector<uint32_t> windowFades = {16 * 4, 12, 2 * 12, 3 * 12, 4 * 12, 5 * 12};
const std::vector<uint32_t> titleFades = {31 * 2, 13, 2 * 13, 3 * 13, 4 * 13, 5 * 13};
const Light noLight;

const StageLook stageLooks[] = {
    {1, 1, {}, Palette::none, {animationIn, animationOut}, windowFades, noLight},
    {2, -1, {0, 1, 2, 3}, Palette::none, {titleIn, animationOut}, titleFades, noLight},
    {4, 35, {}, Palette::none, {animationIn, animationOut}, windowFades, noLight},
    {5, -1, {4, 5, 6, 7}, Palette::none, {titleIn, animationOut}, titleFades, noLight},
    {7, 80, {}, Palette::none, {animationIn, animationOut}, windowFades, noLight},
    {8, -1, {8, 9, 10, 11}, Palette::none, {titleIn, animationOut}, titleFades, noLight},
    {10, 119, {}, Palette::none, {animationIn, animationOut}, windowFades, noLight},
    {11, -1, {12, 13, 14, 15}, Palette::none, {titleIn, animationOut}, titleFades, noLight},
    // Its last three beats all fall on row 52, a pass each: the fourth spends one of its 12
    // steps, the fifth starts 12 more from there.
    {13, 162, {}, Palette::none, {animationIn, animationOut}, {16 * 4, 12, 2 * 12, 3 * 12, 4 * 12, 4 * 12 + 1}, noLight},
    // No fade of its own: the last beat's, with the steps it has left, stays on screen.
    {14, -1, {}, Palette::none, {animationOut}, {4 * 12 + 1}, noLight},
    {16, -1, {}, Palette::animation, {}, {}, noLight},
    {17, -1, {}, Palette::animation, {}, {}, noLight},
    {18, -1, {}, Palette::animation, {}, {}, noLight},
    {19, -1, {}, Palette::animation, {}, {}, noLight},
    {20, -1, {}, Palette::animation, {}, {}, noLight},
    {22, -1, {}, Palette::none, {{Palette::texture1, Palette::black, 1}}, {63}, {Light::perStep, 35, 10, 14}},
    {24, -1, {}, Palette::none, {{Palette::black, Palette::ball, 1}}, {63}, noLight},
    {26, -1, {}, Palette::credit, {}, {}, noLight},
    {28, -1, {}, Palette::texture2, {}, {}, {Light::perStep, 24, 8, 10}},
    {30, -1, {}, Palette::none, {{Palette::black, Palette::texture3, 1}}, {63}, {Light::perFrameDrawn, 6, 0, 14}},
    {32, -1, {}, Palette::texture2, {}, {}, {Light::perStep, 6, 2, 14}},
    {33, -1, {}, Palette::none, {{Palette::black, Palette::closing, 1}}, {63}, noLight},
};

uint32_t elapsedMs(const FrameLook& from, const FrameLook& to)
{
    return uint32_t(to.sampleClock * 1000 / kOfflineSampleRate - from.sampleClock * 1000 / kOfflineSampleRate);
}

TEST_F(ProductionTest, EachStageShowsItsPicturesPalettesFadesAndLight)
{
    const ProductionRun& run = *firstRun;
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.looks.size(), run.frameHashes.size());
    for (const StageLook& expected : stageLooks) {
        SCOPED_TRACE("stage " + std::to_string(expected.stage));
        std::vector<const FrameLook*> frames;
        for (const FrameLook& look : run.looks)
            if (look.stage == expected.stage)
                frames.push_back(&look);
        ASSERT_FALSE(frames.empty());

        if (expected.animationStart >= 0) {
            ASSERT_TRUE(run.firstAnimationFrame.count(expected.stage));
            EXPECT_EQ(run.firstAnimationFrame.at(expected.stage), expected.animationStart);
        }

        std::vector<uint32_t> pictures;
        for (const FrameLook* frame : frames)
            if (frame->picture >= 0 && (pictures.empty() || pictures.back() != uint32_t(frame->picture)))
                pictures.push_back(uint32_t(frame->picture));
        if (isTitleSequence(expected.stage)) {
            EXPECT_EQ(pictures, expected.pictures);
        }

        // Every frame with something on it shows the stage's palette or a state of its fades.
        uint32_t otherPalettes = 0, firstOther = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const FrameLook& frame = *frames[i];
            if (frame.black)
                continue;
            bool known = expected.palette != Palette::none &&
                         frame.colours == coloursOf({expected.palette, expected.palette, 1}, 0);
            for (const Fade& fade : expected.fades)
                for (uint32_t u = 0; u <= kMostFadeUnits && !known; ++u)
                    known = frame.colours == coloursOf(fade, u);
            if (!known && otherPalettes++ == 0)
                firstOther = uint32_t(i);
        }
        EXPECT_EQ(otherPalettes, 0u) << "hand-offs showing another palette, the first: " << firstOther;

        // Each instalment of fade steps: the units reached plus the steps still to go.
        std::vector<uint32_t> targets;
        for (const FrameLook* frame : frames) {
            if (frame->fadeSteps == 0)
                continue;
            for (const Fade& fade : expected.fades) {
                const int32_t units = fadeUnits(fade, *frame);
                if (units < 0)
                    continue;
                const uint32_t target = uint32_t(units) + frame->fadeSteps * fade.unitsPerStep;
                if (targets.empty() || targets.back() != target)
                    targets.push_back(target);
                break;
            }
        }
        EXPECT_EQ(targets, expected.fadeTargets);

        if (expected.light.kind == Light::none)
            continue;
        // The light's turn between one hand-off and the next: k steps of its increments, in
        // 1/1024 of a turn (the renderer keeps the angles below a whole turn).
        const Light& light = expected.light;
        uint32_t steps = 0, drawn = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            const uint32_t turnA = (frames[i]->lightAngleA - frames[i - 1]->lightAngleA) & 1023;
            const uint32_t turnB = (frames[i]->lightAngleB - frames[i - 1]->lightAngleB) & 1023;
            const uint32_t k = light.kind == Light::perFrameDrawn ? (turnA ? 1 : 0) : turnB / light.incrementB;
            ASSERT_TRUE(turnA == ((k * light.incrementA) & 1023) && turnB == k * light.incrementB)
                << "hand-off " << i << " turned the light by " << turnA << ", " << turnB;
            steps += k;
            drawn += k ? 1 : 0;
        }
        if (light.kind == Light::perStep) {
            // One step per period of demo time, the remainder carried: as many steps as periods.
            const uint32_t periods = elapsedMs(*frames.front(), *frames.back()) / light.periodMs;
            EXPECT_GE(steps + 1, periods);
            EXPECT_LE(steps, periods + 1);
        } else {
            EXPECT_GT(drawn, frames.size() / 2); // nearly every hand-off is a frame drawn
        }
    }
}

TEST_F(ProductionTest, TheRunEndsAfterTheClosingPictureAndItsHold)
{
    const ProductionRun& run = *firstRun;
    const StageStart& closing = run.stages[32];
    ASSERT_EQ(closing.stage, 33u);
    // Two black frames, 63 fade frames, then 5.5 s: 385 frames of 1/70 s.
    EXPECT_EQ(run.stages[33].frame - closing.frame, 2u + 63 + 385);
    EXPECT_EQ(run.frameHashes.size(), run.stages[33].frame);
    // About the song's length plus the lead-in and the closing picture: 3 to 4 minutes.
    EXPECT_GT(run.frameHashes.size(), 180u * 70);
    EXPECT_LT(run.frameHashes.size(), 240u * 70);
    // The lead-in is black and the music starts 1.4 s in: stage 1 begins at frame 2 + 98.
    EXPECT_EQ(run.stages[0].frame, 2u + 98);
}

TEST_F(ProductionTest, ASecondRunGivesTheSameFrames)
{
    // Straight after a whole run, as the player's next run: only the production restores state.
    const ProductionRun second = playWholeRun(RunStart::productionOnly);
    ASSERT_EQ(second.frameHashes.size(), firstRun->frameHashes.size());
    for (size_t i = 0; i < second.frameHashes.size(); ++i)
        ASSERT_EQ(second.frameHashes[i], firstRun->frameHashes[i]) << "frame " << i;
}

TEST_F(ProductionTest, AQuitDuringTheBlackLeadInEndsTheRunBeforeTheMusicStarts)
{
    // The lead-in is hand-offs 2 to 99; the request comes with hand-off 50.
    constexpr uint32_t quitAt = 50;
    ProductionRun run;
    currentRun = &run;
    uint32_t handOffs = 0;
    beginOfflineRun();
    setHandOffObserver([&handOffs](uint32_t frame) {
        handOffs = frame + 1;
        if (frame == quitAt)
            setFlag(demoControl.quitRequested, 1);
    });
    stageStarted = noteStage;
    const bool returned = runOffline(playProduction);
    stageStarted = nullptr;
    setHandOffObserver(nullptr);
    currentRun = nullptr;
    setFlag(demoControl.quitRequested, 0);

    EXPECT_FALSE(returned); // left through the exit path
    EXPECT_EQ(handOffs, quitAt + 1) << "frames were handed off after the request";
    EXPECT_EQ(audioOutput.playing, 0u) << "the music started";
    EXPECT_TRUE(run.stages.empty());
}

TEST_F(ProductionTest, WithoutAMusicPositionEveryStageStillEnds)
{
    // A song with no row table: the sync value says "no position", which meets every condition.
    const uint32_t rowCount = soundtrack.rowCount;
    soundtrack.rowCount = 0;
    const ProductionRun run = playWholeRun();
    soundtrack.rowCount = rowCount;
    EXPECT_TRUE(run.ended);
    ASSERT_EQ(run.stages.size(), productionStageCount);
    EXPECT_LT(run.frameHashes.size(), 4000u); // minimum frames, fades and holds only
}

} // namespace
