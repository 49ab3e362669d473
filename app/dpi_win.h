// dpi_win.h -- the DPI of a window's monitor, and window frames at that DPI.
//
// The manifest makes the program aware of each monitor's DPI. The functions behind this came
// with Windows 10 (1607); on Windows 8 and 8.1 they are missing, so they are looked up at run
// time and the system DPI and the plain frame stand in. User interface thread only.
#pragma once

#include <windows.h>

#include <cstdint>

// The DPI of the monitor the window is on (96 at 100 %).
uint32_t windowDpi(HWND window);
// Widens a client rectangle to the window rectangle of that style, without a menu, at dpi.
void adjustFrameForDpi(RECT& rect, DWORD style, uint32_t dpi);
