// crt_geometry.cpp -- curvature, scanlines and vignette folded into bilinear map weights.
#include "render/crt/crt_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The map's weights and positions carry 8 fractional bits.
constexpr double kFixedScale = 256.0;
// Each source row is brightest a quarter row above its centre and darkest a quarter below.
constexpr float kScanlinePhase = 0.25f;
// Chromatic offsets at the outermost column and row, in 1/256 pixel, at 100 per cent.
constexpr double kChromaColumnScale = 160.0;
constexpr double kChromaRowScale = 100.0;

int32_t floorToInt(double value)
{
    return static_cast<int32_t>(std::floor(value));
}

// Position of output pixel `pixel` of `size` on the screen: -1 and +1 are the outer edges.
double screenCoordinate(uint32_t pixel, uint32_t size)
{
    return ((pixel + 0.5) / size) * 2.0 - 1.0;
}

} // namespace

float crtScanlineAmplitude(const CrtPreparation& preparation, uint32_t outputHeight,
                           bool scanlines, float scanAmplitude)
{
    if (!scanlines || outputHeight <= preparation.fadeStart)
        return 0.0f;
    const uint32_t fade = std::min(outputHeight - preparation.fadeStart, preparation.fadeSpan);
    const double theta = std::numbers::pi * preparation.preparedSourceHeight / outputHeight;
    return static_cast<float>(static_cast<double>(fade) / preparation.fadeSpan * scanAmplitude *
                              (std::sin(theta) / theta));
}

void crtBuildMap(CrtPreparation& preparation, bool distortion, bool scanlines,
                 const CrtDerivedSettings& derived)
{
    const uint32_t ow = preparation.preparedOutputWidth;
    const uint32_t oh = preparation.preparedOutputHeight;
    const uint32_t stride = preparation.paddedStride;
    const float amplitude = crtScanlineAmplitude(preparation, oh, scanlines, derived.scanAmplitude);
    const double curvature = distortion ? derived.curvature : 0.0;
    CrtMapEntry* entry = preparation.map;

    for (uint32_t j = 0; j < oh; ++j) {
        // Stored in single precision, each square taken of the unrounded value: the map
        // depends on exactly these roundings (the same-size map is not quite a copy because of them).
        const double nyExact = screenCoordinate(j, oh);
        const float ny = static_cast<float>(nyExact);
        const float nySquared = static_cast<float>(nyExact * nyExact);
        for (uint32_t i = 0; i < ow; ++i, ++entry) {
            const double nxExact = screenCoordinate(i, ow);
            const float nx = static_cast<float>(nxExact);
            const float nxSquared = static_cast<float>(nxExact * nxExact);

            // Barrel curvature: a row bends more the further it is from the centre row.
            const double x = nx * (nySquared * curvature + 1.0) * preparation.halfWidth + preparation.offsetX;
            const double y = ny * (nxSquared * curvature + 1.0) * preparation.halfHeight + preparation.offsetY;
            const int32_t xFixed = floorToInt(x * kFixedScale);
            const int32_t yFixed = floorToInt(y * kFixedScale);

            double brightness = 1.0;
            if (scanlines)
                brightness = std::cos((y + kScanlinePhase) * (2.0 * std::numbers::pi)) * amplitude + derived.scanMean;
            if (distortion)
                brightness *= 1.0 - (static_cast<double>(nxSquared) + nySquared) * derived.vignette;
            const uint32_t k = static_cast<uint32_t>(floorToInt(brightness * kFixedScale));

            // Logical shifts: a position left of or above the picture becomes huge and fails
            // the limit test like one beyond the right or bottom edge.
            const uint32_t column = static_cast<uint32_t>(xFixed) >> 8;
            const uint32_t row = static_cast<uint32_t>(yFixed) >> 8;
            if (column >= preparation.limitX || row >= preparation.limitY) {
                *entry = {};
                continue;
            }
            const uint32_t fx = static_cast<uint32_t>(xFixed) & 255;
            const uint32_t fy = static_cast<uint32_t>(yFixed) & 255;
            const uint32_t w00 = ((256 - fx) * (256 - fy) * k) >> 16;
            const uint32_t w10 = (fx * (256 - fy) * k) >> 16;
            const uint32_t w01 = ((256 - fx) * fy * k) >> 16;
            // The truncation remainders go to the last tap, so the weights sum to k exactly.
            const uint32_t w11 = k - w00 - w10 - w01;
            *entry = {column + row * stride, static_cast<uint16_t>(w00), static_cast<uint16_t>(w10),
                      static_cast<uint16_t>(w01), static_cast<uint16_t>(w11)};
        }
    }
}

void crtBuildChromaOffsets(CrtPreparation& preparation, uint32_t strengthPercent)
{
    const double halfWidth = preparation.halfWidth;
    const double halfHeight = preparation.halfHeight;
    for (uint32_t x = 0; x < preparation.preparedSourceWidth; ++x) {
        const double c = std::fabs(x - halfWidth) / halfWidth;
        preparation.columnOffsets[x] =
            static_cast<uint32_t>(floorToInt(c * c * c * kChromaColumnScale)) * strengthPercent / 100;
    }
    for (uint32_t y = 0; y < preparation.preparedSourceHeight; ++y) {
        const double c = std::fabs(y - halfHeight) / halfHeight;
        preparation.rowOffsets[y] =
            static_cast<uint32_t>(floorToInt(c * c * c * kChromaRowScale)) * strengthPercent / 100;
    }
    preparation.chromaBuilt = true;
}
