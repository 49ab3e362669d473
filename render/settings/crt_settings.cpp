// crt_settings.cpp -- the settings record and what the renderer derives from it.
#include "render/settings/crt_settings.h"

#include <cmath>
#include <numbers>

CrtSettings crtSettings;
CrtDerivedSettings crtDerivedSettings;

namespace {

// decayTable[d] = 256 x r^d with r = e^(-1 / PersistenceMs), the fraction of the afterglow left
// after one millisecond. Built by repeated multiplication in double precision and rounded to
// nearest, ties to even, so every build gives the same table.
void buildDecayTable(uint32_t persistenceMs, uint16_t* table)
{
    const double perMillisecond = std::exp2(-std::numbers::log2e / persistenceMs);
    double weight = 256.0;
    for (uint32_t d = 0; d < kCrtDecayTableLength; ++d) {
        table[d] = static_cast<uint16_t>(std::nearbyint(weight));
        weight *= perMillisecond;
    }
}

} // namespace

void applyCrtSettings()
{
    CrtDerivedSettings& derived = crtDerivedSettings;
    derived.curvature = static_cast<float>(crtSettings.CurvaturePermille / 1000.0);
    derived.vignette = static_cast<float>(crtSettings.VignettePermille / 1000.0);

    // A scanline peak above full brightness would clip; trim the amplitude, not the average.
    const uint32_t headroom = 1000 - crtSettings.ScanlineBrightnessPermille;
    if (crtSettings.ScanlineContrastPermille > headroom)
        crtSettings.ScanlineContrastPermille = headroom;

    derived.scanMean = static_cast<float>(crtSettings.ScanlineBrightnessPermille / 1000.0);
    derived.scanAmplitude = static_cast<float>(crtSettings.ScanlineContrastPermille / 1000.0);
    derived.bleedCenter = 16 - 2 * crtSettings.BleedingSideWeight;
    buildDecayTable(crtSettings.PersistenceMs, derived.decayTable);
    ++derived.generation;
}
