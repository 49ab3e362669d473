// preview_scenes.cpp -- the table of scenes fenn-preview knows.
#include "tools/preview/preview_scenes.h"

const PreviewScene previewScenes[] = {
    {"palettes", "every palette of the content as 16 x 16 swatches, one frame each", playPalettes, 1},
    {"flight1", "the first 3D scene: through the knotted stone tunnel, fading out", playFlight1, 70},
    {"flight2", "the second 3D scene: the fast flight down the riveted duct", playFlight2, 70},
    {"lantern", "the third 3D scene: the lantern spinning in its light", playLanternScene, 70},
    {"flight4", "the fourth 3D scene: the long flight through the vaulted gallery", playFlight4, 70},
};
const uint32_t previewSceneCount = sizeof previewScenes / sizeof previewScenes[0];
