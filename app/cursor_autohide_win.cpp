// cursor_autohide_win.cpp -- the cursor filter, its idle check and the 200 ms poll.
#include "app/cursor_autohide_win.h"

#include "app/cursor_idle.h"
#include "app/host_win.h"
#include "app/pending_steps_win.h"

// Hides a resting cursor in full screen by combining window messages with a polling timer. Both
// paths meet in checkCursorIdle, which either hides the cursor or calls resetCursorIdle to restart
// the wait. This shared state carries the last position and time between them. startCursorAutoHide
// has to run first, since it loads the arrow that is put back later.
CursorAutoHide cursorAutoHide;

namespace {

constexpr UINT kCursorPollMs = 200;

void checkCursorIdle(HWND window)
{
    CursorAutoHide& c = cursorAutoHide;
    // Restarting the wait here means time spent in a window or a menu does not count towards the
    // three seconds.
    if (!fullscreenActive || c.menuLoopDepth != 0 || GetForegroundWindow() != window) {
        resetCursorIdle();
        return;
    }
    POINT position;
    if (!GetCursorPos(&position))
        return; // try again at the next check
    // Windows can send WM_MOUSEMOVE without any movement, so the position decides, not the
    // message.
    if (position.x != c.lastCursorPos.x || position.y != c.lastCursorPos.y) {
        resetCursorIdle();
        return;
    }
    // Only a cursor resting over the picture hides.
    RECT client;
    // A copy is converted because lastCursorPos is kept in screen coordinates.
    POINT inClient = position;
    if (!ScreenToClient(window, &inClient) || !GetClientRect(window, &client) || inClient.x < 0 || inClient.y < 0 ||
        inClient.x >= client.right || inClient.y >= client.bottom) {
        resetCursorIdle();
        return;
    }
    // Polling every 200 ms, the cursor normally goes about 3.0 to 3.2 seconds after the last
    // activity.
    if (cursorIdleLongEnough(GetTickCount(), c.lastActivityTick) && !c.cursorHidden) {
        c.cursorHidden = 1;
        SetCursor(nullptr);
    }
}

} // namespace

void startCursorAutoHide(HWND window)
{
    cursorAutoHide.arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
    cursorAutoHide.menuLoopDepth = 0;
    resetCursorIdle();
    SetTimer(window, CURSOR_TIMER_ID, kCursorPollMs, nullptr);
}

void stopCursorAutoHide(HWND window)
{
    KillTimer(window, CURSOR_TIMER_ID);
    resetCursorIdle();
}

void resetCursorIdle()
{
    CursorAutoHide& c = cursorAutoHide;
    c.lastActivityTick = GetTickCount();
    POINT position;
    if (GetCursorPos(&position))
        c.lastCursorPos = position;
    // SetCursor is called only after a hide, so other cursor shapes, such as sizing arrows, are
    // left alone.
    if (c.cursorHidden) {
        c.cursorHidden = 0;
        SetCursor(c.arrowCursor);
    }
}

LRESULT cursorFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CursorAutoHide& c = cursorAutoHide;
    switch (message) {
    case WM_ENTERMENULOOP:
        ++c.menuLoopDepth;
        resetCursorIdle();
        return 0;
    case WM_EXITMENULOOP:
        // The depth is unsigned: an unmatched exit would wrap it to a huge value and keep the
        // cursor from hiding.
        if (c.menuLoopDepth > 0)
            --c.menuLoopDepth;
        resetCursorIdle();
        return 0;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Returning 0 lets the window procedure still handle the click or activation.
        resetCursorIdle();
        return 0;
    case WM_MOUSEMOVE:
        checkCursorIdle(window);
        return 0;
    case WM_TIMER:
        if (wParam == CURSOR_TIMER_ID)
            checkCursorIdle(window);
        return 0;
    case WM_SETCURSOR:
        // Keeps the class cursor from coming back while hidden over the picture.
        if (LOWORD(lParam) == HTCLIENT && fullscreenActive && c.cursorHidden && c.menuLoopDepth == 0) {
            SetCursor(nullptr);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}
