// compression_container.h -- the buffered container of the Windows Compression API, the form
// in which its Compress() hands out LZMS data and its Decompress() takes it back.
//
// LAYOUT (little-endian)
//   header, 24 bytes:
//     0-3   magic 0A 51 E5 C0
//     4-5   header size, 24
//     6     check byte: low 8 bits of the CRC-32 (zlib's) of bytes 0-5 followed by bytes 7-23
//     7     algorithm, 5 for LZMS
//     8-15  total decoded size
//     16-23 decoded size of each block: min(total, the compressor's block size)
//   then one record per block, in order: a 32-bit stored size and that many bytes. Every block
//   decodes to the block size except the last, which takes what is left. A block of 8 decoded
//   bytes or fewer is stored as is; any other is one raw LZMS block (lzms_decoder.h).
//
// Decoding checks every field and that the records use up the input exactly; any mismatch is
// a failure reported as a value, never a read or write outside the given buffers.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t containerHeaderSize = 24;
constexpr uint8_t containerAlgorithmLzms = 5;
constexpr size_t containerStoredBlockLimit = 8;   // blocks this small are stored, not coded

enum class ContainerResult {
    decoded,          // out holds the total size
    badHeader,        // magic, header size, check byte, algorithm or sizes are wrong
    tooLarge,         // the total size does not fit the output buffer
    badBlock,         // a record is cut short, or its data does not decode (or no memory to try)
    trailingBytes,    // input left over after the last block
};

// The check byte for a header whose bytes 0-5 and 7-23 are filled in.
uint8_t containerCheckByte(const uint8_t* header);

// Fills a complete header (check byte included) for LZMS data.
void containerWriteHeader(uint8_t* header, uint64_t totalSize, uint64_t blockSize);

// Decodes a whole container into out. On `decoded`, *decodedSize is the total size.
ContainerResult containerDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outCapacity,
                                size_t* decodedSize);
