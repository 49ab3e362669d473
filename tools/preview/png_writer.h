// png_writer.h -- writes 24-bit RGB pictures as PNG files (zlib-compressed, no filtering).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width x height pixels of red, green, blue, top row first. False when the file
// cannot be written or the sizes do not match.
bool writePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);
