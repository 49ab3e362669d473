// display_modes_win.h -- the main window's sizes, full screen and the display modes behind it.
//
// User interface thread only. Full screen either keeps the display's mode or, when the setup
// dialog asked for full screen at start, switches the chosen monitor to the selected mode; a
// refused change shows one message and leaves the window in its frame. The state flags
// (fullscreenActive, fullscreenLocked, zoomX, zoomY) live in hostState for the paint.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/display_modes.h"

struct DisplayState {
    DisplayModeList modes;               // offered by the setup dialog
    HMONITOR chosenMonitor = nullptr;    // the monitor the setup dialog was last on
    MONITORINFOEXA chosenMonitorInfo = {}; // its szDevice names the display for every mode call
    DEVMODEA fullscreenDevMode = {};     // the mode full screen runs in, with its desktop position
    DWORD savedWindowStyle = 0;          // before full screen
    RECT savedWindowRect = {};           // before full screen, screen coordinates
    uint32_t displayModeChanged = 0;     // a mode was set and must be restored
    uint32_t displayModeSuspended = 0;   // the desktop's mode is back while another program is active
};

extern DisplayState displayState;

// Rebuilds the mode list of the chosen monitor (the primary one when none is chosen) and
// selects its current mode. False, changing nothing, for a size of 0 or above 4096.
bool enumerateDisplayModes(uint32_t minWidth, uint32_t minHeight);
// Fills fullscreenDevMode for the window's display, switching the mode when asked at start.
// False after showing the refusal message.
bool enterDisplayMode();
// Enters or leaves full screen; nothing while fullscreenLocked.
void toggleFullscreen();
// Puts back the registry mode after a change; harmless when nothing was changed.
void restoreDisplayMode();
// Windowed only: a client area of n times 320 x 200 (x 240 at 4:3), scaled by the DPI of the
// window's monitor.
void resizeToScale(uint32_t n);
// The window has reached a monitor of another DPI: windowed it takes the rectangle Windows
// suggests, full screen it covers its monitor again.
void followDpiChange(uint32_t dpi, const RECT& suggested);
// Full screen in a changed display mode: losing activation puts the desktop's mode back and
// minimises the window; activation enters the mode again and covers the monitor.
void followActivation(bool active);
// Full screen only: Page Up/Down change zoomX, Home/End zoomY, within what the display holds.
void adjustZoom(WPARAM key);
