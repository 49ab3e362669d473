// window_win.cpp -- the main window's procedure: which subsystem handles each message.
#include "app/commands_win.h"
#include "app/cursor_autohide_win.h"
#include "app/display_modes_win.h"
#include "app/host_win.h"
#include "app/interlude_win.h"
#include "app/options_menu_win.h"
#include "render/crt/crt_preparation.h"
#include "audio/output/audio_output.h"
#include "demo/frame/demo_control.h"
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_win.h"
#include "render/paint/paint_win.h"

namespace {

constexpr UINT kInterludeTickMs = 14;

// The interlude ended with "restart": a new run of the production begins.
void restartProduction()
{
    KillTimer(hostState.mainWindow, INTERLUDE_TIMER_ID);
    hostState.demoHandle = nullptr;
    hostState.interludeActive = 0;
    deleteInterludeBitmap();
    setFlag(demoControl.quitRequested, 0);
    hostState.exitRequested = 0;
    setFlag(demoControl.paused, 0);
    ++hostState.runCount;
    resetPersistence();
    if (!startDemoThread()) {
        setFlag(demoControl.exitCode, 1);
        PostQuitMessage(0);
    }
}

// The demo thread has ended and was not asked to end the process: show the interlude.
void finishRun()
{
    EndMenu();
    if (hostState.exitRequested || demoControl.exitCode.load() || recorder.recordingFailed) {
        PostQuitMessage(0);
        return;
    }
    if (demoControl.recordingMode)
        recorderBeginTail(hostState.mainWindow); // before the stop, so the song is cut at the tail
    else
        releaseKeepAwake();
    playbackStop();
    if (!beginInterlude()) {
        setFlag(demoControl.exitCode, 1);
        if (demoControl.recordingMode)
            recorder.recordingFailed = 1;
        PostQuitMessage(0);
        return;
    }
    hostState.interludeActive = 1;
    setFlag(demoControl.paused, 0);
    resetPersistence();
    if (demoControl.recordingMode) {
        PostMessageA(hostState.mainWindow, WM_APP_RECORD_STEP, 0, 0);
    } else {
        SetTimer(hostState.mainWindow, INTERLUDE_TIMER_ID, kInterludeTickMs, nullptr);
        InvalidateRect(hostState.mainWindow, nullptr, FALSE);
    }
}

void paintMainWindow(HWND window, WPARAM wParam)
{
    if (wParam) {
        copyPaintSurface(HDC(wParam));
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    paintWindow(dc);
    EndPaint(window, &paint);
    cursorFilter(window, WM_TIMER, CURSOR_TIMER_ID, 0); // as if the 200 ms poll had fired
}

} // namespace

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const LRESULT filtered = cursorFilter(window, message, wParam, lParam))
        return filtered;

    switch (message) {
    case WM_APP_CAPTURE_PAINT:
        paintCapture(window);
        return 0;
    case WM_CLOSE:
        // No default processing: the window is destroyed at shutdown, after the demo thread.
        hostState.exitRequested = 1;
        setFlag(demoControl.quitRequested, 1);
        if (hostState.interludeActive)
            PostQuitMessage(0);
        return 0;
    case WM_APP_CLOSE_MENU:
        EndMenu();
        return 0;
    case WM_APP_DEMO_FINISHED:
        // Sent by the message loop once the demo thread has ended. Any program may post this
        // number, so it counts only then: over a live run it would start the interlude, and a
        // second demo thread after it.
        if (!hostState.demoHandle && !hostState.interludeActive)
            finishRun();
        return 0;
    case WM_TIMER:
        if (wParam == INTERLUDE_TIMER_ID && hostState.interludeActive) {
            const int tick = tickInterlude();
            if (tick == InterludeQuit)
                PostQuitMessage(0);
            else if (tick == InterludeRestart)
                restartProduction();
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_APP_RECORD_STEP:
        if (demoControl.recordingMode && hostState.interludeActive) {
            // One interlude frame per message, so Escape and closing stay answered in between.
            if (flagSet(demoControl.quitRequested) || recorder.recordingFailed || !recorderTailStep(window))
                PostQuitMessage(0);
            else
                PostMessageA(window, WM_APP_RECORD_STEP, 0, 0);
        }
        return 0;
    case WM_COMMAND:
        if (!demoControl.recordingMode)
            runCommand(LOWORD(wParam));
        return 0;
    case WM_CONTEXTMENU:
        if (!demoControl.recordingMode)
            showOptionsMenu(lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (!demoControl.recordingMode && !hostState.interludeActive)
            return 0;
        break;
    case WM_KEYDOWN:
        handleKeyDown(wParam, lParam);
        return 0;
    case WM_PAINT:
        paintMainWindow(window, wParam);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_DISPLAYCHANGE:
        releasePaintSurface();
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_DPICHANGED:
        followDpiChange(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATEAPP:
        followActivation(wParam != FALSE);
        return 0;
    case WM_PRINT:
        printWindow(window, HDC(wParam), lParam);
        return 0;
    case WM_PRINTCLIENT:
        copyPaintSurface(HDC(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
