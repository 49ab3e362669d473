// commands_win.cpp -- the options commands and the single-key shortcuts.
#include "app/commands_win.h"

#include "app/host_win.h"
#include "app/overlay_win.h"
#include "render/crt/crt_preparation.h"
#include "demo/frame/demo_control.h"
#include "render/settings/crt_settings.h"

namespace {

constexpr LPARAM kKeyWasDown = LPARAM(1) << 30; // bit 30: the key was already down (auto-repeat)

} // namespace

void runCommand(WORD id)
{
    switch (id) {
    case kCommandPause:
        // The demo thread stops at its next retrace wait; the soundtrack pauses with it.
        setFlag(demoControl.paused, flagSet(demoControl.paused) ? 0 : 1);
        break;
    default:
        break;
    }
}

void handleKeyDown(WPARAM key, LPARAM flags)
{
    if (flags & kKeyWasDown)
        return;
    if (demoControl.recordingMode && key != VK_ESCAPE)
        return;
    switch (key) {
    case VK_ESCAPE:
        if (demoControl.recordingMode)
            hostState.exitRequested = 1;
        setFlag(demoControl.quitRequested, 1);
        if (hostState.interludeActive)
            PostQuitMessage(0);
        break;
    case 'P':
    case VK_PAUSE:
        runCommand(kCommandPause);
        break;
    case VK_F2:
        toggleOverlay();
        InvalidateRect(hostState.mainWindow, nullptr, FALSE);
        break;
    case VK_SPACE:
        crtSettings.crtEnabled = crtSettings.crtEnabled ? 0 : 1;
        resetPersistence();
        InvalidateRect(hostState.mainWindow, nullptr, FALSE);
        break;
    default:
        break;
    }
}
