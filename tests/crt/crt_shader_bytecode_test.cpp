// Every embedded CRT shader variant is a whole DXBC container for compute shader model 5.0, in
// the form Microsoft's compiler writes, and an independent reader accepts it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/crt/crt_passes.h"
#include "render/shaders/crt_shader_bytecode.h"
#include "tests/crt/vkd3d_reader.h"
#include "tools/shaderc/dxbc_container.h"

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

TEST(CrtShaderBytecodeTest, EachVariantIsAComputeShaderModel5ContainerAsMicrosoftWritesIt)
{
    for (uint32_t operation = 0; operation < kCrtOperationCount; ++operation) {
        SCOPED_TRACE(operation);
        const uint8_t* bytes = crtShaderBytecode[operation];
        const size_t size = crtShaderBytecodeSizes[operation];
        if (!bytes)
            continue; // not built; the test above says which
        ASSERT_TRUE(dxbcWellFormed(bytes, size));
        uint32_t codeSize = 0;
        EXPECT_EQ(dxbcFindChunk(bytes, size, "SHDR", &codeSize), nullptr) << "model 4 name";
        const uint8_t* code = dxbcFindChunk(bytes, size, "SHEX", &codeSize);
        ASSERT_NE(code, nullptr);
        ASSERT_GE(codeSize, 4u);
        // The version token: program type 5 (compute) in bits 16-31, major 5 in bits 4-7,
        // minor 0 in bits 0-3.
        const uint32_t version = readWord(code, 0);
        EXPECT_EQ(version >> 16, 5u);
        EXPECT_EQ((version >> 4) & 15, 5u);
        EXPECT_EQ(version & 15, 0u);
        uint32_t checksum[4];
        dxbcChecksum(bytes, size, checksum);
        EXPECT_EQ(std::memcmp(checksum, bytes + 4, sizeof checksum), 0) << "checksum";
    }
}

TEST(CrtShaderBytecodeTest, Vkd3dReadsEveryVariant)
{
    for (uint32_t operation = 0; operation < kCrtOperationCount; ++operation) {
        if (!crtShaderBytecode[operation])
            continue;
        std::string messages;
        EXPECT_TRUE(vkd3dReads(crtShaderBytecode[operation], crtShaderBytecodeSizes[operation], &messages))
            << "operation " << operation << ": " << messages;
    }
}

// The reader does check: one changed byte in the code is caught by the checksum.
TEST(CrtShaderBytecodeTest, Vkd3dRefusesAVariantWithOneByteChanged)
{
    std::vector<uint8_t> damaged(crtShaderBytecode[0], crtShaderBytecode[0] + crtShaderBytecodeSizes[0]);
    damaged[damaged.size() / 2] ^= 0x01;
    std::string messages;
    EXPECT_FALSE(vkd3dReads(damaged.data(), damaged.size(), &messages));
    EXPECT_NE(messages.find("checksum"), std::string::npos) << messages;
}

// The source the program compiles again where a runtime refuses the bytecode is the HLSL the
// bytecode came from.
TEST(CrtShaderBytecodeTest, TheEmbeddedSourceIsTheHlsl)
{
    const std::filesystem::path hlsl =
        std::filesystem::path(__FILE__).parent_path() / "../../render/shaders/crt.hlsl";
    std::ifstream file(hlsl, std::ios::binary);
    ASSERT_TRUE(file) << hlsl;
    std::stringstream contents;
    contents << file.rdbuf();
    EXPECT_EQ(std::string(crtShaderBytecodeSource), contents.str());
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
