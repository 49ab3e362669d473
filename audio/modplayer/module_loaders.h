// module_loaders.h -- what the three format loaders share: a bounds-checked view of the file,
// the refusal texts, and helpers that allocate the parts of a ModuleData.
//
// A loader either fills the whole ModuleData and returns nullptr, or returns one of the refusal
// texts below; the caller then frees whatever the loader had allocated (moduleDataFree).
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/modplayer/module.h"

inline constexpr const char* moduleErrorInvalid = "Invalid module file!";
inline constexpr const char* moduleErrorModTag = "MOD Format not recognised!";
inline constexpr const char* moduleErrorNotS3m = "Not an S3M file!";
inline constexpr const char* moduleErrorPackedSamples = "Packed samples not supported!";
inline constexpr const char* moduleErrorPatternPacking = "Unknown pattern packing type!";
inline constexpr const char* moduleErrorXmVersion = "XM format version must be 0x0104!";
// Not a refusal: the module may be fine but memory ran out.
inline constexpr const char* moduleErrorOutOfMemory = "Out of memory!";

// Read-only view of the module file. Every read names its offset; has() must be asked first,
// the readers themselves return 0 outside the data so that a missed check cannot read past it.
struct ModuleBytes {
    const uint8_t* data;
    size_t length;

    bool has(size_t offset, size_t count) const {
        return offset <= length && count <= length - offset;
    }
    uint8_t u8(size_t offset) const { return has(offset, 1) ? data[offset] : 0; }
    uint16_t u16le(size_t offset) const {
        return has(offset, 2) ? uint16_t(data[offset] | data[offset + 1] << 8) : 0;
    }
    uint16_t u16be(size_t offset) const {
        return has(offset, 2) ? uint16_t(data[offset] << 8 | data[offset + 1]) : 0;
    }
    uint32_t u32le(size_t offset) const {
        return has(offset, 4) ? uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 |
                                    uint32_t(data[offset + 2]) << 16 | uint32_t(data[offset + 3]) << 24
                              : 0;
    }
};

const char* loadModModule(const ModuleBytes& file, ModuleData* module);
const char* loadS3mModule(const ModuleBytes& file, ModuleData* module);
const char* loadXmModule(const ModuleBytes& file, ModuleData* module);

// Allocates module->patterns (count empty patterns of rowCount rows each); false when out of memory.
bool moduleAllocatePatterns(ModuleData* module, int count, int rowCount);
// Gives pattern its own cells for rowCount rows, all empty; false when out of memory.
bool moduleAllocatePatternRows(ModuleData* module, ModulePattern* pattern, int rowCount);
// Allocates module->instruments and module->samples, all cleared; false when out of memory.
bool moduleAllocateInstruments(ModuleData* module, int instrumentCount, int sampleCount);

// How the stored sample frames are coded.
enum class SampleCoding { signed8, unsigned8, delta8, signed16le, unsigned16le, delta16le };

// Decodes frameCount frames from source into sample->data and sets up the loop. loopStart and
// loopLength are in frames and already clipped to frameCount; pingPong unrolls the loop into a
// forward one (the loop played forward, then backward). Returns false when out of memory.
bool moduleDecodeSample(ModuleSample* sample, const uint8_t* source, uint32_t frameCount,
                        SampleCoding coding, uint32_t loopStart, uint32_t loopLength, bool pingPong);
