// area_scale.cpp -- area-mean scaling in fixed point, two pixels per vector multiply.
//
// Each target row first weighs down the source rows it covers, a pair of columns at a time
// along the whole source width, then weighs that row across, a pair of target pixels at a time.
#include "render/paint/area_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kMaxSide = 16384;

PixelPairLanes widen(uint32_t first, uint32_t second)
{
    const uint32_t pair[2] = {first, second};
    PixelPairBytes bytes;
    std::memcpy(&bytes, pair, sizeof bytes);
    return __builtin_convertvector(bytes, PixelPairLanes);
}

PixelPairLanes broadcast(uint16_t weight)
{
    return PixelPairLanes{} + weight;
}

// Lanes holding 256ths back to whole levels, rounded, as two pixels.
void settle(PixelPairLanes sums, uint32_t pair[2])
{
    const PixelPairBytes bytes = __builtin_convertvector((sums + 128) >> 8, PixelPairBytes);
    std::memcpy(pair, &bytes, sizeof bytes);
}

// In units where a source pixel is targetLength long and a target pixel sourceLength, target
// pixel t spans [t x sourceLength, (t + 1) x sourceLength). Each weight is the difference of
// the rounded running share, so those of one target pixel sum to exactly 256.
void buildAxis(AreaAxis& axis, uint32_t sourceLength, uint32_t targetLength)
{
    auto firstOf = [&](uint32_t t) { return t * sourceLength / targetLength; };
    auto lastOf = [&](uint32_t t) { return ((t + 1) * sourceLength - 1) / targetLength; };
    axis.taps = 0;
    for (uint32_t t = 0; t < targetLength; ++t)
        axis.taps = std::max(axis.taps, lastOf(t) - firstOf(t) + 1);
    axis.firstSource.assign(targetLength, 0);
    axis.weights.assign(size_t(targetLength) * axis.taps, 0);
    for (uint32_t t = 0; t < targetLength; ++t) {
        const uint32_t begin = t * sourceLength, end = begin + sourceLength;
        const uint32_t first = firstOf(t);
        // The run starts early where it would pass the source's end; its first taps then weigh 0.
        const uint32_t start = std::min(first, sourceLength - axis.taps);
        axis.firstSource[t] = start;
        uint16_t* weights = &axis.weights[size_t(t) * axis.taps + (first - start)];
        uint32_t covered = 0, share = 0;
        for (uint32_t i = first; i <= lastOf(t); ++i) {
            const uint32_t from = std::max(i * targetLength, begin);
            const uint32_t to = std::min((i + 1) * targetLength, end);
            covered += to - from;
            const uint32_t nextShare = (covered * 256 + sourceLength / 2) / sourceLength;
            *weights++ = uint16_t(nextShare - share);
            share = nextShare;
        }
    }
}

// The source rows target row t covers, weighed into one row of pixels.
void weighDown(AreaScaler& scaler, const uint32_t* source, uint32_t t)
{
    const AreaAxis& rows = scaler.rows;
    const uint32_t width = scaler.sourceWidth;
    const uint32_t wholePairs = width / 2, pairs = (width + 1) / 2;
    const uint16_t* weights = &rows.weights[size_t(t) * rows.taps];
    const uint32_t* row = source + size_t(rows.firstSource[t]) * width;
    for (uint32_t k = 0; k < rows.taps; ++k)
        if (weights[k] == 256) { // one source row, whole (enlarging, or one to one)
            std::memcpy(scaler.down.data(), row + size_t(k) * width, size_t(width) * sizeof(uint32_t));
            return;
        }
    PixelPairLanes* sums = scaler.columnSums.data();
    std::fill(sums, sums + pairs, PixelPairLanes{});
    for (uint32_t k = 0; k < rows.taps; ++k, row += width) {
        if (weights[k] == 0)
            continue;
        const PixelPairLanes weight = broadcast(weights[k]);
        for (uint32_t p = 0; p < wholePairs; ++p)
            sums[p] += widen(row[2 * p], row[2 * p + 1]) * weight;
        if (pairs > wholePairs)
            sums[wholePairs] += widen(row[width - 1], 0) * weight;
    }
    uint32_t* down = scaler.down.data(); // room for the second pixel of an odd last pair
    for (uint32_t p = 0; p < pairs; ++p)
        settle(sums[p], down + 2 * p);
}

void weighAcross(const AreaScaler& scaler, uint32_t* out)
{
    const AreaAxis& columns = scaler.columns;
    const uint32_t width = scaler.targetWidth, taps = columns.taps;
    const PixelPairLanes* weights = scaler.pairWeights.data();
    for (uint32_t t = 0; t < width; t += 2, weights += taps) {
        const uint32_t* first = scaler.down.data() + columns.firstSource[t];
        const uint32_t* second = scaler.down.data() + columns.firstSource[t + 1 < width ? t + 1 : t];
        PixelPairLanes sums = {};
        for (uint32_t k = 0; k < taps; ++k)
            sums += widen(first[k], second[k]) * weights[k];
        uint32_t pair[2];
        settle(sums, pair);
        out[t] = pair[0] & 0xFFFFFFu;
        if (t + 1 < width)
            out[t + 1] = pair[1] & 0xFFFFFFu;
    }
}

} // namespace

bool prepareAreaScaler(AreaScaler& scaler, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth,
                       uint32_t targetHeight)
{
    if (sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1 || sourceWidth > kMaxSide ||
        sourceHeight > kMaxSide || targetWidth > kMaxSide || targetHeight > kMaxSide)
        return false;
    if (scaler.sourceWidth == sourceWidth && scaler.sourceHeight == sourceHeight &&
        scaler.targetWidth == targetWidth && scaler.targetHeight == targetHeight)
        return true;
    scaler.sourceWidth = sourceWidth;
    scaler.sourceHeight = sourceHeight;
    scaler.targetWidth = targetWidth;
    scaler.targetHeight = targetHeight;
    buildAxis(scaler.columns, sourceWidth, targetWidth);
    buildAxis(scaler.rows, sourceHeight, targetHeight);

    const AreaAxis& columns = scaler.columns;
    const uint32_t pairs = (targetWidth + 1) / 2;
    scaler.pairWeights.assign(size_t(pairs) * columns.taps, PixelPairLanes{});
    for (uint32_t p = 0; p < pairs; ++p)
        for (uint32_t k = 0; k < columns.taps; ++k) {
            const uint16_t first = columns.weights[size_t(2 * p) * columns.taps + k];
            const uint16_t second = 2 * p + 1 < targetWidth ? columns.weights[size_t(2 * p + 1) * columns.taps + k] : 0;
            scaler.pairWeights[size_t(p) * columns.taps + k] =
                PixelPairLanes{first, first, first, first, second, second, second, second};
        }
    scaler.columnSums.assign((sourceWidth + 1) / 2, PixelPairLanes{});
    scaler.down.assign(sourceWidth + 1, 0);
    return true;
}

void areaScale(AreaScaler& scaler, const uint32_t* source, uint32_t* target)
{
    for (uint32_t t = 0; t < scaler.targetHeight; ++t) {
        weighDown(scaler, source, t);
        weighAcross(scaler, target + size_t(t) * scaler.targetWidth);
    }
}
