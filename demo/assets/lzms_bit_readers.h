// lzms_bit_readers.h -- the two readers that share one raw LZMS block: the range decoder, which
// reads 16-bit little-endian units forwards from the start, and the bit reader, which reads them
// backwards from the end for Huffman codewords and verbatim bits.
//
// Both readers see the block as if an endless run of zero units followed its last unit in their
// direction of travel, so damaged input can never make them read outside the block; the decoder
// detects damage by what the bits decode to (impossible offsets and lengths), not by running dry.
// Inline because the decoder's inner loop calls them for every item.
#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian loads and stores that do not depend on the host's byte order or alignment.
inline uint32_t lzmsLoad16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t lzmsLoad32(const uint8_t* p) { return lzmsLoad16(p) | lzmsLoad16(p + 2) << 16; }
inline uint64_t lzmsLoad64(const uint8_t* p) { return lzmsLoad32(p) | uint64_t(lzmsLoad32(p + 4)) << 32; }
inline void lzmsStore64(uint8_t* p, uint64_t value) {
    // Spelt out byte by byte so the compiler sees one 64-bit store.
    p[0] = uint8_t(value);       p[1] = uint8_t(value >> 8);  p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24); p[4] = uint8_t(value >> 32); p[5] = uint8_t(value >> 40);
    p[6] = uint8_t(value >> 48); p[7] = uint8_t(value >> 56);
}

// ---- Adaptive probabilities -------------------------------------------------------------------

constexpr uint32_t lzmsProbabilityBits = 6;                        // probabilities are n / 64
constexpr uint32_t lzmsProbabilityDenominator = 1u << lzmsProbabilityBits;

// One adaptive probability: the chance of a 0 is the number of 0s among the last 64 bits coded
// with this entry, over 64 (kept within 1/64 .. 63/64 when used).
struct LzmsProbability {
    uint32_t zeroCount = 48;                      // zeros among recentBits
    uint64_t recentBits = 0x0000000055555555ull;  // newest bit lowest; 48 zeros to start with
};

// ---- Forward range decoder --------------------------------------------------------------------

struct LzmsRangeDecoder {
    uint32_t range;        // current width of the coding interval
    uint32_t code;         // position of the coded value inside the interval
    const uint8_t* next;   // next unit to read
    const uint8_t* end;    // one past the block's last byte
};

// The block must hold at least 4 bytes.
inline void lzmsRangeDecoderStart(LzmsRangeDecoder& decoder, const uint8_t* block, size_t size) {
    decoder.range = 0xFFFFFFFFu;
    decoder.code = lzmsLoad16(block) << 16 | lzmsLoad16(block + 2);
    decoder.next = block + 4;
    decoder.end = block + size;
}

// Decodes one bit with the entry selected by state, then shifts the bit into state (keeping the
// bits under stateMask) and into the entry's history.
inline uint32_t lzmsDecodeBit(LzmsRangeDecoder& decoder, uint32_t& state, uint32_t stateMask,
                              LzmsProbability* entries) {
    LzmsProbability& entry = entries[state];
    uint32_t zeroChance = entry.zeroCount;
    zeroChance += zeroChance == 0;                            // 0/64 would make the 0 region empty
    zeroChance -= zeroChance == lzmsProbabilityDenominator;   // 64/64 would leave no room for 1
    // Keep at least 16 significant bits in the range so the bound below stays exact enough.
    if (decoder.range <= 0xFFFFu) {
        decoder.range <<= 16;
        decoder.code <<= 16;
        if (decoder.end - decoder.next >= 2) {
            decoder.code |= lzmsLoad16(decoder.next);
            decoder.next += 2;
        }
    }
    const uint32_t bound = (decoder.range >> lzmsProbabilityBits) * zeroChance;
    uint32_t bit;
    if (decoder.code < bound) {
        decoder.range = bound;
        bit = 0;
    } else {
        decoder.range -= bound;
        decoder.code -= bound;
        bit = 1;
    }
    entry.zeroCount += uint32_t(entry.recentBits >> 63) - bit;   // oldest bit leaves, new one enters
    entry.recentBits = entry.recentBits << 1 | bit;
    state = (state << 1 | bit) & stateMask;
    return bit;
}

// ---- Backward bit reader ----------------------------------------------------------------------

struct LzmsBitReader {
    uint64_t bits;          // unread bits, first one at bit 63; bits below the count are zero
    uint32_t count;         // how many of the top bits of `bits` are valid
    const uint8_t* next;    // one past the next unit to read (reading towards begin)
    const uint8_t* begin;   // the block's first byte
};

inline void lzmsBitReaderStart(LzmsBitReader& reader, const uint8_t* block, size_t size) {
    reader.bits = 0;
    reader.count = 0;
    reader.next = block + size;
    reader.begin = block;
}

// Makes at least `wanted` (at most 32) bits available.
inline void lzmsEnsureBits(LzmsBitReader& reader, uint32_t wanted) {
    if (reader.count >= wanted) return;
    const size_t left = size_t(reader.next - reader.begin);
    if (left >= 4) {
        // The unit nearest the end comes first; as a little-endian 32-bit load it is the high half.
        reader.next -= 4;
        reader.bits |= uint64_t(lzmsLoad32(reader.next)) << (32 - reader.count);
    } else if (left >= 2) {
        reader.next -= 2;
        reader.bits |= uint64_t(lzmsLoad16(reader.next)) << (48 - reader.count);
    }
    // Past the block's start the stream continues with zero bits, which are already in place.
    reader.count += 32;
}

// The next `count` bits (0 to 32) without consuming them.
inline uint32_t lzmsPeekBits(const LzmsBitReader& reader, uint32_t count) {
    // Two shifts so that count 0 never shifts a 64-bit value by 64.
    return uint32_t((reader.bits >> 1) >> (63 - count));
}

inline void lzmsSkipBits(LzmsBitReader& reader, uint32_t count) {
    reader.bits <<= count;
    reader.count -= count;
}

// Reads `count` (0 to 30) verbatim bits, first bit most significant.
inline uint32_t lzmsReadBits(LzmsBitReader& reader, uint32_t count) {
    lzmsEnsureBits(reader, count);
    const uint32_t value = lzmsPeekBits(reader, count);
    lzmsSkipBits(reader, count);
    return value;
}
