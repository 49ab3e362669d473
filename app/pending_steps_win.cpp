// pending_steps_win.cpp -- the host's steps for subsystems that are not built yet.
#include "app/pending_steps_win.h"

uint32_t fullscreenActive = 0;
uint32_t fullscreenLocked = 0;

void enumerateDisplayModes(uint32_t, uint32_t) {}
void toggleFullscreen() {}
void restoreDisplayMode() {}

int runSetupDialog() { return kSetupRunDemo; }

void refreshMenuStates() {}
void showOptionsMenu(LPARAM) {}
