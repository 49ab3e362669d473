// unpack_bench.cpp -- how long the program's decoder takes to unpack the content block compared
// with wimlib's decoder on the same raw LZMS block, measured alternately in one run.
// Prints the median of each and their ratio (ours / wimlib's; the goal is at most 1.25).
#include <wimlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_timing.h"
#include "demo/assets/compression_container.h"
#include "demo/assets/lzms_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

uint64_t readLe64(const uint8_t* p) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; i--) value = value << 8 | p[i];
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments: the block this build packed.
    const char* path = argc > 1 ? argv[1] : FENN_CONTENT_BLOCK_PATH;
    std::ifstream file(path, std::ios::binary);
    const Bytes container{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const int runs = argc > 2 ? std::max(20, std::atoi(argv[2])) : 41;
    if (container.size() < containerHeaderSize + 4) return std::fprintf(stderr, "no content block\n"), 1;
    const size_t size = size_t(readLe64(container.data() + 8));
    // The content block holds one raw LZMS block after the header and its size record.
    const uint8_t* raw = container.data() + containerHeaderSize + 4;
    const size_t rawSize = container.size() - containerHeaderSize - 4;

    wimlib_decompressor* wimlib = nullptr;
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, size, &wimlib) != 0) return 1;
    Bytes ours(size), theirs(size);
    std::vector<double> oursMs, theirsMs;
    for (int run = 0; run < runs; run++) {
        const auto t0 = Clock::now();
        const bool oursOk = lzmsDecodeBlock(raw, rawSize, ours.data(), size);
        const auto t1 = Clock::now();
        const bool theirsOk = wimlib_decompress(raw, rawSize, theirs.data(), size, wimlib) == 0;
        const auto t2 = Clock::now();
        if (!oursOk || !theirsOk || ours != theirs) return std::fprintf(stderr, "decoders disagree\n"), 1;
        oursMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirsMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    wimlib_free_decompressor(wimlib);
    const double a = median(oursMs), b = median(theirsMs);
    std::printf("unpack %zu bytes from %zu, %d alternating runs each\n", size, container.size(), runs);
    std::printf("ours   median %.3f ms\nwimlib median %.3f ms\nratio ours/wimlib %.3f (goal <= 1.25)\n", a, b, a / b);
    return 0;
}
