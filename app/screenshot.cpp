// screenshot.cpp -- names, numbers and the two encodings of a screenshot.
#include "app/screenshot.h"

#include "demo/frame/vga_frame.h"
#include "record/png/png_writer.h"

// Builds the two names of a screenshot, searches for a number at which both are free, and repacks
// the surface's pixel words and the VGA frame's indices into the byte layouts passed to the PNG
// writer.
std::string screenshotName(uint32_t number)
{
    return "Fenn-shot-" + std::to_string(number) + ".png";
}

std::string screenshotVgaName(uint32_t number)
{
    return "Fenn-shot-" + std::to_string(number) + "-vga.png";
}

uint32_t freeScreenshotNumber(uint32_t from, const std::function<bool(const std::string& name)>& exists)
{
    // A start of 0 is raised to 1, so a result of 0 can only mean that no number is free.
    for (uint32_t number = from < 1 ? 1 : from; number <= kScreenshotNumberLimit; ++number)
        if (!exists(screenshotName(number)) && !exists(screenshotVgaName(number)))
            return number;
    return 0;
}

std::vector<uint8_t> encodeSurfacePng(const uint32_t* pixels, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // Red goes first: the word 0x00FF8040 becomes the bytes FF, 80, 40.
        rgb[3 * i + 0] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    return encodePngRgb(width, height, rgb);
}

std::vector<uint8_t> encodeVgaFramePng(const PresentedFrame& frame)
{
    // A larger lineCount is cut to kVgaHeight, so the copy never reads more rows than that.
    const uint32_t rows = frame.lineCount <= kVgaHeight ? frame.lineCount : kVgaHeight;
    const std::vector<uint8_t> indices(frame.pixels, frame.pixels + size_t(rows) * kVgaWidth);
    std::vector<uint8_t> palette(256 * 3);
    const uint8_t* entries = frame.bitmapInfo + kBitmapHeaderBytes; // blue, green, red, 0
    for (uint32_t i = 0; i < 256; ++i) {
        // Each four-byte entry starts with blue, so its bytes are taken in the order 2, 1, 0.
        palette[3 * i + 0] = entries[4 * i + 2];
        palette[3 * i + 1] = entries[4 * i + 1];
        palette[3 * i + 2] = entries[4 * i + 0];
    }
    return encodePngPaletted(kVgaWidth, rows, indices, palette);
}
