// paint_win.h -- composing every paint of the main window in an off-screen 32-bit bitmap.
//
// User interface thread only. Each paint copies the last handed-off frame out under the frame
// lock, fills the paint surface black, stretches the frame into it at the size and position of
// picture_layout.h, and puts the surface on screen. The surface persists between paints, so
// WM_PRINT and WM_PRINTCLIENT copy the last composed picture.
#pragma once

#include "demo/frame/vga_frame.h"

#include <windows.h>

#include <cstdint>

struct PaintSurface {
    HDC dc = nullptr;                // memory DC holding dib
    HBITMAP dib = nullptr;           // 32-bit top-down section, pixels 0x00RRGGBB
    HBITMAP previousBitmap = nullptr; // selected in dc before dib; restored before dc goes
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;      // the section's bits, row pitch 4 x width
};

extern PaintSurface paintSurface;

// The paint's own copy of presentedFrame, so the frame lock is held only for the copy: after a
// paint, the frame it composed (a screenshot saves it beside the surface).
extern PresentedFrame paintCopy;

// Paints the main window into paintDc (from BeginPaint, or GetDC for a capture paint).
void paintWindow(HDC paintDc);

// The capture paint a recording asks for (WM_APP_CAPTURE_PAINT): the window painted through its
// own DC with captureInProgress set, so the frame is composed at the recording size and captured.
void paintCapture(HWND window);

// Makes paintSurface exist with exactly this size (each 1..16,384). False leaves the old one.
bool ensurePaintSurface(HDC referenceDc, int32_t width, int32_t height);

// Deletes the surface; safe to call when there is none.
void releasePaintSurface();

// WM_PRINT: the default non-client drawing, then the surface at the client area's offset.
void printWindow(HWND window, HDC target, LPARAM flags);

// WM_PRINTCLIENT, and WM_PAINT with a DC in wParam: the surface at the origin of target.
void copyPaintSurface(HDC target);
