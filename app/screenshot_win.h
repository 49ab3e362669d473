// screenshot_win.h -- F12: the window's picture and its VGA frame saved beside the executable.
//
// User interface thread only. Saves the paint surface as the last paint composed it and the
// frame that paint showed (screenshot.h names both files), each created new, never replacing a
// file. The outcome shows as a brief notice in the window (screenshot_notice_win.h): the names
// saved, or why nothing was; a failure changes nothing else and playback goes on.
#pragma once

void saveScreenshot();
