// asset_store_test.cpp -- the store's layout, the packed block, the snapshots and the per-run
// palette adjustment.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "demo/assets/asset_store.h"
#include "demo/assets/compression_container.h"
#include "demo/assets/engine_regions.h"
#include "tools/assetpack/lzms_packer.h"
#include "tools/assetpack/manifest.h"
#include "tools/assetpack/store_builder.h"

namespace {

// The published layout of the asset store, written out independently of asset_layout.h.
struct LayoutRow {
    // Both count in bytes from the start of the store.
    uint32_t offset, length;
    // Compared as text with the manifest's name, so renaming an item there means changing this
    // string as well.
    const char* item;
};
// The rows are in store order and leave no gaps: each offset is the previous offset plus the
// previous length, as in 281484 + 6049 = 287533 for picture 5. A changed length therefore moves
// every later row. The two unused bytes have a row of their own to keep this true.
const LayoutRow publishedLayout[] = {
    {0, 281484, "soundtrack module"},   {281484, 6049, "picture 4"},    {287533, 3672, "picture 5"},
    {291205, 2370, "picture 6"},        {293575, 990, "picture 7"},     {294565, 11271, "picture 0"},
    {305836, 5945, "picture 1"},        {311781, 1815, "picture 2"},    {313596, 924, "picture 3"},
    {314520, 8096, "picture 12"},       {322616, 4344, "picture 13"},   {326960, 2142, "picture 14"},
    {329102, 960, "picture 15"},        {330062, 7470, "picture 8"},    {337532, 5225, "picture 9"},
    {342757, 2336, "picture 10"},       {345093, 1152, "picture 11"},   {346245, 1932, "picture 16"},
    {348177, 11200, "picture 17"},      {359377, 2673, "picture 18"},   {362050, 15680, "picture 19"},
    {377730, 64768, "picture 20 and its palette"},                      {442498, 66304, "texture 1 and its palette"},
    {508802, 8192, "colour table 1"},   {516994, 66304, "texture 2 and its palette"},
    {583298, 8192, "colour table 2"},   {591490, 66304, "texture 3 and its palette"},
    {657794, 8192, "colour table 3"},   {665986, 256, "light curve"},   {666242, 256, "shade curve"},
    {666498, 768, "ball palette"},      {667266, 768, "animation and title palette"},
    {668034, 768, "credit card palette"},                               {668802, 2048, "sine table"},
    {670850, 2048, "cosine table"},     {672898, 2, "unused bytes"},    {672900, 50896, "mesh 1"},
    {723796, 18816, "mesh 2"},          {742612, 23946, "mesh 3"},      {766558, 46652, "mesh 4"},
    {813210, 54414, "camera path A"},   {867624, 104904, "camera path B"},
    {972528, 6228, "ball object"},      {978756, 1432000, "animation"},
};

TEST(AssetLayout, ManifestMatchesThePublishedTable) {
    const auto& manifest = assetManifest();
    // Has to stop the test on a mismatch, since the loop indexes publishedLayout by the manifest's
    // length.
    ASSERT_EQ(manifest.size(), std::size(publishedLayout));
    for (size_t i = 0; i < manifest.size(); i++) {
        SCOPED_TRACE(publishedLayout[i].item);
        EXPECT_STREQ(manifest[i].name, publishedLayout[i].item);
        EXPECT_EQ(manifest[i].offset, publishedLayout[i].offset);
        EXPECT_EQ(manifest[i].size, publishedLayout[i].length);
    }
    // The animation is the last row, so its end is the size of the whole store: 978756 + 1432000 =
    // 2410756.
    const LayoutRow& last = publishedLayout[std::size(publishedLayout) - 1];
    EXPECT_EQ(last.offset + last.length, 2410756u);
    EXPECT_EQ(assetStoreSize, 2410756u);
}

// Each part damages a fresh copy of the manifest in one place and expects the error text to name
// the item at fault, not merely a refusal.
TEST(AssetLayout, PackerRefusesAnItemOutOfPlaceOrOfWrongLength) {
    std::vector<ManifestItem> items = assetManifest();
    std::string error;
    Bytes store;
    // Only the size changes, from 11271 to 11272. The offset of picture 1 stays at 305836 and no
    // longer meets the end of picture 0, yet the message has to name picture 0.
    items[5].size += 1;   // picture 0 one byte too long for its generator
    EXPECT_FALSE(buildAssetStore(items, store, error));
    EXPECT_NE(error.find("picture 0"), std::string::npos) << error;

    items = assetManifest();
    // Picture 5 ends at 291205, so a start at 291206 would leave a gap of one byte.
    items[3].offset += 1;   // picture 6 placed one byte late
    EXPECT_FALSE(buildAssetStore(items, store, error));
    EXPECT_NE(error.find("picture 6"), std::string::npos) << error;

    items = assetManifest();
    // Without the animation the items end at 978756. No single item is wrong then, so the message
    // is searched for the expected total instead.
    items.pop_back();       // the store would end early
    EXPECT_FALSE(buildAssetStore(items, store, error));
    EXPECT_NE(error.find("2410756"), std::string::npos) << error;
}

// Uses EXPECT because the ASSERT macros return without a value and so work only in void functions.
// After a failure the caller still goes on with whatever the builder left in the store.
Bytes builtStore() {
    Bytes store;
    std::string error;
    EXPECT_TRUE(buildAssetStore(assetManifest(), store, error)) << error;
    return store;
}

// A file that cannot be opened gives an empty result, not an error, so the caller has to check for
// that. Binary mode keeps Windows from translating line ends inside the block.
Bytes readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The block the build embedded (FENN_CONTENT_BLOCK_FILE) is what packing the same sources gives
// again, and it unpacks to the store.
TEST(ContentBlock, IsReproducibleAndUnpacksToTheStore) {
    const Bytes store = builtStore();
    Bytes again;
    // The block size equals the whole store, which makes a single block. The build's packing must
    // use the same block size, or the two containers differ even for equal contents.
    ASSERT_TRUE(packLzmsContainer(store.data(), store.size(), store.size(), again));
    const Bytes built = readFile(FENN_CONTENT_BLOCK_FILE);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built, again);
    // The decoder writes into the global assetStore, which the comparison below reads.
    ASSERT_TRUE(unpackAssetsWithOwnDecoder(built.data(), built.size()));
    EXPECT_EQ(0, std::memcmp(assetStore, store.data(), store.size()));
}

// A block that announces one byte less or more than the store is refused.
TEST(ContentBlock, UnpackingRefusesAStoreOfAnyOtherSize) {
    const Bytes store = builtStore();
    for (size_t size : {size_t(assetStoreSize - 1), size_t(assetStoreSize + 1)}) {
        Bytes data = store;
        // Drops the last byte or appends one 0x5A. The container is packed from the resized data
        // and is well formed, so its announced size is what has to cause the refusal.
        data.resize(size, 0x5A);
        Bytes container;
        ASSERT_TRUE(packLzmsContainer(data.data(), data.size(), data.size(), container));
        EXPECT_FALSE(unpackAssetsWithOwnDecoder(container.data(), container.size())) << size;
    }
}

// ---- Snapshots ----------------------------------------------------------------------------------

class Snapshots : public testing::Test {
protected:
    // The snapshots outlive a test. Without the release, a later test using the same index with
    // another size would be refused, and one with the same size would get old bytes back.
    void TearDown() override { releaseAssetSnapshots(); }
};

TEST_F(Snapshots, FirstCallKeepsTheRegionLaterCallsRestoreIt) {
    uint8_t region[100];
    for (int i = 0; i < 100; i++) region[i] = uint8_t(i);
    ASSERT_TRUE(snapshotOrRestore(region, sizeof region, 2));
    std::memset(region, 0xEE, sizeof region);
    ASSERT_TRUE(snapshotOrRestore(region, sizeof region, 2));
    for (int i = 0; i < 100; i++) ASSERT_EQ(region[i], i);
    // A second change is undone as well: the snapshot is not retaken.
    region[7] = 0;
    ASSERT_TRUE(snapshotOrRestore(region, sizeof region, 2));
    EXPECT_EQ(region[7], 7);
}

TEST_F(Snapshots, RefusesIndexFourAndAResizedRegion) {
    uint8_t region[16] = {};
    // The indices in use run from 0 to 3, one for each region in startRun, so 4 is the first one
    // outside.
    EXPECT_FALSE(snapshotOrRestore(region, sizeof region, 4));
    ASSERT_TRUE(snapshotOrRestore(region, 8, 1));
    EXPECT_FALSE(snapshotOrRestore(region, 16, 1));   // would read past the 8-byte copy
    // The refused call must leave the 8-byte snapshot usable.
    EXPECT_TRUE(snapshotOrRestore(region, 8, 1));
}

TEST_F(Snapshots, EmptyRegionAndReleaseTwice) {
    uint8_t byte = 9;
    // A size of 0 succeeds both as the first call and as a restore, and the byte stays as it was.
    EXPECT_TRUE(snapshotOrRestore(&byte, 0, 3));
    EXPECT_TRUE(snapshotOrRestore(&byte, 0, 3));
    EXPECT_EQ(byte, 9);
    releaseAssetSnapshots();
    releaseAssetSnapshots();
    // Index 3 was last used with size 0. Size 1 is accepted now because the release forgets the
    // size along with the copy.
    byte = 4;                                         // after a release the next call snapshots
    EXPECT_TRUE(snapshotOrRestore(&byte, 1, 3));
    byte = 5;
    EXPECT_TRUE(snapshotOrRestore(&byte, 1, 3));
    EXPECT_EQ(byte, 4);
}

// ---- Palette adjustment -------------------------------------------------------------------------

TEST(PaletteCurves, SpotValues) {
    struct Case {
        uint8_t level, underA, underB;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 2, 1}, Case{2, 3, 3}, Case{40, 42, 41}, Case{63, 63, 63}}) {
        EXPECT_EQ(paletteCurveA[c.level], c.underA) << int(c.level);
        EXPECT_EQ(paletteCurveB[c.level], c.underB) << int(c.level);
    }
    // Comparing neighbours shows that a curve keeps the order of levels: a brighter input never
    // ends below a darker one. The loop starts at 1 because level 0 has no neighbour below it.
    for (uint32_t level = 1; level < paletteCurveSize; level++) {   // brightening, never darker
        EXPECT_GE(paletteCurveA[level], paletteCurveA[level - 1]);
        EXPECT_GE(paletteCurveB[level], paletteCurveB[level - 1]);
    }
}

// One run of the production as far as this module goes: restore (or snapshot), then adjust.
void startRun() {
    // The snapshots must come before the adjustment. Taken afterwards, the first one would hold
    // adjusted palettes, and each further run would brighten them again. Every region keeps its
    // own index, since a snapshot is restored only at the size it was taken with.
    ASSERT_TRUE(snapshotOrRestore(assetStore, assetStoreSize, 0));
    ASSERT_TRUE(snapshotOrRestore(&engineParameterBlock, engineParameterBlockSize, 1));
    ASSERT_TRUE(snapshotOrRestore(&engineScratch, engineScratchSize, 2));
    ASSERT_TRUE(snapshotOrRestore(&engineWorkBuffers, engineWorkBuffersSize, 3));
    adjustPalettesForRun();
}

class PaletteRuns : public testing::Test {
protected:
    void SetUp() override {
        // Every palette starts with the levels 0..63 in turn, so each component's path is known.
        for (uint32_t i = 0; i < assetStoreSize; i++) assetStore[i] = uint8_t(i % 64);
        // Refilled because the first loop counts from the start of the store: a palette at offset
        // 666498 would begin with level 2. Now component i holds i % 64 in each of them. A
        // texture's palette lies directly behind its texels.
        for (uint32_t p : {assetAnimationPaletteOffset, assetCreditPaletteOffset, assetBallPaletteOffset,
                           assetClosingPaletteOffset, assetTextureOffsets[1] + assetTexelsSize,
                           assetTextureOffsets[2] + assetTexelsSize, assetTextureOffsets[3] + assetTexelsSize})
            for (uint32_t i = 0; i < assetPaletteSize; i++) assetStore[p + i] = uint8_t(i % 64);
    }
    void TearDown() override { releaseAssetSnapshots(); }
};

// Feeds each result back into the curve. Level 1 taken twice through curve A gives 2 and then 3;
// zero times returns the level unchanged.
uint8_t through(const uint8_t* curve, uint8_t level, int times) {
    while (times-- > 0) level = curve[level];
    return level;
}

TEST_F(PaletteRuns, EachPaletteTakesItsCurvesTheRightNumberOfTimes) {
    startRun();
    struct Case {
        const char* name;
        uint32_t offset;
        const uint8_t* curve;
        int times;
    };
    // The three passes of texture 1 build on each other, so its expected value is curve B of curve
    // B of curve B, not one lookup scaled up.
    const Case cases[] = {
        {"animation and titles", assetAnimationPaletteOffset, paletteCurveA, 1},
        {"credit cards", assetCreditPaletteOffset, paletteCurveA, 1},
        {"ball", assetBallPaletteOffset, paletteCurveA, 1},
        {"closing picture", assetClosingPaletteOffset, paletteCurveA, 1},
        {"texture 3", assetTextureOffsets[3] + assetTexelsSize, paletteCurveA, 1},
        {"texture 1", assetTextureOffsets[1] + assetTexelsSize, paletteCurveB, 3},
        {"texture 2", assetTextureOffsets[2] + assetTexelsSize, paletteCurveB, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < assetPaletteSize; i++)
            ASSERT_EQ(assetStore[c.offset + i], through(c.curve, uint8_t(i % 64), c.times)) << "component " << i;
    }
    // Bytes outside the palettes are untouched (the texels just before texture 1's palette).
    EXPECT_EQ(assetStore[assetTextureOffsets[1] + assetTexelsSize - 1], (assetTextureOffsets[1] + assetTexelsSize - 1) % 64);
}

TEST_F(PaletteRuns, ConsecutiveRunsSeeIdenticalPalettes) {
    startRun();
    const Bytes firstRun(assetStore, assetStore + assetStoreSize);
    // This component starts at level 0, which curve A leaves at 0, so a 17 that was not restored
    // would show in the comparison.
    assetStore[assetAnimationPaletteOffset] = 17;    // the run changed things in place
    // Restores the unadjusted store and adjusts it once more. Adjusting without the restore would
    // take level 1 to 2 in the first run and to 3 in the second.
    startRun();
    EXPECT_TRUE(std::equal(firstRun.begin(), firstRun.end(), assetStore));
}

TEST_F(PaletteRuns, LevelsAbove63AreTreatedAsFull) {
    // Set before startRun, so the snapshot holds the 200 too and the limit has to be applied by
    // the adjustment itself.
    assetStore[assetCreditPaletteOffset] = 200;
    startRun();
    EXPECT_EQ(assetStore[assetCreditPaletteOffset], 63);
}

}  // namespace
