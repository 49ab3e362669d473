// art2d_test.cpp -- the 2D content is in the formats the engine reads and keeps the properties
// the routines rely on: the bevel's darker shades, anti-aliased words inside their pictures,
// cards whose edges vanish into colour 15, and bytes that do not change from build to build.
#include "demo/assets/asset_layout.h"
#include "tools/art2d/animation_palette.h"
#include "tools/art2d/art2d.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Perceived brightness of a palette entry, in 6-bit units times 10.
uint32_t luma(const ArtBytes& palette, uint32_t entry)
{
    return 3 * palette[3 * entry] + 6 * palette[3 * entry + 1] + palette[3 * entry + 2];
}

TEST(AnimationPalette, FourEntriesDownIsADarkerShadeAndTheBevelNeverBorrows)
{
    const ArtBytes palette = generateAnimationPalette();
    ASSERT_EQ(palette.size(), assetPaletteSize);
    for (uint8_t level : palette)
        ASSERT_LE(level, 63);
    for (uint32_t ramp = 0; ramp < 4; ++ramp)
        for (uint32_t k = 0; k < rampEntries; ++k) {
            const uint32_t entry = ramp * rampEntries + k;
            if (k < rampDarkEntries) {
                EXPECT_EQ(luma(palette, entry), 0u) << entry; // the bevel of the darkest used entries
                continue;
            }
            EXPECT_GE(luma(palette, entry), luma(palette, entry - 1)) << entry;
            if (k >= 20) { // clearly lit entries: p - 4 and p - 8 are visibly darker
                EXPECT_LT(luma(palette, entry - 8) + 4, luma(palette, entry)) << entry;
            }
        }
}

TEST(LanternAnimation, FramesUseLitEntriesOnlyAndKeepMoving)
{
    const ArtBytes frames = generateLanternAnimation();
    ASSERT_EQ(frames.size(), size_t(assetAnimationFrames) * assetAnimationFrameSize);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_GE(frames[i] % rampEntries, rampDarkEntries) << "pixel " << i << " would borrow in the bevel";
    // Every frame differs from the one before: nothing is a still presented as an animation.
    for (uint32_t frame = 1; frame < assetAnimationFrames; ++frame) {
        uint32_t changed = 0;
        for (uint32_t i = 0; i < assetAnimationFrameSize; ++i)
            changed += frames[frame * assetAnimationFrameSize + i] != frames[(frame - 1) * assetAnimationFrameSize + i];
        EXPECT_GE(changed, 20u) << "frame " << frame;
    }
    // Stored bottom row first: the hottest pixel, the flame's heart low in the lantern, lies in
    // the first half of the stored rows.
    const uint8_t* lastFrame = frames.data() + (assetAnimationFrames - 1) * assetAnimationFrameSize;
    uint32_t hottest = 0;
    uint8_t hottestIndex = 0;
    for (uint32_t i = 0; i < assetAnimationFrameSize; ++i)
        if (lastFrame[i] / rampEntries == uint32_t(AnimationRamp::fire) && lastFrame[i] > hottestIndex) {
            hottest = i;
            hottestIndex = lastFrame[i];
        }
    EXPECT_EQ(hottestIndex, rampEntries - 1);
    EXPECT_GE(hottest / assetAnimationWidth, 8u);
    EXPECT_LT(hottest / assetAnimationWidth, 25u);
}

TEST(TitleWords, EachPictureHoldsAnAntiAliasedWordInTheFireRamp)
{
    ASSERT_TRUE(art2dLetteringReady());
    for (uint32_t picture = 0; picture < 16; ++picture) {
        SCOPED_TRACE(picture);
        const AssetPicture& layout = assetPictures[picture];
        const ArtBytes pixels = generateTitlePicture(picture);
        ASSERT_EQ(pixels.size(), size_t(layout.width) * layout.height);
        std::set<uint8_t> levels;
        uint32_t ink = 0;
        for (uint8_t index : pixels) {
            ASSERT_TRUE(index == 0 || (index >= rampDarkEntries && index < rampEntries)) << int(index);
            levels.insert(index);
            ink += index != 0;
        }
        EXPECT_GE(levels.size(), 12u);           // edges in between, not two colours
        EXPECT_GT(ink, pixels.size() / 6);       // a word, not a speck
        EXPECT_LT(ink, pixels.size() * 9 / 10);  // and not a filled box
        EXPECT_EQ(generateTitlePicture(picture), pixels);
    }
}

TEST(CreditCards, CardsSitOnColour15AndTheirPaletteRampsFromIt)
{
    ASSERT_TRUE(art2dLetteringReady());
    const ArtBytes palette = generateCreditPalette();
    ASSERT_EQ(palette.size(), assetPaletteSize);
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(palette[3 * 16 + c], palette[3 * 15 + c]); // coverage 0 is the background itself
        EXPECT_EQ(palette[3 * 80 + c], palette[3 * 15 + c]);
    }
    for (uint32_t picture = 16; picture < 20; ++picture) {
        SCOPED_TRACE(picture);
        const AssetPicture& layout = assetPictures[picture];
        const ArtBytes pixels = generateCreditPicture(picture);
        ASSERT_EQ(pixels.size(), size_t(layout.width) * layout.height);
        uint32_t ink = 0;
        for (uint8_t index : pixels) {
            ASSERT_TRUE(index == 15 || (index >= 16 && index < 144)) << int(index);
            ink += index != 15;
        }
        EXPECT_GT(ink, pixels.size() / 20);
        for (uint32_t y = 0; y < layout.height; ++y) { // left and right edges vanish into the screen
            EXPECT_EQ(pixels[y * layout.width], 15);
            EXPECT_EQ(pixels[y * layout.width + layout.width - 1], 15);
        }
    }
}

TEST(ClosingPicture, PixelsAndAFullPaletteOfSixBitLevels)
{
    const ArtBytes item = generateClosingPicture();
    ASSERT_EQ(item.size(), 64000u + assetPaletteSize);
    for (uint32_t i = 64000; i < item.size(); ++i)
        ASSERT_LE(item[i], 63);
    std::set<uint8_t> used(item.begin(), item.begin() + 64000);
    EXPECT_GE(used.size(), 200u); // the gradients get most of the palette
    EXPECT_EQ(generateClosingPicture(), item);
}

} // namespace
