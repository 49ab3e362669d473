// The shader build's container rules: the chunk name for shader model 5 code and the checksum,
// checked against vkd3d-compiler, which verifies checksums independently.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/crt/crt_passes.h"
#include "render/shaders/crt_shader_bytecode.h"
#include "tests/crt/vkd3d_reader.h"
#include "tools/shaderc/dxbc_container.h"

namespace {

using Container = std::vector<uint8_t>;

uint32_t wordAt(const Container& c, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, c.data() + offset, 4);
    return word;
}

void putWord(Container& c, size_t offset, uint32_t word)
{
    std::memcpy(c.data() + offset, &word, 4);
}

Container embeddedVariant(uint32_t operation)
{
    return Container(crtShaderBytecode[operation], crtShaderBytecode[operation] + crtShaderBytecodeSizes[operation]);
}

size_t codeChunkOffset(const Container& c)
{
    uint32_t size;
    const uint8_t* code = dxbcFindChunk(c.data(), c.size(), "SHEX", &size);
    if (!code)
        code = dxbcFindChunk(c.data(), c.size(), "SHDR", &size);
    return code ? size_t(code - c.data()) - 8 : 0;
}

// The container as Wine's compiler wrote it: the code chunk named as for model 4, and a
// checksum that no longer fits.
Container asWineWroteIt(Container c)
{
    std::memcpy(c.data() + codeChunkOffset(c), "SHDR", 4);
    c[4] ^= 0xFF;
    return c;
}

// Appends a chunk of extra bytes (a name no reader knows), moving the end of the container.
Container withExtraChunk(Container c, uint32_t extraBytes)
{
    const uint32_t chunks = wordAt(c, 28);
    // Room for one more offset: every chunk moves 4 bytes on.
    c.insert(c.begin() + 32 + 4 * chunks, 4, 0);
    for (uint32_t i = 0; i < chunks; ++i)
        putWord(c, 32 + 4 * i, wordAt(c, 32 + 4 * i) + 4);
    putWord(c, 32 + 4 * chunks, uint32_t(c.size()));
    const uint8_t header[8] = {'F', 'E', 'N', 'N', uint8_t(extraBytes), 0, 0, 0};
    c.insert(c.end(), header, header + 8);
    c.insert(c.end(), extraBytes, 0x5A);
    putWord(c, 28, chunks + 1);
    putWord(c, 24, uint32_t(c.size()));
    return c;
}

TEST(DxbcContainerTest, MicrosoftFormRenamesModel5CodeAndRestoresTheChecksum)
{
    for (uint32_t operation = 0; operation < kCrtOperationCount; ++operation) {
        if (!crtShaderBytecode[operation])
            continue;
        SCOPED_TRACE(operation);
        const Container embedded = embeddedVariant(operation);
        Container converted = asWineWroteIt(embedded);
        ASSERT_TRUE(dxbcToMicrosoftForm(converted));
        EXPECT_EQ(converted, embedded) << "only the name and the checksum change";
    }
}

TEST(DxbcContainerTest, Model4CodeKeepsItsName)
{
    Container c = embeddedVariant(0);
    const size_t chunk = codeChunkOffset(c);
    putWord(c, chunk + 8, (wordAt(c, chunk + 8) & ~0xF0u) | 0x40u); // version 4.0
    ASSERT_TRUE(dxbcToMicrosoftForm(c));
    EXPECT_EQ(std::memcmp(c.data() + chunk, "SHDR", 4), 0);
    uint32_t checksum[4];
    dxbcChecksum(c.data(), c.size(), checksum);
    EXPECT_EQ(std::memcmp(checksum, c.data() + 4, 16), 0);
}

TEST(DxbcContainerTest, MalformedContainersAreRefusedAndLeftAlone)
{
    const Container good = embeddedVariant(0);
    struct Case {
        const char* what;
        Container bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header only", Container(good.begin(), good.begin() + 31)});
    Container truncated(good.begin(), good.end() - 1);
    cases.push_back({"truncated", truncated});
    Container magic = good;
    magic[0] = 'X';
    cases.push_back({"magic", magic});
    Container version = good;
    putWord(version, 20, 2);
    cases.push_back({"version", version});
    Container chunkPastEnd = good;
    putWord(chunkPastEnd, 32, uint32_t(good.size()) - 4);
    cases.push_back({"chunk past the end", chunkPastEnd});
    Container chunkSize = good;
    putWord(chunkSize, wordAt(good, 32) + 4, 0xFFFFFFF0u);
    cases.push_back({"chunk size", chunkSize});
    Container manyChunks = good;
    putWord(manyChunks, 28, 0x40000000u);
    cases.push_back({"chunk count", manyChunks});
    Container noCode = good;
    std::memcpy(noCode.data() + codeChunkOffset(good), "XXXX", 4);
    cases.push_back({"no code chunk", noCode});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Container before = c.bytes;
        EXPECT_FALSE(dxbcToMicrosoftForm(c.bytes));
        EXPECT_EQ(c.bytes, before);
    }
}

// The checksum places the length differently when the last part of the data leaves no room
// for it in the same block: containers ending at every word of a block, all read by vkd3d.
TEST(DxbcContainerTest, Vkd3dAcceptsTheChecksumForEveryLengthOfTheLastBlock)
{
    const Container base = embeddedVariant(0);
    for (uint32_t extra = 0; extra < 64; extra += 4) {
        Container c = withExtraChunk(base, extra);
        ASSERT_TRUE(dxbcWellFormed(c.data(), c.size()));
        ASSERT_TRUE(dxbcToMicrosoftForm(c));
        std::string messages;
        EXPECT_TRUE(vkd3dReads(c.data(), c.size(), &messages))
            << "last block holds " << (c.size() - 20) % 64 << " bytes: " << messages;
    }
}

} // namespace
