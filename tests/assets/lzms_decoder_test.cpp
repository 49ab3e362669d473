// lzms_decoder_test.cpp -- the program's LZMS decoder against wimlib's compressor and decoder,
// and its behaviour on damaged input.
#include <gtest/gtest.h>
#include <wimlib.h>

#include "demo/assets/compression_container.h"
#include "demo/assets/lzms_decoder.h"
#include "tests/assets/lzms_fixtures.h"
#include "tools/assetpack/lzms_packer.h"
#include "tools/assetpack/manifest.h"
#include "tools/assetpack/store_builder.h"

namespace {

// The output has room for some growth: 2000 bytes of input get 2000 + 250 + 64 = 2314. wimlib
// returns 0 when the result does not fit, which makes the returned block empty.
Bytes wimlibCompress(const Bytes& data) {
    wimlib_compressor* compressor = nullptr;
    EXPECT_EQ(wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, data.size(), 0, &compressor), 0);
    Bytes out(data.size() + data.size() / 8 + 64);
    out.resize(wimlib_compress(data.data(), data.size(), out.data(), out.size(), compressor));
    wimlib_free_compressor(compressor);
    return out;
}

// The size must be the exact original length, because a raw LZMS block does not record it.
Bytes wimlibDecompress(const Bytes& block, size_t size) {
    wimlib_decompressor* decompressor = nullptr;
    EXPECT_EQ(wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, size, &decompressor), 0);
    Bytes out(size);
    EXPECT_EQ(wimlib_decompress(block.data(), block.size(), out.data(), size, decompressor), 0);
    wimlib_free_decompressor(decompressor);
    return out;
}

Bytes realStore() {
    Bytes store;
    std::string error;
    EXPECT_TRUE(buildAssetStore(assetManifest(), store, error)) << error;
    return store;
}

// On entry the size of out is the capacity offered to the decoder. Success cuts it to the decoded
// length, so a caller can compare whole vectors; after a failure it keeps its old size.
ContainerResult decodeContainer(const Bytes& container, Bytes& out) {
    size_t decodedSize = 0;
    const ContainerResult result = containerDecode(container.data(), container.size(), out.data(), out.size(), &decodedSize);
    if (result == ContainerResult::decoded) out.resize(decodedSize);
    return result;
}

TEST(LzmsDecoder, DecodesWhatWimlibCompressesByteForByte) {
    std::vector<Sample> samples = decoderSamples();
    samples.push_back({"the asset store", realStore()});
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const Bytes block = wimlibCompress(sample.data);
        ASSERT_FALSE(block.empty());
        // Filled with 0xAA so that a byte the decoder never writes does not pass as a correct
        // zero.
        Bytes decoded(sample.data.size(), 0xAA);
        ASSERT_TRUE(lzmsDecodeBlock(block.data(), block.size(), decoded.data(), decoded.size()));
        EXPECT_EQ(decoded, sample.data);
        // Also checks the block with wimlib's own decoder, which helps to tell a bad block from a
        // fault in this decoder.
        EXPECT_EQ(decoded, wimlibDecompress(block, sample.data.size()));
    }
}

// Containers of one or several blocks, blocks of 8 bytes or fewer stored as they are.
TEST(LzmsContainer, RoundTripsAcrossBlockBoundaries) {
    struct Case {
        size_t size, blockSize;
    };
    // The sizes sit on both sides of each limit. 8 and 9 bytes surround the largest block stored
    // as it is; 4104 leaves a last block of 8 bytes after 4096, and 4105 leaves one of 9. 131073
    // makes two full blocks of 65536 and a third of one byte.
    const Case cases[] = {{0, 4096},   {1, 4096},    {8, 4096},    {9, 4096},    {4095, 4096},
                          {4096, 4096}, {4097, 4096}, {4104, 4096}, {4105, 4096}, {20000, 4096},
                          {100000, 65536}, {131072, 65536}, {131073, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes in blocks of " << c.blockSize);
        const Bytes data = repeatsBytes(c.size);
        Bytes container;
        ASSERT_TRUE(packLzmsContainer(data.data(), data.size(), c.blockSize, container));
        // The 100 spare bytes make sure the length comes from the container and not from the
        // buffer.
        Bytes decoded(c.size + 100);
        ASSERT_EQ(decodeContainer(container, decoded), ContainerResult::decoded);
        EXPECT_EQ(decoded, data);
    }
}

Bytes smallContainer() {
    const Bytes data = textBytes(3000);
    Bytes container;
    // Block size and total are both 3000, so there is one block, and its record size starts at
    // byte 24, where the damage cases below change it.
    EXPECT_TRUE(packLzmsContainer(data.data(), data.size(), data.size(), container));
    return container;
}

void rewriteHeader(Bytes& container, uint64_t totalSize, uint64_t blockSize) {
    containerWriteHeader(container.data(), totalSize, blockSize);
    // Stores the block size as given, low byte first, so that values the decoder must refuse reach
    // the header.
    for (int i = 0; i < 8; i++) container[16 + i] = uint8_t(blockSize >> (8 * i));   // even if above total
    // Comes last because it covers the changed header. With a stale check byte the container would
    // be refused for that reason and the sizes would never be tested.
    container[6] = containerCheckByte(container.data());
}

TEST(LzmsContainer, RejectsBadHeaders) {
    const Bytes good = smallContainer();
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        ContainerResult expected;
    };
    // The header cases that keep the full length renew the check byte, except the one that tests
    // it. The odd block loses its last byte and has its record size lowered by one, so the two
    // still agree and only the odd length is wrong.
    const Case cases[] = {
        {"wrong magic", [](Bytes& c) { c[0] = 0x0B; c[6] = containerCheckByte(c.data()); }, ContainerResult::badHeader},
        {"wrong header size", [](Bytes& c) { c[4] = 25; c[6] = containerCheckByte(c.data()); }, ContainerResult::badHeader},
        {"wrong check byte", [](Bytes& c) { c[6] ^= 0x01; }, ContainerResult::badHeader},
        {"XPRESS, not LZMS", [](Bytes& c) { c[7] = 3; c[6] = containerCheckByte(c.data()); }, ContainerResult::badHeader},
        {"block size zero", [](Bytes& c) { rewriteHeader(c, 3000, 0); }, ContainerResult::badHeader},
        {"block size above total", [](Bytes& c) { rewriteHeader(c, 3000, 3001); }, ContainerResult::badHeader},
        {"total beyond the buffer", [](Bytes& c) { rewriteHeader(c, 1u << 20, 1u << 20); }, ContainerResult::tooLarge},
        {"header cut short", [](Bytes& c) { c.resize(20); }, ContainerResult::badHeader},
        {"record size beyond the input", [](Bytes& c) { c[24] = 0xFF; c[25] = 0xFF; }, ContainerResult::badBlock},
        {"odd raw block", [](Bytes& c) { c.pop_back(); c[24]--; }, ContainerResult::badBlock},
        {"trailing byte", [](Bytes& c) { c.push_back(0); }, ContainerResult::trailingBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = good;
        c.damage(damaged);
        // Larger than the 3000 bytes of the undamaged container, so only the case announcing 1 <<
        // 20 bytes is too large for it.
        Bytes out(4000);
        EXPECT_EQ(decodeContainer(damaged, out), c.expected);
    }
}

TEST(LzmsContainer, EveryHeaderBitFlipFails) {
    const Bytes good = smallContainer();
    for (size_t bit = 0; bit < containerHeaderSize * 8; bit++) {
        Bytes damaged = good;
        damaged[bit / 8] ^= uint8_t(1u << (bit % 8));
        // Roomy on purpose: a flip that turns the total of 3000 into 3001 still fits, so it has to
        // be refused for another reason than lack of space.
        Bytes out(1u << 16);
        EXPECT_NE(decodeContainer(damaged, out), ContainerResult::decoded) << "bit " << bit;
    }
}

TEST(LzmsContainer, EveryTruncationFails) {
    const Bytes good = smallContainer();
    // Starts with empty input and stops one byte short of the whole container, the only length
    // that may decode.
    for (size_t size = 0; size < good.size(); size++) {
        const Bytes cut(good.begin(), good.begin() + ptrdiff_t(size));
        Bytes out(4000);
        EXPECT_NE(decodeContainer(cut, out), ContainerResult::decoded) << "cut to " << size;
    }
}

// LZMS carries no checksum, so a flipped payload bit can decode to other bytes without notice;
// what must hold is that the decoder stays inside its buffers (ASan and UBSan watch every
// flip) and that flips which break the stream's structure are reported.
TEST(LzmsDecoder, SurvivesEveryPayloadBitFlip) {
    const Bytes data = x86LikeCode(2000);
    const Bytes block = wimlibCompress(data);
    size_t rejected = 0, flips = 0;
    for (size_t bit = 0; bit < block.size() * 8; bit++, flips++) {
        Bytes damaged = block;
        damaged[bit / 8] ^= uint8_t(1u << (bit % 8));
        // Exactly the decoded size, so that ASan sees a write even one byte past the end.
        Bytes out(data.size());
        rejected += !lzmsDecodeBlock(damaged.data(), damaged.size(), out.data(), out.size());
    }
    // Guards against a decoder that accepts nearly everything: more than a quarter of the flips
    // must be reported.
    EXPECT_GT(rejected, flips / 4) << rejected << " of " << flips << " flips rejected";
}

TEST(LzmsDecoder, RejectsBlocksTooShortOrOdd) {
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    uint8_t out[16];
    // Nothing at all, then less than the 32 bits the range decoder starts from, then an odd
    // length, which cannot be split into the 16-bit units LZMS reads.
    EXPECT_FALSE(lzmsDecodeBlock(bytes, 0, out, 16));
    EXPECT_FALSE(lzmsDecodeBlock(bytes, 2, out, 16));
    EXPECT_FALSE(lzmsDecodeBlock(bytes, 5, out, 16));
}

// A match reaching before the start of the output or past its end is refused: decoding text
// into a buffer shorter than the original ends inside a match.
TEST(LzmsDecoder, RefusesMatchesOutsideTheOutput) {
    // One repeated byte compresses into long matches. When changing either size, keep a match
    // running across the end of the shorter buffer, since that is what the refusal depends on.
    const Bytes data = Bytes(5000, 'x');
    const Bytes block = wimlibCompress(data);
    Bytes shorter(4000);
    EXPECT_FALSE(lzmsDecodeBlock(block.data(), block.size(), shorter.data(), shorter.size()));
}

}  // namespace
