// production.cpp -- the run start, the lead-in, the 34 stages and the scene loops.
#include "demo/timeline/production.h"

#include "audio/output/audio_output.h"
#include "demo/assets/asset_store.h"
#include "demo/assets/engine_regions.h"
#include "demo/balls/balls.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/frame/pacing_host.h"
#include "demo/scene3d/scene3d.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"
#include "demo/timeline/music_poll.h"

#include <cstring>

void (*stageStarted)(uint32_t stage) = nullptr;

namespace {

const uint8_t* blackPalette() { return engineParameterBlock.values.blackPalette; }
const uint8_t* texturePalette(uint32_t texture) { return assetStore + assetTextureOffsets[texture] + assetTexelsSize; }

void beginStage(uint32_t stage)
{
    if (stageStarted)
        stageStarted(stage);
}

// The run cannot start: the host ends the process with exit code 1.
[[noreturn]] void failRunStart()
{
    setFlag(demoControl.exitCode, 1);
    pacingEndThread();
}

void startRun()
{
    if (!snapshotOrRestore(assetStore, assetStoreSize, 0) ||
        !snapshotOrRestore(&engineParameterBlock, engineParameterBlockSize, 1) ||
        !snapshotOrRestore(&engineScratch, engineScratchSize, 2) ||
        !snapshotOrRestore(engineWorkBuffers, engineWorkBuffersSize, 3))
        failRunStart();

    beginFramePacing(); // meter reset, schedule from now, nothing paused
    resetMusicPoll();
    screenState.stepLast = 0;
    screenState.framesElapsed = 0;
    resetVgaFrame();    // colour entries and DAC black

    std::memset(vgaFrame.pixels, 0, kVgaPixelBytes);
    clearAndShowTwice();

    resetAnimation();
    resetBallBuffers();
    loadBallObject();
    adjustPalettesForRun();

    holdMs(1400); // the black lead-in
    if (!playbackStart())
        failRunStart();
}

// One black frame shown twice: the back buffer's 200 rows cleared, or only the 3D rows.
void blackTwice(bool only3dRows)
{
    if (only3dRows)
        clear3dRows();
    else
        clearBackBuffer();
    showBackBuffer();
    waitRetrace();
    waitRetrace();
}

void animationPlaying(uint32_t order, uint32_t row)
{
    do {
        drawAnimation();
        presentAndWait();
        pollMusic();
    } while (!musicReached(order, row));
}

// Fly-through along camera path A; fades out from (10, 33) while it keeps flying.
void firstFlight()
{
    setPalette6(texturePalette(1));
    loadMesh(1);
    fadeSetup(texturePalette(1), blackPalette());
    screenState.fadeSteps = 63;
    loadColourTable(1);
    sceneParameters().objectAngleA = 0;
    sceneParameters().objectAngleB = 0;
    selectCameraPath(CameraPathA);
    resetFrameSteps();
    for (;;) {
        const uint32_t steps = stepsSince(14);
        if (steps > 0) {
            for (uint32_t i = 0; i < steps; ++i) {
                sceneParameters().lightAngleA += 35;
                sceneParameters().lightAngleB += 10;
            }
            renderPathFrame(steps, true);
            present3DAndWait();
        }
        pollMusic();
        if (musicReached(10, 33)) {
            fadeStep1();
            if (screenState.fadeSteps == 0)
                return;
        }
    }
}

// The cloud of balls builds up point by point while it spins, fading in from black.
void ballCloud()
{
    fadeSetup(blackPalette(), assetStore + assetBallPaletteOffset);
    screenState.fadeSteps = 63;
    resetFrameSteps();
    ballState().visibleCount = 1;
    do {
        fadeStep1();
        ballState().angle1 = 0;
        ballState().angle2 = 0;
        ballState().angle3 = ballState().spinAngle;
        const uint32_t steps = stepsSince(14);
        if (steps > 0) {
            rotateBalls(0, ballState().visibleCount);
            plotBalls();
            uint32_t spin = 0;
            for (uint32_t i = 0; i < steps; ++i) {
                if (ballState().visibleCount < ballState().total)
                    ++ballState().visibleCount;
                spin += ballParameters().spinStep;
            }
            ballState().spinAngle = uint16_t((ballState().spinAngle + spin) % 2048);
            presentBallsAndWait();
        }
        pollMusic();
    } while (!musicReached(14, 55));
}

void flash()
{
    std::memset(backBuffer, 15, kVgaPixelBytes);
    showBackBuffer();
    waitRetrace();
    waitRetrace();
}

// Fly-through along camera path B at one record per 10 ms.
void secondFlight()
{
    setPalette6(texturePalette(2));
    loadColourTable(2);
    sceneParameters().objectAngleA = 0;
    sceneParameters().objectAngleB = 0;
    loadMesh(2);
    selectCameraPath(CameraPathB);
    screenState.stepLast = runTimeMs(); // framesElapsed keeps its value
    do {
        const uint32_t steps = stepsSince(10);
        if (steps > 0) {
            for (uint32_t i = 0; i < steps; ++i) {
                sceneParameters().lightAngleA += 24;
                sceneParameters().lightAngleB += 8;
            }
            renderPathFrame(steps, true);
            present3DAndWait();
        }
        pollMusic();
    } while (!musicReached(16, 55));
}

// The spinning object in front of a fixed viewer, fading in from black.
void spinningObject()
{
    fadeSetup(blackPalette(), texturePalette(3));
    screenState.fadeSteps = 63;
    loadMesh(3);
    sceneParameters().lightAngleA = 0;
    sceneParameters().lightAngleB = 0;
    sceneParameters().objectAngleA = 0;
    sceneParameters().objectAngleB = 256;
    loadColourTable(3);
    resetFrameSteps();
    do {
        const uint32_t steps = stepsSince(14);
        if (steps > 0) {
            renderObjectFrame(steps);
            sceneParameters().lightAngleA += 6; // once per drawn frame, whatever the steps
            fadeStep1();
            present3DAndWait();
        }
        pollMusic();
    } while (!musicReached(19, 0));
}

// Path B again through the fourth mesh; at least one step on every pass.
void fourthFlight()
{
    setPalette6(texturePalette(2));
    loadColourTable(2);
    sceneParameters().objectAngleA = 0;
    sceneParameters().objectAngleB = 0;
    sceneParameters().lightAngleA = 0;
    sceneParameters().lightAngleB = 0;
    loadMesh(4);
    selectCameraPath(CameraPathB);
    screenState.stepLast = runTimeMs();
    do {
        uint32_t steps = stepsSince(14);
        if (steps == 0)
            steps = 1;
        for (uint32_t i = 0; i < steps; ++i) {
            sceneParameters().lightAngleA += 6;
            sceneParameters().lightAngleB += 2;
        }
        renderPathFrame(steps, true);
        present3DAndWait();
        pollMusic();
    } while (!musicReached(23, 0));
}

void closingPicture()
{
    blackTwice(false);
    const uint8_t* picture = assetStore + assetPictures[assetClosingPicture].offset;
    fadeSetup(blackPalette(), assetStore + assetClosingPaletteOffset);
    fadeStep1(); // with whatever steps the previous fade left: nothing once it has finished
    std::memcpy(backBuffer, picture, kVgaPixelBytes);
    screenState.fadeSteps = 63;
    for (int i = 0; i < 63; ++i) {
        fadeStep1();
        showBackBuffer();
        idleSlice();
        waitRetrace();
    }
    holdMs(5500);
}

} // namespace

void playProduction()
{
    startRun();

    static const uint8_t openingBeats[5] = {8, 14, 20, 26, 31};
    static const uint8_t closingBeats[5] = {40, 46, 52, 58, 63};
    static const uint8_t lastWindowBeats[5] = {40, 46, 52, 52, 52};
    static const uint32_t titlePictures[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};
    static const uint32_t windowFrames[4] = {35, 80, 119, 162};

    beginStage(1);
    setAnimationFrame(1);
    animationWindow({0, 2}, {0, 3}, openingBeats);
    for (uint32_t sequence = 0; sequence < 4; ++sequence) {
        const uint32_t order = sequence + 1;
        beginStage(2 + sequence * 3);
        titleSequence(titlePictures[sequence], {order, 2}, {order, 3}, openingBeats);
        beginStage(3 + sequence * 3);
        clearAndShow();
        beginStage(4 + sequence * 3);
        setAnimationFrame(windowFrames[sequence]);
        animationWindow({order, 34}, {order, 35}, sequence < 3 ? closingBeats : lastWindowBeats);
    }
    beginStage(14);
    animationPlaying(4, 54);
    beginStage(15);
    setPalette6(assetStore + assetAnimationPaletteOffset);
    beginStage(16);
    strobe(57);
    beginStage(17);
    animationPlaying(5, 59);
    beginStage(18);
    strobe(62);
    beginStage(19);
    animationPlaying(6, 59);
    beginStage(20);
    strobe(62);

    beginStage(21);
    clearBackBuffer();
    presentAndWait();
    waitRetrace();
    beginStage(22);
    firstFlight();
    beginStage(23);
    blackTwice(false);
    beginStage(24);
    ballCloud();
    beginStage(25);
    flash();
    beginStage(26);
    setPalette6(assetStore + assetCreditPaletteOffset);
    creditCards();
    beginStage(27);
    blackTwice(false);
    beginStage(28);
    secondFlight();
    beginStage(29);
    blackTwice(true);
    beginStage(30);
    spinningObject();
    beginStage(31);
    blackTwice(true);
    beginStage(32);
    fourthFlight();
    beginStage(33);
    closingPicture();
    beginStage(34);
    playbackStop();
}
