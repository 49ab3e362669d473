// The embedded CRT shader is a whole DXBC container for compute shader model 5.0.
#include <gtest/gtest.h>

#include <cstring>

#include "render/shaders/crt_shader_bytecode.h"

namespace {

uint32_t readWord(size_t offset)
{
    uint32_t word;
    std::memcpy(&word, crtShaderBytecode + offset, 4);
    return word;
}

TEST(CrtShaderBytecodeTest, IsAComputeShaderModel5Container)
{
    ASSERT_GT(sizeof crtShaderBytecode, 32u);
    EXPECT_EQ(std::memcmp(crtShaderBytecode, "DXBC", 4), 0);
    EXPECT_EQ(readWord(24), sizeof crtShaderBytecode) << "container size field";
    // Find the shader chunk (SHEX or SHDR) and read its version token: program type 5
    // (compute) in bits 16-31, major 5 in bits 4-7, minor 0 in bits 0-3.
    const uint32_t chunks = readWord(28);
    bool found = false;
    for (uint32_t c = 0; c < chunks; ++c) {
        const uint32_t offset = readWord(32 + 4 * c);
        ASSERT_LT(offset + 12, sizeof crtShaderBytecode);
        if (std::memcmp(crtShaderBytecode + offset, "SHEX", 4) == 0 ||
            std::memcmp(crtShaderBytecode + offset, "SHDR", 4) == 0) {
            const uint32_t version = readWord(offset + 8);
            EXPECT_EQ(version >> 16, 5u);
            EXPECT_EQ((version >> 4) & 15, 5u);
            EXPECT_EQ(version & 15, 0u);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
