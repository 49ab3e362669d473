// scene_balls.cpp -- the ball object scene as the production plays it.
//
// The first flight ends with a 63-frame fade once the song passes order 10 row 33, then two
// black frames; the lantern then builds itself ball by ball while it turns, fading in from
// black, until order 14 row 55. The flight itself is not drawn here: its frames stay black.
#include "tools/preview/preview_scenes.h"

#include "audio/soundtrack/soundtrack.h"
#include "demo/balls/balls.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"
#include "tools/preview/offline_engine.h"

namespace {

constexpr uint32_t flightFadeFrames = 63;

// The timeline's poll: in a recording, a pass that handed nothing off hands the frame off again,
// so time moves; true once the song has reached (order, row).
bool musicReached(uint32_t order, uint32_t row, uint32_t& lastPolledFrame)
{
    if (framePacing.framesHandedOff == lastPolledFrame) waitRetrace();
    lastPolledFrame = framePacing.framesHandedOff;
    servicePauseAndQuit();
    const uint32_t position = musicSyncValue();
    return (position & 0xFFFF) >= order && (position >> 24) >= row;
}

}  // namespace

void playBalls()
{
    clearBallBuffers();
    loadBallObject();
    startMusicAt(10, 33);
    for (uint32_t frame = 0; frame < flightFadeFrames; ++frame) waitRetrace();
    clearBackBuffer();
    showBackBuffer();
    waitRetrace();
    waitRetrace();

    ballSceneStart();
    uint32_t lastPolledFrame = 0xFFFFFFFF;
    do {
        ballScenePass();
    } while (!musicReached(14, 55, lastPolledFrame));
}
