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

TEST(PlaceholderScene, BallObjectAndPalettesAreInRange) {
    const Bytes ball = generatePlaceholderBallObject();
    ASSERT_EQ(ball.size(), assetBallObjectSize);
    const uint32_t points = u16(ball, 30);
    EXPECT_GE(points, 1u);
    EXPECT_LE(points, 1800u);
    ASSERT_LE(32 + 7 * points, ball.size());
    for (uint32_t i = 0; i < points; i++) ASSERT_LE(ball[32 + 6 * points + i], 6) << "sprite type";

    for (uint32_t hue = 0; hue < 8; hue++)
        for (uint8_t level : generateRampPalette(hue)) ASSERT_LE(level, 63);
}

}  // namespace
