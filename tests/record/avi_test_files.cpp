// avi_test_files.cpp -- AviFile doubles for the writer tests.
#include "tests/record/avi_test_files.h"

#include <algorithm>
#include <cstring>

namespace {

bool memoryWrite(void* context, const void* data, size_t size)
{
    auto& m = *static_cast<MemoryAviFile*>(context);
    const uint64_t room = m.at < m.capacity ? m.capacity - m.at : 0;
    const size_t written = size_t(std::min<uint64_t>(room, size));
    if (m.bytes.size() < m.at + written)
        m.bytes.resize(m.at + written);
    std::memcpy(m.bytes.data() + m.at, data, written);
    m.at += written;
    if (written < size)
        m.errorIndicator = true;
    return written == size;
}

bool memorySeek(void* context, uint64_t position)
{
    auto& m = *static_cast<MemoryAviFile*>(context);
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
    m.closed = true;
    return !m.closeFails;
}

bool positionWrite(void* context, const void* data, size_t size)
{
    auto& p = *static_cast<PositionAviFile*>(context);
    if (p.at < p.kept.size()) {
        const size_t kept = size_t(std::min<uint64_t>(p.kept.size() - p.at, size));
        std::memcpy(p.kept.data() + p.at, data, kept);
    }
    p.at += size;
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

} // namespace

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

uint16_t readLe16(const std::vector<uint8_t>& bytes, uint64_t at)
{
    return uint16_t(bytes.at(at) | bytes.at(at + 1) << 8);
}

uint32_t readLe32(const std::vector<uint8_t>& bytes, uint64_t at)
{
    return uint32_t(readLe16(bytes, at)) | uint32_t(readLe16(bytes, at + 2)) << 16;
}

uint64_t readLe64(const std::vector<uint8_t>& bytes, uint64_t at)
{
    return uint64_t(readLe32(bytes, at)) | uint64_t(readLe32(bytes, at + 4)) << 32;
}

bool hasCode(const std::vector<uint8_t>& bytes, uint64_t at, const char* code)
{
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, code, 4) == 0;
}
