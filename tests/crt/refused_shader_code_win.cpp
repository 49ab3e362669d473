// refused_shader_code_win.cpp -- stands in for the shaders' code in the fallback test: every
// variant is cut to its container header, which no Direct3D runtime accepts, and the HLSL is the
// program's own. Linked before the library, it replaces crt_shader_code.cpp.
#include "render/crt/crt_shader_code.h"

#include "render/shaders/crt_shader_bytecode.h"

CrtShaderCode crtShaderCode(uint32_t operation)
{
    if (operation >= sizeof crtShaderBytecodeSizes / sizeof crtShaderBytecodeSizes[0] ||
        !crtShaderBytecode[operation])
        return {nullptr, 0};
    return {crtShaderBytecode[operation], 32};
}

const char* crtShaderSource()
{
    return crtShaderBytecodeSource;
}
