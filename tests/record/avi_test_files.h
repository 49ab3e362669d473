// avi_test_files.h -- AviFile doubles for the writer tests: bytes in memory with failures on
// demand, and a file that only counts positions (for files of hundreds of gigabytes).
#pragma once

#include "record/avi/avi_file.h"

#include <cstdint>
#include <vector>

struct MemoryAviFile {
    std::vector<uint8_t> bytes;
    uint64_t at = 0;
    uint64_t capacity = UINT64_MAX; // writes past this fail short, like a full disk
    bool seekFails = false;
    bool tellFails = false;
    bool errorIndicator = false;
    bool closeFails = false;
    bool closed = false;
    uint32_t seeks = 0;

    AviFile file();
};

// Keeps only the bytes below keptBytes (the header); everything else only moves the position.
struct PositionAviFile {
    std::vector<uint8_t> kept;
    uint64_t at = 0;
    uint64_t size = 0;
    bool closed = false;

    explicit PositionAviFile(size_t keptBytes) : kept(keptBytes) {}
    AviFile file();
};

uint32_t readLe32(const std::vector<uint8_t>& bytes, uint64_t at);
uint16_t readLe16(const std::vector<uint8_t>& bytes, uint64_t at);
uint64_t readLe64(const std::vector<uint8_t>& bytes, uint64_t at);
bool hasCode(const std::vector<uint8_t>& bytes, uint64_t at, const char* code);
