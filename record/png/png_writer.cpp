// png_writer.cpp -- the chunks, the rows with their filter bytes, and the deflate stream.
#include "record/png/png_writer.h"

#include <zlib.h>

#include <cstdio>

namespace {

constexpr uint32_t kMaxSide = 16384;
// Level 6 is zlib's default: close to the smallest files at a fraction of level 9's time, which
// matters when the player saves a large screenshot between two paints.
constexpr int kCompressionLevel = 6;

enum ColourType : uint8_t { kPaletted = 3, kTruecolour = 2 };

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
    const uint32_t crc = uint32_t(crc32(0, out.data() + typeAt, uInt(out.size() - typeAt)));
    appendBe32(out, crc);
}

// rowBytes bytes per row of samples; palette empty for truecolour.
std::vector<uint8_t> encode(uint32_t width, uint32_t height, uint32_t rowBytes, const std::vector<uint8_t>& samples,
                            ColourType colourType, const std::vector<uint8_t>& palette)
{
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        samples.size() != size_t(rowBytes) * height)
        return {};

    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (rowBytes + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // filter type 0: the row as it is
        const uint8_t* row = samples.data() + size_t(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), kCompressionLevel) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    appendBe32(header, width);
    appendBe32(header, height);
    header.insert(header.end(), {8, colourType, 0, 0, 0}); // 8 bits, deflate, adaptive filtering, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(file, "IHDR", header);
    if (colourType == kPaletted)
        appendChunk(file, "PLTE", palette);
    appendChunk(file, "IDAT", packed);
    appendChunk(file, "IEND", {});
    return file;
}

} // namespace

std::vector<uint8_t> encodePngRgb(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb)
{
    if (width > kMaxSide)
        return {};
    return encode(width, height, width * 3, rgb, kTruecolour, {});
}

std::vector<uint8_t> encodePngPaletted(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices,
                                       const std::vector<uint8_t>& palette)
{
    if (palette.size() != 256 * 3)
        return {};
    return encode(width, height, width, indices, kPaletted, palette);
}

bool writePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb)
{
    const std::vector<uint8_t> file = encodePngRgb(width, height, rgb);
    if (file.empty())
        return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}
