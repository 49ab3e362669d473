// dxbc_container.cpp -- checksum and chunk names of DXBC shader containers.
#include "tools/shaderc/dxbc_container.h"

#include <cstring>

namespace {

// Checks, searches and re-signs DXBC containers held in memory. The public functions build on one
// another: dxbcToMicrosoftForm finds the code chunk through dxbcFindChunk, renames it in place and
// then stores a fresh dxbcChecksum, while both it and dxbcFindChunk refuse whatever dxbcWellFormed
// rejects. That check is what makes their later unchecked reads of offsets and chunk sizes stay in
// bounds. Nothing is kept between calls.
constexpr size_t kHeaderSize = 32;   // magic, checksum, version, size, chunk count
constexpr size_t kChecksumEnd = 20;  // the checksum covers everything after this

constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr uint32_t kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t readWord(const uint8_t* bytes)
{
    // Assembled byte by byte, so the address needs no alignment and the result is little-endian on
    // any host.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeWord(uint8_t* bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(word >> (8 * i));
}

uint32_t rotateLeft(uint32_t value, uint32_t count)
{
    // count must be 1 to 31, since 0 would shift right by 32, which is undefined; kShifts holds 4
    // to 23.
    return value << count | value >> (32 - count);
}

// One 64-byte block of MD5.
void md5Block(uint32_t state[4], const uint8_t block[64])
{
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = readWord(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t round = i / 16;
        uint32_t mixed, index;
        // Each round reads the words in its own order: in round 1, i = 16 takes word 1 and i = 17
        // takes word 6.
        switch (round) {
        case 0: mixed = (b & c) | (~b & d); index = i; break;
        case 1: mixed = (d & b) | (~d & c); index = (5 * i + 1) % 16; break;
        case 2: mixed = b ^ c ^ d; index = (3 * i + 5) % 16; break;
        default: mixed = c ^ (b | ~d); index = (7 * i) % 16; break;
        }
        // mixed was computed from the old b, c and d, so the registers may move only now; a is
        // still needed for the sum and is replaced last.
        const uint32_t next = d;
        d = c;
        c = b;
        b += rotateLeft(a + mixed + kSineTable[i] + words[index], kShifts[round][i % 4]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void dxbcChecksum(const uint8_t* container, size_t size, uint32_t checksum[4])
{
    const uint8_t* data = container + kChecksumEnd;
    const size_t length = size - kChecksumEnd;
    // The length in bits is kept modulo 2^32.
    const uint32_t bits = uint32_t(length * 8);
    checksum[0] = 0x67452301;
    checksum[1] = 0xefcdab89;
    checksum[2] = 0x98badcfe;
    checksum[3] = 0x10325476;
    const size_t whole = length - length % 64;
    for (size_t offset = 0; offset < whole; offset += 64)
        md5Block(checksum, data + offset);

    // Unlike plain MD5, the bit count goes first in the last block and a second word derived
    // from it goes last.
    const size_t rest = length - whole;
    uint8_t block[64] = {};
    // The last block needs 4 bytes for the bit count, 1 for the 0x80 marker and 4 for the closing
    // word, so at most 55 data bytes fit. With 55, the marker lands on byte 59, just before the
    // closing word. From 56 on, the data and marker get a block of their own, and the lengths
    // follow in a zeroed one.
    if (rest >= 56) {
        std::memcpy(block, data + whole, rest);
        block[rest] = 0x80;
        md5Block(checksum, block);
        std::memset(block, 0, sizeof block);
        writeWord(block, bits);
    } else {
        writeWord(block, bits);
        std::memcpy(block + 4, data + whole, rest);
        block[4 + rest] = 0x80;
    }
    // For 100 bytes of data, bits is 800 and this word is 201.
    writeWord(block + 60, (bits >> 2) | 1);
    md5Block(checksum, block);
}

bool dxbcWellFormed(const uint8_t* container, size_t size)
{
    if (size < kHeaderSize || std::memcmp(container, "DXBC", 4) != 0 || readWord(container + 20) != 1 ||
        readWord(container + 24) != size)
        return false;
    const uint32_t chunks = readWord(container + 28);
    // Dividing avoids overflow and proves that the whole offset table can be read below.
    if (chunks > (size - kHeaderSize) / 12) // an offset and a chunk header at least for each
        return false;
    for (uint32_t c = 0; c < chunks; ++c) {
        // 64 bits wide, so that adding a large chunk size can't wrap past the test. The chunk's
        // size field is read only once its 8-byte header is known to fit.
        const uint64_t offset = readWord(container + kHeaderSize + 4 * c);
        if (offset < kHeaderSize + 4 * uint64_t(chunks) || offset + 8 > size ||
            offset + 8 + readWord(container + offset + 4) > size)
            return false;
    }
    return true;
}

// The result points into container, just past the chunk's header, so it lives only as long as that
// buffer. *chunkSize is left untouched when null is returned.
const uint8_t* dxbcFindChunk(const uint8_t* container, size_t size, const char* name, uint32_t* chunkSize)
{
    if (!dxbcWellFormed(container, size))
        return nullptr;
    const uint32_t chunks = readWord(container + 28);
    for (uint32_t c = 0; c < chunks; ++c) {
        const uint8_t* chunk = container + readWord(container + kHeaderSize + 4 * c);
        if (std::memcmp(chunk, name, 4) == 0) {
            *chunkSize = readWord(chunk + 4);
            return chunk + 8;
        }
    }
    return nullptr;
}

bool dxbcToMicrosoftForm(std::vector<uint8_t>& container)
{
    if (!dxbcWellFormed(container.data(), container.size()))
        return false;
    uint32_t codeSize = 0;
    const uint8_t* code = dxbcFindChunk(container.data(), container.size(), "SHDR", &codeSize);
    if (!code)
        code = dxbcFindChunk(container.data(), container.size(), "SHEX", &codeSize);
    if (!code || codeSize < 4)
        return false;
    // The code's first word is its version: major model in bits 4-7.
    const uint32_t major = (readWord(code) >> 4) & 15;
    // code is a const pointer, so the name, 8 bytes before it, is reached again through the
    // writable buffer. A version word of 0x50 gives major 5 and "SHEX"; 0x41 gives 4 and "SHDR".
    std::memcpy(container.data() + (code - 8 - container.data()), major >= 5 ? "SHEX" : "SHDR", 4);
    uint32_t checksum[4];
    // Must follow the renaming, because the checksum covers the chunk names.
    dxbcChecksum(container.data(), container.size(), checksum);
    for (int i = 0; i < 4; ++i)
        writeWord(container.data() + 4 + 4 * i, checksum[i]);
    return true;
}
