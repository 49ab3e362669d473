// s3m_loader.cpp -- Scream Tracker 3 modules.
//
// File layout (little-endian; a "paragraph pointer" is an offset in 16-byte units):
//      0  title, 28 bytes; 28: 0x1A; 29: type, 16 for a module
//     32  order count (2), instrument count (2), pattern count (2), flags (2; 0x10 Amiga limits,
//         0x40 fast volume slides), tracker version (2; 0x1300 also slides fast), sample format
//         (2; 1 = signed, 2 = unsigned)
//     44  "SCRM"; 48 global volume 0..64, 49 initial speed, 50 initial tempo, 51 master volume
//         (bit 7 = stereo), 53 252 when a panning table follows
//     64  32 channel settings: 0..7 left, 8..15 right, 16..31 AdLib, bit 7 disabled, 255 unused
//     96  order list (order count bytes; 254 = skip, 255 = end of song)
//   then  instrument pointers (2 each), pattern pointers (2 each), panning table (32 bytes)
//   instrument (at its pointer, 80 bytes): type (1 = sample), file name 12, data pointer (byte 13
//         is bits 16..23, bytes 14..15 bits 0..15), length, loop start, loop end (4 each, frames),
//         28 volume, 30 packing (0 = none), 31 flags (1 loop, 2 stereo, 4 16-bit), 32 C-4 rate (4)
//   pattern (at its pointer): packed size (2, often too small: ignored), then 64 rows; per row
//         entries ended by a 0 byte:
//         what (channel in bits 0..4; 0x20 note and instrument follow, 0x40 volume, 0x80 effect
//         and parameter). Note 255 = none, 254 = cut, else octave in the high nibble.
#include "audio/modplayer/module_loaders.h"

namespace {

constexpr size_t ordersOffset = 96;
constexpr int rowsPerPattern = 64;
constexpr int channelSlots = 32;
constexpr size_t instrumentHeaderSize = 80;

}  // namespace

const char* loadS3mModule(const ModuleBytes& file, ModuleData* module) {
    if (!file.has(0, ordersOffset)) return moduleErrorInvalid;
    if (file.u8(29) != 16) return moduleErrorNotS3m;
    int orderCount = file.u16le(32);
    int instrumentCount = file.u16le(34);
    int patternCount = file.u16le(36);
    int flags = file.u16le(38);
    int version = file.u16le(40);
    int sampleFormat = file.u16le(42);
    if (orderCount < 1 || orderCount > moduleMaxOrders || instrumentCount > 255 || patternCount > 255) {
        return moduleErrorInvalid;
    }
    size_t instrumentPointers = ordersOffset + orderCount;
    size_t patternPointers = instrumentPointers + 2 * size_t(instrumentCount);
    size_t panningTable = patternPointers + 2 * size_t(patternCount);
    if (!file.has(0, panningTable)) return moduleErrorInvalid;

    module->format = ModuleFormat::s3m;
    module->initialGlobalVolume = file.u8(48) > 64 ? 64 : file.u8(48);
    module->initialSpeed = file.u8(49) ? file.u8(49) : 6;
    module->initialTempo = file.u8(50) >= 32 ? file.u8(50) : 125;
    module->fastVolumeSlides = (flags & 0x40) || version == 0x1300;
    module->amigaLimits = (flags & 0x10) != 0;
    module->linearPeriods = false;
    bool stereo = (file.u8(51) & 0x80) != 0;

    // Channels run up to the last used slot; disabled and AdLib slots in between keep their
    // effects (they still steer the song) but make no sound.
    int channelCount = 0;
    for (int c = 0; c < channelSlots; ++c) {
        if (file.u8(64 + c) != 255) channelCount = c + 1;
    }
    if (channelCount == 0) return moduleErrorInvalid;
    module->channelCount = uint16_t(channelCount);
    bool hasPanningTable = file.u8(53) == 252 && file.has(panningTable, channelSlots);
    for (int c = 0; c < channelCount; ++c) {
        int setting = file.u8(64 + c);
        module->channelSilent[c] = setting >= 16;
        module->channelPanning[c] = !stereo ? 128 : (setting & 15) < 8 ? 48 : 208;
        int table = file.u8(panningTable + c);
        if (hasPanningTable && (table & 0x20)) module->channelPanning[c] = uint8_t((table & 15) * 17);
    }

    module->orderCount = uint16_t(orderCount);
    for (int i = 0; i < orderCount; ++i) module->orders[i] = file.u8(ordersOffset + i);
    module->restartOrder = 0;

    if (!moduleAllocatePatterns(module, patternCount, rowsPerPattern)) return moduleErrorOutOfMemory;
    for (int p = 0; p < patternCount; ++p) {
        size_t start = size_t(file.u16le(patternPointers + 2 * p)) * 16;
        if (start == 0) continue;  // no data stored: an empty pattern
        if (!file.has(start, 2)) return moduleErrorInvalid;
        // The packed size is not trusted: Impulse Tracker and later trackers often store one
        // shorter than the rows that follow, and Scream Tracker itself reads the 64 rows
        // through. Only the end of the file bounds them; rows it cuts off stay empty.
        const size_t end = file.length;
        size_t at = start + 2;
        for (int row = 0; row < rowsPerPattern && at < end; ++row) {
            while (at < end) {
                uint8_t what = file.data[at++];
                if (what == 0) break;
                size_t needed = (what & 0x20 ? 2 : 0) + (what & 0x40 ? 1 : 0) + (what & 0x80 ? 2 : 0);
                if (at + needed > end) {
                    at = end;
                    break;
                }
                int channel = what & 31;
                ModuleNote scratch{};
                ModuleNote* note = channel < channelCount
                                       ? &module->patterns[p].notes[row * channelCount + channel]
                                       : &scratch;
                if (what & 0x20) {
                    uint8_t key = file.data[at++];
                    if (key == 254) {
                        note->key = moduleKeyCut;
                    } else if (key < 254 && (key & 15) < 12 && (key >> 4) < 10) {
                        note->key = uint8_t((key >> 4) * 12 + (key & 15) + 1);
                    }
                    note->instrument = file.data[at++];
                }
                if (what & 0x40) {
                    uint8_t volume = file.data[at++];
                    if (volume <= 64) note->volume = uint8_t(0x10 + volume);
                }
                if (what & 0x80) {
                    note->effect = file.data[at++];
                    note->parameter = file.data[at++];
                    if (note->effect > 26) note->effect = note->parameter = 0;
                }
            }
        }
    }

    if (!moduleAllocateInstruments(module, instrumentCount, instrumentCount)) return moduleErrorOutOfMemory;
    for (int i = 0; i < instrumentCount; ++i) {
        ModuleInstrument& instrument = module->instruments[i];
        instrument.firstSample = uint16_t(i);
        ModuleSample& sample = module->samples[i];
        sample.panning = 128;
        size_t header = size_t(file.u16le(instrumentPointers + 2 * i)) * 16;
        // An empty slot or an AdLib instrument has no sample (sampleCount 0): its number alone
        // leaves a playing note as it is, and a note played with it is silent.
        if (header == 0) continue;
        if (!file.has(header, instrumentHeaderSize)) return moduleErrorInvalid;
        if (file.u8(header) != 1) continue;
        instrument.sampleCount = 1;
        size_t dataOffset = (size_t(file.u8(header + 13)) << 16 | file.u16le(header + 14)) * 16;
        uint32_t length = file.u32le(header + 16);
        uint32_t loopStart = file.u32le(header + 20);
        uint32_t loopEnd = file.u32le(header + 24);
        int sampleFlags = file.u8(header + 31);
        if (file.u8(header + 30) != 0) return moduleErrorPackedSamples;
        sample.volume = file.u8(header + 28) > 64 ? 64 : file.u8(header + 28);
        sample.middleCRate = file.u32le(header + 32);
        if (sample.middleCRate > 0xFFFFF) return moduleErrorInvalid;
        if (length == 0) continue;
        bool sixteenBit = (sampleFlags & 4) != 0;
        size_t frameBytes = sixteenBit ? 2 : 1;
        // Stereo samples store the left channel, then the right one; only the left is played.
        size_t storedBytes = size_t(length) * frameBytes * (sampleFlags & 2 ? 2 : 1);
        if (length > 0x1000000 || !file.has(dataOffset, storedBytes)) return moduleErrorInvalid;
        uint32_t loopLength = 0;
        if ((sampleFlags & 1) && loopStart < loopEnd && loopStart < length) {
            loopLength = (loopEnd > length ? length : loopEnd) - loopStart;
        }
        SampleCoding coding = sixteenBit ? (sampleFormat == 1 ? SampleCoding::signed16le : SampleCoding::unsigned16le)
                                         : (sampleFormat == 1 ? SampleCoding::signed8 : SampleCoding::unsigned8);
        if (!moduleDecodeSample(&sample, file.data + dataOffset, length, coding, loopStart, loopLength, false)) {
            return moduleErrorOutOfMemory;
        }
    }
    return nullptr;
}
