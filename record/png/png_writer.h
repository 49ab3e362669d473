// png_writer.h -- PNG pictures in memory or in files: 24-bit RGB, or 8-bit paletted.
//
// Both kinds are written as the signature, IHDR, (PLTE,) one zlib-compressed IDAT and IEND, each
// chunk with its CRC-32; every row uses filter type 0 (none), which suits the flat colours of
// palette pictures. Platform-free; used by the preview tools and by the player's screenshots.
//
// USAGE
//   std::vector<uint8_t> png = encodePngRgb(width, height, rgb);       // empty on failure
//   std::vector<uint8_t> png = encodePngPaletted(width, height, indices, palette);
//   writePng(path, width, height, rgb);                                 // encode and write a file
//
// Limits: width and height 1 to 16,384. A size that does not match the data, or a failure of
// zlib, gives an empty result (or false).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb: width x height pixels of red, green, blue bytes, top row first.
std::vector<uint8_t> encodePngRgb(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

// indices: width x height palette indices, top row first; palette: 256 entries of red, green,
// blue bytes, stored whole in PLTE.
std::vector<uint8_t> encodePngPaletted(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices,
                                       const std::vector<uint8_t>& palette);

// encodePngRgb into a file (created or replaced). False when the picture does not encode or
// the file cannot be written.
bool writePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);
