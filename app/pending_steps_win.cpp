// pending_steps_win.cpp -- the host's steps for subsystems that are not built yet.
#include "app/pending_steps_win.h"

uint32_t fullscreenActive = 0;
uint32_t fullscreenLocked = 0;

void enumerateDisplayModes(uint32_t, uint32_t) {}
void toggleFullscreen() {}
void restoreDisplayMode() {}

int runSetupDialog() { return kSetupRunDemo; }

void drawOverlay(HDC, int32_t, int32_t, bool) {}
void countPresentedFrame(bool) {}
void deleteOverlayFont() {}

void refreshMenuStates() {}
void showOptionsMenu(LPARAM) {}

void startCursorAutoHide(HWND) {}
void stopCursorAutoHide(HWND) {}
LRESULT cursorFilter(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool beginInterlude() { return true; }
int tickInterlude() { return InterludeQuit; }
void deleteInterludeBitmap() {}
