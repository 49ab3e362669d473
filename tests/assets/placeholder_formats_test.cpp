// placeholder_formats_test.cpp -- the stand-in content is valid in the formats the engine reads,
// and the final tables hold what they must.
#include <gtest/gtest.h>
#include <xmp.h>

#include <string>

#include "demo/assets/asset_layout.h"
#include "tools/assetpack/manifest.h"

namespace {

int32_t s16(const Bytes& b, size_t at) { return int16_t(uint16_t(b[at] | b[at + 1] << 8)); }
uint32_t u16(const Bytes& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8); }

TEST(TrigTables, QuarterTurnsAndSymmetry) {
    const Bytes sine = generateSineTable(), cosine = generateCosineTable();
    ASSERT_EQ(sine.size(), 2048u);
    ASSERT_EQ(cosine.size(), 2048u);
    struct Case {
        uint32_t entry;
        int32_t sine, cosine;
    };
    for (const Case& c : {Case{0, 0, 256}, Case{256, 256, 0}, Case{512, 0, -256}, Case{768, -256, 0},
                          Case{128, 181, 181}, Case{85, 128, 222}}) {
        EXPECT_EQ(s16(sine, 2 * c.entry), c.sine) << c.entry;
        EXPECT_EQ(s16(cosine, 2 * c.entry), c.cosine) << c.entry;
    }
    for (uint32_t i = 0; i < 1024; i++) EXPECT_EQ(s16(sine, 2 * ((i + 256) % 1024)), s16(cosine, 2 * i)) << i;
}

TEST(PlaceholderMeshes, HeadersAgreeWithTheItemAndIndicesStayInside) {
    for (uint32_t mesh = 1; mesh <= 4; mesh++) {
        SCOPED_TRACE(mesh);
        const Bytes m = generatePlaceholderMesh(mesh);
        ASSERT_EQ(m.size(), assetMeshSizes[mesh]);
        const uint32_t faces = u16(m, 2), vertices = u16(m, 4) / 6 + 1, extras = u16(m, 6) / 6 + 1;
        ASSERT_EQ(u16(m, 8), (faces - 1) * 10);
        ASSERT_EQ(10 + 18 * vertices + 6 * extras + 10 * faces, m.size());
        EXPECT_LE(vertices, 2500u);
        EXPECT_LE(extras, 3500u);
        EXPECT_LE(faces, 3500u);
        const size_t faceStart = 10 + 6 * vertices + 6 * extras;
        for (uint32_t f = 0; f < faces; f++) {
            const size_t at = faceStart + 10 * f;
            for (int corner = 0; corner < 3; corner++) {
                const uint32_t offset = u16(m, at + 2 * corner);
                ASSERT_EQ(offset % 6, 0u);
                ASSERT_LT(offset / 6, vertices);
            }
            ASSERT_LE(m[at + 8], 4) << "texture slot";
        }
        const size_t uvStart = faceStart + 10 * faces + 6 * vertices;
        for (uint32_t v = 0; v < vertices; v++) ASSERT_LE(u16(m, uvStart + 6 * v), 255u);
    }
}

TEST(PlaceholderScene, CameraPathsTexturesAndPalettesAreInRange) {
    const Bytes path = generatePlaceholderCameraPath(assetCameraPathARecords, 8);
    ASSERT_EQ(path.size(), assetCameraPathARecords * assetCameraRecordSize);
    for (size_t r = 0; r < assetCameraPathARecords; r++)
        for (int pair = 0; pair < 3; pair++) {   // unit cosine-sine pairs, scaled by 1,024
            const int32_t c = s16(path, 18 * r + 6 + 4 * pair), s = s16(path, 18 * r + 8 + 4 * pair);
            ASSERT_NEAR(c * c + s * s, 1024 * 1024, 4096);
        }

    for (uint32_t texture = 1; texture <= 3; texture++) {
        const Bytes t = generatePlaceholderTexture(texture);
        for (uint32_t i = 0; i < assetTexelsSize; i++) ASSERT_LE(t[i], 31) << "texel";
        for (uint32_t i = assetTexelsSize; i < t.size(); i++) ASSERT_LE(t[i], 63) << "palette level";
    }
    for (uint32_t hue = 0; hue < 8; hue++)
        for (uint8_t level : generateRampPalette(hue)) ASSERT_LE(level, 63);
}

}  // namespace
