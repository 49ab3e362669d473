// display_modes_win.cpp -- window sizes, full screen and display-mode changes.
#include "app/display_modes_win.h"

#include "app/dpi_win.h"
#include "app/host_win.h"
#include "app/overlay_win.h"
#include "app/window_geometry.h"

#include <cstring>

DisplayState displayState;

namespace {

constexpr char kModeRefused[] = "Windows could not activate the selected display mode. The demo will remain windowed.";
constexpr uint32_t kSourceWidth = 320;
constexpr uint32_t kSourceHeight = 200;
constexpr uint32_t kSourceHeight4x3 = 240;

struct MonitorSearch {
    const char* device; // the display device's name, "\\.\DISPLAY1"
    RECT rect;
    bool found;
};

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

// Switches the chosen display to the selected mode; fullscreenDevMode keeps the request.
bool switchToSelectedMode()
{
    DEVMODEA& devMode = displayState.fullscreenDevMode;
    devMode = {};
    devMode.dmSize = sizeof devMode;
    const DisplayMode& mode = displayState.modes.selectedMode;
    devMode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    devMode.dmPelsWidth = mode.width;
    devMode.dmPelsHeight = mode.height;
    devMode.dmBitsPerPel = mode.bitsPerPixel;
    devMode.dmDisplayFrequency = mode.refreshHz;
    if (ChangeDisplaySettingsExA(chosenDevice(), &devMode, nullptr, CDS_FULLSCREEN, nullptr) != DISP_CHANGE_SUCCESSFUL)
        return false;
    displayState.displayModeChanged = 1;
    return true;
}

BOOL CALLBACK matchMonitorDevice(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    MonitorSearch& search = *reinterpret_cast<MonitorSearch*>(data);
    MONITORINFOEXA info;
    if (readChosenMonitor(monitor, info) && std::strcmp(info.szDevice, search.device) == 0) {
        search.rect = info.rcMonitor;
        search.found = true;
        return FALSE;
    }
    return TRUE;
}

// The desktop rectangle of the full-screen display, read after any mode change: a mode of
// another size moves and resizes the monitor, and in physical pixels it is exact at any scale.
// Should the monitor not be found, the mode's own position and size stand in.
ScreenRect fullscreenMonitorRect()
{
    MonitorSearch search = {displayState.chosenMonitorInfo.szDevice, {}, false};
    if (search.device[0])
        EnumDisplayMonitors(nullptr, nullptr, matchMonitorDevice, LPARAM(&search));
    if (search.found)
        return {search.rect.left, search.rect.top, search.rect.right, search.rect.bottom};
    const DEVMODEA& devMode = displayState.fullscreenDevMode;
    return {devMode.dmPosition.x, devMode.dmPosition.y, devMode.dmPosition.x + LONG(devMode.dmPelsWidth),
            devMode.dmPosition.y + LONG(devMode.dmPelsHeight)};
}

// At start-up the window has not been shown yet: the visible style alone leaves it unmapped
// under Wine, and the later ShowWindow then changes nothing, so it is shown here.
void coverFullscreenMonitor()
{
    const WindowPlacement at = coverMonitor(fullscreenMonitorRect());
    SetWindowPos(hostState.mainWindow, HWND_TOP, at.x, at.y, at.width, at.height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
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

    if (!switchToSelectedMode())
        return refuseDisplayMode();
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
        SetWindowLongA(window, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE));
        coverFullscreenMonitor();
        return;
    }
    restoreDisplayMode();
    displayState.displayModeSuspended = 0;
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
    const uint32_t dpi = windowDpi(window);
    const ClientSize client = scaledClientSize(n, hostState.aspectRatio4x3 != 0, dpi);
    RECT frame = {0, 0, LONG(client.width), LONG(client.height)};
    adjustFrameForDpi(frame, DWORD(GetWindowLongA(window, GWL_STYLE)), dpi);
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

void followDpiChange(uint32_t dpi, const RECT& suggested)
{
    setOverlayDpi(dpi);
    if (hostState.fullscreenActive) {
        coverFullscreenMonitor();
        return;
    }
    SetWindowPos(hostState.mainWindow, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void followActivation(bool active)
{
    if (!hostState.fullscreenActive)
        return;
    HWND window = hostState.mainWindow;
    if (!active) {
        if (!displayState.displayModeChanged)
            return;
        restoreDisplayMode();
        displayState.displayModeSuspended = 1;
        ShowWindow(window, SW_MINIMIZE);
        return;
    }
    if (!displayState.displayModeSuspended)
        return;
    displayState.displayModeSuspended = 0;
    // Refused now, the picture goes on in the desktop's mode rather than nagging the user.
    if (switchToSelectedMode()) {
        DEVMODEA& devMode = displayState.fullscreenDevMode;
        devMode = {};
        devMode.dmSize = sizeof devMode;
        EnumDisplaySettingsA(chosenDevice(), ENUM_CURRENT_SETTINGS, &devMode);
    }
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    coverFullscreenMonitor();
}
