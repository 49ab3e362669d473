// vga_frame.cpp -- the emulated VGA frame and its BITMAPINFO.
#include "demo/frame/vga_frame.h"

#include <cstring>

// Holds the frame being drawn and its presented copy, and keeps the drawn frame's bitmap header
// and colour entries in step with its DAC. A reset writes the header and blackens both palettes;
// later DAC changes reach the colour entries only through refreshVgaColours().
VgaFrame vgaFrame;
PresentedFrame presentedFrame;

namespace {

void storeLe32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

void storeLe16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

} // namespace

void writeVgaBitmapHeader(uint8_t* bitmapInfo)
{
    // Clearing first leaves the fields not written below, the two resolutions at bytes 24 to 31,
    // at zero.
    std::memset(bitmapInfo, 0, kBitmapHeaderBytes);
    storeLe32(bitmapInfo + 0, kBitmapHeaderBytes);           // biSize
    storeLe32(bitmapInfo + 4, kVgaWidth);                    // biWidth
    // -200 is stored in two's complement as 0xFFFFFF38, bytes 38 FF FF FF.
    storeLe32(bitmapInfo + 8, uint32_t(-int32_t(kVgaHeight))); // biHeight: negative, top row first
    storeLe16(bitmapInfo + 12, 1);                           // biPlanes
    storeLe16(bitmapInfo + 14, 8);                           // biBitCount
    storeLe32(bitmapInfo + 16, 0);                           // biCompression: BI_RGB
    storeLe32(bitmapInfo + 20, kVgaPixelBytes);              // biSizeImage
    storeLe32(bitmapInfo + 32, 256);                         // biClrUsed
    storeLe32(bitmapInfo + 36, 256);                         // biClrImportant
}

void resetVgaFrame()
{
    writeVgaBitmapHeader(vgaFrame.bitmapInfo);
    std::memset(vgaFrame.bitmapInfo + kBitmapHeaderBytes, 0, 256 * 4);
    std::memset(vgaFrame.dac, 0, sizeof vgaFrame.dac);
}

void refreshVgaColours(uint32_t first, uint32_t count)
{
    // Stops at entry 255: first 250 with count 10 rebuilds 250 to 255, staying inside bitmapInfo.
    for (uint32_t i = first; i < first + count && i < 256; ++i) {
        uint8_t* entry = vgaFrame.bitmapInfo + kBitmapHeaderBytes + i * 4;
        entry[0] = vgaFrame.dac[i][2]; // rgbBlue
        entry[1] = vgaFrame.dac[i][1]; // rgbGreen
        entry[2] = vgaFrame.dac[i][0]; // rgbRed
        entry[3] = 0;                  // rgbReserved
    }
}
