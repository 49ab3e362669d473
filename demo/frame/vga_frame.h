// vga_frame.h -- the emulated VGA display the demo thread draws into, and the copy of it that
// the user interface thread paints.
//
// VgaFrame: 320 x 200 palette indices (top row first), the 256 DAC registers (6-bit levels
// times 4, so 0..252) and a ready-made 8-bit BITMAPINFO (header plus 256 colour entries
// 0x00RRGGBB) that describes the pixels. Written by the demo thread only.
//
// PresentedFrame: the BITMAPINFO and pixels as they were at the last hand-off, with the number
// of valid rows. Written by the demo thread and read by the paint, both only under the frame lock.
//
// The BITMAPINFO is built byte by byte in Windows' little-endian layout, so this header needs
// no Windows include; the paint passes presentedFrame.bitmapInfo straight to StretchDIBits.
#pragma once

#include <cstdint>

constexpr uint32_t kVgaWidth = 320;
constexpr uint32_t kVgaHeight = 200;
constexpr uint32_t kVgaPixelBytes = kVgaWidth * kVgaHeight;         // 64,000
constexpr uint32_t kBitmapHeaderBytes = 40;                          // BITMAPINFOHEADER
constexpr uint32_t kBitmapInfoBytes = kBitmapHeaderBytes + 256 * 4;  // 1,064

struct VgaFrame {
    alignas(16) uint8_t pixels[kVgaPixelBytes]; // palette indices, row-major, top row first
    uint8_t dac[256][4];                        // {red, green, blue, unused}, each level x 4
    alignas(4) uint8_t bitmapInfo[kBitmapInfoBytes]; // header + colour entries {blue, green, red, 0}
};

struct PresentedFrame {
    alignas(4) uint8_t bitmapInfo[kBitmapInfoBytes]; // copy of VgaFrame.bitmapInfo at hand-off
    alignas(16) uint8_t pixels[kVgaPixelBytes];      // copy of VgaFrame.pixels at hand-off
    uint32_t lineCount;                              // valid 320-byte rows in pixels (200)
};

extern VgaFrame vgaFrame;
extern PresentedFrame presentedFrame;

// Writes the constant 8-bit header into a BITMAPINFO (biWidth 320, biHeight -200, top row first).
void writeVgaBitmapHeader(uint8_t* bitmapInfo);

// Makes vgaFrame ready for a new run: the header written, all DAC registers and colour
// entries black. The pixels are left as they are.
void resetVgaFrame();

// Rebuilds colour entry i of vgaFrame.bitmapInfo from DAC register i, for every i in
// [first, first + count). Call after changing the DAC.
void refreshVgaColours(uint32_t first, uint32_t count);
