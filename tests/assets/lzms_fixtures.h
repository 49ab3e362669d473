// lzms_fixtures.h -- inputs for the decoder tests and the fuzzer's seeds: small, deterministic
// samples of the kinds of data LZMS treats differently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct Sample {
    std::string name;
    Bytes data;
};

// Pseudo-random bytes from a fixed seed (xorshift), incompressible.
Bytes randomBytes(size_t size, uint32_t seed);
// English-like text with words repeating at varied distances.
Bytes textBytes(size_t size);
// x86-64 machine code: calls (E8), RIP-relative lea/mov, indirect calls and lock adds aimed at a
// small set of targets, so that the encoder's x86 translation kicks in.
Bytes x86LikeCode(size_t size);
// Long runs copied from far back mixed with short repeats near by.
Bytes repeatsBytes(size_t size);
// 16-bit little-endian ramps and audio-like waves: material for delta matches.
Bytes deltaBytes(size_t size);
// Records of 1 to 32 bytes whose bytes ramp with their own steps: delta matches of every span.
Bytes deltaStrideBytes(size_t size);

// The table the decoder tests walk: every kind at sizes around its boundaries.
std::vector<Sample> decoderSamples();
