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

// Copies an LZ match whose source and destination may overlap (offset < length repeats the
// last `offset` bytes). Writes exactly `length` bytes.
void copyMatch(uint8_t* to, uint32_t offset, uint32_t length) {
    const uint8_t* from = to - offset;
    if (offset >= length) {
        std::memcpy(to, from, length);
    } else if (offset == 1) {
        std::memset(to, *from, length);
    } else if (offset >= 8) {
        // Eight bytes at a time never read a byte this copy has yet to write.
        uint32_t k = 0;
        for (; k + 8 <= length; k += 8) std::memcpy(to + k, from + k, 8);
        for (; k < length; k++) to[k] = from[k];
    } else {
        for (uint32_t k = 0; k < length; k++) to[k] = from[k];
    }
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
            copyMatch(out + position, offset, length);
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
        // Each byte continues the difference seen `offset` bytes earlier over a span of
        // 2^power: out[i] = out[i - span] + out[i - offset] - out[i - offset - span].
        const uint32_t power = uint32_t(pair >> 32);
        const uint64_t span = uint64_t(1) << power;
        const uint64_t offset = uint64_t(uint32_t(pair)) << power;
        if (state.deltaOffsets.damaged || offset + span > position || length > outSize - position) return false;
        uint8_t* to = out + position;
        const uint8_t* spanBack = to - span;
        const uint8_t* offsetBack = to - offset;
        const uint8_t* bothBack = offsetBack - span;
        for (uint32_t k = 0; k < length; k++)
            to[k] = uint8_t(spanBack[k] + offsetBack[k] - bothBack[k]);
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
