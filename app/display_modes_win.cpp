// display_modes_win.cpp -- window sizes, full screen and display-mode changes.
#include "app/display_modes_win.h"

#include "app/host_win.h"

DisplayState displayState;

namespace {

constexpr char kModeRefused[] = "Windows could not activate the selected display mode. The demo will remain windowed.";
constexpr uint32_t kSourceWidth = 320;
constexpr uint32_t kSourceHeight = 200;
constexpr uint32_t kSourceHeight4x3 = 240;

// Every mode call names the chosen monitor's device, or the primary display when none is known.
const char* chosenDevice()
{
    return displayState.chosenMonitorInfo.szDevice[0] ? displayState.chosenMonitorInfo.szDevice : nullptr;
}

DisplayMode modeOf(const DEVMODEA& devMode)
{
    return {devMode.dmPelsWidth, devMode.dmPelsHeight, devMode.dmBitsPerPel, devMode.dmDisplayFrequency};
}

bool readChosenMonitor(HMONITOR monitor, MONITORINFOEXA& info)
{
    info = {};
    info.cbSize = sizeof info;
    return monitor && GetMonitorInfoA(monitor, &info);
}

bool refuseDisplayMode()
{
    MessageBoxA(hostState.mainWindow, kModeRefused, kHostCaption, MB_ICONERROR);
    return false;
}

} // namespace

bool enumerateDisplayModes(uint32_t minWidth, uint32_t minHeight)
{
    DisplayModeList& list = displayState.modes;
    if (!beginDisplayModeList(list, minWidth, minHeight))
        return false;
    DEVMODEA devMode = {};
    devMode.dmSize = sizeof devMode;
    if (EnumDisplaySettingsA(chosenDevice(), ENUM_CURRENT_SETTINGS, &devMode))
        addCurrentDisplayMode(list, modeOf(devMode));
    for (DWORD number = 0; list.displayModeCount < kMaxDisplayModes; ++number) {
        devMode = {};
        devMode.dmSize = sizeof devMode;
        if (!EnumDisplaySettingsA(chosenDevice(), number, &devMode) || !offerDisplayMode(list, modeOf(devMode)))
            break;
    }
    return true;
}

bool enterDisplayMode()
{
    if (!displayState.chosenMonitor || !hostState.fullscreenAtStart) {
        // No dialog chose a monitor, or the mode stays: full screen goes where the window is.
        MONITORINFOEXA info;
        if (!readChosenMonitor(MonitorFromWindow(hostState.mainWindow, MONITOR_DEFAULTTONEAREST), info))
            return refuseDisplayMode();
        displayState.chosenMonitorInfo = info;
    }
    DEVMODEA& devMode = displayState.fullscreenDevMode;
    devMode = {};
    devMode.dmSize = sizeof devMode;
    if (!hostState.fullscreenAtStart)
        return EnumDisplaySettingsA(chosenDevice(), ENUM_CURRENT_SETTINGS, &devMode) || refuseDisplayMode();

    const DisplayMode& mode = displayState.modes.selectedMode;
    devMode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    devMode.dmPelsWidth = mode.width;
    devMode.dmPelsHeight = mode.height;
    devMode.dmBitsPerPel = mode.bitsPerPixel;
    devMode.dmDisplayFrequency = mode.refreshHz;
    if (ChangeDisplaySettingsExA(chosenDevice(), &devMode, nullptr, CDS_FULLSCREEN, nullptr) != DISP_CHANGE_SUCCESSFUL)
        return refuseDisplayMode();
    displayState.displayModeChanged = 1;
    // Read the mode back: it also gives the display's desktop position for the window.
    devMode = {};
    devMode.dmSize = sizeof devMode;
    if (EnumDisplaySettingsA(chosenDevice(), ENUM_CURRENT_SETTINGS, &devMode))
        return true;
    restoreDisplayMode();
    return refuseDisplayMode();
}

void toggleFullscreen()
{
    if (hostState.fullscreenLocked)
        return;
    HWND window = hostState.mainWindow;
    if (!hostState.fullscreenActive) {
        GetWindowRect(window, &displayState.savedWindowRect);
        displayState.savedWindowStyle = DWORD(GetWindowLongA(window, GWL_STYLE));
        if (!enterDisplayMode())
            return;
        hostState.fullscreenActive = 1;
        const DEVMODEA& devMode = displayState.fullscreenDevMode;
        SetWindowLongA(window, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE));
        // At start-up the window has not been shown yet: the visible style alone leaves it
        // unmapped under Wine, and the later ShowWindow then changes nothing, so it is shown here.
        SetWindowPos(window, HWND_TOP, devMode.dmPosition.x, devMode.dmPosition.y, int(devMode.dmPelsWidth),
                     int(devMode.dmPelsHeight), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        return;
    }
    restoreDisplayMode();
    hostState.fullscreenActive = 0;
    SetWindowLongA(window, GWL_STYLE, LONG(displayState.savedWindowStyle));
    const RECT& saved = displayState.savedWindowRect;
    SetWindowPos(window, hostState.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, saved.left, saved.top,
                 saved.right - saved.left, saved.bottom - saved.top, SWP_FRAMECHANGED);
}

void restoreDisplayMode()
{
    if (!displayState.displayModeChanged)
        return;
    ChangeDisplaySettingsExA(chosenDevice(), nullptr, nullptr, 0, nullptr);
    displayState.displayModeChanged = 0;
}

void resizeToScale(uint32_t n)
{
    if (hostState.fullscreenActive)
        return;
    HWND window = hostState.mainWindow;
    RECT frame = {0, 0, LONG(kSourceWidth * n), LONG((hostState.aspectRatio4x3 ? kSourceHeight4x3 : kSourceHeight) * n)};
    AdjustWindowRect(&frame, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void adjustZoom(WPARAM key)
{
    RECT client;
    GetClientRect(hostState.mainWindow, &client);
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        hostState.zoomX = stepZoom(hostState.zoomX, key == VK_PRIOR, uint32_t(client.right), kSourceWidth);
        break;
    case VK_HOME:
    case VK_END:
        hostState.zoomY = stepZoom(hostState.zoomY, key == VK_HOME, uint32_t(client.bottom),
                                   hostState.aspectRatio4x3 ? kSourceHeight4x3 : kSourceHeight);
        break;
    default:
        return;
    }
    InvalidateRect(hostState.mainWindow, nullptr, FALSE);
}
