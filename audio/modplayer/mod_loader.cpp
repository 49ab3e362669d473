// mod_loader.cpp -- Protracker MOD and its multi-channel variants.
//
// File layout (big-endian words):
//      0  title, 20 bytes
//     20  31 sample headers of 30 bytes: name 22, length in words (2), finetune nibble (1,
//         signed 4 bits), volume 0..64 (1), loop start in words (2), loop length in words (2)
//    950  song length 1..128 (1), restart byte (1, ignored: Protracker restarts at 0)
//    952  order list, 128 pattern numbers; the file holds patterns up to the highest of all 128
//   1080  format tag: "M.K.", "M!K!", "FLT4" (4 channels), "xCHN" (x channels), "xxCH"
//   1084  patterns: 64 rows x channels x 4 bytes: sample high nibble + period (12 bits),
//         sample low nibble + effect (4 bits), parameter
//   then  sample data, 8-bit signed, in sample order
#include "audio/modplayer/module_loaders.h"

#include <cmath>

namespace {

constexpr size_t sampleHeadersOffset = 20;
constexpr size_t sampleHeaderSize = 30;
constexpr int sampleCount = 31;
constexpr size_t songLengthOffset = 950;
constexpr size_t ordersOffset = 952;
constexpr size_t tagOffset = 1080;
constexpr size_t patternsOffset = 1084;
constexpr int rowsPerPattern = 64;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool tagIs(const uint8_t* tag, const char* text) {
    return tag[0] == text[0] && tag[1] == text[1] && tag[2] == text[2] && tag[3] == text[3];
}

// Channel count from the tag at 1080, 0 when it is not a MOD tag we know.
int channelCountOfTag(const uint8_t* tag) {
    if (tagIs(tag, "M.K.") || tagIs(tag, "M!K!") || tagIs(tag, "FLT4")) return 4;
    if (isDigit(tag[0]) && tag[1] == 'C' && tag[2] == 'H' && tag[3] == 'N') return tag[0] - '0';
    if (isDigit(tag[0]) && isDigit(tag[1]) && tag[2] == 'C' && tag[3] == 'H') return (tag[0] - '0') * 10 + tag[1] - '0';
    return -1;
}

// Key (49 = C-4, played at the sample's own rate) of a Protracker period: the nearest semitone
// of the equal-tempered scale on which period 428 is C-4 (Protracker's C-2). 0 = no note.
uint8_t keyOfPeriod(int period) {
    if (period == 0) return moduleKeyNone;
    double semitones = 12.0 * std::log2(428.0 / period);
    int key = 49 + int(std::lround(semitones));
    if (key < 1) key = 1;
    if (key > 120) key = 120;
    return uint8_t(key);
}

}  // namespace

const char* loadModModule(const ModuleBytes& file, ModuleData* module) {
    if (!file.has(0, patternsOffset)) return moduleErrorInvalid;
    int channels = channelCountOfTag(file.data + tagOffset);
    if (channels < 0) return moduleErrorModTag;
    if (channels < 1 || channels > moduleMaxChannels) return moduleErrorInvalid;

    module->format = ModuleFormat::mod;
    module->channelCount = uint16_t(channels);
    for (int c = 0; c < channels; ++c) {
        // Amiga hardware order: left, right, right, left; kept off the far edges.
        module->channelPanning[c] = (c & 3) == 0 || (c & 3) == 3 ? 51 : 204;
    }
    int songLength = file.u8(songLengthOffset);
    if (songLength < 1 || songLength > 128) return moduleErrorInvalid;
    module->orderCount = uint16_t(songLength);
    int highestPattern = 0;
    for (int i = 0; i < 128; ++i) {
        int pattern = file.u8(ordersOffset + i);
        // Entries past the song length may hold garbage; only a played one must be valid.
        if (pattern > 127) {
            if (i < songLength) return moduleErrorInvalid;
            continue;
        }
        if (pattern > highestPattern) highestPattern = pattern;
        if (i < songLength) module->orders[i] = uint8_t(pattern);
    }
    module->restartOrder = 0;
    module->initialSpeed = 6;
    module->initialTempo = 125;
    module->initialGlobalVolume = 64;
    module->linearPeriods = false;
    // Only Protracker itself kept slides inside its period table; the trackers that wrote the
    // other tags played their whole range.
    const uint8_t* tag = file.data + tagOffset;
    module->amigaLimits = tagIs(tag, "M.K.") || tagIs(tag, "M!K!");

    int patternCount = highestPattern + 1;
    size_t patternBytes = size_t(rowsPerPattern) * channels * 4;
    if (!file.has(patternsOffset, patternBytes * patternCount)) return moduleErrorInvalid;
    if (!moduleAllocatePatterns(module, patternCount, rowsPerPattern)) return moduleErrorOutOfMemory;
    int highestPanning = -1;
    for (int p = 0; p < patternCount; ++p) {
        const uint8_t* cell = file.data + patternsOffset + patternBytes * p;
        ModuleNote* note = module->patterns[p].notes;
        for (int i = 0; i < rowsPerPattern * channels; ++i, cell += 4, ++note) {
            note->instrument = uint8_t((cell[0] & 0xF0) | cell[2] >> 4);
            note->key = keyOfPeriod((cell[0] & 0x0F) << 8 | cell[1]);
            note->effect = cell[2] & 0x0F;
            note->parameter = cell[3];
            if (note->effect == 0x8) {
                int panning = note->parameter == 0xA4 ? 0 : note->parameter;
                if (panning > highestPanning) highestPanning = panning;
            }
        }
    }
    // Many PC trackers wrote 8xx from 00 (left) to 80 (right), with A4 for surround; Protracker
    // players read 00..FF. A module that never goes past 80 was written the first way.
    module->sevenBitPanning = highestPanning >= 0 && highestPanning <= 0x80;

    if (!moduleAllocateInstruments(module, sampleCount, sampleCount)) return moduleErrorOutOfMemory;
    size_t sampleData = patternsOffset + patternBytes * patternCount;
    for (int s = 0; s < sampleCount; ++s) {
        size_t header = sampleHeadersOffset + sampleHeaderSize * s;
        uint32_t length = uint32_t(file.u16be(header + 22)) * 2;
        uint32_t loopStart = uint32_t(file.u16be(header + 26)) * 2;
        uint32_t loopLength = uint32_t(file.u16be(header + 28)) * 2;
        ModuleInstrument& instrument = module->instruments[s];
        instrument.firstSample = uint16_t(s);
        instrument.sampleCount = 1;
        ModuleSample& sample = module->samples[s];
        sample.volume = file.u8(header + 25) > 64 ? 64 : file.u8(header + 25);
        sample.finetune = int8_t(int8_t(file.u8(header + 24) << 4) / 16 * 16);
        sample.panning = 128;
        if (!file.has(sampleData, length)) return moduleErrorInvalid;
        // A loop of one word is Protracker's "no loop"; loops reaching past the end are cut.
        if (loopLength <= 2 || loopStart >= length) loopLength = 0;
        if (loopLength > length - loopStart) loopLength = length - loopStart;
        if (!moduleDecodeSample(&sample, file.data + sampleData, length, SampleCoding::signed8,
                                loopStart, loopLength, false)) {
            return moduleErrorOutOfMemory;
        }
        sampleData += length;
    }
    return nullptr;
}
