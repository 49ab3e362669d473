// lzms_decoder.cpp -- the item loop of the LZMS decoder.
#include "demo/assets/lzms_decoder.h"

#include <cstring>
#include <new>

#include "demo/assets/lzms_bit_readers.h"
#include "demo/assets/lzms_huffman.h"
#include "demo/assets/lzms_x86_filter.h"

namespace {

// ---- Slot tables ------------------------------------------------------------------------------
// Offsets and lengths are coded as a slot (Huffman) plus extra verbatim bits; slot i covers
// [base(i), base(i) + 2^extra(i)). Both tables start at base 1 and are fully described by how
// many consecutive slots take each count of extra bits.

struct SlotRun {
    uint8_t extraBits;
    uint16_t slots;
};

constexpr SlotRun offsetSlotRuns[] = {
    {0, 8},   {2, 9},   {3, 7},   {4, 10},  {5, 15},  {6, 15},  {7, 20},
    {8, 20},  {9, 30},  {10, 33}, {11, 40}, {12, 42}, {13, 45}, {14, 60},
    {15, 73}, {16, 80}, {17, 85}, {18, 95}, {19, 105}, {20, 6}, {30, 1},
};
constexpr SlotRun lengthSlotRuns[] = {
    {0, 26}, {1, 4}, {2, 6}, {3, 4}, {4, 5}, {5, 2}, {6, 1},
    {7, 1},  {8, 1}, {9, 1}, {10, 1}, {16, 1}, {30, 1},
};

constexpr uint32_t offsetSlotCount = 799;
constexpr uint32_t lengthSlotCount = 54;

template <uint32_t slotCount>
struct SlotTable {
    uint32_t base[slotCount + 1];   // base[slotCount]: one past the largest codable value
    uint8_t extraBits[slotCount];
    template <size_t runCount>
    constexpr explicit SlotTable(const SlotRun (&runs)[runCount]) : base(), extraBits() {
        uint32_t slot = 0, value = 1;
        for (const SlotRun& run : runs)
            for (uint32_t k = 0; k < run.slots; k++, slot++) {
                base[slot] = value;
                extraBits[slot] = run.extraBits;
                value += 1u << run.extraBits;
            }
        base[slot] = value;
    }
};

constexpr SlotTable<offsetSlotCount> offsetSlots(offsetSlotRuns);
constexpr SlotTable<lengthSlotCount> lengthSlots(lengthSlotRuns);
static_assert(offsetSlots.base[offsetSlotCount] == 1180427429u, "largest offset + 1");
static_assert(lengthSlots.base[lengthSlotCount] == 1073809579u, "largest length + 1");

// The offset alphabet only has the slots that a block of this size can use.
uint32_t offsetSlotsFor(size_t decodedSize) {
    if (decodedSize < 2) return 0;
    const uint32_t largestOffset = uint32_t(decodedSize - 1);
    uint32_t slots = 0;
    while (slots < offsetSlotCount && offsetSlots.base[slots] <= largestOffset) slots++;
    return slots;
}

// ---- Decoder state ----------------------------------------------------------------------------

// Binary decision classes: how many past decisions of the class select its probability entry.
constexpr uint32_t mainStates = 16, matchStates = 32, lzStates = 64, deltaStates = 64, repStates = 64;
constexpr uint32_t repeatSlots = 3;    // recent offsets a repeat match can name

struct Probabilities {
    LzmsProbability main[mainStates];          // literal or match
    LzmsProbability match[matchStates];        // LZ or delta match
    LzmsProbability lz[lzStates];              // explicit or repeat LZ offset
    LzmsProbability delta[deltaStates];        // explicit or repeat delta pair
    LzmsProbability lzRepeat[repeatSlots - 1][repStates];     // which recent LZ offset
    LzmsProbability deltaRepeat[repeatSlots - 1][repStates];  // which recent delta pair
};

struct DecoderState {
    Probabilities probabilities;
    LzmsHuffmanCode literals, lzOffsets, lengths, deltaOffsets, deltaPowers;
    LzmsX86Workspace x86;
};

// Called for every match; inlined so the item loop keeps its state in registers.
[[gnu::always_inline]] inline uint32_t decodeLength(DecoderState& state, LzmsBitReader& bits) {
    const uint32_t slot = lzmsDecodeSymbol(state.lengths, bits);
    const uint32_t extra = lengthSlots.extraBits[slot];
    return lengthSlots.base[slot] + (extra ? lzmsReadBits(bits, extra) : 0);
}

[[gnu::always_inline]] inline uint32_t decodeOffset(LzmsHuffmanCode& code, LzmsBitReader& bits) {
    const uint32_t slot = lzmsDecodeSymbol(code, bits);
    return offsetSlots.base[slot] + lzmsReadBits(bits, offsetSlots.extraBits[slot]);
}

// Picks entry `slot` of a recent-source queue and moves it to the front. The queue has one
// spare entry because LZMS delays every insertion at the front by one item: right after a match
// of the same kind, its source still sits at the front though logically not yet inserted, so
// the named entry is one further along (`delayed` is 1).
template <typename Source>
Source takeRecent(Source (&recent)[repeatSlots + 1], uint32_t slot, uint32_t delayed) {
    const Source taken = recent[slot + delayed];
    recent[slot + delayed] = recent[slot];
    for (uint32_t k = slot; k > 0; k--) recent[k] = recent[k - 1];
    return taken;
}

template <typename Source>
void pushRecent(Source (&recent)[repeatSlots + 1]) {
    for (uint32_t k = repeatSlots; k > 0; k--) recent[k] = recent[k - 1];
}

// ---- Match copies ----
// Matches are mostly short, so both kinds are copied a 64-bit word at a time, the last word
// spilling up to seven bytes past the match. That is safe when the output has room for the
// spill (the items that follow overwrite it before anything reads it) and when the source lies
// at least a word back, so no word reads a byte the same copy has yet to write. Otherwise the
// byte-exact paths below run.
constexpr uint32_t wordBytes = 8;

inline uint64_t loadWord(const uint8_t* p) { return lzmsLoad64(p); }
inline void storeWord(uint8_t* p, uint64_t value) { lzmsStore64(p, value); }

// Eight byte-wise sums and differences modulo 256 in one word: the top bit of each byte is
// set aside so no carry or borrow crosses into the next byte, then put back by exclusive or.
constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7Full, topBits = ~lowBits;
constexpr uint64_t addBytes(uint64_t a, uint64_t b) { return ((a & lowBits) + (b & lowBits)) ^ ((a ^ b) & topBits); }
constexpr uint64_t subtractBytes(uint64_t a, uint64_t b) { return ((a | topBits) - (b & lowBits)) ^ ((a ^ ~b) & topBits); }
static_assert(addBytes(0xFF80017F00FF8001ull, 0x0180FF0100FF7F80ull) == 0x0000008000FEFF81ull, "byte-wise add");
static_assert(subtractBytes(0x0000008000FEFF81ull, 0x0180FF0100FF7F80ull) == 0xFF80017F00FF8001ull, "byte-wise subtract");

// Copies an LZ match whose source and destination may overlap (offset < length repeats the
// last `offset` bytes). `room` is how many bytes the output has from `to` on (at least length).
void copyMatch(uint8_t* to, uint32_t offset, uint32_t length, size_t room) {
    const uint8_t* from = to - offset;
    if (offset >= wordBytes && room - length >= wordBytes - 1) {
        for (uint32_t k = 0; k < length; k += wordBytes) storeWord(to + k, loadWord(from + k));
    } else if (offset >= length) {
        std::memcpy(to, from, length);
    } else if (offset == 1) {
        std::memset(to, *from, length);
    } else {
        for (uint32_t k = 0; k < length; k++) to[k] = from[k];
    }
}

// Copies a delta match: each byte continues the difference seen `offset` bytes earlier over a
// span of 2^power, out[i] = out[i - span] + out[i - offset] - out[i - offset - span].
// `position` bytes precede `to` (at least offset + span); `room` is as for copyMatch.
//
// Written as out[i] = out[i - offset] + d[i], with d[i] = out[i - span] - out[i - offset - span],
// the rule says d[i] = d[i - span]: the differences repeat with period `span`, starting from the
// last `span` ones before the match. With the source a word back, a word of output is then a
// word of source plus a word of differences; for spans of a word or less that word is the same
// all through the match.
void copyDeltaMatch(uint8_t* to, uint64_t offset, uint32_t power, uint32_t length, size_t position, size_t room) {
    const uint64_t span = uint64_t(1) << power;
    if (offset >= wordBytes && offset + wordBytes <= position && room - length >= wordBytes - 1) {
        if (span <= wordBytes) {
            // The last `span` differences (the top bytes of the word before the match), repeated.
            static constexpr uint64_t repeatEvery[] = {0x0101010101010101ull, 0x0001000100010001ull,
                                                       0x0000000100000001ull, 1};
            const uint64_t lastDifferences = subtractBytes(loadWord(to - wordBytes), loadWord(to - wordBytes - offset));
            const uint64_t differences = (lastDifferences >> (64 - 8 * span)) * repeatEvery[power];
            for (uint32_t k = 0; k < length; k += wordBytes)
                storeWord(to + k, addBytes(loadWord(to + k - offset), differences));
        } else {
            for (uint32_t k = 0; k < length; k += wordBytes) {
                const uint64_t differences = subtractBytes(loadWord(to + k - span), loadWord(to + k - span - offset));
                storeWord(to + k, addBytes(loadWord(to + k - offset), differences));
            }
        }
        return;
    }
    const uint8_t* spanBack = to - span;
    const uint8_t* offsetBack = to - offset;
    const uint8_t* bothBack = offsetBack - span;
    for (uint32_t k = 0; k < length; k++) to[k] = uint8_t(spanBack[k] + offsetBack[k] - bothBack[k]);
}

uint32_t decodeRepeatSlot(LzmsRangeDecoder& range, uint32_t (&states)[repeatSlots - 1],
                          LzmsProbability (&entries)[repeatSlots - 1][repStates]) {
    uint32_t slot = 0;
    while (slot < repeatSlots - 1 && lzmsDecodeBit(range, states[slot], repStates - 1, entries[slot]))
        slot++;
    return slot;
}

bool decodeItems(DecoderState& state, const uint8_t* block, size_t blockSize, uint8_t* out, size_t outSize) {
    LzmsRangeDecoder range;
    LzmsBitReader bits;
    lzmsRangeDecoderStart(range, block, blockSize);
    lzmsBitReaderStart(bits, block, blockSize);

    state.probabilities = Probabilities();
    const uint32_t offsetSymbols = offsetSlotsFor(outSize);
    lzmsHuffmanStart(state.literals, 256, 1024, 10);
    lzmsHuffmanStart(state.lzOffsets, offsetSymbols, 1024, 10);
    lzmsHuffmanStart(state.lengths, lengthSlotCount, 512, 9);
    lzmsHuffmanStart(state.deltaOffsets, offsetSymbols, 1024, 10);
    lzmsHuffmanStart(state.deltaPowers, 8, 512, 7);

    uint32_t recentOffsets[repeatSlots + 1] = {1, 2, 3, 4};
    uint64_t recentPairs[repeatSlots + 1] = {1, 2, 3, 4};     // power << 32 | raw offset
    enum : uint32_t { literalItem = 0, lzItem = 1, deltaItem = 2 };
    uint32_t previousItem = literalItem;
    uint32_t mainState = 0, matchState = 0, lzState = 0, deltaState = 0;
    uint32_t lzRepeatStates[repeatSlots - 1] = {}, deltaRepeatStates[repeatSlots - 1] = {};
    Probabilities& p = state.probabilities;

    size_t position = 0;
    while (position < outSize) {
        if (!lzmsDecodeBit(range, mainState, mainStates - 1, p.main)) {
            out[position++] = uint8_t(lzmsDecodeSymbol(state.literals, bits));
            previousItem = literalItem;
            continue;
        }
        if (!lzmsDecodeBit(range, matchState, matchStates - 1, p.match)) {
            uint32_t offset;
            if (!lzmsDecodeBit(range, lzState, lzStates - 1, p.lz)) {
                offset = decodeOffset(state.lzOffsets, bits);
                pushRecent(recentOffsets);
            } else {
                const uint32_t slot = decodeRepeatSlot(range, lzRepeatStates, p.lzRepeat);
                offset = takeRecent(recentOffsets, slot, previousItem == lzItem);
            }
            recentOffsets[0] = offset;
            previousItem = lzItem;
            const uint32_t length = decodeLength(state, bits);
            if (state.lzOffsets.damaged || offset > position || length > outSize - position) return false;
            copyMatch(out + position, offset, length, outSize - position);
            position += length;
            continue;
        }
        uint64_t pair;
        if (!lzmsDecodeBit(range, deltaState, deltaStates - 1, p.delta)) {
            const uint32_t power = lzmsDecodeSymbol(state.deltaPowers, bits);
            const uint32_t rawOffset = decodeOffset(state.deltaOffsets, bits);
            pair = uint64_t(power) << 32 | rawOffset;
            pushRecent(recentPairs);
        } else {
            const uint32_t slot = decodeRepeatSlot(range, deltaRepeatStates, p.deltaRepeat);
            pair = takeRecent(recentPairs, slot, previousItem == deltaItem);
        }
        recentPairs[0] = pair;
        previousItem = deltaItem;
        const uint32_t length = decodeLength(state, bits);
        const uint32_t power = uint32_t(pair >> 32);
        const uint64_t offset = uint64_t(uint32_t(pair)) << power;
        if (state.deltaOffsets.damaged || offset + (uint64_t(1) << power) > position || length > outSize - position)
            return false;
        copyDeltaMatch(out + position, offset, power, length, position, outSize - position);
        position += length;
    }
    lzmsUndoX86Translation(out, outSize, state.x86);
    return true;
}

}  // namespace

bool lzmsDecodeBlock(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outSize) {
    // The two readers work in 16-bit units and the range decoder starts with two of them.
    if (blockSize < 4 || blockSize % 2 != 0 || outSize > lzmsMaxDecodedSize) return false;
    DecoderState* state = new (std::nothrow) DecoderState;
    if (state == nullptr) return false;
    const bool decoded = decodeItems(*state, block, blockSize, out, outSize);
    delete state;
    return decoded;
}
