// hand_off_picture.cpp -- a test picture handed over as the demo thread hands over a frame.
#include "bench/hand_off_picture.h"

#include <cstring>

#include "demo/frame/frame_lock.h"
#include "demo/frame/vga_frame.h"

void handOffPicture(const TestPicture& picture)
{
    enterFrameLock();
    writeVgaBitmapHeader(presentedFrame.bitmapInfo);
    std::memcpy(presentedFrame.bitmapInfo + kBitmapHeaderBytes, picture.palette, sizeof picture.palette);
    for (uint32_t row = 0; row < kVgaHeight; ++row)
        std::memcpy(presentedFrame.pixels + row * kVgaWidth, picture.pixels.data() + row * picture.pitch, kVgaWidth);
    presentedFrame.lineCount = kVgaHeight;
    leaveFrameLock();
}
