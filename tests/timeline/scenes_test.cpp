// scenes_test.cpp -- the scenes found by playing ahead unseen, and jumps to them, against a run
// that plays the whole production: each scene starts where its stage starts, and after a jump
// every frame (pixels and colours) and the music position are those of the played run.
#include "audio/soundtrack/soundtrack.h"
#include "demo/frame/vga_frame.h"
#include "demo/timeline/engine_state.h"
#include "demo/timeline/production.h"
#include "demo/timeline/scenes.h"
#include "tests/timeline/presented_frame_hash.h"
#include "tools/preview/offline_engine.h"
#include "tools/preview/offline_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct PlayedRun {
    std::vector<uint64_t> frameHashes; // one per hand-off
    std::vector<uint32_t> stageFrames; // index: stage; the hand-offs before it began
    std::vector<uint32_t> stageSync;   // the music sync value as it began
};

PlayedRun* played = nullptr;

void noteStage(uint32_t stage)
{
    played->stageFrames[stage] = uint32_t(played->frameHashes.size());
    played->stageSync[stage] = musicSyncValue();
}

// Frames compared after each jump: past the next scene's start for the short scenes.
constexpr uint32_t kComparedFrames = 600;

class ScenesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(loadOfflineContent(FENN_CONTENT_BLOCK_PATH, error)) << error;
        played = new PlayedRun;
        played->stageFrames.assign(productionStageCount + 1, 0);
        played->stageSync.assign(productionStageCount + 1, 0);
        beginOfflineRun();
        setHandOffObserver([](uint32_t) { played->frameHashes.push_back(hashPresentedFrame()); });
        stageStarted = noteStage;
        ASSERT_TRUE(runOffline(playProduction));
        stageStarted = nullptr;
        setHandOffObserver(nullptr);

        // Played ahead unseen, straight after the played run: nothing of it may leak in.
        bool prepared = false;
        runOffline([&prepared] { prepared = prepareScenes(kSceneCount); });
        ASSERT_TRUE(prepared);
    }
    static void TearDownTestSuite()
    {
        releaseScenes();
        delete played;
    }
};

TEST_F(ScenesTest, EachSceneStartsWhereItsFirstStageStartsInAPlayedRun)
{
    ASSERT_EQ(scenePreparedCount(), kSceneCount);
    EXPECT_EQ(sceneStartFrame(0), 0u);
    for (uint32_t scene = 1; scene < kSceneCount; ++scene) {
        SCOPED_TRACE(productionScenes[scene].name);
        EXPECT_EQ(sceneStartFrame(scene), played->stageFrames[productionScenes[scene].firstStage]);
        EXPECT_GT(sceneStartFrame(scene), sceneStartFrame(scene - 1));
    }
}

TEST_F(ScenesTest, AfterAJumpEveryFrameAndTheMusicAreThoseOfThePlayedRun)
{
    // Out of order, so that each jump leaves from the state another scene has left behind.
    for (uint32_t scene : {6u, 2u, 9u, 0u, 4u, 1u, 8u, 3u, 7u, 5u}) {
        SCOPED_TRACE(productionScenes[scene].name);
        const uint32_t start = sceneStartFrame(scene);
        // The offline clock at the scene's start, as a run that played there has it.
        offlineHost.framesHandedOff = start;
        offlineHost.sampleClock = uint64_t(start) * kOfflineSamplesPerFrame;
        uint32_t compared = 0, differing = 0, firstDiffering = 0;
        setHandOffObserver([&](uint32_t frame) {
            ASSERT_LT(frame, played->frameHashes.size());
            if (hashPresentedFrame() != played->frameHashes[frame] && differing++ == 0)
                firstDiffering = frame;
            if (++compared == kComparedFrames || frame + 1 == played->frameHashes.size())
                endOfflineRun();
        });
        runOffline([scene] {
            if (scene != 0) {
                enterScene(scene);
                EXPECT_EQ(musicSyncValue(), played->stageSync[productionScenes[scene].firstStage]);
            }
            playScenesFrom(scene, kSceneCount);
        });
        setHandOffObserver(nullptr);
        EXPECT_GE(compared, scene + 1 < kSceneCount ? kComparedFrames : 400u);
        EXPECT_EQ(differing, 0u) << "first at frame " << firstDiffering << ", " << start << " at the jump";
    }
}

TEST_F(ScenesTest, ASceneAloneEndsWhereTheNextBegins)
{
    const uint32_t scene = 5; // the credits: short
    const uint32_t start = sceneStartFrame(scene);
    offlineHost.framesHandedOff = start;
    offlineHost.sampleClock = uint64_t(start) * kOfflineSamplesPerFrame;
    uint32_t last = 0;
    setHandOffObserver([&last](uint32_t frame) { last = frame; });
    EXPECT_TRUE(runOffline([] {
        enterScene(scene);
        playScenesFrom(scene, scene + 1);
    }));
    setHandOffObserver(nullptr);
    EXPECT_EQ(last + 1, sceneStartFrame(scene + 1));
}

TEST_F(ScenesTest, AnUnseenRunPlayedBetweenTwoFramesOfASeenRunChangesNoneOfItsFrames)
{
    // As the player does in the seen run's idle time: the seen run's records put aside, the whole
    // unseen run played, the records put back. Once at the first frame of the run's start (while
    // the run is still setting itself up), once in the middle of a flight.
    const uint32_t turns[] = {0, sceneStartFrame(6) + 100};
    const auto seen = std::make_unique<EngineState>();
    uint32_t compared = 0, differing = 0, firstDiffering = 0, turnsTaken = 0;
    offlineHost.framesHandedOff = 0;
    offlineHost.sampleClock = 0;
    setHandOffObserver([&](uint32_t frame) {
        ASSERT_LT(frame, played->frameHashes.size());
        ++compared;
        if (hashPresentedFrame() != played->frameHashes[frame] && differing++ == 0)
            firstDiffering = frame;
        if (turnsTaken < std::size(turns) && frame == turns[turnsTaken]) {
            saveEngineState(*seen);
            releaseScenes();
            EXPECT_TRUE(prepareScenes(kSceneCount));
            loadEngineState(*seen);
            ++turnsTaken;
        }
    });
    EXPECT_TRUE(runOffline(playProduction));
    setHandOffObserver(nullptr);
    EXPECT_EQ(turnsTaken, std::size(turns));
    EXPECT_EQ(compared, played->frameHashes.size());
    EXPECT_EQ(differing, 0u) << "first at frame " << firstDiffering;
}

TEST(SceneTable, EveryStageBelongsToTheLastSceneThatBeganAtOrBeforeIt)
{
    EXPECT_EQ(sceneOfStage(0), 0u);
    EXPECT_EQ(sceneOfStage(1), 0u);
    EXPECT_EQ(sceneOfStage(productionStageCount), kSceneCount - 1);
    for (uint32_t scene = 0; scene < kSceneCount; ++scene) {
        EXPECT_EQ(sceneOfStage(productionScenes[scene].firstStage), scene);
        if (scene + 1 < kSceneCount) {
            EXPECT_EQ(sceneOfStage(productionScenes[scene + 1].firstStage - 1), scene);
        }
    }
}

} // namespace
