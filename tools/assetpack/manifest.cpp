// manifest.cpp -- the asset store's items in store order.
#include "tools/assetpack/manifest.h"

#include "demo/assets/asset_layout.h"
#include "tools/ballart/ballart.h"
#include "tools/songgen/soundtrack.h"

namespace {

constexpr const char* sequencesIssue = "2D sequences: animation, titles and credit cards";
constexpr const char* scenesIssue = "3D scenes and ball object";

template <uint32_t number>
Bytes picture() { return generatePlaceholderPicture(number); }
template <uint32_t number>
Bytes texture() { return generatePlaceholderTexture(number); }
template <uint32_t number>
Bytes colourTable() { return generatePlaceholderColourTable(number); }
template <uint32_t number>
Bytes mesh() { return generatePlaceholderMesh(number); }
template <uint32_t hue>
Bytes palette() { return generateRampPalette(hue); }

Bytes cameraPathA() { return generatePlaceholderCameraPath(assetCameraPathARecords, 8); }
Bytes cameraPathB() { return generatePlaceholderCameraPath(assetCameraPathBRecords, 5); }

template <uint32_t n>
constexpr ManifestItem pictureItem(const char* name, const char* issue) {
    return {name, assetPictures[n].offset, uint32_t(assetPictures[n].width) * assetPictures[n].height, picture<n>,
            issue};
}

}  // namespace

const std::vector<ManifestItem>& assetManifest() {
    static const std::vector<ManifestItem> items = {
        {"soundtrack module", assetModuleOffset, assetModuleSize, composeSoundtrack, nullptr},
        pictureItem<4>("picture 4", sequencesIssue),
        pictureItem<5>("picture 5", sequencesIssue),
        pictureItem<6>("picture 6", sequencesIssue),
        pictureItem<7>("picture 7", sequencesIssue),
        pictureItem<0>("picture 0", sequencesIssue),
        pictureItem<1>("picture 1", sequencesIssue),
        pictureItem<2>("picture 2", sequencesIssue),
        pictureItem<3>("picture 3", sequencesIssue),
        pictureItem<12>("picture 12", sequencesIssue),
        pictureItem<13>("picture 13", sequencesIssue),
        pictureItem<14>("picture 14", sequencesIssue),
        pictureItem<15>("picture 15", sequencesIssue),
        pictureItem<8>("picture 8", sequencesIssue),
        pictureItem<9>("picture 9", sequencesIssue),
        pictureItem<10>("picture 10", sequencesIssue),
        pictureItem<11>("picture 11", sequencesIssue),
        pictureItem<16>("picture 16", sequencesIssue),
        pictureItem<17>("picture 17", sequencesIssue),
        pictureItem<18>("picture 18", sequencesIssue),
        pictureItem<19>("picture 19", sequencesIssue),
        {"picture 20 and its palette", assetPictures[assetClosingPicture].offset, 64000 + assetPaletteSize,
         generateClosingPicture, sequencesIssue},
        {"texture 1 and its palette", assetTextureOffsets[1], assetTextureSize, texture<1>, scenesIssue},
        {"colour table 1", assetColourTableOffsets[1], assetColourTableSize, colourTable<1>, scenesIssue},
        {"texture 2 and its palette", assetTextureOffsets[2], assetTextureSize, texture<2>, scenesIssue},
        {"colour table 2", assetColourTableOffsets[2], assetColourTableSize, colourTable<2>, scenesIssue},
        {"texture 3 and its palette", assetTextureOffsets[3], assetTextureSize, texture<3>, scenesIssue},
        {"colour table 3", assetColourTableOffsets[3], assetColourTableSize, colourTable<3>, scenesIssue},
        {"light curve", assetLightCurveOffset, assetCurveSize, generateIdentityCurve, scenesIssue},
        {"shade curve", assetShadeCurveOffset, assetCurveSize, generateIdentityCurve, scenesIssue},
        {"ball palette", assetBallPaletteOffset, assetPaletteSize, generateBallPalette, nullptr},
        {"animation and title palette", assetAnimationPaletteOffset, assetPaletteSize, palette<3>, sequencesIssue},
        {"credit card palette", assetCreditPaletteOffset, assetPaletteSize, palette<5>, sequencesIssue},
        {"sine table", assetSineOffset, 2 * assetTrigEntries, generateSineTable, nullptr},
        {"cosine table", assetCosineOffset, 2 * assetTrigEntries, generateCosineTable, nullptr},
        {"unused bytes", assetUnusedOffset, assetUnusedSize, generateUnusedBytes, nullptr},
        {"mesh 1", assetMeshOffsets[1], assetMeshSizes[1], mesh<1>, scenesIssue},
        {"mesh 2", assetMeshOffsets[2], assetMeshSizes[2], mesh<2>, scenesIssue},
        {"mesh 3", assetMeshOffsets[3], assetMeshSizes[3], mesh<3>, scenesIssue},
        {"mesh 4", assetMeshOffsets[4], assetMeshSizes[4], mesh<4>, scenesIssue},
        {"camera path A", assetCameraPathAOffset, assetCameraPathARecords * assetCameraRecordSize, cameraPathA,
         scenesIssue},
        {"camera path B", assetCameraPathBOffset, assetCameraPathBRecords * assetCameraRecordSize, cameraPathB,
         scenesIssue},
        {"ball object", assetBallObjectOffset, assetBallObjectSize, generateBallObject, nullptr},
        {"animation", assetAnimationOffset, assetAnimationFrames * assetAnimationFrameSize,
         generatePlaceholderAnimation, sequencesIssue},
    };
    return items;
}
