// png_read_back.h -- a PNG read back by libpng, an independent reader, for the tests of what
// Fenn writes: its size, whether it is paletted, and its pixels as RGB rows, top first.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

struct PngReadBack {
    bool ok = false;                 // libpng read the whole picture
    bool paletted = false;           // stored as indices with a colour table
    uint32_t width = 0, height = 0;  // in pixels
    std::vector<uint8_t> rgb;        // 3 bytes a pixel, rows top first
};

inline PngReadBack readPng(const std::vector<uint8_t>& file)
{
    PngReadBack result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return result;
    result.paletted = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    result.width = image.width;
    result.height = image.height;
    image.format = PNG_FORMAT_RGB;
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    result.ok = png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) != 0;
    return result;
}
