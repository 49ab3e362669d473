// scene_flights.cpp -- the four 3D scenes as the timeline plays them: the flight through the
// knotted tunnel, the fast and the long flight along the figure of eight, and the lantern.
//
// Each scene starts the song where the production reaches it and runs the stage's own loop
// (palette and fade set-up, step period, light and object angles, end condition) until the
// stage would end.
#include "tools/preview/preview_scenes.h"

#include <algorithm>

#include "audio/soundtrack/soundtrack.h"
#include "demo/assets/asset_store.h"
#include "demo/frame/pacing.h"
#include "demo/scene3d/scene3d.h"
#include "demo/screen/screen.h"
#include "tools/preview/offline_engine.h"

namespace {

struct MusicPosition {
    uint32_t order = 0;
    uint32_t row = 0;
    uint32_t lastPolledFrame = 0xFFFFFFFFu;

    // As the timeline polls in a recording: a poll with no hand-off since the last one hands
    // the frame off again, so time moves even on passes that draw nothing.
    void poll()
    {
        if (framePacing.framesHandedOff == lastPolledFrame) waitRetrace();
        lastPolledFrame = framePacing.framesHandedOff;
        servicePauseAndQuit();
        const uint32_t v = musicSyncValue();
        order = v & 0xFFFF;
        row = v >> 24;
    }

    bool reached(uint32_t untilOrder, uint32_t untilRow) const { return order >= untilOrder && row >= untilRow; }
};

const uint8_t* texturePalette(uint32_t texture)
{
    return assetStore + assetTextureOffsets[texture] + assetTexelsSize;
}

} // namespace

void playFlight1()
{
    startMusicAt(6, 62);
    MusicPosition music;
    setPalette6(texturePalette(1));
    loadMesh(1);
    fadeSetup(texturePalette(1), engineParameterBlock.values.blackPalette);
    screenState.fadeSteps = 63;
    loadColourTable(1);
    sceneParameters.objectAngleA = sceneParameters.objectAngleB = 0;
    selectCameraPath(sceneCameraPathA);
    resetFrameSteps();
    for (;;) {
        const uint32_t steps = stepsSince(14);
        if (steps > 0) {
            for (uint32_t i = 0; i < steps; ++i) {
                sceneParameters.lightAngleA += 35;
                sceneParameters.lightAngleB += 10;
            }
            renderPathFrame(steps, true);
            present3DAndWait();
        }
        music.poll();
        if (!music.reached(10, 33)) continue;
        fadeStep1();
        if (screenState.fadeSteps == 0) return;
    }
}

void playFlight2()
{
    startMusicAt(14, 60);
    MusicPosition music;
    setPalette6(texturePalette(2));
    loadColourTable(2);
    sceneParameters.objectAngleA = sceneParameters.objectAngleB = 0;
    loadMesh(2);
    selectCameraPath(sceneCameraPathB);
    screenState.stepLast = runTimeMs();
    do {
        const uint32_t steps = stepsSince(10);
        if (steps > 0) {
            for (uint32_t i = 0; i < steps; ++i) {
                sceneParameters.lightAngleA += 24;
                sceneParameters.lightAngleB += 8;
            }
            renderPathFrame(steps, true);
            present3DAndWait();
        }
        music.poll();
    } while (!music.reached(16, 55));
}

void playLanternScene()
{
    startMusicAt(16, 55);
    MusicPosition music;
    fadeSetup(engineParameterBlock.values.blackPalette, texturePalette(3));
    screenState.fadeSteps = 63;
    loadMesh(3);
    sceneParameters.lightAngleA = sceneParameters.lightAngleB = 0;
    sceneParameters.objectAngleA = 0;
    sceneParameters.objectAngleB = 256;
    loadColourTable(3);
    resetFrameSteps();
    do {
        const uint32_t steps = stepsSince(14);
        if (steps > 0) {
            renderObjectFrame(steps);
            sceneParameters.lightAngleA += 6;
            fadeStep1();
            present3DAndWait();
        }
        music.poll();
    } while (!music.reached(19, 0));
}

void playFlight4()
{
    startMusicAt(19, 0);
    MusicPosition music;
    setPalette6(texturePalette(2));
    loadColourTable(2);
    sceneParameters.objectAngleA = sceneParameters.objectAngleB = 0;
    sceneParameters.lightAngleA = sceneParameters.lightAngleB = 0;
    loadMesh(4);
    selectCameraPath(sceneCameraPathB);
    screenState.stepLast = runTimeMs();
    do {
        // This stage draws on every pass and moves at least one step per frame.
        const uint32_t steps = std::max(stepsSince(14), 1u);
        for (uint32_t i = 0; i < steps; ++i) {
            sceneParameters.lightAngleA += 6;
            sceneParameters.lightAngleB += 2;
        }
        renderPathFrame(steps, true);
        present3DAndWait();
        music.poll();
    } while (!music.reached(23, 0));
}

