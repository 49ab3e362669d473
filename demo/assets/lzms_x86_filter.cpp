// lzms_x86_filter.cpp -- undoing LZMS's x86 address translation after decoding.
#include "demo/assets/lzms_x86_filter.h"

#include <bit>

#include "demo/assets/lzms_bit_readers.h"

namespace {

constexpr int32_t targetWindow = 65535;          // two uses of a target this close: code
constexpr int32_t translationReach = 1023;       // bytes after evidence that get translated
constexpr size_t untouchedTail = 16;             // no opcode starts in the last 16 bytes

// First bytes of the instructions the translation knows (0x48/0x4C: REX.W prefixes).
constexpr bool isCandidateByte(uint8_t byte) {
    return byte == 0x48 || byte == 0x4C || byte == 0xE8 || byte == 0xE9 || byte == 0xF0 || byte == 0xFF;
}

// ---- Eight bytes at a time ----
// Most bytes are not candidates, so the scan tests a whole 64-bit word per step: each candidate
// value gets a word that is zero in exactly the bytes holding it, and the usual "byte minus one
// borrows into its top bit" test flags zero bytes. The test can also flag a byte just above a
// real zero (the borrow runs on), never one below, so the lowest flag is always a candidate.
constexpr uint64_t everyByte(uint8_t byte) { return 0x0101010101010101ull * byte; }

constexpr uint64_t zeroBytes(uint64_t word) {
    return (word - everyByte(0x01)) & ~word & everyByte(0x80);
}

// Nonzero if `word` (read little-endian) holds a candidate; then its lowest set bit is the top bit
// of the first candidate byte.
constexpr uint64_t candidateBytes(uint64_t word) {
    // 0x48/0x4C differ only in bit 2 and 0xE8/0xE9 only in bit 0: setting that bit first lets
    // one comparison cover both.
    return zeroBytes((word | everyByte(0x04)) ^ everyByte(0x4C)) |
           zeroBytes((word | everyByte(0x01)) ^ everyByte(0xE9)) |
           zeroBytes(word ^ everyByte(0xF0)) | zeroBytes(~word);
}

constexpr bool candidateTestMatchesEveryByte() {
    for (uint32_t byte = 0; byte < 256; byte++)
        for (uint32_t shift = 0; shift < 64; shift += 8) {
            // The byte among non-candidates (0x00) at every place in the word.
            const uint64_t word = uint64_t(byte) << shift;
            const uint64_t expected = isCandidateByte(uint8_t(byte)) ? uint64_t(0x80) << shift : 0;
            if ((candidateBytes(word) & -candidateBytes(word)) != expected) return false;
        }
    return true;
}
static_assert(candidateTestMatchesEveryByte(), "the word test finds exactly the candidate bytes");

void storeLe32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

}  // namespace

void lzmsUndoX86Translation(uint8_t* data, size_t size, LzmsX86Workspace& workspace) {
    if (size <= untouchedTail + 1) return;
    for (int32_t& use : workspace.lastTargetUse) use = -targetWindow - 1;
    int32_t lastEvidence = -translationReach - 1;
    const size_t stop = size - untouchedTail;
    // A candidate byte planted at stop + 8 ends the scan without a bounds test per word. An
    // instruction starting before `stop` reads and writes at most up to stop + 5, and the scan
    // resumes at most at stop + 6, so the planted byte is never taken for data. A word read
    // starts at most at the planted byte (no word that holds it is skipped), so it ends by
    // stop + 15, the last byte of the data.
    uint8_t* const sentinel = data + stop + 8;
    const uint8_t keptByte = *sentinel;
    *sentinel = 0xE8;
    // Positions fit in 32 bits: LZMS blocks are at most 1 GiB.
    size_t position = 1;
    for (;;) {
        uint64_t found;
        while ((found = candidateBytes(lzmsLoad64(data + position))) == 0) position += 8;
        position += size_t(std::countr_zero(found)) / 8;
        if (position >= stop) break;
        const uint8_t* p = data + position;
        // How many opcode bytes precede the 32-bit address, 0 if this is not such an instruction.
        uint32_t opcodeBytes = 0;
        int32_t reach = translationReach;
        switch (p[0]) {
        case 0xFF:                                   // call [rip+disp32]
            if (p[1] == 0x15) opcodeBytes = 2;
            break;
        case 0xF0:                                   // lock add [rip+disp32], imm8
            if (p[1] == 0x83 && p[2] == 0x05) opcodeBytes = 3;
            break;
        case 0x48:
        case 0x4C:
            // lea or mov with a ModR/M whose r/m field says RIP-relative. Only the r/m bits are
            // tested (the mod bits are not), which is why mov carries extra conditions.
            if ((p[2] & 0x07) == 0x05 &&
                (p[1] == 0x8D || (p[1] == 0x8B && !(p[0] & 0x04) && !(p[2] & 0xF0))))
                opcodeBytes = 3;
            break;
        case 0xE9:
            // jmp rel32 is never translated, but its address bytes are skipped over.
            position += 5;
            continue;
        default:                                     // 0xE8, call rel32: needs closer evidence
            opcodeBytes = 1;
            reach >>= 1;
            break;
        }
        if (opcodeBytes == 0) {
            position++;
            continue;
        }
        const int32_t at = int32_t(position);
        uint8_t* address = data + position + opcodeBytes;
        if (at - lastEvidence <= reach) storeLe32(address, lzmsLoad32(address) - uint32_t(at));
        const uint16_t target = uint16_t(uint32_t(at) + lzmsLoad16(address));
        const int32_t end = at + int32_t(opcodeBytes) + 3;   // last byte of the address
        if (end - workspace.lastTargetUse[target] <= targetWindow) lastEvidence = end;
        workspace.lastTargetUse[target] = end;
        position += opcodeBytes + 4;
    }
    *sentinel = keptByte;
}
