// lzms_decoder.h -- decoder for raw LZMS blocks (the format of WIM archives and of the Windows
// Compression API's LZMS algorithm).
//
// USAGE
//   bool ok = lzmsDecodeBlock(block, blockSize, out, outSize);
//   Decodes one raw block into exactly outSize bytes, x86 translation undone. Returns false for
//   a block it cannot decode, leaving out partly written. Never reads outside
//   block[0, blockSize) nor writes outside out[0, outSize), whatever the block holds.
//
// FORMAT IN BRIEF
//   A block is a sequence of 16-bit little-endian units read from both ends at once: forwards,
//   a binary range code decides between literal, LZ match, delta match and their repeat
//   forms; backwards, adaptive Huffman codes give literals, lengths, offset slots and delta
//   powers, with verbatim extra bits. The decoded size is not stored: the caller knows it.
//
// LIMITS
//   blockSize must be even and at least 4; outSize at most 1 GiB (the format's largest buffer).
//   Thread-safe: all working memory (about 300 KB) is allocated per call; false if that fails.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t lzmsMaxDecodedSize = size_t(1) << 30;

bool lzmsDecodeBlock(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outSize);
