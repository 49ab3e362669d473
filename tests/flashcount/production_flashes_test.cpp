// production_flashes_test.cpp -- the flash count of the whole production, off line. The strobes
// as made blank the screen a dozen times a second: too small an area for a quarter of the
// screen, but over a quarter of a 10-degree visual field they pass three flashes a second. With
// "reduce flashing" they make no flash even by that stricter measure, and no second of the
// production has more than three.
#include "demo/timeline/production.h"
#include "tools/flashcount/production_flashes.h"
#include "tools/preview/offline_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kSecond = 70;
constexpr uint32_t kMostTransitionsAllowed = 6; // three flashes

// Where the strobe stages (16 to 20) begin and where the stage after them begins, in frames.
uint32_t strobesBegin, strobesEnd;

void noteStage(uint32_t stage)
{
    if (stage == 16)
        strobesBegin = offlineFramesHandedOff();
    if (stage == 21)
        strobesEnd = offlineFramesHandedOff();
}

ProductionFlashes countWithStages(bool reduceFlashing, uint32_t area)
{
    stageStarted = noteStage;
    ProductionFlashes run = countProductionFlashes(reduceFlashing, area);
    stageStarted = nullptr;
    return run;
}

uint32_t transitionsDuringStrobes(const ProductionFlashes& run)
{
    uint32_t count = 0;
    for (const ScreenTransition& t : run.transitions)
        count += t.frame > strobesBegin && t.frame < strobesEnd;
    return count;
}

class ProductionFlashCount : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(loadOfflineContent(FENN_CONTENT_BLOCK_PATH, error)) << error;
    }
};

TEST_F(ProductionFlashCount, AsMadeTheStrobesPassThreeFlashesASecondOverAQuarterOfATenDegreeField)
{
    const ProductionFlashes run = countWithStages(false, kFlashQuarterField);
    ASSERT_GT(strobesEnd, strobesBegin);
    const std::vector<uint32_t> perWindow = transitionsPerWindow(run.transitions, run.frameCount, kSecond);
    uint32_t overDuringStrobes = 0;
    for (uint32_t start = strobesBegin; start < strobesEnd && start < perWindow.size(); ++start)
        overDuringStrobes += perWindow[start] > kMostTransitionsAllowed;
    EXPECT_GT(overDuringStrobes, 0u) << "no second of the strobes has more than three flashes";
}

TEST_F(ProductionFlashCount, WithReduceFlashingTheStrobesMakeNoFlashEvenOverATenDegreeField)
{
    const ProductionFlashes run = countWithStages(true, kFlashQuarterField);
    ASSERT_GT(strobesEnd, strobesBegin);
    EXPECT_EQ(transitionsDuringStrobes(run), 0u);
}

TEST_F(ProductionFlashCount, WithReduceFlashingNoSecondHasMoreThanThreeFlashes)
{
    const ProductionFlashes run = countProductionFlashes(true);
    EXPECT_GT(run.frameCount, 60 * kSecond); // the whole production played
    const std::vector<uint32_t> perWindow = transitionsPerWindow(run.transitions, run.frameCount, kSecond);
    for (uint32_t start = 0; start < perWindow.size(); ++start)
        EXPECT_LE(perWindow[start], kMostTransitionsAllowed) << "window from frame " << start;
}

} // namespace
