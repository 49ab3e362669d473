// preview_scenes.cpp -- the table of scenes fenn-preview knows.
#include "tools/preview/preview_scenes.h"

const PreviewScene previewScenes[] = {
    {"palettes", "every palette of the content as 16 x 16 swatches, one frame each", playPalettes, 1},
    {"balls", "the ball object: a lantern building itself ball by ball as it turns, one cell a second", playBalls, 70},
};
const uint32_t previewSceneCount = sizeof previewScenes / sizeof previewScenes[0];
