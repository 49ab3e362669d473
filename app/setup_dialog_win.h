// setup_dialog_win.h -- the "Demo setup" dialog shown before anything is loaded.
//
// User interface thread only, during start-up. The dialog starts from the configuration and
// the host's defaults; "Run demo" stores its choices into crtSettings, hostState and the
// display-mode selection for the rest of the process. Nothing is written back to the file.
#pragma once

#include <windows.h>

#include <cstdint>

enum SetupDialogResult : int { SetupFailed = -1, SetupRunDemo = 1, SetupExit = 2 };

// Shows the modal dialog. SetupRunDemo for "Run demo", SetupExit for "Exit" or closing,
// SetupFailed when the mode list cannot be built or the dialog cannot be created. A null title
// becomes "Demo setup", a null information caption the title; a null information text or web
// address greys "Info" or "Web".
int runSetupDialog(HINSTANCE instance, HWND owner, const char* title, int iconId, const char* infoText,
                   const char* webAddress, uint32_t minWidth, uint32_t minHeight, const char* infoCaption);

// The dialog procedure of dialog resource 105.
INT_PTR CALLBACK setupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
