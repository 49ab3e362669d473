// crt_reference.h -- the CRT chain computed on the processor, pass by pass, as a reference for
// the compute shader.
//
// Tests and benchmarks only; the program never uses it (without a Direct3D 11 device there is
// no CRT picture at all). It follows the written description of each operation rather than the
// shader's code, so a comparison of the two catches a slip in either. Results must equal the
// shader's bit for bit: integer arithmetic on 8-bit channels, truncating divisions of
// non-negative values, arithmetic shifts of signed ones.
//
// Buffers are laid out as the shader sees them (crt_frame.h): padded pictures of
// (sw + 2) x (sh + 2) words, the map as three words per output pixel, the chromatic offsets as
// sw column values followed by sh row values.
#pragma once

#include <cstdint>

#include "render/crt/crt_frame.h"
#include "render/crt/crt_passes.h"

struct CrtReferenceBindings {
    const uint32_t* a;        // input picture (not read by the decode)
    const uint32_t* b;        // second input: unbloomed or unglowing picture, or history
    const uint32_t* maps;     // geometry map, read by the final resample
    const uint32_t* chroma;   // column then row offsets, read by chromatic separation
    const uint32_t* palette;  // 256 words, read by the decode
    const uint8_t* indexed;   // indices, params.inputPitch bytes per row, read by the decode
    uint32_t* result;         // padded picture, or the output picture for the final resample
};

// Runs params.operation over every thread of its grid: every padded pixel, or every output
// pixel for the final resample. False for an operation the shader does not have.
bool crtReferencePass(const CrtParams& params, const CrtReferenceBindings& bindings);

// The whole chain for one frame, as runCrtChain() would run it on the GPU: writes
// frame.output and, with persistence on, frame.history.
void crtReferenceChain(const CrtFrame& frame);
