// host_win.h -- the host: process start-up, the main window and its message loop, shutdown.
//
// One process-wide HostState, owned by the user interface thread. The three words the demo
// thread also touches (quitRequested, paused, exitCode) live in demoControl
// (demo/frame/demo_control.h); the recording's mode and failure flag live in its own state
// (record/recorder/recorder.h).
// Every failure during start-up shows one message box and ends the process with exit code 1.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/resource_ids.h"

// The caption of every message box and the title of the main window.
constexpr char kHostCaption[] = "Carbon Lantern / nIMB (1996)";
constexpr char kConfigFileName[] = "Fenn.ini";
constexpr char kWindowClassName[] = "Fenn32Class";

constexpr int kIconResource = FENN_ICON;
constexpr int kMenuResource = FENN_OPTIONS_MENU;

// Private messages to the main window.
constexpr UINT WM_APP_CLOSE_MENU = WM_APP + 1;      // posted by the demo thread as it ends
constexpr UINT WM_APP_CAPTURE_PAINT = WM_APP + 40;  // sent by the recording: paint and capture now
constexpr UINT WM_APP_RECORD_STEP = WM_APP + 41;    // posted to itself: record the next interlude frame
constexpr UINT WM_APP_DEMO_FINISHED = WM_APP + 42;  // sent by the message loop: the demo thread ended

// Timers on the main window.
constexpr UINT_PTR INTERLUDE_TIMER_ID = 1;    // 14 ms interlude tick
constexpr UINT_PTR CURSOR_TIMER_ID = 17234;   // 200 ms cursor auto-hide poll

struct HostState {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;       // read by the demo thread after start-up
    HMENU optionsMenu = nullptr;     // menu resource 109
    HMENU optionsPopup = nullptr;    // its first submenu, "Options"
    HANDLE demoHandle = nullptr;     // the running demo thread; none during the interlude
    uint32_t exitRequested = 0;      // end the process when the demo thread ends
    uint32_t interludeActive = 0;    // the text-mode interlude is on screen
    uint32_t captureInProgress = 0;  // a capture paint for the recording is running
    uint32_t runCount = 0;           // restarts of the demo thread
    uint32_t fullscreenAtStart = 1;  // enter full screen at start
    uint32_t loopDemo = 0;           // restart the production after the interlude
    uint32_t aspectRatio4x3 = 1;     // show the 320 x 200 frame at 4:3 proportions
    uint32_t stretchToFit = 1;       // full screen: fill the screen instead of integer zoom
    uint32_t fullscreenActive = 0;   // the window covers a whole display without a frame
    uint32_t fullscreenLocked = 0;   // full screen was entered at start-up and cannot be left
    uint32_t zoomX = 1;              // full-screen integer zoom when not stretching, each at least 1
    uint32_t zoomY = 1;
    uint32_t volumePercent = 100;    // soundtrack volume, 0 to 100
    uint32_t muted = 0;              // silent whatever volumePercent says
    uint32_t alwaysOnTop = 0;        // the window stays above all non-topmost windows
};

extern HostState hostState;

// Starts up, runs the message loop, shuts down and ends the process with its exit code.
[[noreturn]] void runHost();

// True when any argument after the program name equals name, ignoring case.
bool hasSwitch(const wchar_t* name);

// One start-up failure message: no owner, the host caption, the error icon.
void showStartupError(const char* text);

// Creates the demo thread for a new run, and asks Windows to keep the display and the system on
// (only the system in recording mode); false when it cannot be created.
bool startDemoThread();
// Lets the display and the system sleep again: for the interlude and at exit.
void releaseKeepAwake();

// The window procedure of "Fenn32Class".
LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
