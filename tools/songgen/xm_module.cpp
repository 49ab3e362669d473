// xm_module.cpp -- writes an XmModule as an FT2 XM 0x0104 file (layout in xm_module.h).
#include "tools/songgen/xm_module.h"

#include <algorithm>

namespace {

// 17 + 20 + 1 + 20 + 2 = 60: the four bytes of the size field are counted in songHeaderBytes,
// which starts at that field.
constexpr uint32_t fileHeaderBytes = 60;        // id text, name, 0x1A, tracker, version, size field
constexpr uint32_t songHeaderBytes = 276;       // counted from the size field: 20 + 256 orders
constexpr uint32_t patternHeaderBytes = 9;
// Must equal what writeInstrument() emits up to the sample header, since a reader skips by it: 33
// bytes to the key map, 96 keys, two envelopes of 48, 14 single bytes, the fadeout and 22 reserved
// come to 263.
constexpr uint32_t instrumentHeaderBytes = 263; // FT2's own instrument header length
constexpr uint32_t sampleHeaderBytes = 40;
constexpr uint8_t cellHasEverything = 0x1F;

// Appends to a vector it does not own. Multi-byte values go out low byte first, and bits above the
// field's width are dropped, so callers must pass values that fit.
struct ByteSink {
    std::vector<uint8_t>& bytes;
    void u8(uint32_t value) { bytes.push_back(static_cast<uint8_t>(value)); }
    void u16(uint32_t value) { u8(value); u8(value >> 8); }
    void u32(uint32_t value) { u16(value); u16(value >> 16); }
    // Fixed-width text field, cut or padded with fillByte.
    void text(const std::string& value, size_t width, uint8_t fillByte) {
        for (size_t i = 0; i < width; ++i) {
            u8(i < value.size() ? static_cast<uint8_t>(value[i]) : fillByte);
        }
    }
};

// A field counts as present when it is non-zero. Both the size calculation and the writer take
// their decision from here, which keeps the stored pattern size equal to the bytes written.
uint8_t cellFlags(const XmCell& cell) {
    uint8_t flags = 0;
    if (cell.note) flags |= 0x01;
    if (cell.instrument) flags |= 0x02;
    if (cell.volume) flags |= 0x04;
    if (cell.effect) flags |= 0x08;
    if (cell.parameter) flags |= 0x10;
    return flags;
}

uint32_t packedCellBytes(const XmCell& cell) {
    const uint8_t flags = cellFlags(cell);
    // A full cell needs no flag byte, which saves the sixth byte. A cell with only note and
    // instrument has flags 0x03 and costs 1 + 2 = 3 bytes.
    if (flags == cellHasEverything) return 5;
    uint32_t bytes = 1;
    for (uint8_t bit = 1; bit < 0x20; bit <<= 1) {
        if (flags & bit) ++bytes;
    }
    return bytes;
}

uint32_t packedPatternBytes(const XmPattern& pattern) {
    uint32_t bytes = 0;
    for (const XmCell& cell : pattern.cells) bytes += packedCellBytes(cell);
    return bytes;
}

uint32_t sampleDataBytes(const XmSample& sample) {
    return static_cast<uint32_t>(sample.frames.size()) * (sample.eightBit ? 1u : 2u);
}

void writePattern(ByteSink& out, const XmPattern& pattern) {
    out.u32(patternHeaderBytes);
    out.u8(0); // packing type: FT2 knows only 0
    out.u16(pattern.rowCount);
    out.u16(packedPatternBytes(pattern));
    for (const XmCell& cell : pattern.cells) {
        const uint8_t flags = cellFlags(cell);
        // Bit 7 tells a reader that this is a flag byte. A full cell starts with its note instead,
        // at most 97, so that bit is clear there.
        if (flags != cellHasEverything) out.u8(0x80 | flags);
        if (flags & 0x01) out.u8(cell.note);
        if (flags & 0x02) out.u8(cell.instrument);
        if (flags & 0x04) out.u8(cell.volume);
        if (flags & 0x08) out.u8(cell.effect);
        if (flags & 0x10) out.u8(cell.parameter);
    }
}

// All 12 slots are written whatever the envelope holds, unused ones as zeros, so the header keeps
// its fixed length. The separate count byte says how many are real.
void writeEnvelopePoints(ByteSink& out, const XmEnvelope& envelope) {
    for (size_t i = 0; i < 12; ++i) {
        const XmEnvelopePoint point = i < envelope.points.size() ? envelope.points[i] : XmEnvelopePoint{};
        out.u16(point.tick);
        out.u16(point.value);
    }
}

// Sample data is stored as differences between neighbours (the first value against 0), which
// wrap around in the stored width.
void writeSampleData(ByteSink& out, const XmSample& sample) {
    int32_t previous = 0;
    for (int16_t frame : sample.frames) {
        const int32_t value = sample.eightBit ? (frame >> 8) : frame;
        if (sample.eightBit) {
            // The mask makes the difference wrap: going from 127 to -128 gives -255, stored as 1,
            // and a reader adding 1 to 127 in 8 bits lands on -128 again.
            out.u8(static_cast<uint32_t>(value - previous) & 0xFF);
        } else {
            out.u16(static_cast<uint32_t>(value - previous) & 0xFFFF);
        }
        // Keeps the value as stored, after the cut to 8 bits, so the lost low bits cannot add up
        // over the sample.
        previous = value;
    }
}

void writeInstrument(ByteSink& out, const XmInstrument& instrument) {
    const XmSample& sample = instrument.sample;
    const XmEnvelope& volume = instrument.volumeEnvelope;
    const uint32_t bytesPerFrame = sample.eightBit ? 1 : 2;

    out.u32(instrumentHeaderBytes);
    out.text(instrument.name, 22, 0);
    out.u8(0);  // instrument type, always 0
    out.u16(1); // one sample
    out.u32(sampleHeaderBytes);
    for (int key = 0; key < 96; ++key) out.u8(0); // every key plays sample 0
    writeEnvelopePoints(out, volume);
    writeEnvelopePoints(out, XmEnvelope{}); // no panning envelope
    out.u8(static_cast<uint32_t>(volume.points.size()));
    out.u8(0);
    // A sustain point of -1 has no form in this byte. Zero is written, and the clear sustain bit
    // in the type byte below makes it meaningless.
    out.u8(volume.sustainPoint < 0 ? 0 : volume.sustainPoint);
    out.u8(0); // envelope loops are not used
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    // Bit 0 switches the envelope on, bit 1 the sustain point. In a valid module bit 1 cannot
    // appear alone, because a sustain index must lie inside the points.
    uint32_t volumeType = volume.points.empty() ? 0 : 1;
    if (volume.sustainPoint >= 0) volumeType |= 2;
    out.u8(volumeType);
    out.u8(0); // panning envelope off
    out.u8(instrument.vibratoType);
    out.u8(instrument.vibratoSweep);
    out.u8(instrument.vibratoDepth);
    out.u8(instrument.vibratoRate);
    out.u16(instrument.fadeout);
    for (int i = 0; i < 22; ++i) out.u8(0); // reserved

    out.u32(sampleDataBytes(sample));
    // The file counts loops in bytes: a start at frame 1,000 becomes 2,000 for 16-bit data and
    // stays 1,000 for 8-bit data.
    out.u32(sample.loopStart * bytesPerFrame);
    out.u32(sample.loopLength * bytesPerFrame);
    out.u8(sample.volume);
    out.u8(static_cast<uint8_t>(sample.finetune));
    // Loop kind in the low bits, 0x10 for 16-bit data: a forward loop over 16-bit frames gives
    // 0x11, a ping-pong loop over 8-bit ones 0x02.
    out.u8(static_cast<uint32_t>(sample.loop) | (sample.eightBit ? 0u : 0x10u));
    out.u8(sample.panning);
    out.u8(static_cast<uint8_t>(sample.relativeNote));
    out.u8(0); // delta-coded data
    out.text(sample.name, 22, 0);
    writeSampleData(out, sample);
}

} // namespace

bool xmModuleIsValid(const XmModule& module) {
    if (module.channelCount < 1 || module.channelCount > 32) return false;
    if (module.speed < 1 || module.speed > 31 || module.bpm < 32 || module.bpm > 255) return false;
    if (module.orders.empty() || module.orders.size() > 256) return false;
    if (module.restartOrder >= module.orders.size()) return false;
    if (module.patterns.empty() || module.patterns.size() > 255) return false;
    if (module.instruments.empty() || module.instruments.size() > 128) return false;
    for (uint8_t order : module.orders) {
        if (order >= module.patterns.size()) return false;
    }
    for (const XmPattern& pattern : module.patterns) {
        if (pattern.rowCount < 1 || pattern.rowCount > 256) return false;
        if (pattern.cells.size() != size_t{pattern.rowCount} * module.channelCount) return false;
        // The packed size field of a pattern header is 16 bits wide.
        if (packedPatternBytes(pattern) > 0xFFFF) return false;
        for (const XmCell& cell : pattern.cells) {
            // Instrument numbers count from 1, so a number equal to the instrument count is still
            // valid.
            if (cell.note > xmKeyOff || cell.instrument > module.instruments.size()) return false;
        }
    }
    for (const XmInstrument& instrument : module.instruments) {
        const XmSample& sample = instrument.sample;
        const XmEnvelope& envelope = instrument.volumeEnvelope;
        if (envelope.points.size() > 12) return false;
        // The cast keeps the comparison signed. Against an unsigned size, -1 would turn into a
        // huge number and every envelope without a sustain point would be rejected.
        if (envelope.sustainPoint >= static_cast<int>(envelope.points.size())) return false;
        for (size_t i = 1; i < envelope.points.size(); ++i) {
            if (envelope.points[i].tick <= envelope.points[i - 1].tick) return false;
        }
        for (const XmEnvelopePoint& point : envelope.points) {
            if (point.value > 64) return false;
        }
        if (instrument.fadeout > 4095 || sample.volume > 64) return false;
        // Keeps the doubled byte count of 16-bit data, and loop positions in bytes, within 32
        // bits.
        if (sample.frames.size() > 0x3FFFFFFF) return false;
        // Added in 64 bits, because a large start plus its length could wrap in 32 bits and pass
        // as a small end.
        const uint64_t loopEnd = uint64_t{sample.loopStart} + sample.loopLength;
        if (sample.loop == XmLoop::none && (sample.loopStart || sample.loopLength)) return false;
        if (sample.loop != XmLoop::none && (sample.loopLength < 2 || loopEnd > sample.frames.size())) {
            return false;
        }
    }
    return true;
}

// Depends only on cells, frame counts and sample widths, as names and the order table have fixed
// widths. One more 16-bit frame adds exactly two bytes, one more 8-bit frame one, which is what
// lets composeSoundtrack() fill up to an exact size.
uint64_t xmModuleSize(const XmModule& module) {
    uint64_t size = fileHeaderBytes + songHeaderBytes;
    for (const XmPattern& pattern : module.patterns) size += patternHeaderBytes + packedPatternBytes(pattern);
    for (const XmInstrument& instrument : module.instruments) {
        size += instrumentHeaderBytes + sampleHeaderBytes + sampleDataBytes(instrument.sample);
    }
    return size;
}

std::vector<uint8_t> xmWriteModule(const XmModule& module) {
    std::vector<uint8_t> bytes;
    bytes.reserve(xmModuleSize(module));
    ByteSink out{bytes};

    out.text("Extended Module: ", 17, ' ');
    out.text(module.name, 20, ' ');
    out.u8(0x1A);
    out.text(module.trackerName, 20, ' ');
    out.u16(0x0104);
    out.u32(songHeaderBytes);
    out.u16(static_cast<uint32_t>(module.orders.size()));
    out.u16(module.restartOrder);
    out.u16(module.channelCount);
    out.u16(static_cast<uint32_t>(module.patterns.size()));
    out.u16(static_cast<uint32_t>(module.instruments.size()));
    out.u16(1); // linear frequency table
    out.u16(module.speed);
    out.u16(module.bpm);
    for (size_t i = 0; i < 256; ++i) out.u8(i < module.orders.size() ? module.orders[i] : 0);

    for (const XmPattern& pattern : module.patterns) writePattern(out, pattern);
    // Written in vector order, which gives the instruments the numbers that the cells refer to.
    for (const XmInstrument& instrument : module.instruments) writeInstrument(out, instrument);
    return bytes;
}
