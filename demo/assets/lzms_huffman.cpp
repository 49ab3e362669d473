// lzms_huffman.cpp -- building and rebuilding the adaptive Huffman codes of LZMS.
#include "demo/assets/lzms_huffman.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t symbolBits = 10;                        // 799 symbols fit in 10 bits
constexpr uint32_t symbolMask = (1u << symbolBits) - 1;

// Orders the used symbols by frequency, then by symbol value, packed as frequency << 10 | symbol.
// Frequencies stay far below 2^22: they are halved every rebuild period of at most 1,024.
// Returns how many symbols have a nonzero frequency.
uint32_t sortByFrequency(uint32_t symbolCount, const uint32_t* frequencies, uint32_t* sorted) {
    // Counting sort on the frequency, the rare large frequencies sharing the last bucket.
    uint32_t bucketStart[lzmsMaxSymbols + 1] = {};
    const uint32_t lastBucket = std::max(symbolCount, 2u) - 1;
    for (uint32_t symbol = 0; symbol < symbolCount; symbol++)
        bucketStart[std::min(frequencies[symbol], lastBucket)]++;
    uint32_t used = 0;
    for (uint32_t bucket = 1; bucket <= lastBucket; bucket++) {   // bucket 0: unused symbols
        const uint32_t inBucket = bucketStart[bucket];
        bucketStart[bucket] = used;
        used += inBucket;
    }
    const uint32_t lastStart = bucketStart[lastBucket];
    for (uint32_t symbol = 0; symbol < symbolCount; symbol++) {
        const uint32_t frequency = frequencies[symbol];
        if (frequency != 0)
            sorted[bucketStart[std::min(frequency, lastBucket)]++] = frequency << symbolBits | symbol;
    }
    std::sort(sorted + lastStart, sorted + used);
    return used;
}

}  // namespace

void lzmsHuffmanLengths(uint32_t symbolCount, const uint32_t* frequencies, uint8_t* lengths) {
    std::memset(lengths, 0, symbolCount);
    if (symbolCount == 0) return;
    uint32_t sorted[lzmsMaxSymbols];
    const uint32_t used = sortByFrequency(symbolCount, frequencies, sorted);
    if (used == 0) return;
    if (used == 1) {
        // One codeword cannot form a code; the encoder pairs the symbol with symbol 0 or 1,
        // the lower one taking codeword 0.
        const uint32_t symbol = sorted[0] & symbolMask;
        lengths[0] = 1;
        const uint32_t partner = symbol != 0 ? symbol : 1;
        if (partner < symbolCount) lengths[partner] = 1;
        return;
    }

    // Two-queue Huffman construction: leaves come sorted; internal nodes are made in order of
    // nondecreasing frequency, so the two smallest are always at the queue fronts. Ties go to
    // the leaf, as the format requires.
    uint32_t internalFrequency[lzmsMaxSymbols];
    uint16_t parentOf[lzmsMaxSymbols];           // parent of each internal node
    uint32_t nextLeaf = 0, nextInternal = 0, made = 0;
    auto takeSmallest = [&]() -> uint32_t {
        if (nextLeaf < used &&
            (nextInternal == made || (sorted[nextLeaf] >> symbolBits) <= internalFrequency[nextInternal]))
            return sorted[nextLeaf++] >> symbolBits;
        parentOf[nextInternal] = uint16_t(made);
        return internalFrequency[nextInternal++];
    };
    do {
        const uint32_t first = takeSmallest();
        const uint32_t second = takeSmallest();
        internalFrequency[made] = first + second;
    } while (++made < used - 1);

    // Walk the internal nodes from the root down (children always come before parents in
    // creation order). Start from a root whose two children are leaves (two codewords of
    // length 1); each internal child turns one codeword of its depth into two one deeper.
    // Depths past the limit are folded onto the deepest shorter length that still has a
    // codeword to split, which keeps the code complete.
    uint32_t countOfLength[lzmsMaxCodewordLength + 1] = {};
    uint16_t depthOf[lzmsMaxSymbols];
    const uint32_t root = used - 2;
    depthOf[root] = 0;
    countOfLength[1] = 2;
    for (int32_t node = int32_t(root) - 1; node >= 0; node--) {
        const uint32_t depth = depthOf[parentOf[node]] + 1u;
        depthOf[node] = uint16_t(depth);
        uint32_t length = depth;
        if (length >= lzmsMaxCodewordLength) {
            length = lzmsMaxCodewordLength - 1;
            while (countOfLength[length] == 0) length--;
        }
        countOfLength[length]--;
        countOfLength[length + 1] += 2;
    }

    // The rarest symbols get the longest codewords.
    uint32_t next = 0;
    for (uint32_t length = lzmsMaxCodewordLength; length >= 1; length--)
        for (uint32_t k = 0; k < countOfLength[length]; k++)
            lengths[sorted[next++] & symbolMask] = uint8_t(length);
}

namespace {

void buildDecodeTable(LzmsHuffmanCode& code) {
    std::memset(code.countOfLength, 0, sizeof code.countOfLength);
    for (uint32_t symbol = 0; symbol < code.symbolCount; symbol++)
        code.countOfLength[code.lengths[symbol]]++;
    code.countOfLength[0] = 0;

    uint16_t fill[lzmsMaxCodewordLength + 1];
    uint32_t index = 0, codeword = 0;
    for (uint32_t length = 1; length <= lzmsMaxCodewordLength; length++) {
        code.firstIndexOfLength[length] = uint16_t(index);
        code.firstCodewordOfLength[length] = codeword;
        fill[length] = uint16_t(index);
        index += code.countOfLength[length];
        codeword = (codeword + code.countOfLength[length]) << 1;
    }
    for (uint32_t symbol = 0; symbol < code.symbolCount; symbol++)
        if (code.lengths[symbol] != 0) code.symbolsByCodeword[fill[code.lengths[symbol]]++] = uint16_t(symbol);

    const uint32_t tableBits = code.tableBits;
    std::memset(code.table, 0, sizeof(uint16_t) << tableBits);
    for (uint32_t length = 1; length <= tableBits; length++) {
        const uint32_t span = 1u << (tableBits - length);    // table entries per codeword
        for (uint32_t k = 0; k < code.countOfLength[length]; k++) {
            const uint32_t symbol = code.symbolsByCodeword[code.firstIndexOfLength[length] + k];
            const uint16_t entry = uint16_t(symbol << 4 | length);
            uint16_t* slot = code.table + ((code.firstCodewordOfLength[length] + k) << (tableBits - length));
            for (uint32_t s = 0; s < span; s++) slot[s] = entry;
        }
    }
}

void buildCode(LzmsHuffmanCode& code) {
    lzmsHuffmanLengths(code.symbolCount, code.frequencies, code.lengths);
    buildDecodeTable(code);
    code.symbolsUntilRebuild = code.rebuildPeriod;
}

}  // namespace

void lzmsHuffmanStart(LzmsHuffmanCode& code, uint32_t symbolCount, uint32_t rebuildPeriod,
                      uint32_t tableBits) {
    code.symbolCount = symbolCount;
    code.rebuildPeriod = rebuildPeriod;
    code.tableBits = tableBits;
    code.damaged = false;
    std::memset(code.lengths, 0, sizeof code.lengths);
    std::memset(code.frequencies, 0, sizeof code.frequencies);
    for (uint32_t symbol = 0; symbol < symbolCount; symbol++) code.frequencies[symbol] = 1;
    buildCode(code);
}

void lzmsHuffmanRebuild(LzmsHuffmanCode& code) {
    buildCode(code);
    for (uint32_t symbol = 0; symbol < code.symbolCount; symbol++)
        code.frequencies[symbol] = (code.frequencies[symbol] >> 1) + 1;
}

uint32_t lzmsDecodeLongSymbol(LzmsHuffmanCode& code, uint32_t peeked15) {
    for (uint32_t length = code.tableBits + 1; length <= lzmsMaxCodewordLength; length++) {
        const uint32_t offset = (peeked15 >> (lzmsMaxCodewordLength - length)) - code.firstCodewordOfLength[length];
        if (offset < code.countOfLength[length])
            return code.symbolsByCodeword[code.firstIndexOfLength[length] + offset];
    }
    code.damaged = true;
    return 0;
}
