// pending_steps_win.h -- start-up, loop and shutdown steps whose subsystems are not built yet.
//
// Each function has the name and the place in the host's sequence that it will keep; its body
// here is the behaviour the program has until the subsystem exists. Each one moves to its own
// file when its subsystem is written.
#pragma once

#include <windows.h>

#include <cstdint>

// The performance overlay: nothing is drawn over the picture and no statistics are kept.
void drawOverlay(HDC surfaceDc, int32_t width, int32_t height, bool paused);
void countPresentedFrame(bool paused);
void deleteOverlayFont();
extern uint32_t overlayVisible;
void toggleOverlay();

// The cursor auto-hide: the cursor always shows.
void startCursorAutoHide(HWND window);
void stopCursorAutoHide(HWND window);
LRESULT cursorFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The text-mode interlude: the run ends at its first tick.
enum InterludeTick { InterludeContinue = 0, InterludeQuit = 1, InterludeRestart = 2 };
bool beginInterlude();
int tickInterlude();
void deleteInterludeBitmap();
