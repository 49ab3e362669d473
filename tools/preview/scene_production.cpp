// scene_production.cpp -- the whole production from its first black frame, with the stage log:
// where each of the 34 stages begins, in frames and seconds of the run and in the song.
#include "tools/preview/preview_scenes.h"

#include "audio/soundtrack/soundtrack.h"
#include "demo/timeline/music_poll.h"
#include "demo/timeline/production.h"
#include "tools/preview/offline_engine.h"

#include <cstdio>

namespace {

void printStageStart(uint32_t stage)
{
    const uint32_t frame = offlineFramesHandedOff();
    const uint32_t sync = musicSyncValue();
    std::printf("stage %2u  frame %6u  %7.2f s  order %2u row %2u\n", stage, frame, frame / 70.0, sync & 0xFFFF,
                sync >> 24);
}

// The log stays on for this scene only, however the run ends.
struct StageLogging {
    StageLogging() { stageStarted = printStageStart; }
    ~StageLogging() { stageStarted = nullptr; }
};

} // namespace

void playWholeProduction()
{
    StageLogging logging;
    playProduction();
}

void playStagesFrom(uint32_t order, uint32_t row, uint32_t firstStage, uint32_t lastStage)
{
    beginMusicPolling();
    startMusicAt(order, row);
    for (uint32_t stage = firstStage; stage <= lastStage; ++stage)
        playStage(stage);
}
