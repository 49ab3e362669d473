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

#include <algorithm>
#include <cstring>

void (*stageStarted)(uint32_t stage) = nullptr;

namespace {

const uint8_t* blackPalette() { return engineParameterBlock.values.blackPalette; }

const uint8_t* texturePalette(uint32_t texture)
{
    return assetStore + assetTextureOffsets[texture] + assetTexelsSize;
}

// The run cannot start: the host ends the process with exit code 1.
[[noreturn]] void failRunStart()
{
    setFlag(demoControl.exitCode, 1);
    pacingEndThread();
}

// The song starts and stops with the run: through the audio output in a run that is seen, on
// the unseen run's own clock otherwise.
bool startRunMusic()
{
    if (!framePacing.hidden)
        return playbackStart();
    musicPosition.songPlaying = 1;
    musicPosition.songStartSamples = hiddenClockSamples();
    return true;
}

void stopRunMusic()
{
    if (!framePacing.hidden)
        playbackStop();
    musicPosition.songPlaying = 0;
}

// One black frame shown for two retraces: all 200 rows cleared, or only the 3D scenes' rows.
void blackTwice(bool only3dRows)
{
    if (only3dRows)
        clear3DRows();
    else
        clearBackBuffer();
    showBackBuffer();
    waitRetrace();
    waitRetrace();
}

void animationWindowFrom(uint32_t firstFrame, const SequenceCues& cues)
{
    sequenceState.animationFrame = firstFrame;
    animationWindow(cues);
}

void animationPlaying(MusicMark until)
{
    do {
        drawAnimation();
        presentAndWait();
        pollMusic();
    } while (!musicReached(until));
}

// The windows between the title sequences: the animation fades in at (order, 34), fades out at
// (order, 35) and darkens on five beats.
SequenceCues windowCues(uint32_t order)
{
    return {{order, 34}, {order, 35}, {40, 46, 52, 58, 63}};
}

// The title sequences fade their word in at (order, 2), out at (order, 3) and shrink it on the
// beats of the pattern's first half.
SequenceCues titleCues(uint32_t order)
{
    return {{order, 2}, {order, 3}, {8, 14, 20, 26, 31}};
}

// Along camera path A through mesh 1; from (10, 33) it fades to black while it keeps flying.
void firstFlight()
{
    setPalette6(texturePalette(1));
    loadMesh(1);
    fadeSetup(texturePalette(1), blackPalette());
    screenState.fadeSteps = 63;
    loadColourTable(1);
    sceneParameters.objectAngleA = 0;
    sceneParameters.objectAngleB = 0;
    selectCameraPath(sceneCameraPathA);
    resetFrameSteps();
    for (;;) {
        const uint32_t steps = stepsSince(14);
        if (steps > 0) {
            sceneParameters.lightAngleA = uint16_t(sceneParameters.lightAngleA + 35 * steps);
            sceneParameters.lightAngleB = uint16_t(sceneParameters.lightAngleB + 10 * steps);
            renderPathFrame(steps, true);
            present3DAndWait();
        }
        pollMusic();
        if (musicReached({10, 33})) {
            fadeStep1();
            if (screenState.fadeSteps == 0)
                return;
        }
    }
}

// The cloud of balls builds up ball by ball while it spins, fading in from black.
void ballCloud()
{
    ballSceneStart();
    do {
        ballScenePass();
        pollMusic();
    } while (!musicReached({14, 55}));
}

void flash()
{
    std::memset(backBuffer, 15, kVgaPixelBytes);
    showBackBuffer();
    waitRetrace();
    waitRetrace();
}

// Along camera path B through mesh 2, one record per 10 ms.
void secondFlight()
{
    setPalette6(texturePalette(2));
    loadColourTable(2);
    sceneParameters.objectAngleA = 0;
    sceneParameters.objectAngleB = 0;
    loadMesh(2);
    selectCameraPath(sceneCameraPathB);
    screenState.stepLast = runTimeMs(); // framesElapsed keeps its value
    do {
        const uint32_t steps = stepsSince(10);
        if (steps > 0) {
            sceneParameters.lightAngleA = uint16_t(sceneParameters.lightAngleA + 24 * steps);
            sceneParameters.lightAngleB = uint16_t(sceneParameters.lightAngleB + 8 * steps);
            renderPathFrame(steps, true);
            present3DAndWait();
        }
        pollMusic();
    } while (!musicReached({16, 55}));
}

// Mesh 3 spinning in front of a fixed viewer, fading in from black.
void spinningObject()
{
    fadeSetup(blackPalette(), texturePalette(3));
    screenState.fadeSteps = 63;
    loadMesh(3);
    sceneParameters.lightAngleA = 0;
    sceneParameters.lightAngleB = 0;
    sceneParameters.objectAngleA = 0;
    sceneParameters.objectAngleB = 256;
    loadColourTable(3);
    resetFrameSteps();
    do {
        const uint32_t steps = stepsSince(14);
        if (steps > 0) {
            renderObjectFrame(steps);
            sceneParameters.lightAngleA = uint16_t(sceneParameters.lightAngleA + 6); // per frame drawn
            fadeStep1();
            present3DAndWait();
        }
        pollMusic();
    } while (!musicReached({19, 0}));
}

// Path B again, through mesh 4; it draws on every pass and moves at least one step each time.
void fourthFlight()
{
    setPalette6(texturePalette(2));
    loadColourTable(2);
    sceneParameters.objectAngleA = 0;
    sceneParameters.objectAngleB = 0;
    sceneParameters.lightAngleA = 0;
    sceneParameters.lightAngleB = 0;
    loadMesh(4);
    selectCameraPath(sceneCameraPathB);
    screenState.stepLast = runTimeMs();
    do {
        const uint32_t steps = std::max(stepsSince(14), 1u);
        sceneParameters.lightAngleA = uint16_t(sceneParameters.lightAngleA + 6 * steps);
        sceneParameters.lightAngleB = uint16_t(sceneParameters.lightAngleB + 2 * steps);
        renderPathFrame(steps, true);
        present3DAndWait();
        pollMusic();
    } while (!musicReached({23, 0}));
}

void closingPicture()
{
    blackTwice(false);
    fadeSetup(blackPalette(), assetStore + assetClosingPaletteOffset);
    fadeStep1(); // with whatever steps the last fade left: nothing once it has finished
    std::memcpy(backBuffer, assetStore + assetPictures[assetClosingPicture].offset, kVgaPixelBytes);
    screenState.fadeSteps = 63;
    for (int step = 0; step < 63; ++step) {
        fadeStep1();
        showBackBuffer();
        idleSlice();
        waitRetrace();
    }
    holdMs(5500);
}

} // namespace

void startProductionRun(RunView view)
{
    if (!restoreAssetStoreForRun() ||
        !snapshotOrRestore(&engineParameterBlock, engineParameterBlockSize, 1) ||
        !snapshotOrRestore(&engineScratch, engineScratchSize, 2) ||
        !snapshotOrRestore(&engineWorkBuffers, engineWorkBuffersSize, 3))
        failRunStart();

    beginFramePacing(); // the meter reset, nothing paused, the first frame due now
    if (view == RunView::unseen)
        beginHiddenPacing(audioOutput.sampleRate);
    beginMusicPolling();
    screenState.stepLast = 0;
    screenState.framesElapsed = 0;
    resetVgaFrame();    // every colour entry and DAC register black

    std::memset(vgaFrame.pixels, 0, kVgaPixelBytes);
    clearAndShowTwice();

    sequenceState.animationFrame = 0;
    clearBallBuffers();
    loadBallObject();

    holdMs(1400); // the black lead-in
    if (!startRunMusic())
        failRunStart();
}

void playStage(uint32_t stage)
{
    switch (stage) {
    case 1: animationWindowFrom(1, {{0, 2}, {0, 3}, {8, 14, 20, 26, 31}}); break;
    case 2: titleSequence(titleSequencePictures[0], titleCues(1), TitlePolling::plain); break;
    case 5: titleSequence(titleSequencePictures[1], titleCues(2), TitlePolling::extraRowPoll); break;
    case 8: titleSequence(titleSequencePictures[2], titleCues(3), TitlePolling::plain); break;
    case 11: titleSequence(titleSequencePictures[3], titleCues(4), TitlePolling::plain); break;
    case 3: case 6: case 9: case 12: clearAndShow(); break;
    case 4: animationWindowFrom(35, windowCues(1)); break;
    case 7: animationWindowFrom(80, windowCues(2)); break;
    case 10: animationWindowFrom(119, windowCues(3)); break;
    case 13: animationWindowFrom(162, {{4, 34}, {4, 35}, {40, 46, 52, 52, 52}}); break;
    case 14: animationPlaying({4, 54}); break;
    case 15: setPalette6(assetStore + assetAnimationPaletteOffset); break;
    case 16: strobe(57); break;
    case 17: animationPlaying({5, 59}); break;
    case 18: strobe(62); break;
    case 19: animationPlaying({6, 59}); break;
    case 20: strobe(62); break;
    case 21: clearBackBuffer(); presentAndWait(); waitRetrace(); break;
    case 22: firstFlight(); break;
    case 23: blackTwice(false); break;
    case 24: ballCloud(); break;
    case 25: flash(); break;
    case 26: setPalette6(assetStore + assetCreditPaletteOffset); creditCards(); break;
    case 27: blackTwice(false); break;
    case 28: secondFlight(); break;
    case 29: blackTwice(true); break;
    case 30: spinningObject(); break;
    case 31: blackTwice(true); break;
    case 32: fourthFlight(); break;
    case 33: closingPicture(); break;
    case 34: stopRunMusic(); break;
    }
}

void playProduction()
{
    startProductionRun();
    for (uint32_t stage = 1; stage <= productionStageCount; ++stage) {
        if (stageStarted)
            stageStarted(stage);
        playStage(stage);
    }
}
