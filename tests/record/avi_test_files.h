// avi_test_files.h -- AviFile doubles for the writer tests: bytes in memory with failures on
// demand, a file that only counts positions (for files of hundreds of gigabytes), and a sparse
// file on disk (for recordings other programs must read).
#pragma once

#include "record/avi/avi_file.h"

#include <cstdint>
#include <string>
#include <vector>

struct MemoryAviFile {
    std::vector<uint8_t> bytes;
    uint64_t at = 0;
    uint64_t capacity = UINT64_MAX; // writes past this fail short, like a full disk
    bool seekFails = false;
    bool tellFails = false;
    bool errorIndicator = false;
    bool closeFails = false;
    uint32_t closes = 0; // a second close would free the stream twice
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

// A file on disk that leaves a hole wherever the end of the file grows by zero bytes only: a
// recording of blank frames takes no more disk than its headers, indexes and sound, while every
// reader still sees all of it.
struct SparseDiskAviFile {
    int descriptor = -1;
    uint64_t at = 0;
    uint64_t size = 0;
    bool closed = false;

    bool create(const std::string& path); // false when the file cannot be made
    AviFile file();
};

uint32_t readLe32(const std::vector<uint8_t>& bytes, uint64_t at);
uint16_t readLe16(const std::vector<uint8_t>& bytes, uint64_t at);
uint64_t readLe64(const std::vector<uint8_t>& bytes, uint64_t at);
bool hasCode(const std::vector<uint8_t>& bytes, uint64_t at, const char* code);
