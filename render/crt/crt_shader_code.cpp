// crt_shader_code.cpp -- the bytecode and HLSL generated into crt_shader_bytecode.h.
#include "render/crt/crt_shader_code.h"

#include "render/crt/crt_passes.h"
#include "render/shaders/crt_shader_bytecode.h"

// Serves each pass's bytecode and length from two generated tables indexed by operation number,
// with the HLSL text as the fallback.
static_assert(sizeof crtShaderBytecodeSizes / sizeof crtShaderBytecodeSizes[0] == kCrtOperationCount,
              "the shader header has a slot for every operation");

CrtShaderCode crtShaderCode(uint32_t operation)
{
    // Past the tables' end, null bytecode answers, just as for an operation never dispatched.
    if (operation >= kCrtOperationCount)
        return {nullptr, 0};
    return {crtShaderBytecode[operation], crtShaderBytecodeSizes[operation]};
}

const char* crtShaderSource()
{
    return crtShaderBytecodeSource;
}
