// avi_structure.h -- reads back the RIFF segments, indexes and totals of a written AVI file and
// checks that every index points at the chunk it names (gtest expectations).
#pragma once

#include "record/avi/avi_writer.h"

#include <cstdint>
#include <functional>
#include <vector>

// Returns size bytes at a position (fewer at the end of the file).
using AviByteReader = std::function<std::vector<uint8_t>(uint64_t at, size_t size)>;

struct AviSegmentFound {
    uint64_t riffStart = 0;
    uint64_t videoChunks = 0;
    uint64_t audioChunks = 0;
};

// Checks the whole layout against the totals the recording reports; returns the segments found.
std::vector<AviSegmentFound> checkAviStructure(const AviByteReader& read, uint64_t fileSize, const AviFormat& format,
                                               uint32_t videoFrames, uint32_t audioFrames);
