// module_builder.h -- writes small MOD, S3M and XM files from a compact description, for the
// module player's tests, fuzz seeds and benchmark. Header-only; not part of the program.
//
//   ModuleDescription song;
//   song.channels = 4;
//   song.orders = {0, 1};
//   song.patterns = {BuilderPattern(64, 4), BuilderPattern(64, 4)};
//   song.patterns[0].at(0, 0) = {49, 1, 0, 0xF, 0x03};   // C-4, instrument 1, speed 3
//   std::vector<uint8_t> bytes = buildXm(song);
//
// Keys use the player's numbering (1 = C-0, 49 = C-4; builderKeyOff and builderKeyCut for the
// XM key-off and S3M note cut). Effects use each format's own numbering: MOD and XM effect
// numbers, S3M command letters as 1 = A .. 26 = Z. Volumes are XM volume column bytes (S3M
// volumes written as 0x10 + volume). Samples are given as 16-bit frames; MOD and 8-bit formats
// keep the high byte.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Turns one plain description of a song into the bytes of three module formats. Each build
// function appends its fields to a byte vector in file order through the small put helpers, so the
// order of the calls is the file layout. Only the S3M writer needs to go back: it reserves its
// pointers and lengths as zeros and fills them in once the positions are known. Values are
// narrowed to the width of their field without a check, so a description has to stay within the
// limits of the format it is built for.
constexpr uint8_t builderKeyOff = 97;
// Only buildS3m() treats this key specially; buildXm() writes any key as it stands.
constexpr uint8_t builderKeyCut = 254;

// Zero means the field is absent, and the packed formats then leave it out. A parameter with
// effect 0 is still written to MOD and XM, but S3M drops it. Tests fill cells by position, so the
// member order matters.
struct BuilderCell {
    uint8_t key = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

// The channel count must match the song's: buildXm() writes the cells in one run with no channel
// numbers, so a narrower pattern would shift each following row.
struct BuilderPattern {
    int rows = 64, channels = 4;
    std::vector<BuilderCell> cells;
    BuilderPattern(int rowCount = 64, int channelCount = 4)
        : rows(rowCount), channels(channelCount), cells(size_t(rowCount) * channelCount) {}
    // Cells are stored row by row: with 4 channels, row 2, channel 1 is cell 9. Nothing checks the
    // range.
    BuilderCell& at(int row, int channel) { return cells[size_t(row) * channels + channel]; }
};

struct BuilderSample {
    std::vector<int16_t> frames;
    bool sixteenBit = false;
    int loopType = 0;               // 0 none, 1 forward, 2 ping-pong (XM only)
    // MOD stores these in words of two frames, so odd values lose a frame there; XM stores bytes,
    // so 16-bit samples double them.
    uint32_t loopStart = 0, loopLength = 0;  // frames
    uint8_t volume = 64;
    // 128 units make a semitone, so 64 is half of one and becomes 4 in a MOD.
    int8_t finetune = 0;            // XM units; MOD takes finetune / 16
    int8_t relativeNote = 0;
    uint8_t panning = 128;
    uint32_t middleCRate = 8363;    // S3M
};

struct BuilderEnvelope {
    // XM has room for 12 points. The stored count is the size of this list, so it must not grow
    // beyond that.
    std::vector<std::pair<uint16_t, uint8_t>> points;  // (tick, value)
    bool enabled = false, sustain = false, loop = false;
    // These are indexes into points, not ticks.
    uint8_t sustainPoint = 0, loopStart = 0, loopEnd = 0;
};

struct BuilderInstrument {                   // XM; MOD and S3M use one sample per instrument
    std::vector<BuilderSample> samples;
    // Entry n serves key n + 1 and holds a zero-based index into samples, so key 49 uses entry 48.
    uint8_t sampleOfNote[96] = {};
    BuilderEnvelope volumeEnvelope, panningEnvelope;
    uint16_t fadeout = 0;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct ModuleDescription {
    int channels = 4;
    // buildMod() ignores both, since a MOD header has no place for them; a MOD sets them with
    // effects in its cells.
    int speed = 6, tempo = 125;
    int restart = 0;                         // XM restart position
    bool linearPeriods = true;               // XM
    bool fastVolumeSlides = false;           // S3M
    // A MOD holds at most 128 orders and an XM at most 256.
    std::vector<uint8_t> orders;
    std::vector<BuilderPattern> patterns;
    std::vector<BuilderInstrument> instruments;   // XM: as is; MOD, S3M: first sample of each
};

namespace module_builder_detail {

// The cast keeps the low eight bits, so negative values come out in two's complement: -1 becomes
// 0xFF. Finetunes and sample deltas rely on this.
inline void put8(std::vector<uint8_t>& out, int value) { out.push_back(uint8_t(value)); }
inline void put16le(std::vector<uint8_t>& out, int value) { put8(out, value); put8(out, value >> 8); }
inline void put16be(std::vector<uint8_t>& out, int value) { put8(out, value >> 8); put8(out, value); }
// Splitting first keeps each half within int: 0x12345678 is written as 78 56 34 12.
inline void put32le(std::vector<uint8_t>& out, uint32_t value) { put16le(out, int(value & 0xFFFF)); put16le(out, int(value >> 16)); }
// Fills exactly size bytes, cutting longer text and padding shorter text with zeros. Text that
// fits exactly, such as a four-letter tag, gets no terminator.
inline void putText(std::vector<uint8_t>& out, const char* text, size_t size) {
    size_t length = std::strlen(text);
    for (size_t i = 0; i < size; ++i) put8(out, i < length ? text[i] : 0);
}
// Overwrites bytes that are already there; unlike the put helpers it never grows the vector.
inline void set16le(std::vector<uint8_t>& out, size_t at, int value) { out[at] = uint8_t(value); out[at + 1] = uint8_t(value >> 8); }
// S3M pointers count units of 16 bytes, so whatever they point to must start on such a boundary:
// 101 bytes grow to 112, which is unit 7.
inline void pad16(std::vector<uint8_t>& out) { while (out.size() % 16) put8(out, 0); }

// Null stands for both a missing instrument and one without samples, so callers can ask for all 31
// MOD slots. The pointer leads into the song and lasts only as long as it.
inline const BuilderSample* firstSample(const ModuleDescription& song, size_t instrument) {
    if (instrument >= song.instruments.size() || song.instruments[instrument].samples.empty()) return nullptr;
    return &song.instruments[instrument].samples[0];
}

}  // namespace module_builder_detail

// Protracker MOD: 31 samples; 4 channels tag "M.K.", else "xCHN" / "xxCH".
inline std::vector<uint8_t> buildMod(const ModuleDescription& song) {
    using namespace module_builder_detail;
    std::vector<uint8_t> out;
    putText(out, "fenn test", 20);
    for (int s = 0; s < 31; ++s) {
        const BuilderSample* sample = firstSample(song, size_t(s));
        putText(out, "", 22);
        if (!sample) {
            // Unused slots as Protracker writes them would look like Noisetracker to libxmp's
            // tracker guess; two silent words keep them "Protracker".
            put16be(out, 2); put8(out, 0); put8(out, 0); put16be(out, 0); put16be(out, 1);
            continue;
        }
        // The length is in words, so an odd last frame is left out: 33 frames give 16 words, and
        // the data loop at the end writes 32 bytes to match.
        put16be(out, int(sample->frames.size() / 2));
        // Keeps a signed four-bit value: 64 gives 4 and -16 gives 15, which stands for -1.
        put8(out, (sample->finetune / 16) & 15);
        put8(out, sample->volume);
        put16be(out, sample->loopType ? int(sample->loopStart / 2) : 0);
        // A loop length of one word is how a MOD says that a sample does not loop.
        put16be(out, sample->loopType ? int(sample->loopLength / 2) : 1);
    }
    put8(out, int(song.orders.size()));
    put8(out, 0x7F);
    for (int i = 0; i < 128; ++i) put8(out, i < int(song.orders.size()) ? song.orders[size_t(i)] : 0);
    std::string tag = "M.K.";
    // Six channels give "6CHN" and twelve give "12CH", so the tag stays four characters long up to
    // 99.
    if (song.channels != 4) tag = std::to_string(song.channels) + (song.channels < 10 ? "CHN" : "CH");
    putText(out, tag.c_str(), 4);
    int highest = 0;
    // A MOD does not store its pattern count; readers take it from the highest order. Orders 0 and
    // 5 therefore need six patterns in the file, even if the song describes fewer.
    for (uint8_t order : song.orders) highest = order > highest ? order : highest;
    for (int p = 0; p <= highest; ++p) {
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < song.channels; ++c) {
                BuilderCell cell;
                if (p < int(song.patterns.size()) && row < song.patterns[size_t(p)].rows) {
                    // Patterns or rows the song lacks stay as empty cells, so each pattern fills
                    // its 64 rows. The cast is needed because at() is not const; the cell is only
                    // copied.
                    cell = const_cast<BuilderPattern&>(song.patterns[size_t(p)]).at(row, c);
                }
                // Key 49 has period 428, and each octave up halves it: key 61 gives 214, key 37
                // gives 856.
                int period = cell.key ? int(std::lround(428.0 * std::exp2(-(cell.key - 49) / 12.0))) : 0;
                // Each cell is four bytes, with the instrument number split around the period.
                // Instrument 0x12, period 428 (0x1AC), effect 0xC and parameter 0x20 give 11 AC 2C
                // 20. The cell's volume has no place in a MOD.
                put8(out, (cell.instrument & 0xF0) | (period >> 8 & 15));
                put8(out, period & 0xFF);
                put8(out, (cell.instrument & 15) << 4 | (cell.effect & 15));
                put8(out, cell.parameter);
            }
        }
    }
    for (int s = 0; s < 31; ++s) {
        const BuilderSample* sample = firstSample(song, size_t(s));
        // Four zero bytes match the length of two words written for an empty slot; without them
        // the following samples would be read from the wrong place.
        if (!sample) { put8(out, 0); put8(out, 0); put8(out, 0); put8(out, 0); continue; }
        for (size_t i = 0; i < sample->frames.size() / 2 * 2; ++i) put8(out, sample->frames[i] >> 8);
    }
    return out;
}

// Scream Tracker 3 S3M: unsigned 8-bit samples, channels alternating left and right.
inline std::vector<uint8_t> buildS3m(const ModuleDescription& song) {
    using namespace module_builder_detail;
    std::vector<uint8_t> out;
    int orderCount = int(song.orders.size());
    int instrumentCount = int(song.instruments.size());
    int patternCount = int(song.patterns.size());
    putText(out, "fenn test", 28);
    put8(out, 0x1A); put8(out, 16); put16le(out, 0);
    put16le(out, orderCount); put16le(out, instrumentCount); put16le(out, patternCount);
    put16le(out, song.fastVolumeSlides ? 0x40 : 0); put16le(out, 0x1320); put16le(out, 2);
    putText(out, "SCRM", 4);
    put8(out, 64); put8(out, song.speed); put8(out, song.tempo); put8(out, 0xB0); put8(out, 0); put8(out, 0);
    for (int i = 0; i < 10; ++i) put8(out, 0);
    // Values 0 to 7 are left channels, 8 to 15 right ones and 255 is unused. Channels 0, 1, 2 and
    // 3 become 0, 8, 1 and 9.
    for (int c = 0; c < 32; ++c) put8(out, c < song.channels ? (c & 1 ? 8 + c / 2 % 8 : c / 2 % 8) : 255);
    for (uint8_t order : song.orders) put8(out, order);
    size_t pointers = out.size();
    // Reserves the pointer table, instruments first and then patterns, because the positions are
    // not known yet.
    for (int i = 0; i < instrumentCount + patternCount; ++i) put16le(out, 0);
    std::vector<size_t> sampleHeaderAt(static_cast<size_t>(instrumentCount), 0);
    for (int i = 0; i < instrumentCount; ++i) {
        pad16(out);
        set16le(out, pointers + 2 * size_t(i), int(out.size() / 16));
        sampleHeaderAt[size_t(i)] = out.size();
        const BuilderSample* sample = firstSample(song, size_t(i));
        put8(out, sample ? 1 : 0);
        putText(out, "", 12);
        put8(out, 0); put16le(out, 0);  // data pointer, set below
        uint32_t frames = sample ? uint32_t(sample->frames.size()) : 0;
        put32le(out, frames);
        put32le(out, sample && sample->loopType ? sample->loopStart : 0);
        // The stored loop end is exclusive: start 0 and length 32 give 32.
        put32le(out, sample && sample->loopType ? sample->loopStart + sample->loopLength : 0);
        put8(out, sample ? sample->volume : 0); put8(out, 0); put8(out, 0);
        put8(out, sample && sample->loopType ? 1 : 0);
        put32le(out, sample ? sample->middleCRate : 8363);
        for (int k = 0; k < 12; ++k) put8(out, 0);
        putText(out, "", 28);
        putText(out, "SCRS", 4);
    }
    for (int p = 0; p < patternCount; ++p) {
        pad16(out);
        set16le(out, pointers + 2 * size_t(instrumentCount + p), int(out.size() / 16));
        size_t start = out.size();
        put16le(out, 0);
        // A copy, because at() is not const and the song is.
        BuilderPattern pattern = song.patterns[size_t(p)];
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < song.channels && row < pattern.rows; ++c) {
                const BuilderCell& cell = pattern.at(row, c);
                // The low five bits hold the channel and the upper three say which fields follow,
                // which limits a song to 32 channels.
                int what = c;
                if (cell.key || cell.instrument) what |= 0x20;
                if (cell.volume) what |= 0x40;
                if (cell.effect) what |= 0x80;
                // A cell without data takes no bytes. It must not be written for channel 0 either,
                // since a zero byte would end the row.
                if (what == c) continue;
                put8(out, what);
                if (what & 0x20) {
                    // The octave goes in the high four bits and the semitone in the low four: key
                    // 49 gives 0x40 and key 52 gives 0x43. 255 means no note, for a cell with only
                    // an instrument.
                    int key = cell.key == builderKeyCut ? 254 : cell.key ? ((cell.key - 1) / 12) << 4 | (cell.key - 1) % 12 : 255;
                    put8(out, key);
                    put8(out, cell.instrument);
                }
                // Undoes the XM volume column offset, so 0x50 becomes 64. Volumes below 0x10 do
                // not fit this.
                if (what & 0x40) put8(out, cell.volume - 0x10);
                if (what & 0x80) { put8(out, cell.effect); put8(out, cell.parameter); }
            }
            put8(out, 0);
        }
        // The length counts its own two bytes as well as the packed rows.
        set16le(out, start, int(out.size() - start));
    }
    for (int i = 0; i < instrumentCount; ++i) {
        const BuilderSample* sample = firstSample(song, size_t(i));
        if (!sample) continue;
        pad16(out);
        size_t paragraph = out.size() / 16;
        // The data pointer has 24 bits, stored with its high byte first and then the low word in
        // little-endian order.
        out[sampleHeaderAt[size_t(i)] + 13] = uint8_t(paragraph >> 16);
        set16le(out, sampleHeaderAt[size_t(i)] + 14, int(paragraph & 0xFFFF));
        // Moves the signed high byte into the unsigned range: silence becomes 128, -32768 becomes
        // 0 and 32767 becomes 255.
        for (int16_t frame : sample->frames) put8(out, (frame >> 8) + 128);
    }
    return out;
}

// FastTracker 2 XM, version 0x0104, written as "FastTracker v2.00".
inline std::vector<uint8_t> buildXm(const ModuleDescription& song) {
    using namespace module_builder_detail;
    std::vector<uint8_t> out;
    putText(out, "Extended Module: ", 17);
    putText(out, "fenn test", 20);
    put8(out, 0x1A);
    putText(out, "FastTracker v2.00   ", 20);
    put16le(out, 0x0104);
    // The header size counts from this field itself: 4 bytes, 16 bytes of settings and 256 orders.
    // The patterns therefore start at 60 + 276 = 336.
    put32le(out, 276);
    put16le(out, int(song.orders.size())); put16le(out, song.restart); put16le(out, song.channels);
    put16le(out, int(song.patterns.size())); put16le(out, int(song.instruments.size()));
    put16le(out, song.linearPeriods ? 1 : 0); put16le(out, song.speed); put16le(out, song.tempo);
    for (int i = 0; i < 256; ++i) put8(out, i < int(song.orders.size()) ? song.orders[size_t(i)] : 0);
    for (const BuilderPattern& pattern : song.patterns) {
        std::vector<uint8_t> packed;
        for (const BuilderCell& cell : pattern.cells) {
            int present = (cell.key ? 1 : 0) | (cell.instrument ? 2 : 0) | (cell.volume ? 4 : 0) |
                          (cell.effect ? 8 : 0) | (cell.parameter ? 16 : 0);
            // The high bit marks a packed cell and is always written, so an empty cell is the
            // single byte 0x80. Key 49 with instrument 1 becomes 83 31 01.
            put8(packed, 0x80 | present);
            if (cell.key) put8(packed, cell.key);
            if (cell.instrument) put8(packed, cell.instrument);
            if (cell.volume) put8(packed, cell.volume);
            if (cell.effect) put8(packed, cell.effect);
            if (cell.parameter) put8(packed, cell.parameter);
        }
        put32le(out, 9); put8(out, 0); put16le(out, pattern.rows); put16le(out, int(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (const BuilderInstrument& instrument : song.instruments) {
        bool hasSamples = !instrument.samples.empty();
        // An instrument without samples ends after 4 + 22 + 1 + 2 = 29 bytes. The longer size
        // includes everything up to the first sample header, so a field added or removed below
        // must change it.
        put32le(out, hasSamples ? 263 : 29);
        putText(out, "", 22); put8(out, 0); put16le(out, int(instrument.samples.size()));
        if (!hasSamples) continue;
        put32le(out, 40);
        for (int n = 0; n < 96; ++n) put8(out, instrument.sampleOfNote[n]);
        // XM groups these fields by kind, not by envelope, hence three loops over the same pair.
        // Each envelope takes 12 points of 4 bytes, with zeros for the unused ones.
        for (const BuilderEnvelope* envelope : {&instrument.volumeEnvelope, &instrument.panningEnvelope}) {
            for (size_t i = 0; i < 12; ++i) {
                put16le(out, i < envelope->points.size() ? envelope->points[i].first : 0);
                put16le(out, i < envelope->points.size() ? envelope->points[i].second : 0);
            }
        }
        put8(out, int(instrument.volumeEnvelope.points.size()));
        put8(out, int(instrument.panningEnvelope.points.size()));
        for (const BuilderEnvelope* envelope : {&instrument.volumeEnvelope, &instrument.panningEnvelope}) {
            put8(out, envelope->sustainPoint); put8(out, envelope->loopStart); put8(out, envelope->loopEnd);
        }
        for (const BuilderEnvelope* envelope : {&instrument.volumeEnvelope, &instrument.panningEnvelope}) {
            put8(out, (envelope->enabled ? 1 : 0) | (envelope->sustain ? 2 : 0) | (envelope->loop ? 4 : 0));
        }
        put8(out, instrument.vibratoType); put8(out, instrument.vibratoSweep);
        put8(out, instrument.vibratoDepth); put8(out, instrument.vibratoRate);
        put16le(out, instrument.fadeout);
        for (int i = 0; i < 22; ++i) put8(out, 0);
        for (const BuilderSample& sample : instrument.samples) {
            // XM gives sample lengths and loops in bytes, so 32 frames of 16 bits are written as
            // 64.
            uint32_t unit = sample.sixteenBit ? 2 : 1;
            put32le(out, uint32_t(sample.frames.size()) * unit);
            put32le(out, sample.loopType ? sample.loopStart * unit : 0);
            put32le(out, sample.loopType ? sample.loopLength * unit : 0);
            put8(out, sample.volume); put8(out, uint8_t(sample.finetune));
            put8(out, sample.loopType | (sample.sixteenBit ? 0x10 : 0));
            put8(out, sample.panning); put8(out, uint8_t(sample.relativeNote)); put8(out, 0);
            putText(out, "", 22);
        }
        // The data comes after all of the instrument's sample headers, in the same order.
        for (const BuilderSample& sample : instrument.samples) {
            int previous = 0;
            for (int16_t frame : sample.frames) {
                int value = sample.sixteenBit ? frame : frame >> 8;
                // Samples are stored as differences from the frame before, starting from 0.
                // Overflow wraps and cancels out when added up again: from 100 to -100 the 8-bit
                // delta is -200, stored as 56, and 100 + 56 = 156 reads as -100.
                int delta = value - previous;
                previous = value;
                if (sample.sixteenBit) put16le(out, delta); else put8(out, delta);
            }
        }
    }
    return out;
}

// One cycle of a sine of the given amplitude, `frames` long, as a looped sample.
inline BuilderSample builderSineSample(int frames, int amplitude, bool sixteenBit = false) {
    BuilderSample sample;
    sample.sixteenBit = sixteenBit;
    for (int i = 0; i < frames; ++i) {
        // The frame that would complete the cycle is left out, because the loop returns to frame
        // 0, which has that value. With 32 frames the peak is at frame 8. The amplitude must fit
        // in 16 bits.
        sample.frames.push_back(int16_t(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * i / frames))));
    }
    sample.loopType = 1;
    sample.loopStart = 0;
    sample.loopLength = uint32_t(frames);
    return sample;
}
