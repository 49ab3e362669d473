// screenshot_notice_win.cpp -- the notice's text, its timer and its drawing.
#include "app/screenshot_notice_win.h"

namespace {

// A timer of the main window that nothing else uses; its procedure is called directly by the
// message loop's DispatchMessage, so the window procedure needs no case for it.
constexpr UINT_PTR kNoticeTimer = 0x5CA7;
constexpr int kMargin = 8;
constexpr int kPadding = 4;

std::string noticeText;

void CALLBACK noticeExpired(HWND window, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(window, timer);
    noticeText.clear();
    InvalidateRect(window, nullptr, FALSE);
}

} // namespace

void showScreenshotNotice(HWND window, const std::string& text)
{
    noticeText = text;
    SetTimer(window, kNoticeTimer, kScreenshotNoticeMs, noticeExpired);
    InvalidateRect(window, nullptr, FALSE);
}

void drawScreenshotNotice(HDC dc, int width, int height)
{
    if (noticeText.empty() || width < 2 * kMargin || height < 2 * kMargin)
        return;
    const int saved = SaveDC(dc);
    if (!saved)
        return;
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(16, 16, 16));
    SetBkMode(dc, OPAQUE);
    SIZE size;
    if (GetTextExtentPoint32A(dc, noticeText.c_str(), int(noticeText.size()), &size)) {
        RECT panel = {kMargin, kMargin, kMargin + size.cx + 2 * kPadding, kMargin + size.cy + 2 * kPadding};
        if (panel.right > width - kMargin)
            panel.right = width - kMargin; // a small window cuts the line short rather than drop it
        ExtTextOutA(dc, kMargin + kPadding, kMargin + kPadding, ETO_OPAQUE | ETO_CLIPPED, &panel, noticeText.c_str(),
                    UINT(noticeText.size()), nullptr);
    }
    RestoreDC(dc, saved);
}
