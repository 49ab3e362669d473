// screenshot_notice_win.h -- the brief line that tells whether a screenshot was saved.
//
// User interface thread only. The notice is drawn by every paint at the top left of the window,
// white on a dark panel, until it expires after kScreenshotNoticeMs; its timer then repaints
// the window without it (a paused picture included).
#pragma once

#include <windows.h>

#include <string>

constexpr UINT kScreenshotNoticeMs = 4000;

// Shows text (replacing an earlier notice) and repaints window.
void showScreenshotNotice(HWND window, const std::string& text);

// Draws the notice, if one is showing, onto the paint surface's DC of width x height.
void drawScreenshotNotice(HDC dc, int width, int height);
