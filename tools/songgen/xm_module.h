// xm_module.h -- an in-memory FastTracker II module (XM, format version 0x0104) and its writer.
//
// USAGE
//   Fill an XmModule (patterns, order list, instruments with one sample each) and call
//   xmWriteModule(); it returns the module file's bytes. xmModuleSize() gives the same length
//   without building the bytes, so a composer can size its samples to reach an exact file size.
//
// LAYOUT WRITTEN
//   60-byte file header, the 276-byte song header (order table of 256 entries), then every
//   pattern (9-byte header and packed cells), then every instrument (263-byte header, one
//   40-byte sample header, the sample's delta-coded data). The linear frequency table is used.
//   Packed cells: a cell with all five fields set is written as five bytes; any other cell as
//   a flag byte (0x80 | one bit per present field: note 1, instrument 2, volume 4, effect 8,
//   parameter 16) followed by the present fields, so an empty cell costs one byte.
//
// LIMITS
//   1..32 channels, 1..256 rows per pattern, at most 255 patterns, 1..256 orders, 1..128
//   instruments, 12 envelope points; sample lengths and loops are in sample frames. The writer
//   trusts its caller: XmModule is built by code in this tool, not parsed from a file, and
//   xmModuleIsValid() checks these limits for the tests and the composer.
//
// Platform-free; no allocation beyond the returned vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One pattern cell. note: 0 = none, 1..96 = C-0..B-7, 97 = key off. instrument: 0 = none.
// volume: 0 = none, 0x10..0x50 = set volume 0..64, other volume-column commands as in FT2.
struct XmCell {
    uint8_t note = 0;       // 0 none, 1..96 notes, 97 key off
    uint8_t instrument = 0; // 0 none, 1..instrument count
    uint8_t volume = 0;     // volume column byte, 0 none
    uint8_t effect = 0;     // effect command 0..35
    uint8_t parameter = 0;  // effect parameter
};

inline constexpr uint8_t xmKeyOff = 97;

struct XmPattern {
    uint16_t rowCount = 64;     // 1..256
    std::vector<XmCell> cells;  // rowCount * channel count, row by row
};

struct XmEnvelopePoint {
    uint16_t tick = 0;  // ticks since the note started
    uint16_t value = 0; // 0..64
};

struct XmEnvelope {
    std::vector<XmEnvelopePoint> points; // 0..12 points, ticks increasing; empty = off
    int sustainPoint = -1;               // index of the point held while the key is down, -1 none
};

// Sample loop kinds as FT2 stores them in the low bits of the sample type byte.
enum class XmLoop : uint8_t { none = 0, forward = 1, pingPong = 2 };

struct XmSample {
    std::vector<int16_t> frames; // signed 16-bit scale values, one per sample frame
    bool eightBit = false;       // stored as 8 bits (the top byte of each frame) when set
    XmLoop loop = XmLoop::none;
    uint32_t loopStart = 0;      // in frames
    uint32_t loopLength = 0;     // in frames; 0 with XmLoop::none
    uint8_t volume = 64;         // 0..64
    int8_t finetune = 0;         // 1/128 semitone
    uint8_t panning = 128;       // 0 left .. 255 right
    int8_t relativeNote = 0;     // semitones added to every note
    std::string name;            // at most 22 characters are stored
};

struct XmInstrument {
    std::string name;            // at most 22 characters are stored
    XmSample sample;             // every key plays this one sample
    XmEnvelope volumeEnvelope;
    uint16_t fadeout = 0;        // volume fade per tick after key off, 0..4095
    uint8_t vibratoType = 0;     // auto-vibrato: 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibratoSweep = 0;    // ticks until full depth
    uint8_t vibratoDepth = 0;    // 0..15
    uint8_t vibratoRate = 0;     // 0..63
};

struct XmModule {
    std::string name;                 // at most 20 characters are stored
    std::string trackerName;          // at most 20 characters are stored
    uint16_t channelCount = 8;        // 1..32
    uint16_t speed = 6;               // ticks per row
    uint16_t bpm = 125;               // tick rate: 2.5 / bpm seconds per tick
    uint16_t restartOrder = 0;        // order played after the last one
    std::vector<uint8_t> orders;      // pattern index per order
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// True when every count, length and index of module lies inside the limits above.
bool xmModuleIsValid(const XmModule& module);

// Length in bytes of the file xmWriteModule(module) returns.
uint64_t xmModuleSize(const XmModule& module);

// The module file. module must satisfy xmModuleIsValid().
std::vector<uint8_t> xmWriteModule(const XmModule& module);
