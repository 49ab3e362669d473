// placeholder_module.cpp -- a stand-in soundtrack until the real module arrives: a valid
// FastTracker 2 module (XM 1.04) of 24 orders of one 64-row pattern, a click on every eighth
// row, so that every order and row the timeline waits for is reached. Its one instrument's
// sample takes up the rest of the item, looping over its first 64 bytes.
#include <cstring>

#include "demo/assets/asset_layout.h"
#include "tools/assetpack/manifest.h"

namespace {

constexpr uint16_t orderCount = 24;       // the timeline's last wait is order 23
constexpr uint16_t channelCount = 4;
constexpr uint16_t rowCount = 64;
constexpr uint32_t headerSizeField = 276; // module header from its size field to the orders' end
constexpr uint32_t instrumentHeaderSize = 263;
constexpr uint32_t sampleHeaderSize = 40;
constexpr uint32_t loopLength = 64;

struct Writer {
    Bytes bytes;
    void u8(uint32_t value) { bytes.push_back(uint8_t(value)); }
    void u16(uint32_t value) { u8(value); u8(value >> 8); }
    void u32(uint32_t value) { u16(value); u16(value >> 16); }
    void text(const char* value, size_t width) {
        const size_t length = std::strlen(value);
        for (size_t i = 0; i < width; i++) u8(i < length ? uint8_t(value[i]) : 0);
    }
    void zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
};

Bytes patternData() {
    Bytes data;
    for (uint32_t row = 0; row < rowCount; row++)
        for (uint32_t channel = 0; channel < channelCount; channel++) {
            if (channel == 0 && row % 8 == 0) {
                data.push_back(0x83);             // packed cell: note and instrument follow
                data.push_back(row % 32 == 0 ? 49 : 61);   // C-4 on the bar, C-5 otherwise
                data.push_back(1);
            } else {
                data.push_back(0x80);             // packed empty cell
            }
        }
    return data;
}

}  // namespace

Bytes generatePlaceholderModule() {
    Writer out;
    out.text("Extended Module: ", 17);
    out.text("Fenn placeholder", 20);
    out.u8(0x1A);
    out.text("Fenn assetpack", 20);
    out.u16(0x0104);
    out.u32(headerSizeField);
    out.u16(orderCount);
    out.u16(0);                 // restart position
    out.u16(channelCount);
    out.u16(1);                 // patterns
    out.u16(1);                 // instruments
    out.u16(1);                 // linear frequency table
    out.u16(6);                 // ticks per row
    out.u16(125);               // BPM
    out.zeros(256);             // every order plays pattern 0

    const Bytes pattern = patternData();
    out.u32(9);                 // pattern header length
    out.u8(0);                  // packing type
    out.u16(rowCount);
    out.u16(uint32_t(pattern.size()));
    out.bytes.insert(out.bytes.end(), pattern.begin(), pattern.end());

    const size_t instrumentStart = out.bytes.size();
    out.u32(instrumentHeaderSize);
    out.text("click", 22);
    out.u8(0);                  // instrument type
    out.u16(1);                 // samples
    out.u32(sampleHeaderSize);
    // Key map, envelopes, vibrato and fade-out all zero: one sample, no envelopes.
    out.zeros(instrumentHeaderSize - (out.bytes.size() - instrumentStart));

    const uint32_t sampleLength = uint32_t(assetModuleSize - out.bytes.size() - sampleHeaderSize);
    out.u32(sampleLength);
    out.u32(0);                 // loop start
    out.u32(loopLength);
    out.u8(48);                 // volume
    out.u8(0);                  // finetune
    out.u8(1);                  // forward loop, 8-bit samples
    out.u8(128);                // panning
    out.u8(0);                  // relative note
    out.u8(0);                  // reserved
    out.text("square", 22);

    // A square wave, stored as XM stores samples: each byte the difference to the previous one.
    int32_t previous = 0;
    for (uint32_t i = 0; i < sampleLength; i++) {
        const int32_t level = (i % loopLength) < loopLength / 2 ? 40 : -40;
        out.u8(uint32_t(level - previous));
        previous = level;
    }
    return out.bytes;
}
