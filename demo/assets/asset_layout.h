// asset_layout.h -- where every item of the unpacked content lies in the asset store.
//
// The store is one 2,410,756-byte region. No item carries a header with its own size or place:
// this table is the whole contract between the content pipeline (tools/assetpack), which lays
// the items out, and the engine, which addresses them by these offsets. Items follow each other
// without gaps in the order below. Pictures are raw 8-bit palette indices, row by row, top row
// first; palettes are 256 entries of three 6-bit levels (red, green, blue), 768 bytes.
#pragma once

#include <cstdint>

constexpr uint32_t assetStoreSize = 2410756;
constexpr uint32_t assetPaletteSize = 768;

// The soundtrack: an XM module.
constexpr uint32_t assetModuleOffset = 0;
constexpr uint32_t assetModuleSize = 281484;

// Pictures 0 to 20, indexed by picture number (their order in the store differs).
struct AssetPicture {
    uint32_t offset;
    uint16_t width;
    uint16_t height;
};
constexpr uint32_t assetPictureCount = 21;
constexpr AssetPicture assetPictures[assetPictureCount] = {
    {294565, 289, 39}, {305836, 205, 29}, {311781, 121, 15}, {313596, 77, 12},    // title 1
    {281484, 263, 23}, {287533, 204, 18}, {291205, 158, 15}, {293575, 110, 9},    // title 2
    {330062, 249, 30}, {337532, 209, 25}, {342757, 146, 16}, {345093, 96, 12},    // title 3
    {314520, 253, 32}, {322616, 181, 24}, {326960, 126, 17}, {329102, 80, 12},    // title 4
    {346245, 92, 21},  {348177, 320, 35}, {359377, 81, 33},  {362050, 320, 49},   // credit cards
    {377730, 320, 200},                                                           // closing picture
};
constexpr uint32_t assetClosingPicture = 20;
// The closing picture's palette follows its pixels.
constexpr uint32_t assetClosingPaletteOffset = 377730 + 64000;

// Textures 1 to 3 (index 0 unused): 256 x 256 texels of 0 to 31, then the texture's palette.
constexpr uint32_t assetTextureSide = 256;
constexpr uint32_t assetTexelsSize = assetTextureSide * assetTextureSide;
constexpr uint32_t assetTextureSize = assetTexelsSize + assetPaletteSize;
constexpr uint32_t assetTextureOffsets[4] = {0, 442498, 516994, 591490};
// Colour tables 1 to 3 (index 0 unused): 256 shade rows of 32 palette indices, one per texel value.
constexpr uint32_t assetColourTableSize = 8192;
constexpr uint32_t assetColourTableOffsets[4] = {0, 508802, 583298, 657794};

constexpr uint32_t assetCurveSize = 256;
constexpr uint32_t assetLightCurveOffset = 665986;   // light intensity to vertex shade
constexpr uint32_t assetShadeCurveOffset = 666242;   // vertex shade to colour-table row

constexpr uint32_t assetBallPaletteOffset = 666498;
constexpr uint32_t assetAnimationPaletteOffset = 667266;   // also the title sequences'
constexpr uint32_t assetCreditPaletteOffset = 668034;

// One full turn in 1,024 steps, signed 16-bit, scaled by 256.
constexpr uint32_t assetTrigEntries = 1024;
constexpr uint32_t assetSineOffset = 668802;
constexpr uint32_t assetCosineOffset = 670850;
constexpr uint32_t assetUnusedOffset = 672898;
constexpr uint32_t assetUnusedSize = 2;

// Meshes 1 to 4 (index 0 unused).
constexpr uint32_t assetMeshOffsets[5] = {0, 672900, 723796, 742612, 766558};
constexpr uint32_t assetMeshSizes[5] = {0, 50896, 18816, 23946, 46652};

// Camera paths: records of nine signed 16-bit values.
constexpr uint32_t assetCameraRecordSize = 18;
constexpr uint32_t assetCameraPathAOffset = 813210;
constexpr uint32_t assetCameraPathARecords = 3023;
constexpr uint32_t assetCameraPathBOffset = 867624;
constexpr uint32_t assetCameraPathBRecords = 5828;

constexpr uint32_t assetBallObjectOffset = 972528;
constexpr uint32_t assetBallObjectSize = 6228;

// 358 frames of 80 x 50, each stored bottom row first.
constexpr uint32_t assetAnimationOffset = 978756;
constexpr uint32_t assetAnimationFrames = 358;
constexpr uint32_t assetAnimationWidth = 80;
constexpr uint32_t assetAnimationHeight = 50;
constexpr uint32_t assetAnimationFrameSize = assetAnimationWidth * assetAnimationHeight;

static_assert(assetAnimationOffset + assetAnimationFrames * assetAnimationFrameSize == assetStoreSize,
              "the animation is the last item and ends the store");
