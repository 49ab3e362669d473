// crt_shader_code.h -- the compute shader of each pass of the CRT chain, as the program carries
// it: bytecode compiled at build time from render/shaders/crt.hlsl, and that HLSL itself for a
// system whose runtime refuses the bytecode.
#pragma once

#include <cstddef>
#include <cstdint>

struct CrtShaderCode {
    const uint8_t* bytecode; // a DXBC container for cs_5_0, or null for an operation never dispatched
    size_t size;             // bytes
};

CrtShaderCode crtShaderCode(uint32_t operation);

// The HLSL (zero-terminated) and the macro that selects the pass compiled from it.
const char* crtShaderSource();
inline constexpr char kCrtOperationMacro[] = "OPERATION";
