// cursor_autohide_test_win.cpp -- the cursor filter and its 200 ms poll on a real window under
// Wine: a resting cursor hides after three seconds in full screen only, comes back at once when
// it moves, and stays while a menu loop runs.
#include "app/cursor_autohide_win.h"
#include "app/host_win.h"

#include <cstdio>

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what);
    }
}

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const LRESULT filtered = cursorFilter(window, message, wParam, lParam))
        return filtered;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches messages (the 200 ms poll among them) for ms milliseconds, or until the cursor has
// hidden when untilHidden is set. Returns the milliseconds waited.
DWORD pump(DWORD ms, bool untilHidden = false)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms && !(untilHidden && cursorAutoHide.cursorHidden)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    return GetTickCount() - start;
}

} // namespace

int main()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = testWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "FennCursorTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "FennCursorTest", "Fenn cursor test", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        std::printf("FAILED: no window\n");
        return 1;
    }
    SetForegroundWindow(window);
    SetCursorPos(300, 250); // over the window's client area
    pump(300);
    check(GetForegroundWindow() == window, "the test window is in the foreground");

    startCursorAutoHide(window);
    pump(3600);
    check(!cursorAutoHide.cursorHidden, "in a window the resting cursor stays");

    hostState.fullscreenActive = 1;
    resetCursorIdle();
    const DWORD waited = pump(4000, true);
    check(cursorAutoHide.cursorHidden == 1, "in full screen the resting cursor hides");
    // GetTickCount moves in 16 ms steps under Wine; the poll adds up to 200 ms.
    check(waited >= 2980 && waited <= 3500, "it hides three seconds after the last activity");
    std::printf("hidden after %lu ms\n", static_cast<unsigned long>(waited));

    SetCursorPos(310, 250);
    pump(400);
    check(!cursorAutoHide.cursorHidden, "a movement shows it again");

    SetCursorPos(50, 50); // outside the window
    resetCursorIdle();
    pump(3600);
    check(!cursorAutoHide.cursorHidden, "a cursor resting outside the picture stays");

    SetCursorPos(300, 250);
    resetCursorIdle();
    SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
    pump(3600);
    check(!cursorAutoHide.cursorHidden, "while a menu is open the cursor stays");
    SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
    pump(2500);
    check(!cursorAutoHide.cursorHidden, "the three seconds start again when the menu closes");
    pump(1500, true);
    check(cursorAutoHide.cursorHidden == 1, "and then it hides");

    SendMessageA(window, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 150));
    check(!cursorAutoHide.cursorHidden, "a click shows it");

    stopCursorAutoHide(window);
    hostState.fullscreenActive = 0;
    DestroyWindow(window);
    std::printf("%s\n", failures ? "cursor auto-hide: FAILED" : "cursor auto-hide: all checks passed");
    return failures ? 1 : 0;
}
