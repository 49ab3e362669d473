// compression_container.cpp -- reading and labelling the Compression API's buffered container.
#include "demo/assets/compression_container.h"

#include <cstring>

#include "demo/assets/lzms_decoder.h"

namespace {

constexpr uint8_t magic[4] = {0x0A, 0x51, 0xE5, 0xC0};

// Takes and returns the raw register, with no inversion at either end, so a checksum can continue
// across separate ranges.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, applying the
        // polynomial without a branch.
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc;
}

uint64_t load64(const uint8_t* p) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; i--) value = value << 8 | p[i];
    return value;
}

void store64(uint8_t* p, uint64_t value) {
    for (int i = 0; i < 8; i++) p[i] = uint8_t(value >> (8 * i));
}

uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// Leaves out byte 6, where the result itself lives, so writing and checking a header share this
// code. All 24 bytes must be readable.
uint8_t containerCheckByte(const uint8_t* header) {
    uint32_t crc = crc32Update(0xFFFFFFFFu, header, 6);
    crc = crc32Update(crc, header + 7, containerHeaderSize - 7);
    return uint8_t(~crc);
}

void containerWriteHeader(uint8_t* header, uint64_t totalSize, uint64_t blockSize) {
    std::memcpy(header, magic, 4);
    header[4] = uint8_t(containerHeaderSize);
    header[5] = 0;
    header[7] = containerAlgorithmLzms;
    store64(header + 8, totalSize);
    store64(header + 16, blockSize < totalSize ? blockSize : totalSize);
    // Comes last because the check byte covers every other field.
    header[6] = containerCheckByte(header);
}

ContainerResult containerDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outCapacity,
                                size_t* decodedSize) {
    // The size test must stay first: the later tests read the whole header.
    if (inSize < containerHeaderSize || std::memcmp(in, magic, 4) != 0 || in[4] != containerHeaderSize ||
        in[5] != 0 || in[6] != containerCheckByte(in) || in[7] != containerAlgorithmLzms)
        return ContainerResult::badHeader;
    const uint64_t totalSize = load64(in + 8);
    const uint64_t blockSize = load64(in + 16);
    // The writer records min(total, block size), so the block size can only be zero for an
    // empty stream and never exceeds the total.
    if (blockSize > totalSize || (blockSize == 0 && totalSize != 0)) return ContainerResult::badHeader;
    // Also makes the size_t casts below lossless, since the total now fits a size_t.
    if (totalSize > outCapacity) return ContainerResult::tooLarge;

    size_t read = containerHeaderSize;
    size_t written = 0;
    while (written < totalSize) {
        // A total of 100 with blocks of 40 gives 40, 40, then 20.
        const size_t blockOut = size_t(blockSize < totalSize - written ? blockSize : totalSize - written);
        // read never passes inSize, so this subtraction cannot wrap.
        if (inSize - read < 4) return ContainerResult::badBlock;
        const size_t stored = load32(in + read);
        read += 4;
        if (stored > inSize - read) return ContainerResult::badBlock;
        // Goes by this block's own size: a total of 20 in blocks of 16 ends with 4 stored bytes.
        if (blockOut <= containerStoredBlockLimit) {
            if (stored != blockOut) return ContainerResult::badBlock;
            std::memcpy(out + written, in + read, blockOut);
        } else if (!lzmsDecodeBlock(in + read, stored, out + written, blockOut)) {
            return ContainerResult::badBlock;
        }
        read += stored;
        written += blockOut;
    }
    // An empty stream skips the loop, so its input must be the header alone. Failures leave
    // *decodedSize unset, though out may already hold earlier blocks.
    if (read != inSize) return ContainerResult::trailingBytes;
    *decodedSize = written;
    return ContainerResult::decoded;
}
