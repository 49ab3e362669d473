// presented_frame_hash.h -- one number for the frame the paint would see: two runs showed the
// same picture exactly when their hashes of each hand-off agree.
#pragma once

#include "demo/frame/vga_frame.h"

#include <cstddef>
#include <cstdint>

// FNV-1a over the presented pixels and colour entries.
inline uint64_t hashPresentedFrame()
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(presentedFrame.pixels, kVgaPixelBytes);
    mix(presentedFrame.bitmapInfo + kBitmapHeaderBytes, 256 * 4);
    return hash;
}
