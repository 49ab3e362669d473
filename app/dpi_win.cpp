// dpi_win.cpp -- per-monitor DPI queries, looked up in user32 at run time.
#include "app/dpi_win.h"

#include "app/window_geometry.h"

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Null when user32 lacks the export, so test the result before calling it. Nothing checks the
// cast: Function must match the export's real signature and calling convention.
template <typename Function>
Function user32Function(const char* name)
{
    const HMODULE user32 = GetModuleHandleA("user32.dll"); // linked, so always loaded
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

uint32_t systemDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? uint32_t(dpi) : kBaseDpi;
}

} // namespace

uint32_t windowDpi(HWND window)
{
    // Looked up on the first call only; a null result is kept too, and later calls go straight to
    // the system DPI.
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    return dpi ? uint32_t(dpi) : systemDpi();
}

void adjustFrameForDpi(RECT& rect, DWORD style, uint32_t dpi)
{
    static const auto adjustForDpi = user32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    // The plain frame also stands in when the DPI-aware call fails, not only when it is missing.
    if (!adjustForDpi || !adjustForDpi(&rect, style, FALSE, 0, dpi))
        AdjustWindowRect(&rect, style, FALSE);
}
