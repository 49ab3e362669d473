// title_words.cpp -- the four words of the title sequences, each at its four sizes, glowing in
// the fire ramp of the animation palette.
#include "demo/assets/asset_layout.h"
#include "tools/art2d/animation_palette.h"
#include "tools/art2d/art2d.h"
#include "tools/art2d/lettering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const char* const titleWords[4] = {"nIMB", "PRESENTS", "CARBON", "LANTERN"};

// A soft glow around the letters: the coverage blurred by a small box filter applied twice.
std::vector<float> glowOf(const Coverage& letters, int32_t radius)
{
    std::vector<float> glow = letters.values, pass(glow.size());
    const int32_t w = int32_t(letters.width), h = int32_t(letters.height);
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                float sum = 0;
                for (int32_t d = -radius; d <= radius; ++d)
                    sum += glow[size_t(y) * w + std::clamp(x + d, 0, w - 1)];
                pass[size_t(y) * w + x] = sum / float(2 * radius + 1);
            }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                float sum = 0;
                for (int32_t d = -radius; d <= radius; ++d)
                    sum += pass[size_t(std::clamp(y + d, 0, h - 1)) * w + x];
                glow[size_t(y) * w + x] = sum / float(2 * radius + 1);
            }
    }
    return glow;
}

} // namespace

bool art2dLetteringReady()
{
    static int state = 0; // 0 not tried, 1 ready, 2 failed
    if (state == 0) {
        std::string error;
        state = letteringOpen(error) ? 1 : 2;
        if (state == 2)
            std::fprintf(stderr, "art2d: %s\n", error.c_str());
    }
    return state == 1;
}

ArtBytes generateTitlePicture(uint32_t picture)
{
    if (!art2dLetteringReady())
        return {};
    const AssetPicture& layout = assetPictures[picture];
    const uint32_t w = layout.width, h = layout.height;
    // Larger pictures leave room for the glow; the smallest use every row for the letters.
    const bool glowing = h >= 15;
    const float margin = glowing ? std::max(1.5f, float(h) * 0.1f) : 0.5f;
    const Coverage letters = letterBox(LetteringFont::serifBold, titleWords[picture / 4], w, h, margin, 0.45f);
    const std::vector<float> glow = glowing ? glowOf(letters, std::max<int32_t>(1, int32_t(h / 12))) : letters.values;

    ArtBytes pixels(size_t(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        // Hot along the top of the letters, deeper amber toward their feet.
        const float heat = 1.0f - 0.3f * float(y) / float(h - 1);
        for (uint32_t x = 0; x < w; ++x) {
            const float inside = std::pow(letters.at(x, y), 0.8f) * heat;
            const float halo = glowing ? glow[size_t(y) * w + x] * 0.32f : 0.0f;
            const float level = std::max(inside, halo);
            if (level >= 0.02f)
                pixels[size_t(y) * w + x] = animationIndex(AnimationRamp::fire, level);
        }
    }
    return pixels;
}
