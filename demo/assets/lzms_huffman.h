// lzms_huffman.h -- the adaptive Huffman codes of LZMS.
//
// Each code starts with every symbol at frequency 1. Every decoded symbol adds 1 to its
// frequency; after `rebuildPeriod` symbols the code is rebuilt from the frequencies and the
// frequencies are halved (f / 2 + 1). The encoder does the same, so both sides must build
// exactly the same code from the same frequencies: lengths as the classic two-queue Huffman
// construction gives them with ties going to leaves, capped at 15 bits, and canonical codewords
// (shorter first, then by symbol).
//
// Decoding peeks 15 bits: a table indexed by the first `tableBits` resolves short codewords in
// one look-up; longer ones fall back to a walk over the canonical code, length by length.
// A codeword that belongs to no symbol (possible only for a code of fewer than two symbols)
// sets `damaged` and yields symbol 0.
#pragma once

#include <cstdint>

#include "demo/assets/lzms_bit_readers.h"

constexpr uint32_t lzmsMaxSymbols = 799;         // the largest alphabet, offset slots
constexpr uint32_t lzmsMaxCodewordLength = 15;
constexpr uint32_t lzmsMaxTableBits = 10;

struct LzmsHuffmanCode {
    uint32_t symbolCount;                      // alphabet size, 0 to lzmsMaxSymbols
    uint32_t rebuildPeriod;                    // symbols between rebuilds
    uint32_t symbolsUntilRebuild;
    uint32_t tableBits;                        // width of the look-up table index
    bool damaged;                              // an unassigned codeword was read
    uint32_t frequencies[lzmsMaxSymbols];
    uint8_t lengths[lzmsMaxSymbols];
    uint16_t table[1u << lzmsMaxTableBits];    // symbol << 4 | length; 0 = longer codeword
    uint16_t symbolsByCodeword[lzmsMaxSymbols];             // symbols in canonical order
    uint16_t countOfLength[lzmsMaxCodewordLength + 1];      // codewords of each length
    uint16_t firstIndexOfLength[lzmsMaxCodewordLength + 1]; // their start in symbolsByCodeword
    uint32_t firstCodewordOfLength[lzmsMaxCodewordLength + 1];
};

// Sets every frequency to 1 and builds the first code.
void lzmsHuffmanStart(LzmsHuffmanCode& code, uint32_t symbolCount, uint32_t rebuildPeriod,
                      uint32_t tableBits);

// Rebuilds the code from the frequencies, then halves them. Called by lzmsDecodeSymbol.
void lzmsHuffmanRebuild(LzmsHuffmanCode& code);

// Builds lengths from frequencies as the LZMS encoder does. Exposed for tests.
void lzmsHuffmanLengths(uint32_t symbolCount, const uint32_t* frequencies, uint8_t* lengths);

uint32_t lzmsDecodeLongSymbol(LzmsHuffmanCode& code, uint32_t peeked15);

inline uint32_t lzmsDecodeSymbol(LzmsHuffmanCode& code, LzmsBitReader& reader) {
    lzmsEnsureBits(reader, lzmsMaxCodewordLength);
    const uint32_t peeked = lzmsPeekBits(reader, lzmsMaxCodewordLength);
    const uint32_t entry = code.table[peeked >> (lzmsMaxCodewordLength - code.tableBits)];
    uint32_t symbol;
    if (entry != 0) {
        symbol = entry >> 4;
        lzmsSkipBits(reader, entry & 15);
    } else {
        symbol = lzmsDecodeLongSymbol(code, peeked);
        lzmsSkipBits(reader, code.lengths[symbol] ? code.lengths[symbol] : 1);
    }
    code.frequencies[symbol]++;
    if (--code.symbolsUntilRebuild == 0) lzmsHuffmanRebuild(code);
    return symbol;
}
