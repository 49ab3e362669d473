// scene_flights.cpp -- the four 3D scenes as the timeline plays them: the flight through the
// knotted tunnel, the fast and the long flight along the figure of eight, and the lantern.
//
// Each scene starts the song where the production reaches it and plays the timeline's own stage
// until it would end.
#include "tools/preview/preview_scenes.h"

#include "demo/timeline/music_poll.h"
#include "demo/timeline/production.h"
#include "tools/preview/offline_engine.h"

namespace {

void playStageFrom(uint32_t stage, uint32_t order, uint32_t row)
{
    beginMusicPolling();
    startMusicAt(order, row);
    playStage(stage);
}

} // namespace

void playFlight1() { playStageFrom(22, 6, 62); }
void playFlight2() { playStageFrom(28, 14, 60); }
void playLanternScene() { playStageFrom(30, 16, 55); }
void playFlight4() { playStageFrom(32, 19, 0); }
