// avi_test_files.cpp -- AviFile doubles for the writer tests.
#include "tests/record/avi_test_files.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool memoryWrite(void* context, const void* data, size_t size)
{
    auto& m = *static_cast<MemoryAviFile*>(context);
    // A position at or past the capacity has no room; subtracting there would wrap to a huge
    // number.
    const uint64_t room = m.at < m.capacity ? m.capacity - m.at : 0;
    // With capacity 1000 and position 990, a write of 24 bytes stores 10 and reports failure.
    const size_t written = size_t(std::min<uint64_t>(room, size));
    if (m.bytes.size() < m.at + written)
        m.bytes.resize(m.at + written);
    std::memcpy(m.bytes.data() + m.at, data, written);
    m.at += written;
    // Stays set once raised: later writes that fit do not clear it.
    if (written < size)
        m.errorIndicator = true;
    return written == size;
}

bool memorySeek(void* context, uint64_t position)
{
    auto& m = *static_cast<MemoryAviFile*>(context);
    // Failed seeks count too.
    ++m.seeks;
    if (m.seekFails)
        return false;
    m.at = position;
    return true;
}

int64_t memoryTell(void* context)
{
    auto& m = *static_cast<MemoryAviFile*>(context);
    return m.tellFails ? -1 : int64_t(m.at);
}

bool memoryHasError(void* context)
{
    return static_cast<MemoryAviFile*>(context)->errorIndicator;
}

bool memoryClose(void* context)
{
    auto& m = *static_cast<MemoryAviFile*>(context);
    ++m.closes;
    return !m.closeFails;
}

bool positionWrite(void* context, const void* data, size_t size)
{
    auto& p = *static_cast<PositionAviFile*>(context);
    // Only the part overlapping the kept bytes is copied. With 100 kept bytes and position 90, a
    // write of 24 stores 10, yet the position still moves to 114.
    if (p.at < p.kept.size()) {
        const size_t kept = size_t(std::min<uint64_t>(p.kept.size() - p.at, size));
        std::memcpy(p.kept.data() + p.at, data, kept);
    }
    p.at += size;
    // A patch of earlier bytes ends below the old size and must not shrink it.
    p.size = std::max(p.size, p.at);
    return true;
}

bool positionSeek(void* context, uint64_t position)
{
    static_cast<PositionAviFile*>(context)->at = position;
    return true;
}

int64_t positionTell(void* context)
{
    return int64_t(static_cast<PositionAviFile*>(context)->at);
}

bool positionHasError(void*)
{
    return false;
}

bool positionClose(void* context)
{
    static_cast<PositionAviFile*>(context)->closed = true;
    return true;
}

bool sparseWrite(void* context, const void* data, size_t size)
{
    auto& s = *static_cast<SparseDiskAviFile*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Only growth may stay a hole: zeros written over earlier bytes (a patch) must land.
    const bool blank = s.at >= s.size && std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
    for (size_t done = 0; !blank && done < size;) {
        // pwrite takes its offset from the struct, so the descriptor's own position is never used.
        // It may store fewer bytes than asked, hence the loop.
        const ssize_t written = pwrite(s.descriptor, bytes + done, size - done, off_t(s.at + done));
        // Returns before the position moves, so a failed write leaves position and size as they
        // were.
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    s.at += size;
    s.size = std::max(s.size, s.at);
    return true;
}

bool sparseSeek(void* context, uint64_t position)
{
    static_cast<SparseDiskAviFile*>(context)->at = position;
    return true;
}

int64_t sparseTell(void* context)
{
    return int64_t(static_cast<SparseDiskAviFile*>(context)->at);
}

bool sparseHasError(void*)
{
    return false;
}

bool sparseClose(void* context)
{
    auto& s = *static_cast<SparseDiskAviFile*>(context);
    s.closed = true;
    const bool sized = ftruncate(s.descriptor, off_t(s.size)) == 0; // a trailing hole still counts
    // The descriptor is closed even when setting the length failed, and either failure is
    // reported.
    return close(s.descriptor) == 0 && sized;
}

} // namespace

bool SparseDiskAviFile::create(const std::string& path)
{
    descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    return descriptor >= 0;
}

// The returned AviFile points back at this struct, which must stay alive and in place while the
// file is in use.
AviFile SparseDiskAviFile::file()
{
    AviFile f;
    f.context = this;
    f.write = sparseWrite;
    f.seek = sparseSeek;
    f.tell = sparseTell;
    f.hasError = sparseHasError;
    f.close = sparseClose;
    return f;
}

AviFile MemoryAviFile::file()
{
    AviFile f;
    f.context = this;
    f.write = memoryWrite;
    f.seek = memorySeek;
    f.tell = memoryTell;
    f.hasError = memoryHasError;
    f.close = memoryClose;
    return f;
}

AviFile PositionAviFile::file()
{
    AviFile f;
    f.context = this;
    f.write = positionWrite;
    f.seek = positionSeek;
    f.tell = positionTell;
    f.hasError = positionHasError;
    f.close = positionClose;
    return f;
}

// Throws std::out_of_range when the bytes run out. Bytes 0x44 0xAC give 0xAC44, 44,100.
uint16_t readLe16(const std::vector<uint8_t>& bytes, uint64_t at)
{
    return uint16_t(bytes.at(at) | bytes.at(at + 1) << 8);
}

uint32_t readLe32(const std::vector<uint8_t>& bytes, uint64_t at)
{
    // Both halves are made unsigned 32-bit first, so the shift cannot reach a sign bit.
    return uint32_t(readLe16(bytes, at)) | uint32_t(readLe16(bytes, at + 2)) << 16;
}

uint64_t readLe64(const std::vector<uint8_t>& bytes, uint64_t at)
{
    return uint64_t(readLe32(bytes, at)) | uint64_t(readLe32(bytes, at + 4)) << 32;
}

// False, not an exception, when fewer than four bytes are left.
bool hasCode(const std::vector<uint8_t>& bytes, uint64_t at, const char* code)
{
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, code, 4) == 0;
}
