// manifest.cpp -- the asset store's items in store order.
#include "tools/assetpack/manifest.h"

#include "demo/assets/asset_layout.h"
#include "tools/art2d/animation_palette.h"
#include "tools/art2d/art2d.h"
#include "tools/ballart/ballart.h"
#include "tools/songgen/soundtrack.h"
#include "tools/world3d/world3d.h"

namespace {

// Ties each stretch of the asset store to the function that makes its bytes. The generators for
// numbered content take a number, while a manifest entry holds a plain function pointer without
// arguments, so these templates fix the number at compile time and give each number a function of
// its own. pictureItem() picks between two of them and takes offset and size from the layout.
// Nothing is generated here: buildAssetStore() calls the pointers later, one by one.
template <uint32_t number>
Bytes titlePicture() { return generateTitlePicture(number); }
template <uint32_t number>
Bytes creditPicture() { return generateCreditPicture(number); }
template <uint32_t number>
Bytes texture() { return generateWorldTexture(number); }
template <uint32_t number>
Bytes colourTable() { return generateWorldColourTable(number); }
template <uint32_t number>
Bytes mesh() { return generateWorldMesh(number); }

template <uint32_t n>
constexpr ManifestItem pictureItem(const char* name) {
    // Pictures 0 to 15 are four words at four sizes each, and generateTitlePicture() finds its
    // word as n / 4: picture 7 gives word 1. From 16 on that division would run past the four
    // words, so the credit generator takes over.
    constexpr Bytes (*generate)() = n < 16 ? titlePicture<n> : creditPicture<n>;
    // One byte per pixel, the length generateTitlePicture() returns on success; no palette is
    // counted in.
    return {name, assetPictures[n].offset, uint32_t(assetPictures[n].width) * assetPictures[n].height, generate};
}

}  // namespace

const std::vector<ManifestItem>& assetManifest() {
    // The sequence follows the offsets, not the picture numbers: buildAssetStore() appends in this
    // order and stops at the first offset that differs from the bytes so far, so swapping entries
    // fails the build. Resizing an item also shifts the offsets that the layout must give to those
    // after it.
    static const std::vector<ManifestItem> items = {
        {"soundtrack module", assetModuleOffset, assetModuleSize, composeSoundtrack},
        pictureItem<4>("picture 4"),
        pictureItem<5>("picture 5"),
        pictureItem<6>("picture 6"),
        pictureItem<7>("picture 7"),
        pictureItem<0>("picture 0"),
        pictureItem<1>("picture 1"),
        pictureItem<2>("picture 2"),
        pictureItem<3>("picture 3"),
        pictureItem<12>("picture 12"),
        pictureItem<13>("picture 13"),
        pictureItem<14>("picture 14"),
        pictureItem<15>("picture 15"),
        pictureItem<8>("picture 8"),
        pictureItem<9>("picture 9"),
        pictureItem<10>("picture 10"),
        pictureItem<11>("picture 11"),
        pictureItem<16>("picture 16"),
        pictureItem<17>("picture 17"),
        pictureItem<18>("picture 18"),
        pictureItem<19>("picture 19"),
        {"picture 20 and its palette", assetPictures[assetClosingPicture].offset, 64000 + assetPaletteSize,
         generateClosingPicture},
        {"texture 1 and its palette", assetTextureOffsets[1], assetTextureSize, texture<1>},
        {"colour table 1", assetColourTableOffsets[1], assetColourTableSize, colourTable<1>},
        {"texture 2 and its palette", assetTextureOffsets[2], assetTextureSize, texture<2>},
        {"colour table 2", assetColourTableOffsets[2], assetColourTableSize, colourTable<2>},
        {"texture 3 and its palette", assetTextureOffsets[3], assetTextureSize, texture<3>},
        {"colour table 3", assetColourTableOffsets[3], assetColourTableSize, colourTable<3>},
        {"light curve", assetLightCurveOffset, assetCurveSize, generateLightCurve},
        {"shade curve", assetShadeCurveOffset, assetCurveSize, generateShadeCurve},
        {"ball palette", assetBallPaletteOffset, assetPaletteSize, generateBallPalette},
        {"animation and title palette", assetAnimationPaletteOffset, assetPaletteSize, generateAnimationPalette},
        {"credit card palette", assetCreditPaletteOffset, assetPaletteSize, generateCreditPalette},
        {"sine table", assetSineOffset, 2 * assetTrigEntries, generateSineTable},
        {"cosine table", assetCosineOffset, 2 * assetTrigEntries, generateCosineTable},
        {"unused bytes", assetUnusedOffset, assetUnusedSize, generateUnusedBytes},
        {"mesh 1", assetMeshOffsets[1], assetMeshSizes[1], mesh<1>},
        {"mesh 2", assetMeshOffsets[2], assetMeshSizes[2], mesh<2>},
        {"mesh 3", assetMeshOffsets[3], assetMeshSizes[3], mesh<3>},
        {"mesh 4", assetMeshOffsets[4], assetMeshSizes[4], mesh<4>},
        {"camera path A", assetCameraPathAOffset, assetCameraPathARecords * assetCameraRecordSize, generateCameraPathA},
        {"camera path B", assetCameraPathBOffset, assetCameraPathBRecords * assetCameraRecordSize, generateCameraPathB},
        {"ball object", assetBallObjectOffset, assetBallObjectSize, generateBallObject},
        {"animation", assetAnimationOffset, assetAnimationFrames * assetAnimationFrameSize,
         generateLanternAnimation},
    };
    // Built on the first call and kept until the program ends, so the reference stays valid and
    // later calls return the same list.
    return items;
}
