// fuzz_lzms_container.cpp -- libFuzzer target: any bytes, read as a Compression API container
// and as a raw LZMS block, must decode or fail without touching memory outside the buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "demo/assets/compression_container.h"
#include "demo/assets/lzms_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size output buffers, so that ASan sees any write past the announced end.
    std::vector<uint8_t> out(1u << 16);
    size_t decoded = 0;
    containerDecode(data, size, out.data(), out.size(), &decoded);
    if (size >= 2) {
        // Raw block: the first two bytes choose the decoded size, the rest is the block.
        std::vector<uint8_t> raw(size_t(data[0]) << 8 | data[1]);
        lzmsDecodeBlock(data + 2, size - 2, raw.data(), raw.size());
    }
    return 0;
}
