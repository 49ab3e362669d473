// picture_layout.h -- where the frame goes in the client area.
//
// Platform-free. All divisions are unsigned and discard the remainder; the position is signed,
// so a picture larger than the target is centred with its edges cut off.
#pragma once

#include <cstdint>

struct PictureRect {
    int32_t x;      // left edge in the target, may be negative
    int32_t y;      // top edge in the target, may be negative
    int32_t width;  // picture size in target pixels
    int32_t height;
};

struct PictureOptions {
    bool aspect4x3;     // show the source at 4:3 proportions
    bool integerZoom;   // full screen without stretch-to-fit: whole multiples of the source
    uint32_t zoomX;     // integer zoom factors, each at least 1
    uint32_t zoomY;
};

// Fit (always in a window): without 4:3 the picture fills the target whatever its shape; with
// it, the largest 4:3 rectangle that fits. Integer zoom: source x zoom, with 4:3 the height is
// (width x 3 / 4) x zoomY.
PictureRect layoutPicture(uint32_t targetWidth, uint32_t targetHeight, uint32_t sourceWidth,
                          uint32_t sourceRows, const PictureOptions& options);
