// pending_steps_win.h -- start-up, loop and shutdown steps whose subsystems are not built yet.
//
// Each function has the name and the place in the host's sequence that it will keep; its body
// here is the behaviour the program has until the subsystem exists. Each one moves to its own
// file when its subsystem is written.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int kSetupRunDemo = 1;

// Display modes and full screen: the program stays in a window.
void enumerateDisplayModes(uint32_t minimumWidth, uint32_t minimumHeight);
void toggleFullscreen();
void restoreDisplayMode();
extern uint32_t fullscreenActive;
extern uint32_t fullscreenLocked;

// The setup dialog: starts the demo as /nogui does.
int runSetupDialog();

// The options menu: there is no menu resource yet.
void refreshMenuStates();
void showOptionsMenu(LPARAM screenPoint);
