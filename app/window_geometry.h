// window_geometry.h -- the main window's sizes on monitors of any display scale.
//
// The program is aware of each monitor's DPI: Windows hands it physical pixels and the DPI of
// the monitor a window is on (96 at 100 %, 120 at 125 %, 144 at 150 %, 192 at 200 %). The single
// and double sizes are logical sizes (320 x 200, or 320 x 240 at 4:3, and twice that) scaled by
// that DPI, so they keep their size on screen while the picture is drawn pixel for pixel. Full
// screen covers the monitor's rectangle, which may lie left of or above the primary monitor.
// Platform-free: the *_win.cpp files ask Windows for the DPIs and the monitor rectangles.
#pragma once

#include <cstdint>

constexpr uint32_t kBaseDpi = 96; // 100 %: one logical pixel is one physical pixel

struct ScreenRect {
    int32_t left, top, right, bottom; // desktop coordinates, right and bottom exclusive
};

struct WindowPlacement {
    int32_t x, y;          // top-left corner, desktop coordinates
    int32_t width, height;
};

struct ClientSize {
    uint32_t width, height; // physical pixels
};

// logical x dpi / 96, to the nearest pixel (halves away from zero, as Windows scales its own
// metrics). A dpi of 0 (unknown) counts as 96.
uint32_t scaleForDpi(uint32_t logical, uint32_t dpi);
// The other way: physical x 96 / dpi, to the nearest logical pixel.
uint32_t unscaleForDpi(uint32_t physical, uint32_t dpi);

// The client area of the single (n = 1) or double (n = 2) size at that DPI.
ClientSize scaledClientSize(uint32_t n, bool aspect4x3, uint32_t dpi);

// Full screen: exactly the monitor's rectangle.
WindowPlacement coverMonitor(const ScreenRect& monitor);
