// art2d.h -- the content of the production's 2D part: the lantern animation and its palette, the
// title words, the credit cards and their palette, and the closing picture.
//
// Every generator is deterministic: the same fonts and FreeType (lettering.h) give the same
// bytes. A generator that cannot make its item (fonts missing or not the pinned ones) prints the
// reason and returns nothing, which the packer reports as an item of the wrong length.
#pragma once

#include <cstdint>
#include <vector>

using ArtBytes = std::vector<uint8_t>;

// 358 frames of 80 x 50, each stored bottom row first, in the animation palette.
ArtBytes generateLanternAnimation();
// Pictures 0 to 15: "nIMB", "PRESENTS", "CARBON", "LANTERN", each at its sequence's four sizes.
ArtBytes generateTitlePicture(uint32_t picture);
// Pictures 16 to 19 over colour 15, in the credit palette.
ArtBytes generateCreditPicture(uint32_t picture);
ArtBytes generateCreditPalette();
// Picture 20, 320 x 200, followed by its palette.
ArtBytes generateClosingPicture();

// Opens the pinned fonts once; false (after printing why) when they cannot be used.
bool art2dLetteringReady();
