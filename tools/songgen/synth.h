// synth.h -- integer sound synthesis primitives for the soundtrack's instruments.
//
// Everything here is integer arithmetic, so a sample comes out bit-identical on every machine
// and compiler (no libm, no floating-point contraction). Units:
//   phase      32-bit unsigned, one full turn = 2^32, wraps naturally;
//   levels     Q15: 32,767 is full scale;
//   decays     Q16 multipliers per frame (65,536 = no decay).
// Platform-free; no state outside the objects passed in.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int32_t synthFullScale = 32767;

// sin(2 pi phase / 2^32) in Q15, accurate to about one step of the 16-bit scale.
int32_t synthSine(uint32_t phase);

// Phase of frame `frame` of a waveform that repeats `cycles` times in `frames` frames. Exact:
// frame `frames` has phase 0 again, so a loop of that length joins without a click.
uint32_t synthLoopPhase(uint64_t frame, uint64_t cycles, uint64_t frames);

// White noise, xorshift32 from a fixed seed: values -32,768..32,767, same sequence everywhere.
struct SynthNoise {
    uint32_t state; // never 0
    int32_t next();
};

// One-pole low-pass filter; coefficient in Q16 (65,536 passes everything unchanged).
struct SynthLowPass {
    int32_t coefficientQ16;
    int64_t stateQ16 = 0;
    int32_t next(int32_t input);
};

// Sum of sines k * phase for k = 1..amplitudes.size(), each weighted by amplitudes[k - 1] in
// Q15; result in Q15 scale (not clamped).
int32_t synthHarmonicSum(uint32_t phase, const std::vector<int32_t>& amplitudes);

// Amplitudes of a band-limited sawtooth (1/k) or square (odd k only, 1/k) whose harmonics
// above brightnessQ8 / 256 are rolled off with the square of the distance, as a low-pass
// filter would; harmonics at or above `harmonicLimit` are left out (anti-aliasing).
std::vector<int32_t> synthSawSpectrum(int harmonicLimit, int32_t brightnessQ8);
std::vector<int32_t> synthSquareSpectrum(int harmonicLimit, int32_t brightnessQ8);

// Scales `frames` so that its largest magnitude becomes `peak`, and returns it as 16-bit.
std::vector<int16_t> synthNormalise(const std::vector<int32_t>& frames, int32_t peak);

// Soft clipping in place, for a sample that should sound louder at the same peak: the frames
// are scaled so that their largest magnitude becomes driveQ8 / 256 of full scale, limited to
// full scale, and bent by the cubic 1.5 x - 0.5 x^3, whose slope falls to zero at full scale,
// so that peaks are rounded off rather than cut. The result lies within full scale (Q15);
// a drive of 256 only rounds the loudest peaks a little. Memoryless: a loop stays seamless.
void synthSaturate(std::vector<int32_t>& frames, int32_t driveQ8);

// Multiplies frames in place by a Q16 factor that starts at 65,536 and is multiplied by
// decayQ16 after every frame from `fromFrame` on (an exponential fade).
void synthApplyDecay(std::vector<int32_t>& frames, uint32_t fromFrame, uint32_t decayQ16);
