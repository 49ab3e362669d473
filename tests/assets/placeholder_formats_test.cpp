// placeholder_formats_test.cpp -- the final trigonometric tables hold what they must.
#include <gtest/gtest.h>
#include <xmp.h>

#include <string>

#include "demo/assets/asset_layout.h"
#include "tools/assetpack/manifest.h"

namespace {

// Checks the generated sine and cosine tables: 1024 signed 16-bit little-endian entries to a full
// turn, with 256 standing for 1.0.
int32_t s16(const Bytes& b, size_t at) { return int16_t(uint16_t(b[at] | b[at + 1] << 8)); }

TEST(TrigTables, QuarterTurnsAndSymmetry) {
    const Bytes sine = generateSineTable(), cosine = generateCosineTable();
    ASSERT_EQ(sine.size(), 2048u);
    ASSERT_EQ(cosine.size(), 2048u);
    struct Case {
        uint32_t entry;
        int32_t sine, cosine;
    };
    // Entry 85 is 29.88 degrees: 256 x sin gives 127.55, rounded to 128, and 256 x cos gives
    // 221.96, rounded to 222.
    for (const Case& c : {Case{0, 0, 256}, Case{256, 256, 0}, Case{512, 0, -256}, Case{768, -256, 0},
                          Case{128, 181, 181}, Case{85, 128, 222}}) {
        EXPECT_EQ(s16(sine, 2 * c.entry), c.sine) << c.entry;
        EXPECT_EQ(s16(cosine, 2 * c.entry), c.cosine) << c.entry;
    }
    // Cosine is sine a quarter turn ahead; the modulo wraps the last 256 entries to the start.
    for (uint32_t i = 0; i < 1024; i++) EXPECT_EQ(s16(sine, 2 * ((i + 256) % 1024)), s16(cosine, 2 * i)) << i;
}

}  // namespace
