// commands_win.h -- the options commands and the single-key shortcuts.
//
// Every entry of the Options menu is one command id (resource_ids.h) with a key of its own, so
// the menu and the keys always agree. User interface thread only; commands never fail: one
// that does not apply at the moment (a size in full screen) does nothing.
#pragma once

#include <windows.h>

// Runs one options command, then refreshes the menu's states and repaints, known id or not.
void runCommand(WORD id);

// WM_KEYDOWN. Auto-repeats are ignored; in recording mode only Escape acts.
void handleKeyDown(WPARAM key, LPARAM flags);

// Sends the volume to the audio output: 0 while muted, else volumePercent.
void applyVolume();
