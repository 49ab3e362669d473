// cursor_autohide_win.h -- hiding the mouse cursor over the full-screen picture while it rests.
//
// In full screen the cursor disappears once it has rested over the picture for three seconds,
// and comes back at the first mouse activity, when a menu opens, or when the window loses the
// foreground. In a window it never hides. cursorFilter sees every message of the main window
// before the window procedure; a 200 ms timer polls while the mouse is still.
// User interface thread only.
#pragma once

#include <windows.h>

#include <cstdint>

struct CursorAutoHide {
    uint32_t cursorHidden = 0;      // hidden by us
    uint32_t lastActivityTick = 0;  // GetTickCount at the last activity
    POINT lastCursorPos = {};       // screen position at the last activity
    uint32_t menuLoopDepth = 0;     // menu loops entered and not yet left
    HCURSOR arrowCursor = nullptr;  // shown again when the cursor comes back
};

extern CursorAutoHide cursorAutoHide;

void startCursorAutoHide(HWND window);
void stopCursorAutoHide(HWND window);
// Counts now as activity and shows the cursor if it was hidden.
void resetCursorIdle();
// 1 when the message is handled here (the window procedure returns 1), else 0.
LRESULT cursorFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
