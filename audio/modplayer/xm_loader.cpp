// xm_loader.cpp -- FastTracker 2 extended modules, format version 0x0104.
//
// File layout (little-endian):
//      0  "Extended Module: ", 17 bytes; 17 title, 20 bytes; 37 0x1A; 38 tracker name, 20 bytes
//     58  version (2), 0x0104
//     60  header size (4), counted from offset 60; the header fields follow:
//     64  song length 1..256 (2), restart position (2), channels 1..64 (2), patterns 0..256 (2),
//         instruments 0..128 (2), flags (2; bit 0 linear frequency table), speed (2), tempo (2)
//     80  order list, 256 bytes
//   then  patterns: header length (4), packing type (1, always 0), rows 1..256 (2), packed data
//         size (2); the packed data starts header length bytes after the pattern. A cell is
//         either note, instrument, volume, effect, parameter, or a byte with bit 7 set whose
//         bits 0..4 say which of the five follow.
//   then  instruments: header size (4), name 22, type (1), sample count (2); with samples also
//         sample header size (4), note-to-sample map 96, volume envelope 12 x (tick, value) words,
//         panning envelope likewise, point counts (2), volume sustain/loop start/loop end,
//         panning sustain/loop start/loop end, volume type, panning type (bit 0 on, 1 sustain,
//         2 loop), auto-vibrato type, sweep, depth, rate (1 each), fadeout (2). Then one 40-byte
//         header per sample: length, loop start, loop length (4 each, bytes), volume, finetune
//         (signed), type (bits 0..1: 0 none, 1 forward, 2 ping-pong loop; bit 4 16-bit), panning,
//         relative note (signed), packing (0xAD = ADPCM), name 22. Then the sample data, delta
//         coded, in sample order.
#include "audio/modplayer/module_loaders.h"

#include <new>

namespace {

constexpr size_t headerSizeOffset = 60;
constexpr size_t ordersOffset = 80;
constexpr size_t sampleHeaderSize = 40;
constexpr int maxSamplesPerInstrument = 16;
constexpr int maxInstruments = 128;

void readEnvelope(const ModuleBytes& file, size_t points, int count, int sustain, int loopStart,
                  int loopEnd, int type, ModuleEnvelope* envelope) {
    envelope->pointCount = uint8_t(count > moduleMaxEnvelopePoints ? moduleMaxEnvelopePoints : count);
    int lastTick = -1;
    for (int i = 0; i < envelope->pointCount; ++i) {
        int tick = file.u16le(points + 4 * i);
        // Points must move forward in time; a point going back is pulled up to its predecessor.
        if (tick < lastTick) tick = lastTick;
        lastTick = tick;
        envelope->pointTick[i] = uint16_t(tick);
        int value = file.u16le(points + 4 * i + 2);
        envelope->pointValue[i] = uint8_t(value > 64 ? 64 : value);
    }
    int last = envelope->pointCount ? envelope->pointCount - 1 : 0;
    envelope->sustainPoint = uint8_t(sustain > last ? last : sustain);
    envelope->loopStartPoint = uint8_t(loopStart > last ? last : loopStart);
    envelope->loopEndPoint = uint8_t(loopEnd > last ? last : loopEnd);
    if (envelope->loopStartPoint > envelope->loopEndPoint) envelope->loopStartPoint = envelope->loopEndPoint;
    envelope->enabled = (type & 1) && envelope->pointCount > 0;
    envelope->sustainEnabled = (type & 2) != 0;
    envelope->loopEnabled = (type & 4) != 0;
}

}  // namespace

const char* loadXmModule(const ModuleBytes& file, ModuleData* module) {
    if (!file.has(0, ordersOffset)) return moduleErrorInvalid;
    if (file.u16le(58) != 0x0104) return moduleErrorXmVersion;
    size_t headerEnd = headerSizeOffset + size_t(file.u32le(headerSizeOffset));
    int songLength = file.u16le(64);
    int restart = file.u16le(66);
    int channels = file.u16le(68);
    int patternCount = file.u16le(70);
    int instrumentCount = file.u16le(72);
    if (headerEnd < ordersOffset || !file.has(0, headerEnd)) return moduleErrorInvalid;
    if (songLength < 1 || songLength > moduleMaxOrders || channels < 1 || channels > moduleMaxChannels ||
        patternCount > 256 || instrumentCount > maxInstruments) {
        return moduleErrorInvalid;
    }
    module->format = ModuleFormat::xm;
    module->channelCount = uint16_t(channels);
    for (int c = 0; c < channels; ++c) module->channelPanning[c] = 128;
    module->orderCount = uint16_t(songLength);
    size_t orderBytes = headerEnd - ordersOffset;
    for (int i = 0; i < songLength; ++i) module->orders[i] = size_t(i) < orderBytes ? file.u8(ordersOffset + i) : 0;
    module->restartOrder = uint16_t(restart < songLength ? restart : 0);
    module->linearPeriods = (file.u16le(74) & 1) != 0;
    int speed = file.u16le(76), tempo = file.u16le(78);
    module->initialSpeed = uint8_t(speed >= 1 && speed <= 31 ? speed : 6);
    module->initialTempo = uint8_t(tempo >= 32 && tempo <= 255 ? tempo : 125);
    module->initialGlobalVolume = 64;

    module->patterns = new (std::nothrow) ModulePattern[patternCount > 0 ? patternCount : 1]();
    if (!module->patterns) return moduleErrorOutOfMemory;
    module->patternCount = uint16_t(patternCount);
    size_t at = headerEnd;
    for (int p = 0; p < patternCount; ++p) {
        if (!file.has(at, 9)) return moduleErrorInvalid;
        size_t headerLength = file.u32le(at);
        if (file.u8(at + 4) != 0) return moduleErrorPatternPacking;
        int rows = file.u16le(at + 5);
        size_t packedSize = file.u16le(at + 7);
        if (rows < 1 || rows > moduleMaxRows || headerLength < 9) return moduleErrorInvalid;
        size_t data = at + headerLength;
        if (data < at || !file.has(data, packedSize)) return moduleErrorInvalid;
        ModulePattern* pattern = &module->patterns[p];
        if (!moduleAllocatePatternRows(module, pattern, rows)) return moduleErrorOutOfMemory;
        size_t cursor = data, end = data + packedSize;
        int cells = packedSize ? rows * channels : 0;
        for (int i = 0; i < cells; ++i) {
            if (cursor >= end) return moduleErrorInvalid;
            uint8_t first = file.data[cursor];
            int present = first & 0x80 ? first & 0x1F : 0x1F;
            if (first & 0x80) ++cursor;
            uint8_t field[5] = {};
            for (int f = 0; f < 5; ++f) {
                if (!(present & 1 << f)) continue;
                if (cursor >= end) return moduleErrorInvalid;
                field[f] = file.data[cursor++];
            }
            ModuleNote* note = &pattern->notes[i];
            note->key = field[0] == 97 ? moduleKeyOff : field[0] <= 96 ? field[0] : moduleKeyNone;
            note->instrument = field[1];
            note->volume = field[2];
            note->effect = field[3] <= 35 ? field[3] : 0;
            note->parameter = field[3] <= 35 ? field[4] : 0;
        }
        at = data + packedSize;
    }

    // Samples are counted first so that they can live in one array.
    int totalSamples = 0;
    {
        size_t scan = at;
        for (int i = 0; i < instrumentCount; ++i) {
            if (!file.has(scan, 29)) return moduleErrorInvalid;
            size_t size = file.u32le(scan);
            int count = file.u16le(scan + 27);
            if (count > maxSamplesPerInstrument || size < 29) return moduleErrorInvalid;
            if (count == 0) {
                scan += size;
                continue;
            }
            if (size < 241 || !file.has(scan, size)) return moduleErrorInvalid;
            size_t headers = scan + size;
            if (!file.has(headers, sampleHeaderSize * count)) return moduleErrorInvalid;
            size_t dataBytes = 0;
            for (int s = 0; s < count; ++s) dataBytes += file.u32le(headers + sampleHeaderSize * s);
            scan = headers + sampleHeaderSize * count;
            if (!file.has(scan, dataBytes)) return moduleErrorInvalid;
            scan += dataBytes;
            totalSamples += count;
        }
    }
    ModulePattern* patterns = module->patterns;
    module->patterns = nullptr;  // moduleAllocateInstruments does not touch patterns; keep them aside
    bool allocated = moduleAllocateInstruments(module, instrumentCount, totalSamples);
    module->patterns = patterns;
    if (!allocated) return moduleErrorOutOfMemory;

    int nextSample = 0;
    for (int i = 0; i < instrumentCount; ++i) {
        ModuleInstrument& instrument = module->instruments[i];
        size_t size = file.u32le(at);
        int count = file.u16le(at + 27);
        instrument.firstSample = uint16_t(nextSample);
        instrument.sampleCount = uint16_t(count);
        if (count == 0) {
            at += size;
            continue;
        }
        for (int n = 0; n < 96; ++n) {
            uint8_t s = file.u8(at + 33 + n);
            instrument.sampleOfNote[n] = s < count ? s : 0;
        }
        readEnvelope(file, at + 129, file.u8(at + 225), file.u8(at + 227), file.u8(at + 228),
                     file.u8(at + 229), file.u8(at + 233), &instrument.volumeEnvelope);
        readEnvelope(file, at + 177, file.u8(at + 226), file.u8(at + 230), file.u8(at + 231),
                     file.u8(at + 232), file.u8(at + 234), &instrument.panningEnvelope);
        instrument.vibratoType = file.u8(at + 235) & 3;
        instrument.vibratoSweep = file.u8(at + 236);
        instrument.vibratoDepth = file.u8(at + 237) & 15;
        instrument.vibratoRate = file.u8(at + 238);
        instrument.fadeout = file.u16le(at + 239);
        size_t headers = at + size;
        size_t data = headers + sampleHeaderSize * count;
        for (int s = 0; s < count; ++s) {
            size_t header = headers + sampleHeaderSize * s;
            ModuleSample& sample = module->samples[nextSample + s];
            uint32_t lengthBytes = file.u32le(header);
            uint32_t loopStartBytes = file.u32le(header + 4);
            uint32_t loopLengthBytes = file.u32le(header + 8);
            int type = file.u8(header + 14);
            sample.volume = file.u8(header + 12) > 64 ? 64 : file.u8(header + 12);
            sample.finetune = int8_t(file.u8(header + 13));
            sample.panning = file.u8(header + 15);
            sample.relativeNote = int8_t(file.u8(header + 16));
            if (file.u8(header + 17) == 0xAD) return moduleErrorPackedSamples;
            bool sixteenBit = (type & 0x10) != 0;
            uint32_t shift = sixteenBit ? 1 : 0;
            uint32_t frames = lengthBytes >> shift;
            uint32_t loopStart = loopStartBytes >> shift, loopLength = loopLengthBytes >> shift;
            int loopType = type & 3;
            if (loopType == 0 || loopType == 3 || loopStart >= frames || loopLength == 0) loopLength = 0;
            if (loopLength > frames - loopStart) loopLength = frames - loopStart;
            if (frames > 0x1000000) return moduleErrorInvalid;
            if (frames > 0 && !moduleDecodeSample(&sample, file.data + data, frames,
                                                  sixteenBit ? SampleCoding::delta16le : SampleCoding::delta8,
                                                  loopStart, loopLength, loopType == 2 && loopLength > 0)) {
                return moduleErrorOutOfMemory;
            }
            data += lengthBytes;
        }
        nextSample += count;
        at = data;
    }
    return nullptr;
}
