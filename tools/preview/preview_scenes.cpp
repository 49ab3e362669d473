// preview_scenes.cpp -- the table of scenes fenn-preview knows.
#include "tools/preview/preview_scenes.h"

// Maps each scene name on the command line to the routine that plays it and the spacing of its
// sheet cells. Rows appear in this order in the --list output, and names must be unique because
// the lookup takes the first match. The last field applies when --every is not given; it is used
// as a divisor, so it must not be 0. Frame 0 is always sampled: 358 frames at a spacing of 20 give
// cells 0, 20 up to 340, 18 in all.
const PreviewScene previewScenes[] = {
    {"production", "the whole production, with the frame and song position where each stage begins", playWholeProduction, 700},
    {"palettes", "every palette of the content as 16 x 16 swatches, one frame each", playPalettes, 1},
    {"flight1", "the first 3D scene: through the knotted stone tunnel, fading out", playFlight1, 70},
    {"flight2", "the second 3D scene: the fast flight down the riveted duct", playFlight2, 70},
    {"balls", "the ball object: a lantern building itself ball by ball as it turns, one cell a second", playBalls, 70},
    {"lantern", "the third 3D scene: the lantern spinning in its light", playLanternScene, 70},
    {"flight4", "the fourth 3D scene: the long flight through the vaulted gallery", playFlight4, 70},
    {"animation", "the 358 animation frames in turn, one per frame, magnified and bevelled", playAnimationFrames, 20},
    {"opening-1", "animation window from frame 1, then the title sequence \"nIMB\"", playOpening1, 24},
    {"opening-2", "animation window from frame 35, then \"PRESENTS\" (the extra poll)", playOpening2, 24},
    {"opening-3", "animation window from frame 80, then \"CARBON\"", playOpening3, 24},
    {"opening-4", "animation window from frame 119, then \"LANTERN\"", playOpening4, 24},
    {"strobe", "the animation playing into the first strobe: 2 frames, then 3 black and 3 shown", playStrobe, 1},
    {"credits", "the flash in colour 15 and the four credit cards", playCreditCards, 6},
    {"closing", "the closing picture fading in from black, then held to the end", playClosingPicture, 40},
};
// Computed here because the header declares the array without a size; a new row is counted
// automatically.
const uint32_t previewSceneCount = sizeof previewScenes / sizeof previewScenes[0];
