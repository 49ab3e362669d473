// area_scale.h -- smooth scaling for the recording's preview: each target pixel is the mean of
// the source area it covers.
//
// Platform-free. Pictures are 32-bit 0x00RRGGBB, top row first, rows packed; the top byte of
// the result is 0. Each target pixel's weights are 256ths that sum to exactly 256 along each
// axis, so a flat area keeps its exact colour, a one-to-one size is an exact copy, and any other
// result is within two levels per channel of the exact mean (it is rounded once down and once
// across). Enlarging repeats each source pixel over the target pixels it covers and blends it
// with its neighbour where they share one.
//
// The channels of two pixels sit in the eight 16-bit lanes of one vector, so one multiply
// weighs both: a lane holds at most 255 x 256.
#pragma once

#include <cstdint>
#include <vector>

// Two pixels, a channel (and the top byte) to each lane, and the same as bytes.
using PixelPairLanes = uint16_t __attribute__((vector_size(16)));
using PixelPairBytes = uint8_t __attribute__((vector_size(8)));

// One axis. Every target pixel takes the same number of source pixels in a row, starting at its
// first; those it does not cover have weight 0, so the runs never leave the source.
struct AreaAxis {
    uint32_t taps = 0;                  // the most source pixels one target pixel covers
    std::vector<uint32_t> firstSource;  // per target pixel
    std::vector<uint16_t> weights;      // taps per target pixel, 256ths summing to 256
};

struct AreaScaler {
    uint32_t sourceWidth = 0, sourceHeight = 0;
    uint32_t targetWidth = 0, targetHeight = 0;
    AreaAxis columns, rows;
    std::vector<PixelPairLanes> pairWeights; // the column weights of target pixels 2n and 2n + 1, per tap
    std::vector<PixelPairLanes> columnSums;  // a pair of columns of the source rows being weighed down
    std::vector<uint32_t> down;              // those rows weighed down into one
};

// Gets the scaler ready for these sizes (each from 1 to 16,384); keeps its tables when they
// are the ones it has. False for a size out of range.
bool prepareAreaScaler(AreaScaler& scaler, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth,
                       uint32_t targetHeight);

// Scales source (sourceWidth x sourceHeight) into target (targetWidth x targetHeight).
void areaScale(AreaScaler& scaler, const uint32_t* source, uint32_t* target);
