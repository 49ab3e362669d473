// synth.cpp -- integer synthesis primitives (see synth.h).
#include "tools/songgen/synth.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int quarterTableBits = 10;
constexpr int quarterTableSize = 1 << quarterTableBits; // entries per quarter turn
constexpr int64_t oneQ30 = int64_t{1} << 30;

// sin(x) for x in [0, pi/2] given in Q30, by its Taylor series to the x^11 term, in Q30.
// The truncation error at pi/2 is below 1e-8, far under one step of the 16-bit scale.
int64_t taylorSineQ30(int64_t xQ30) {
    const int64_t xSquared = (xQ30 * xQ30) >> 30;
    int64_t term = xQ30;
    int64_t sum = xQ30;
    for (int n = 1; n <= 5; ++n) {
        term = -((term * xSquared) >> 30) / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// Quarter-wave table plus one guard entry, Q15 scaled to 32,767.
const std::array<int32_t, quarterTableSize + 1>& quarterSineTable() {
    static const std::array<int32_t, quarterTableSize + 1> table = [] {
        constexpr int64_t halfPiQ30 = 1686629713; // pi / 2 * 2^30, rounded
        std::array<int32_t, quarterTableSize + 1> values{};
        for (int i = 0; i <= quarterTableSize; ++i) {
            const int64_t xQ30 = halfPiQ30 * i / quarterTableSize;
            values[i] = static_cast<int32_t>((taylorSineQ30(xQ30) * synthFullScale + oneQ30 / 2) >> 30);
        }
        return values;
    }();
    return table;
}

} // namespace

int32_t synthSine(uint32_t phase) {
    const auto& table = quarterSineTable();
    const uint32_t quadrant = phase >> 30;
    // 20 bits of position inside the quadrant: 10 for the table index, 10 for interpolation.
    uint32_t inQuadrant = (phase >> 10) & 0xFFFFF;
    if (quadrant & 1) inQuadrant = 0x100000 - inQuadrant; // falling quarter mirrors the rising one
    const uint32_t index = inQuadrant >> 10;
    const int32_t fraction = static_cast<int32_t>(inQuadrant & 0x3FF);
    int32_t value = table[index];
    if (index < quarterTableSize) value += ((table[index + 1] - value) * fraction) >> 10;
    return (quadrant & 2) ? -value : value;
}

uint32_t synthLoopPhase(uint64_t frame, uint64_t cycles, uint64_t frames) {
    // (frame * cycles mod frames) / frames turns, scaled to 2^32; all products stay below 2^64
    // for the loop lengths used here (frames < 2^31).
    const uint64_t position = (frame * cycles) % frames;
    return static_cast<uint32_t>((position << 32) / frames);
}

int32_t SynthNoise::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<int32_t>(state >> 16) - 32768;
}

int32_t SynthLowPass::next(int32_t input) {
    stateQ16 += ((int64_t{input} << 16) - stateQ16) * coefficientQ16 >> 16;
    return static_cast<int32_t>(stateQ16 >> 16);
}

int32_t synthHarmonicSum(uint32_t phase, const std::vector<int32_t>& amplitudes) {
    int64_t sum = 0;
    uint32_t harmonicPhase = 0;
    for (int32_t amplitude : amplitudes) {
        harmonicPhase += phase; // k * phase, wrapping like the phase itself
        if (amplitude) sum += int64_t{amplitude} * synthSine(harmonicPhase);
    }
    return static_cast<int32_t>(sum >> 15);
}

namespace {

std::vector<int32_t> rolledOffSpectrum(int harmonicLimit, int32_t brightnessQ8, bool oddOnly) {
    std::vector<int32_t> amplitudes(harmonicLimit > 1 ? harmonicLimit - 1 : 0, 0);
    for (int k = 1; k < harmonicLimit; ++k) {
        if (oddOnly && (k % 2) == 0) continue;
        int64_t amplitude = synthFullScale / k;
        const int64_t kQ8 = int64_t{k} << 8;
        // Above the corner the level falls with (corner / k)^2, a 12 dB per octave slope.
        if (kQ8 > brightnessQ8) amplitude = amplitude * brightnessQ8 / kQ8 * brightnessQ8 / kQ8;
        amplitudes[k - 1] = static_cast<int32_t>(amplitude);
    }
    return amplitudes;
}

} // namespace

std::vector<int32_t> synthSawSpectrum(int harmonicLimit, int32_t brightnessQ8) {
    return rolledOffSpectrum(harmonicLimit, brightnessQ8, false);
}

std::vector<int32_t> synthSquareSpectrum(int harmonicLimit, int32_t brightnessQ8) {
    return rolledOffSpectrum(harmonicLimit, brightnessQ8, true);
}

std::vector<int16_t> synthNormalise(const std::vector<int32_t>& frames, int32_t peak) {
    int64_t largest = 1;
    for (int32_t frame : frames) largest = std::max<int64_t>(largest, std::llabs(frame));
    std::vector<int16_t> result(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // Round half away from zero so that the result is symmetric for +x and -x.
        const int64_t scaled = int64_t{frames[i]} * peak;
        const int64_t rounded = (scaled >= 0 ? scaled + largest / 2 : scaled - largest / 2) / largest;
        result[i] = static_cast<int16_t>(rounded);
    }
    return result;
}

void synthSaturate(std::vector<int32_t>& frames, int32_t driveQ8) {
    int64_t largest = 1;
    for (int32_t frame : frames) largest = std::max<int64_t>(largest, std::llabs(frame));
    constexpr int64_t one = int64_t{1} << 15;
    for (int32_t& frame : frames) {
        const int64_t x = std::clamp<int64_t>(int64_t{frame} * driveQ8 * one / (largest * 256), -one, one);
        frame = static_cast<int32_t>((3 * x * one * one - x * x * x) / (2 * one * one));
    }
}

void synthApplyDecay(std::vector<int32_t>& frames, uint32_t fromFrame, uint32_t decayQ16) {
    int64_t gainQ30 = oneQ30;
    for (size_t i = fromFrame; i < frames.size(); ++i) {
        frames[i] = static_cast<int32_t>(frames[i] * gainQ30 >> 30);
        gainQ30 = gainQ30 * decayQ16 >> 16;
    }
}
