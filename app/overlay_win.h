// overlay_win.h -- the performance panel drawn with GDI onto the paint surface.
//
// The paint calls drawOverlay before each present and updateFrameStatistics after each
// successful one. User interface thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/overlay.h"

struct OverlayState {
    uint32_t overlayVisible = 0;
    FrameStatistics stats;
    HFONT overlayFont = nullptr;  // recreated when its size changes
    uint32_t overlayFontSize = 0; // pixel height of overlayFont
    uint32_t dpi = 96;            // of the main window's monitor: the panel is sized for it
};

extern OverlayState overlayState;

// F2: shows or hides the panel; either way the statistics start afresh.
void toggleOverlay();
// After every successful present.
void updateFrameStatistics(bool paused);
// The main window's DPI, at start and whenever it changes.
void setOverlayDpi(uint32_t dpi);
// Draws the panel onto dc, a client area of width x height.
void drawOverlay(HDC dc, int32_t width, int32_t height, bool paused);
void deleteOverlayFont();
