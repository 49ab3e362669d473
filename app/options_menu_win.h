// options_menu_win.h -- the right-click "Options" popup (menu resource 109).
//
// User interface thread only. The popup's check marks, greyed items and the text of the
// performance item always show the current state; a chosen item runs its command.
#pragma once

#include <windows.h>

// Check marks, greying and the performance item's text from the current state.
void refreshMenuStates();

// WM_CONTEXTMENU: the popup at the cursor, or near the window's corner when asked for from the
// keyboard (screenPoint -1).
void showOptionsMenu(LPARAM screenPoint);
