// Every embedded CRT shader variant is a whole DXBC container for compute shader model 5.0.
#include <gtest/gtest.h>

#include <cstring>

#include "render/crt/crt_passes.h"
#include "render/shaders/crt_shader_bytecode.h"

namespace {

uint32_t readWord(const uint8_t* bytes, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes + offset, 4);
    return word;
}

TEST(CrtShaderBytecodeTest, OneSlotPerOperation)
{
    EXPECT_EQ(sizeof crtShaderBytecodeSizes / sizeof crtShaderBytecodeSizes[0], kCrtOperationCount);
}

// Every operation some switch setting dispatches has bytecode, and no other operation has any:
// the GPU only creates the shaders it runs.
TEST(CrtShaderBytecodeTest, VariantsAreExactlyThePlannedOperations)
{
    bool planned[kCrtOperationCount] = {};
    for (uint32_t switches = 0; switches < 32; ++switches) {
        CrtFrame frame = {};
        frame.sourceWidth = 320;
        frame.sourceHeight = 200;
        frame.outputWidth = 640;
        frame.outputHeight = 400;
        frame.bloom = switches & 1;
        frame.glow = (switches >> 1) & 1;
        frame.persistence = (switches >> 2) & 1;
        frame.colorBleeding = (switches >> 3) & 1;
        frame.chromaticSeparation = (switches >> 4) & 1;
        const CrtPassPlan plan = crtPlanPasses(frame);
        for (uint32_t i = 0; i < plan.count; ++i)
            planned[plan.passes[i].operation] = true;
    }
    for (uint32_t operation = 0; operation < kCrtOperationCount; ++operation) {
        EXPECT_EQ(crtShaderBytecodeSizes[operation] != 0, planned[operation]) << operation;
        EXPECT_EQ(crtShaderBytecode[operation] != nullptr, planned[operation]) << operation;
    }
}

TEST(CrtShaderBytecodeTest, EachVariantIsAComputeShaderModel5Container)
{
    for (uint32_t operation = 0; operation < kCrtOperationCount; ++operation) {
        SCOPED_TRACE(operation);
        const uint8_t* bytes = crtShaderBytecode[operation];
        const size_t size = crtShaderBytecodeSizes[operation];
        if (!bytes)
            continue; // not built; the test above says which
        ASSERT_GT(size, 32u);
        EXPECT_EQ(std::memcmp(bytes, "DXBC", 4), 0);
        EXPECT_EQ(readWord(bytes, 24), size) << "container size field";
        // Find the shader chunk (SHEX or SHDR) and read its version token: program type 5
        // (compute) in bits 16-31, major 5 in bits 4-7, minor 0 in bits 0-3.
        const uint32_t chunks = readWord(bytes, 28);
        bool found = false;
        for (uint32_t c = 0; c < chunks; ++c) {
            const uint32_t offset = readWord(bytes, 32 + 4 * c);
            ASSERT_LT(offset + 12, size);
            if (std::memcmp(bytes + offset, "SHEX", 4) == 0 || std::memcmp(bytes + offset, "SHDR", 4) == 0) {
                const uint32_t version = readWord(bytes, offset + 8);
                EXPECT_EQ(version >> 16, 5u);
                EXPECT_EQ((version >> 4) & 15, 5u);
                EXPECT_EQ(version & 15, 0u);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

// The variants differ: each holds only its own pass.
TEST(CrtShaderBytecodeTest, VariantsAreDistinct)
{
    for (uint32_t a = 0; a < kCrtOperationCount; ++a) {
        for (uint32_t b = a + 1; b < kCrtOperationCount; ++b) {
            if (!crtShaderBytecode[a] || !crtShaderBytecode[b])
                continue;
            const bool same = crtShaderBytecodeSizes[a] == crtShaderBytecodeSizes[b] &&
                              std::memcmp(crtShaderBytecode[a], crtShaderBytecode[b], crtShaderBytecodeSizes[a]) == 0;
            EXPECT_FALSE(same) << a << " and " << b;
        }
    }
}

} // namespace
