// png_writer.cpp -- PNG signature, IHDR, one IDAT and IEND; each chunk with its CRC-32.
#include "tools/preview/png_writer.h"

#include <zlib.h>

#include <cstdio>

namespace {

// Builds a whole PNG in memory and writes it to disk in one go. writePng checks the sizes, puts a
// filter byte before each row, compresses the rows and wraps the results in chunks through
// appendChunk. PNG integers are big-endian, so appendBe32 emits the top byte first: 0x01020304
// becomes 01 02 03 04.
void appendBe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    appendBe32(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the start at typeAt.
    const uint32_t crc = uint32_t(crc32(0, out.data() + typeAt, uInt(out.size() - typeAt)));
    appendBe32(out, crc);
}

} // namespace

bool writePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb)
{
    if (width == 0 || height == 0 || rgb.size() != size_t(width) * height * 3)
        return false;

    // Every row starts with filter type 0 (none); the palette-like pictures compress well as is.
    std::vector<uint8_t> raw;
    // One extra byte per row holds the filter type: 320 x 200 needs 200 * 961 = 192200 bytes.
    raw.reserve(size_t(height) * (width * 3 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = rgb.data() + size_t(y) * width * 3;
        raw.insert(raw.end(), row, row + width * 3);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        return false;
    // compress2 took packedSize as the capacity and replaced it with the real length, so the
    // unused tail is cut here.
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    appendBe32(header, width);
    appendBe32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, truecolour, deflate, no filter choice, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", packed);
    appendChunk(file, "IEND", {});

    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so the file is closed even after a short write, and a failed final flush
    // also counts as failure.
    return std::fclose(out) == 0 && written;
}
