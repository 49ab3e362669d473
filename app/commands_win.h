// commands_win.h -- the options commands and the single-key shortcuts.
#pragma once

#include <windows.h>

// Menu command ids.
constexpr WORD kCommandPause = 40006;

// Runs one options command.
void runCommand(WORD id);

// WM_KEYDOWN. Auto-repeats are ignored; in recording mode only Escape acts.
void handleKeyDown(WPARAM key, LPARAM flags);
