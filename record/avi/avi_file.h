// avi_file.h -- the small file interface the AVI writer writes through.
//
// The writer only appends, asks for its position and goes back to patch; tests give it files
// that keep the bytes in memory, fail on demand or only count positions, and recordings give it
// a buffered file on disk (avi_stdio_file.h). Every operation reports failure as a value.
#pragma once

#include <cstddef>
#include <cstdint>

struct AviFile {
    void* context = nullptr;
    bool (*write)(void* context, const void* data, size_t size) = nullptr; // false on a short write
    bool (*seek)(void* context, uint64_t position) = nullptr;               // absolute position
    int64_t (*tell)(void* context) = nullptr;                               // negative on failure
    bool (*hasError)(void* context) = nullptr;                              // the stream's error indicator
    bool (*close)(void* context) = nullptr; // flushes and closes; false when that fails; frees the context
};
