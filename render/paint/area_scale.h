// area_scale.h -- smooth scaling for the recording's preview: each target pixel is the mean of
// the source area it covers.
//
// Platform-free. Pictures are 32-bit 0x00RRGGBB, top row first, rows packed; the top byte of
// the result is 0. Each target pixel's weights are 256ths that sum to exactly 256 along each
// axis, so a flat area keeps its exact colour, a one-to-one size is an exact copy, and any other
// result is within two levels per channel of the exact mean. Enlarging repeats each source
// pixel over the target pixels it covers and blends it with its neighbour where they share one.
//
// The three channels of a pixel are spread into the 16-bit lanes of one 64-bit word, so one
// multiply weighs all three: a lane holds at most 255 x 256. Rounding once down and once
// across is what costs the two levels.
#pragma once

#include <cstdint>
#include <vector>

// One axis: the run of source pixels each target pixel covers, with their weights.
struct AreaAxis {
    std::vector<uint32_t> firstSource;  // per target pixel
    std::vector<uint32_t> firstWeight;  // per target pixel, and one past the last
    std::vector<uint16_t> weights;      // 256ths; those of one target pixel sum to 256
};

struct AreaScaler {
    uint32_t sourceWidth = 0, sourceHeight = 0;
    uint32_t targetWidth = 0, targetHeight = 0;
    AreaAxis columns, rows;
    std::vector<uint64_t> down; // the source rows of one target row, weighed down
};

// Gets the scaler ready for these sizes (each from 1 to 16,384); keeps its tables when they
// are the ones it has. False for a size out of range.
bool prepareAreaScaler(AreaScaler& scaler, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth,
                       uint32_t targetHeight);

// Scales source (sourceWidth x sourceHeight) into target (targetWidth x targetHeight).
void areaScale(AreaScaler& scaler, const uint32_t* source, uint32_t* target);
