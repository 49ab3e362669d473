// pending_steps_win.cpp -- the host's steps for subsystems that are not built yet.
#include "app/pending_steps_win.h"

void drawOverlay(HDC, int32_t, int32_t, bool) {}
void countPresentedFrame(bool) {}
void deleteOverlayFont() {}
uint32_t overlayVisible = 0;
void toggleOverlay() {}

void startCursorAutoHide(HWND) {}
void stopCursorAutoHide(HWND) {}
LRESULT cursorFilter(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool beginInterlude() { return true; }
int tickInterlude() { return InterludeQuit; }
void deleteInterludeBitmap() {}
