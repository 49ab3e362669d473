// commands_win.cpp -- the options commands and the single-key shortcuts.
#include "app/commands_win.h"

#include "app/display_modes_win.h"
#include "app/host_win.h"
#include "app/overlay_win.h"
#include "render/crt/crt_preparation.h"
#include "app/options_menu_win.h"
#include "app/scene_jumps_win.h"
#include "app/screenshot_win.h"
#include "app/volume.h"
#include "audio/output/audio_output.h"
#include "demo/frame/demo_control.h"
#include "render/crt/crt_preparation.h"
#include "render/settings/crt_settings.h"

namespace {

constexpr LPARAM kKeyWasDown = LPARAM(1) << 30; // bit 30: the key was already down (auto-repeat)

void toggle(uint32_t& value)
{
    value = value ? 0 : 1;
}

// A switch whose change alters what the persistence history means starts a new history.
void toggleAndForgetHistory(uint32_t& value)
{
    toggle(value);
    resetPersistence();
}

// 4:3 changes the shape of the single and double sizes; other window sizes stay as they are.
void toggleAspect()
{
    toggle(hostState.aspectRatio4x3);
    if (hostState.fullscreenActive)
        return;
    RECT client;
    GetClientRect(hostState.mainWindow, &client);
    if (client.right == 320)
        resizeToScale(1);
    else if (client.right == 640)
        resizeToScale(2);
}

void toggleAlwaysOnTop()
{
    if (hostState.fullscreenLocked)
        return;
    toggle(hostState.alwaysOnTop);
    SetWindowPos(hostState.mainWindow, hostState.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

// The command of a key, or 0 for keys without a menu entry.
WORD commandOfKey(WPARAM key)
{
    switch (key) {
    case 'S': return CMD_SINGLE_SIZE;
    case 'D': return CMD_DOUBLE_SIZE;
    case 'A': return CMD_ASPECT_4X3;
    case 'F': return CMD_FULLSCREEN;
    case 'L': return CMD_SCANLINES;
    case 'C': return CMD_DISTORTION;
    case 'G': return CMD_GLOW;
    case 'R': return CMD_RGB_MASK;
    case 'V': return CMD_PERSISTENCE;
    case 'H': return CMD_CHROMATIC;
    case 'B': return CMD_BLEEDING;
    case 'O': return CMD_BLOOM;
    case 'M': return CMD_MUTE;
    case VK_ADD:
    case VK_OEM_PLUS: return CMD_VOLUME_UP;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: return CMD_VOLUME_DOWN;
    case VK_F2: return CMD_OVERLAY;
    case 'P':
    case VK_PAUSE: return CMD_PAUSE;
    case 'T': return CMD_ALWAYS_ON_TOP;
    case VK_F12: return CMD_SCREENSHOT;
    case 'E': return CMD_REDUCE_FLASHING;
    default: return 0;
    }
}

} // namespace

void applyVolume()
{
    setOutputVolume(outputVolumePercent(hostState.muted, hostState.volumePercent));
}

void runCommand(WORD id)
{
    if (runSceneCommand(id))
        id = 0; // done: only the menu states and the repaint below
    switch (id) {
    case CMD_SINGLE_SIZE: resizeToScale(1); break;
    case CMD_DOUBLE_SIZE: resizeToScale(2); break;
    case CMD_ASPECT_4X3: toggleAspect(); break;
    case CMD_FULLSCREEN: toggleFullscreen(); break;
    case CMD_SCANLINES: toggleAndForgetHistory(crtSettings.Scanlines); break;
    case CMD_DISTORTION: toggleAndForgetHistory(crtSettings.Distortion); break;
    case CMD_GLOW: toggleAndForgetHistory(crtSettings.Glow); break;
    case CMD_RGB_MASK: toggle(crtSettings.RGBMask); break;
    case CMD_PERSISTENCE: toggleAndForgetHistory(crtSettings.Persistence); break;
    case CMD_CHROMATIC: toggle(crtSettings.ChromaticSeparation); break;
    case CMD_BLEEDING: toggle(crtSettings.ColorBleeding); break;
    case CMD_BLOOM: toggleAndForgetHistory(crtSettings.Bloom); break;
    case CMD_MUTE:
        toggle(hostState.muted);
        applyVolume();
        break;
    case CMD_VOLUME_UP:
    case CMD_VOLUME_DOWN:
        hostState.volumePercent = stepVolume(hostState.volumePercent, id == CMD_VOLUME_UP);
        applyVolume();
        break;
    case CMD_OVERLAY: toggleOverlay(); break;
    case CMD_PAUSE:
        // The demo thread stops at its next retrace wait; the soundtrack pauses with it.
        setFlag(demoControl.paused, flagSet(demoControl.paused) ? 0 : 1);
        break;
    case CMD_ALWAYS_ON_TOP: toggleAlwaysOnTop(); break;
    case CMD_SCREENSHOT: saveScreenshot(); break;
    case CMD_REDUCE_FLASHING:
        // The demo thread reads its word at every strobe frame.
        toggle(crtSettings.ReduceFlashing);
        setFlag(demoControl.reduceFlashing, crtSettings.ReduceFlashing);
        break;
    default: break;
    }
    refreshMenuStates();
    InvalidateRect(hostState.mainWindow, nullptr, FALSE);
}

void handleKeyDown(WPARAM key, LPARAM flags)
{
    if (flags & kKeyWasDown)
        return;
    if (demoControl.recordingMode && key != VK_ESCAPE)
        return;
    switch (key) {
    case VK_ESCAPE:
        cancelSceneJump(); // Escape wins over a jump not yet started
        if (demoControl.recordingMode)
            hostState.exitRequested = 1;
        setFlag(demoControl.quitRequested, 1);
        if (hostState.interludeActive)
            PostQuitMessage(0);
        return;
    case VK_MULTIPLY:
        if (hostState.fullscreenActive) {
            toggle(hostState.stretchToFit);
            InvalidateRect(hostState.mainWindow, nullptr, FALSE);
        }
        return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        if (hostState.fullscreenActive)
            adjustZoom(key);
        return;
    case VK_LEFT:
        jumpToPreviousScene();
        return;
    case VK_RIGHT:
        jumpToNextScene();
        return;
    case VK_SPACE:
        // The master switch of the whole CRT chain: each effect keeps its own switch.
        toggle(crtSettings.crtEnabled);
        resetPersistence();
        InvalidateRect(hostState.mainWindow, nullptr, FALSE);
        return;
    default:
        if (const WORD id = commandOfKey(key))
            runCommand(id);
        return;
    }
}
