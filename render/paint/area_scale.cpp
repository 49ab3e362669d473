// area_scale.cpp -- area-mean scaling in fixed point, three channels per multiply.
//
// Each target row first weighs down the source rows it covers, pixel by pixel along the whole
// source width (a plain loop the compiler unrolls), then weighs that row across.
#include "render/paint/area_scale.h"

#include <cstddef>

namespace {

constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kLaneMask = 0x000000FF00FF00FFull;     // the low byte of each of the three lanes
constexpr uint64_t kLaneRounding = 0x0000008000800080ull; // a half in each lane's 256ths

uint64_t spread(uint32_t pixel)
{
    return (pixel & 0xFFu) | (uint64_t(pixel & 0xFF00u) << 8) | (uint64_t(pixel & 0xFF0000u) << 16);
}

// Lanes holding 256ths back to whole levels, rounded.
uint64_t settle(uint64_t lanes)
{
    return ((lanes + kLaneRounding) >> 8) & kLaneMask;
}

uint32_t gather(uint64_t lanes)
{
    return uint32_t((lanes & 0xFFu) | ((lanes >> 8) & 0xFF00u) | ((lanes >> 16) & 0xFF0000u));
}

// In units where a source pixel is targetLength long and a target pixel sourceLength, target
// pixel t spans [t x sourceLength, (t + 1) x sourceLength). Each weight is the difference of
// the rounded running share, so those of one target pixel sum to exactly 256.
void buildAxis(AreaAxis& axis, uint32_t sourceLength, uint32_t targetLength)
{
    axis.firstSource.assign(targetLength, 0);
    axis.firstWeight.assign(targetLength + 1, 0);
    axis.weights.clear();
    for (uint32_t t = 0; t < targetLength; ++t) {
        const uint32_t begin = t * sourceLength;
        const uint32_t end = begin + sourceLength;
        const uint32_t first = begin / targetLength;
        const uint32_t last = (end - 1) / targetLength;
        axis.firstSource[t] = first;
        axis.firstWeight[t] = uint32_t(axis.weights.size());
        uint32_t covered = 0, share = 0;
        for (uint32_t i = first; i <= last; ++i) {
            const uint32_t from = i * targetLength > begin ? i * targetLength : begin;
            const uint32_t to = (i + 1) * targetLength < end ? (i + 1) * targetLength : end;
            covered += to - from;
            const uint32_t nextShare = (covered * 256 + sourceLength / 2) / sourceLength;
            axis.weights.push_back(uint16_t(nextShare - share));
            share = nextShare;
        }
    }
    axis.firstWeight[targetLength] = uint32_t(axis.weights.size());
}

// The source rows target row t covers, weighed into one row of lanes of whole levels.
void weighDown(AreaScaler& scaler, const uint32_t* source, uint32_t t)
{
    const AreaAxis& rows = scaler.rows;
    const uint32_t width = scaler.sourceWidth;
    uint64_t* down = scaler.down.data();
    const uint32_t* row = source + size_t(rows.firstSource[t]) * width;
    const uint32_t begin = rows.firstWeight[t], end = rows.firstWeight[t + 1];
    if (end - begin == 1) { // one source row, whole
        for (uint32_t x = 0; x < width; ++x)
            down[x] = spread(row[x]);
        return;
    }
    const uint64_t firstWeight = rows.weights[begin];
    for (uint32_t x = 0; x < width; ++x)
        down[x] = spread(row[x]) * firstWeight;
    for (uint32_t k = begin + 1; k < end; ++k) {
        row += width;
        const uint64_t weight = rows.weights[k];
        for (uint32_t x = 0; x < width; ++x)
            down[x] += spread(row[x]) * weight;
    }
    for (uint32_t x = 0; x < width; ++x)
        down[x] = settle(down[x]);
}

void weighAcross(const AreaScaler& scaler, uint32_t* out)
{
    const AreaAxis& columns = scaler.columns;
    for (uint32_t t = 0; t < scaler.targetWidth; ++t) {
        const uint64_t* lanes = scaler.down.data() + columns.firstSource[t];
        uint64_t sum = 0;
        for (uint32_t k = columns.firstWeight[t]; k < columns.firstWeight[t + 1]; ++k)
            sum += *lanes++ * columns.weights[k];
        out[t] = gather(settle(sum));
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
    scaler.down.assign(sourceWidth, 0);
    return true;
}

void areaScale(AreaScaler& scaler, const uint32_t* source, uint32_t* target)
{
    for (uint32_t t = 0; t < scaler.targetHeight; ++t) {
        weighDown(scaler, source, t);
        weighAcross(scaler, target + size_t(t) * scaler.targetWidth);
    }
}
