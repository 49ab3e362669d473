// credit_cards_art.cpp -- the four credit cards and their palette: charcoal handles and rust
// roles on lantern-lit parchment, colour 15.
//
// The cards are laid on a screen already filled with colour 15, so every card's background is
// exactly that colour and its edges vanish. Each ramp of the palette runs from the parchment to
// one ink, so a letter's edge coverage picks the in-between entry directly.
#include "demo/assets/asset_layout.h"
#include "tools/art2d/art2d.h"
#include "tools/art2d/lettering.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr uint8_t creditBackground = 15;
constexpr uint32_t inkRamp = 16;  // 64 entries: parchment to charcoal
constexpr uint32_t rustRamp = 80; // 64 entries: parchment to rust
constexpr float parchment[3] = {50, 41, 28};
constexpr float charcoal[3] = {5, 4, 4};
constexpr float rust[3] = {40, 12, 4};

struct Text {
    LetteringFont font;
    const char* text;
    uint32_t x, y, width, height; // box within the card
    float margin;
    float maxTrackingEm;
    Align align;
    uint32_t ramp;
};

struct Rule {
    uint32_t row;
    uint32_t from, to; // columns; the ends fade over 40 pixels
};

struct CardArt {
    std::vector<Text> texts;
    std::vector<Rule> rules;
};

const CardArt cardArt[4] = {
    {{{LetteringFont::sans, "code", 2, 4, 29, 14, 1, 0, Align::right, rustRamp},
      {LetteringFont::sansBold, "Quill", 32, 0, 60, 21, 1, 0, Align::left, inkRamp}},
     {}},
    {{{LetteringFont::sans, "graphics", 8, 12, 112, 15, 1, 0, Align::right, rustRamp},
      {LetteringFont::sansBold, "Ashgrove", 126, 2, 186, 31, 1.5f, 0.04f, Align::left, inkRamp}},
     {{0, 8, 311}, {34, 8, 311}}},
    {{{LetteringFont::sans, "music", 2, 0, 77, 12, 1, 0.1f, Align::centre, rustRamp},
      {LetteringFont::sansBold, "Tallow", 2, 11, 77, 22, 1, 0, Align::centre, inkRamp}},
     {}},
    {{{LetteringFont::sans, "3D and design", 0, 3, 320, 13, 1, 0.12f, Align::centre, rustRamp},
      {LetteringFont::sansBold, "Sable", 0, 16, 320, 31, 1, 0.16f, Align::centre, inkRamp}},
     {{0, 60, 259}, {48, 60, 259}}},
};

uint8_t rampEntry(uint32_t ramp, float coverage)
{
    return uint8_t(ramp + uint32_t(std::lround(std::clamp(coverage, 0.0f, 1.0f) * 63)));
}

} // namespace

ArtBytes generateCreditPalette()
{
    ArtBytes palette(assetPaletteSize, 0);
    auto set = [&](uint32_t entry, const float* colour) {
        for (uint32_t c = 0; c < 3; ++c)
            palette[3 * entry + c] = uint8_t(std::lround(colour[c]));
    };
    set(creditBackground, parchment);
    for (uint32_t k = 0; k < 64; ++k) {
        const float t = float(k) / 63;
        float ink[3], accent[3];
        for (uint32_t c = 0; c < 3; ++c) {
            ink[c] = parchment[c] + t * (charcoal[c] - parchment[c]);
            accent[c] = parchment[c] + t * (rust[c] - parchment[c]);
        }
        set(inkRamp + k, ink);
        set(rustRamp + k, accent);
    }
    return palette;
}

ArtBytes generateCreditPicture(uint32_t picture)
{
    if (!art2dLetteringReady())
        return {};
    const AssetPicture& layout = assetPictures[picture];
    const CardArt& art = cardArt[picture - 16];
    const uint32_t w = layout.width, h = layout.height;
    std::vector<float> strongest(size_t(w) * h, 0.0f);
    ArtBytes pixels(size_t(w) * h, creditBackground);
    auto lay = [&](uint32_t x, uint32_t y, float coverage, uint32_t ramp) {
        float& best = strongest[size_t(y) * w + x];
        if (coverage > best && coverage >= 1.0f / 126) {
            best = coverage;
            pixels[size_t(y) * w + x] = rampEntry(ramp, coverage);
        }
    };
    for (const Text& text : art.texts) {
        const Coverage letters =
            letterBox(text.font, text.text, text.width, text.height, text.margin, text.maxTrackingEm, text.align);
        for (uint32_t y = 0; y < text.height; ++y)
            for (uint32_t x = 0; x < text.width; ++x)
                lay(text.x + x, text.y + y, letters.at(x, y), text.ramp);
    }
    for (const Rule& rule : art.rules)
        for (uint32_t x = rule.from; x <= rule.to; ++x) {
            const float fade = std::min({1.0f, float(x - rule.from) / 40, float(rule.to - x) / 40});
            lay(x, rule.row, 0.55f * fade, rustRamp);
        }
    return pixels;
}
