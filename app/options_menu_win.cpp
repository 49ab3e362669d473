// options_menu_win.cpp -- the Options popup and the state it shows.
#include "app/options_menu_win.h"

#include "app/commands_win.h"
#include "app/host_win.h"
#include "app/overlay_win.h"
#include "app/scene_jumps_win.h"
#include "demo/frame/demo_control.h"
#include "render/settings/crt_settings.h"

namespace {

// Brings the Options popup into line with the host, CRT, overlay and demo state, then shows it and
// runs the command chosen. showOptionsMenu refreshes the popup just before opening it, so changes
// made by other means since the last showing appear too. The popup handle and the window come from
// hostState.
constexpr char kOverlayShownText[] = "Performance: FPS / ms/frame\tF2";
// The tab puts F2 in the menu's shortcut column.
constexpr char kOverlayHiddenText[] = "Performance: hidden\tF2";
constexpr int kKeyboardMenuOffsetX = 30; // where the popup opens when the menu key asked for it
constexpr int kKeyboardMenuOffsetY = 50;

// Items are found by command id, not by position, so their order in the menu may change freely.
void check(UINT id, bool on)
{
    CheckMenuItem(hostState.optionsPopup, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void enable(UINT id, bool on)
{
    EnableMenuItem(hostState.optionsPopup, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

} // namespace

void refreshMenuStates()
{
    HMENU popup = hostState.optionsPopup;
    if (!popup)
        return;
    RECT client;
    GetClientRect(hostState.mainWindow, &client);
    const bool windowed = !hostState.fullscreenActive;
    // Client height that goes with a width of 320. Double size is therefore 640 x 480 in 4:3 and
    // 640 x 400 otherwise; a window of another size leaves both size items unchecked.
    const LONG baseHeight = hostState.aspectRatio4x3 ? 240 : 200;
    check(CMD_SINGLE_SIZE, windowed && client.right == 320 && client.bottom == baseHeight);
    check(CMD_DOUBLE_SIZE, windowed && client.right == 640 && client.bottom == 2 * baseHeight);
    check(CMD_ASPECT_4X3, hostState.aspectRatio4x3);
    check(CMD_FULLSCREEN, hostState.fullscreenActive);
    enable(CMD_FULLSCREEN, !hostState.fullscreenLocked);
    check(CMD_SCANLINES, crtSettings.Scanlines);
    check(CMD_DISTORTION, crtSettings.Distortion);
    check(CMD_GLOW, crtSettings.Glow);
    check(CMD_RGB_MASK, crtSettings.RGBMask);
    check(CMD_PERSISTENCE, crtSettings.Persistence);
    check(CMD_CHROMATIC, crtSettings.ChromaticSeparation);
    check(CMD_BLEEDING, crtSettings.ColorBleeding);
    check(CMD_BLOOM, crtSettings.Bloom);
    check(CMD_MUTE, hostState.muted);
    // ModifyMenuA replaces the item's state along with its text, so the check mark has to be set
    // after it.
    ModifyMenuA(popup, CMD_OVERLAY, MF_BYCOMMAND | MF_STRING, CMD_OVERLAY,
                overlayState.overlayVisible ? kOverlayShownText : kOverlayHiddenText);
    check(CMD_OVERLAY, overlayState.overlayVisible);
    check(CMD_PAUSE, flagSet(demoControl.paused));
    check(CMD_REDUCE_FLASHING, crtSettings.ReduceFlashing);
    check(CMD_ALWAYS_ON_TOP, hostState.alwaysOnTop);
    enable(CMD_ALWAYS_ON_TOP, !hostState.fullscreenLocked);
    enable(CMD_SINGLE_SIZE, windowed);
    enable(CMD_DOUBLE_SIZE, windowed);
    refreshSceneMenu(popup);
}

void showOptionsMenu(LPARAM screenPoint)
{
    POINT at;
    GetCursorPos(&at);
    if (screenPoint == -1) {
        RECT frame;
        GetWindowRect(hostState.mainWindow, &frame);
        // The mouse may be far away when a key asks for the menu. A window at (100, 200) opens it
        // at (130, 250).
        at = {frame.left + kKeyboardMenuOffsetX, frame.top + kKeyboardMenuOffsetY};
    }
    refreshMenuStates();
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND; 0 means
    // that nothing was chosen.
    const WORD id = WORD(TrackPopupMenu(hostState.optionsPopup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                        hostState.mainWindow, nullptr));
    if (id != 0)
        runCommand(id);
}
