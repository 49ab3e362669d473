// host_win.cpp -- start-up, the message loop and shutdown of the user interface thread.
#include "app/host_win.h"
#include "render/crt/crt_preparation.h"

#include "app/config_win.h"
#include "app/cursor_autohide_win.h"
#include "app/interlude_win.h"
#include "app/overlay_win.h"
#include "app/display_modes_win.h"
#include "app/dpi_win.h"
#include "app/executable_folder.h"
#include "app/options_menu_win.h"
#include "app/scene_jumps_win.h"
#include "app/setup_dialog_win.h"
#include "audio/output/audio_output.h"
#include "audio/soundtrack/soundtrack.h"
#include "demo/assets/asset_store.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/frame_lock.h"
#include "demo/timeline/production_thread_win.h"
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_win.h"
#include "render/paint/paint_win.h"
#include "render/presenter/presenter_win.h"
#include "render/settings/crt_settings.h"

#include <mmsystem.h>
#include <shellapi.h>

HostState hostState;

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr char kAssetsError[] = "Unable to decompress embedded assets. Windows 8 or later is required.";
constexpr char kSoundtrackError[] = "Unable to initialize IBXM or load embedded Fenn soundtrack.";
constexpr char kWindowError[] = "Unable to create the demo window.";
// Shown by the setup dialog's "Info" button.
constexpr char kInfoText[] =
    "Carbon Lantern / nIMB (1996)\r\n"
    "\r\n"
    "code: Quill\r\n"
    "gfx: Ashgrove, Sable (3D and design)\r\n"
    "music: Tallow\r\n"
    "\r\n"
    "win32 port: nIMB\r\n"
    "\r\n"
    "Right-click the demo for display, sound and playback options.\r\n"
    "F2: show/hide FPS, frame time and CRT information.\r\n"
    "/saveconfig: create a default INI file if missing.\r\n"
    "/nogui: run immediately without the setup dialog.\r\n"
    "/record FPS WIDTH HEIGHT: record AVI (e.g. /record 70 640 480).\r\n"
    "/scene N: start at scene N (1 to 10); with /record, record it alone.\r\n"
    "Left/Right arrows: previous/next scene.";
// The group has no web address to offer, so the dialog's "Web" button stays greyed.
constexpr const char* kWebAddress = nullptr;
constexpr uint32_t kMinModeWidth = 320;
constexpr uint32_t kMinModeHeight = 200;
constexpr uint32_t kSampleRate = 44100;
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

[[noreturn]] void failStartup(const char* text, bool closeAudio)
{
    showStartupError(text);
    if (closeAudio)
        audioClose();
    ExitProcess(1);
}

// The executable's folder becomes the current directory, so relative names land beside it.
void enterExecutableDirectory()
{
    char path[kExecutablePathBytes];
    char folder[kExecutablePathBytes];
    const DWORD length = GetModuleFileNameA(nullptr, path, kExecutablePathBytes);
    if (executableFolder(path, length, folder))
        SetCurrentDirectoryA(folder);
}

bool registerWindowClass()
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = hostState.instance;
    windowClass.hIcon = LoadIconA(hostState.instance, MAKEINTRESOURCEA(kIconResource));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassExA(&windowClass) != 0;
}

bool createMainWindow()
{
    RECT frame = {0, 0, 320, hostState.aspectRatio4x3 ? 240 : 200};
    AdjustWindowRect(&frame, kWindowStyle, FALSE);
    hostState.mainWindow = CreateWindowExA(0, kWindowClassName, kHostCaption, kWindowStyle, CW_USEDEFAULT,
                                           CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                           nullptr, nullptr, hostState.instance, nullptr);
    if (!hostState.mainWindow)
        return false;
    // Only now is the monitor known, and with it the scale of the single size.
    setOverlayDpi(windowDpi(hostState.mainWindow));
    resizeToScale(1);
    return true;
}

// The message loop: sleeps until a message arrives or the demo thread ends, so sent messages
// (the recording's capture paint) are always dispatched. After each paint it goes back to the
// wait, which returns at once while anything is queued (MWMO_INPUTAVAILABLE): a paint that takes
// longer than a frame keeps the window permanently invalid, and under Wine the keyboard and
// mouse are read only in that wait (PeekMessage reads them once every 200 messages), so
// draining until the queue is empty would leave input seconds behind.
void runMessageLoop()
{
    for (;;) {
        DWORD wait;
        if (hostState.demoHandle) {
            wait = MsgWaitForMultipleObjectsEx(1, &hostState.demoHandle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (wait == WAIT_OBJECT_0) {
                CloseHandle(hostState.demoHandle);
                hostState.demoHandle = nullptr;
                if (hostState.exitRequested || demoControl.exitCode.load() || recorder.recordingFailed)
                    return;
                if (!startPendingSceneJump()) // a jump goes on playing at its scene, no interlude
                    SendMessageA(hostState.mainWindow, WM_APP_DEMO_FINISHED, 0, 0);
            }
        } else {
            wait = MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
        if (wait == WAIT_FAILED) {
            setFlag(demoControl.exitCode, 1);
            setFlag(demoControl.quitRequested, 1);
            Sleep(1);
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Only asks a running demo thread to end; the loop ends once it has.
                setFlag(demoControl.quitRequested, 1);
                hostState.exitRequested = 1;
                EndMenu();
                if (!hostState.demoHandle)
                    return;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
            if (message.message == WM_PAINT)
                break;
        }
    }
}

[[noreturn]] void shutDown()
{
    recorderFinish(hostState.mainWindow);
    if (recorder.recordingFailed)
        setFlag(demoControl.exitCode, 1);
    KillTimer(hostState.mainWindow, INTERLUDE_TIMER_ID);
    deleteInterludeBitmap();
    stopCursorAutoHide(hostState.mainWindow);
    releaseCrtBuffers();
    deleteOverlayFont();
    shutdownPresenter();
    releaseKeepAwake();
    restoreDisplayMode();
    releasePaintSurface();
    if (hostState.optionsMenu)
        DestroyMenu(hostState.optionsMenu);
    deleteFrameLock();
    timeEndPeriod(1);
    soundtrackUnload();
    audioClose();
    DestroyWindow(hostState.mainWindow);
    ExitProcess(demoControl.exitCode.load());
}

} // namespace

bool startDemoThread()
{
    setFlag(demoControl.reduceFlashing, crtSettings.ReduceFlashing);
    hostState.demoHandle = CreateThread(nullptr, 0, productionThreadMain, nullptr, 0, nullptr);
    if (!hostState.demoHandle)
        return false;
    // No screen saver or display sleep over the production; a recording, which nobody watches,
    // only keeps the system from sleeping. The request belongs to this thread, which outlives
    // every run.
    SetThreadExecutionState(demoControl.recordingMode ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED
                                                      : ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    return true;
}

void releaseKeepAwake()
{
    SetThreadExecutionState(ES_CONTINUOUS);
}

void runHost()
{
    hostState.instance = GetModuleHandleA(nullptr);
    enterExecutableDirectory();
    loadCrtConfiguration(kConfigFileName, kHostCaption, &hostState.aspectRatio4x3, &hostState.stretchToFit);

    if (demoControl.recordingMode || hasSwitch(L"/nogui")) {
        enumerateDisplayModes(kMinModeWidth, kMinModeHeight);
    } else if (runSetupDialog(hostState.instance, nullptr, kHostCaption, kIconResource, kInfoText, kWebAddress,
                              kMinModeWidth, kMinModeHeight, kHostCaption) != SetupRunDemo) {
        ExitProcess(0); // nothing has been created yet
    }

    if (demoControl.recordingMode) {
        hostState.loopDemo = 0;
        recorderSetMusic(crtSettings.Music != 0);
    }

    if (!unpackAssets())
        failStartup(kAssetsError, false);

    bool audioOpened = crtSettings.Music && audioOpen(DefaultDevice, kSampleRate);
    if (!audioOpened)
        audioOpened = audioOpen(NoDevice, kSampleRate);
    if (!audioOpened || !soundtrackLoad(assetStore + assetModuleOffset, assetModuleSize))
        failStartup(kSoundtrackError, true);
    setSyncResolution(256);

    initFrameLock();
    if (!registerWindowClass() || !createMainWindow())
        failStartup(kWindowError, true);

    hostState.optionsMenu = LoadMenuA(hostState.instance, MAKEINTRESOURCEA(kMenuResource));
    hostState.optionsPopup = hostState.optionsMenu ? GetSubMenu(hostState.optionsMenu, 0) : nullptr;

    if (!demoControl.recordingMode && hostState.fullscreenAtStart) {
        toggleFullscreen();
        hostState.fullscreenLocked = hostState.fullscreenActive;
    }

    bool rendererReady;
    if (demoControl.recordingMode) {
        rendererReady = createDeviceOnly();
    } else {
        RECT client;
        GetClientRect(hostState.mainWindow, &client);
        rendererReady = attachPresenter(hostState.mainWindow, client.right, client.bottom);
    }
    if (!rendererReady) {
        reportGpuFailure();
        recorderFinish(hostState.mainWindow); // before its first frame: no file, no second message
        ExitProcess(1);
    }

    refreshMenuStates();
    startCursorAutoHide(hostState.mainWindow);
    ShowWindow(hostState.mainWindow, SW_SHOW);
    UpdateWindow(hostState.mainWindow);
    timeBeginPeriod(1);

    if (startDemoThread())
        runMessageLoop();
    else
        setFlag(demoControl.exitCode, 1);
    shutDown();
}

bool hasSwitch(const wchar_t* name)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return false;
    bool found = false;
    for (int i = 1; i < count && !found; ++i)
        found = lstrcmpiW(arguments[i], name) == 0;
    LocalFree(arguments);
    return found;
}

void showStartupError(const char* text)
{
    MessageBoxA(nullptr, text, kHostCaption, MB_ICONERROR);
}
