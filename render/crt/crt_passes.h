// crt_passes.h -- the constant block of the CRT shader and the order of its passes.
//
// Platform-free, so the pass table can be checked without a GPU. The Direct3D pipeline
// (crt_gpu_win.cpp) walks the plan made here; the shader (render/shaders/crt.hlsl) reads
// CrtParams as its Params constant buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/crt/crt_frame.h"

// The shader's operations, the values of CrtParams::operation.
enum CrtOperation : uint32_t {
    kCrtDecode = 0,              // palette indices to pixels
    kCrtBloomBrightPass = 1,
    kCrtBloomBlurHorizontal = 2,
    kCrtBloomBlurVerticalAdd = 3,
    kCrtGlowBrightPass = 4,
    kCrtGlowBlurHorizontal = 5,
    kCrtGlowBlurVerticalAdd = 6,
    kCrtPersistence = 7,
    kCrtColorBleeding = 8,
    kCrtFinalResample = 9,       // the only pass over the output picture
    kCrtChromaticSeparation = 10,
    // The GPU's fused passes: the horizontal blur computes the bright pass of each tap itself,
    // and chromatic separation the bleeding of each tap, which saves a whole pass over the
    // picture each time. The reference runs the steps apart.
    kCrtBloomBrightBlurHorizontal = 11,
    kCrtGlowBrightBlurHorizontal = 12,
    kCrtBleedingChromaticSeparation = 13, // chromatic separation of the bled picture
    // Persistence needs only its own pixel, so when glow is on it runs at the end of the
    // vertical glow blur and saves another pass. The history is bound beside A and B.
    kCrtGlowBlurVerticalAddPersistence = 14,
};
constexpr uint32_t kCrtOperationCount = 15;

// !!! The Params constant buffer of crt.hlsl: sixteen words; change both together !!!
struct CrtParams {
    uint32_t sw;               // source width
    uint32_t sh;               // source height
    uint32_t ow;               // output width
    uint32_t oh;               // output height
    uint32_t glowThreshold;    // 0..255
    uint32_t glowStrength;     // per cent
    uint32_t bloomThreshold;   // 0..255
    uint32_t bloomStrength;    // per cent
    uint32_t bleedSide;        // sixteenths
    uint32_t bleedCenter;      // sixteenths
    uint32_t maskGain;         // 256ths kept of the two masked channels of a column
    uint32_t persistenceGain;  // 256ths of the history kept
    uint32_t operation;        // CrtOperation: the reference's selector; the GPU runs a shader per pass
    uint32_t persistenceReset; // 1: pass the picture through persistence unchanged
    uint32_t inputPitch;       // bytes per row of the uploaded indices: sw
    uint32_t trueColor;        // 0: the source is always palette-indexed
};
static_assert(sizeof(CrtParams) == 64, "Params is 64 bytes");
static_assert(offsetof(CrtParams, glowThreshold) == 16 && offsetof(CrtParams, bleedSide) == 32 &&
              offsetof(CrtParams, operation) == 48 && offsetof(CrtParams, trueColor) == 60,
              "Params offsets are part of the shader interface");

// Attenuation of the phosphor mask in 1/256. The mask has no effect up to twice the source
// size, where it would only beat against the source pixels, and fades in to maskStrength at
// four times the source size in both directions.
uint32_t crtMaskGain(const CrtFrame& frame);

// The constant block for frame; operation is left 0 (the GPU uses the block unchanged for every
// pass).
CrtParams crtMakeParams(const CrtFrame& frame);

// The buffers a pass binds. Work0..Work3 are padded pictures; History is the uploaded history.
enum class CrtBufferId : uint8_t { Work0, Work1, Work2, Work3, History, Result, None };

struct CrtPass {
    uint32_t operation;     // CrtOperation
    CrtBufferId input;      // A
    CrtBufferId second;     // B
    CrtBufferId output;     // result
    bool keepsHistory;      // reads the history, and its output is copied back as the new one
};

constexpr uint32_t kCrtMaxPasses = 8; // every effect on

struct CrtPassPlan {
    uint32_t count;
    CrtPass passes[kCrtMaxPasses];
};

// The passes of one frame in order, as the GPU runs them. Bloom works on the decoded picture and
// glow on the bloomed one, each as a fused bright pass and horizontal blur, then a vertical blur;
// persistence sees the glowing picture (inside the vertical glow blur when glow is on); bleeding and chromatic separation come last (one fused
// pass when both are on), just before the resample. Each optional pass writes the other of
// Work0/Work1, so the current picture flips between the two.
CrtPassPlan crtPlanPasses(const CrtFrame& frame);

struct CrtGroupCount {
    uint32_t x;
    uint32_t y;
};

// Thread groups to dispatch for operation: one thread per padded pixel in groups of 8 x 8, or
// per output pixel in groups of 32 x 8 for the final resample (numthreads in crt.hlsl).
CrtGroupCount crtPassGroups(const CrtParams& params, uint32_t operation);
