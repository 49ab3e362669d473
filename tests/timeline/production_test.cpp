// production_test.cpp -- the whole production on the offline engine: every stage begins where
// the timeline says, the run ends after the closing picture, and runs are identical.
#include "audio/soundtrack/soundtrack.h"
#include "demo/frame/vga_frame.h"
#include "demo/timeline/production.h"
#include "tools/preview/offline_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct StageStart {
    uint32_t stage;
    uint32_t frame; // hand-offs before it began
    uint32_t order;
    uint32_t row;
};

struct ProductionRun {
    std::vector<StageStart> stages;
    std::vector<uint64_t> frameHashes;  // one per hand-off: pixels and colours
    std::vector<uint32_t> orders, rows; // the music position after each hand-off
    bool ended = false;
};

ProductionRun* currentRun = nullptr;

uint32_t syncNow() { return musicSyncValue(); }

void noteStage(uint32_t stage)
{
    const uint32_t sync = syncNow();
    currentRun->stages.push_back({stage, uint32_t(currentRun->frameHashes.size()), sync & 0xFFFF, sync >> 24});
}

// FNV-1a over the frame as the paint would see it.
uint64_t hashPresentedFrame()
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(presentedFrame.pixels, kVgaPixelBytes);
    mix(presentedFrame.bitmapInfo + kBitmapHeaderBytes, 256 * 4);
    return hash;
}

// At most this many frames: far beyond the song, so a stage that never ends fails the test.
constexpr uint32_t kFrameLimit = 20000;

ProductionRun playWholeRun()
{
    ProductionRun run;
    currentRun = &run;
    beginOfflineRun();
    setHandOffObserver([&run](uint32_t frame) {
        run.frameHashes.push_back(hashPresentedFrame());
        const uint32_t sync = syncNow();
        run.orders.push_back(sync & 0xFFFF);
        run.rows.push_back(sync >> 24);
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
        firstRun = new ProductionRun(playWholeRun());
    }
    static void TearDownTestSuite() { delete firstRun; }
    static ProductionRun* firstRun;
};

ProductionRun* ProductionTest::firstRun = nullptr;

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
    // The first flight flies on while it fades out: 63 fade steps after (10, 33).
    const StageStart& flight = run.stages[21];
    const StageStart& afterFlight = run.stages[22];
    EXPECT_TRUE(afterFlight.order > 10 || (afterFlight.order == 10 && afterFlight.row >= 33));
    EXPECT_GE(afterFlight.frame - flight.frame, 63u);
    // The credit cards: four frames and holds of 143, 143, 214 and 143 ms. A frame is 14 2/7 ms
    // and the clock counts whole milliseconds, so a 143 ms hold takes 10 or 11 frames and the
    // 214 ms hold 15 or 16.
    const uint32_t creditFrames = run.stages[26].frame - run.stages[25].frame;
    EXPECT_GE(creditFrames, 4u + 10 + 10 + 15 + 10);
    EXPECT_LE(creditFrames, 4u + 11 + 11 + 16 + 11);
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
    const ProductionRun second = playWholeRun();
    ASSERT_EQ(second.frameHashes.size(), firstRun->frameHashes.size());
    for (size_t i = 0; i < second.frameHashes.size(); ++i)
        ASSERT_EQ(second.frameHashes[i], firstRun->frameHashes[i]) << "frame " << i;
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
