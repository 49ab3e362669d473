// Derived CRT settings: decay table, scanline contrast clamp, bleeding kernel centre.
#include <gtest/gtest.h>

#include "render/settings/crt_settings.h"

namespace {

// Writes raw values into the global crtSettings, calls applyCrtSettings() and checks what that
// leaves in crtDerivedSettings and, for the contrast, in crtSettings itself. The tests share both
// globals. The fixture resets the settings before each test but not the derived values, so each
// test applies its settings before it checks a result.
class CrtSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { crtSettings = CrtSettings{}; }
};

TEST_F(CrtSettingsTest, DecayTableFollowsThePersistenceTime)
{
    struct Case {
        uint32_t persistenceMs;
        uint32_t elapsedMs;
        uint16_t weight;
    };
    // Weights are 256 x e^(-elapsed / persistence), rounded to nearest: 14 ms at a persistence of
    // 30 ms gives 160.5, stored as 161.
    const Case cases[] = {
        {30, 0, 256}, {30, 1, 248}, {30, 2, 239}, {30, 3, 232}, {30, 4, 224},
        {30, 14, 161}, {30, 15, 155}, {30, 30, 94}, {5, 14, 16}, {5, 0, 256},
    };
    for (const Case& c : cases) {
        crtSettings.PersistenceMs = c.persistenceMs;
        applyCrtSettings();
        EXPECT_EQ(crtDerivedSettings.decayTable[c.elapsedMs], c.weight)
            << c.persistenceMs << " ms after " << c.elapsedMs << " ms";
    }
}

TEST_F(CrtSettingsTest, DecayTableNeverGrowsAndEndsNearZero)
{
    crtSettings.PersistenceMs = 150;
    applyCrtSettings();
    // Equal neighbours must pass, because rounding makes the flat tail repeat weights.
    for (uint32_t d = 1; d < kCrtDecayTableLength; ++d)
        ASSERT_LE(crtDerivedSettings.decayTable[d], crtDerivedSettings.decayTable[d - 1]) << d;
    // 256 x e^(-1023 / 150) = 0.28
    EXPECT_EQ(crtDerivedSettings.decayTable[kCrtDecayTableLength - 1], 0);
}

TEST_F(CrtSettingsTest, ContrastIsClampedToTheBrightnessHeadroom)
{
    struct Case {
        uint32_t brightness;
        uint32_t contrast;
        uint32_t clamped;
    };
    // The contrast may reach at most 1000 - brightness: 950 leaves 50, so 100 becomes 50, while
    // 500 leaves 500 and 250 stays.
    const Case cases[] = {{950, 100, 50}, {900, 100, 100}, {1000, 250, 0}, {800, 250, 200}, {500, 250, 250}};
    for (const Case& c : cases) {
        crtSettings.ScanlineBrightnessPermille = c.brightness;
        crtSettings.ScanlineContrastPermille = c.contrast;
        applyCrtSettings();
        EXPECT_EQ(crtSettings.ScanlineContrastPermille, c.clamped) << c.brightness << "/" << c.contrast;
        EXPECT_EQ(crtDerivedSettings.scanAmplitude, static_cast<float>(c.clamped / 1000.0));
        EXPECT_EQ(crtDerivedSettings.scanMean, static_cast<float>(c.brightness / 1000.0));
    }
}

TEST_F(CrtSettingsTest, DerivedValuesAndGeneration)
{
    crtSettings.CurvaturePermille = 100;
    crtSettings.VignettePermille = 7;
    crtSettings.BleedingSideWeight = 8;
    // The counter is not reset by the fixture, so the test checks its step, not its value.
    const uint32_t before = crtDerivedSettings.generation;
    applyCrtSettings();
    EXPECT_EQ(crtDerivedSettings.generation, before + 1);
    EXPECT_EQ(crtDerivedSettings.curvature, 0.1f);
    EXPECT_EQ(crtDerivedSettings.vignette, 0.007f);
    EXPECT_EQ(crtDerivedSettings.bleedCenter, 0u);
    crtSettings.BleedingSideWeight = 0;
    applyCrtSettings();
    // Both cases fit 16 - 2 x side weight: 8 leaves nothing for the centre, 0 leaves all 16.
    EXPECT_EQ(crtDerivedSettings.bleedCenter, 16u);
}

} // namespace
