// lettering.h -- words rasterised with FreeType into anti-aliased coverage, for the word
// pictures, the credit cards and the closing picture.
//
// The fonts are DejaVu (fonts-dejavu-core 2.37, Bitstream Vera licence with DejaVu changes in
// the public domain; see tools/art2d/FONTS.md). So that the content block is the same on every
// machine, the font files and the FreeType version are checked against the ones the art was
// made with; letteringOpen() fails, naming what differs, when they do not match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class LetteringFont { serifBold, sansBold, sans };

// Coverage of one picture: 0 (empty) to 1 (inside a letter), row by row, top row first.
struct Coverage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<float> values;

    float at(uint32_t x, uint32_t y) const { return values[y * width + x]; }
};

// Loads the fonts; false with the reason in `error` when a font or FreeType is not the pinned one.
bool letteringOpen(std::string& error);
void letteringClose();

enum class Align { left, centre, right };

// Renders `text` as large as fits in width x height less `margin` on every side, keeping the
// font's proportions. Letters are spread apart by up to maxTrackingEm (of the font size) to fill
// a wide box. Hinting is off, so every size is the same outline scaled; edges are the exact area
// coverage of an 8 x 8 supersampled rendering.
Coverage letterBox(LetteringFont font, const std::string& text, uint32_t width, uint32_t height, float margin,
                   float maxTrackingEm, Align align = Align::centre);
