// setup_dialog_win.cpp -- the setup dialog: display mode, options, CRT effects, presentation.
#include "app/setup_dialog_win.h"

#include "app/display_modes_win.h"
#include "app/host_win.h"
#include "app/resource_ids.h"
#include "render/presenter/presenter_win.h"
#include "render/presenter/vrr_win.h"
#include "render/settings/crt_settings.h"

#include <shellapi.h>

#include <initializer_list>

namespace {

// Runs the modal setup dialog and stores what the user picks. runSetupDialog makes sure there is a
// mode list, fills the shared setupDialog and waits while setupDialogProc passes messages on,
// until EndDialog supplies the result. Resolution, depth and refresh rate form a chain: each
// choice goes into displayState.modes.selectedMode before the next list is built from it. The
// bound check boxes reach their settings only in runDemo, whereas the monitor, size, depth and VRR
// setting change while the dialog is open and stay changed after Exit.
constexpr char kDefaultTitle[] = "Demo setup";
constexpr char kResolutionNote[] =
    "This demo renders internally at VGA resolutions. Higher output resolutions provide additional detail for the "
    "CRT effects.";
constexpr char kVrrUnavailable[] = "VRR unavailable on this display or Windows/driver. VSync remains available.";
constexpr char kVrrUnverified[] = "Monitor VRR support could not be verified.";
constexpr char kVrrSupported[] = "Monitor supports VRR. Enable it in the monitor and driver settings.";

// The strings are the caller's, held as pointers and not copied, so they must outlive the modal
// call.
struct SetupDialog {
    HINSTANCE instance;
    const char* title;
    int iconId;
    const char* infoText;
    const char* infoCaption;
    const char* webAddress;
    HWND window;
    uint32_t vrrStatus;    // the last answer of queryVrrForWindow
    uint32_t vrrAvailable; // vrrStatus is not "unavailable"
};

// The window is null until WM_INITDIALOG, so control, ticked and setTick are usable only from
// initialiseDialog on.
SetupDialog setupDialog;

// The dialog's check boxes and the settings they show and set.
struct CheckBinding {
    int control;
    uint32_t* setting;
};

// initialiseDialog shows every row and runDemo stores it, so a plain on/off option needs only a
// row here. VSync and VRR are handled apart; the VRR box also depends on what the display reports.
const CheckBinding kCheckBindings[] = {
    {IDC_FULLSCREEN, &hostState.fullscreenAtStart},
    {IDC_MUSIC, &crtSettings.Music},
    {IDC_LOOP, &hostState.loopDemo},
    {IDC_STRETCH, &hostState.stretchToFit},
    {IDC_ASPECT, &hostState.aspectRatio4x3},
    {IDC_SCANLINES, &crtSettings.Scanlines},
    {IDC_DISTORTION, &crtSettings.Distortion},
    {IDC_GLOW, &crtSettings.Glow},
    {IDC_RGB_MASK, &crtSettings.RGBMask},
    {IDC_PERSISTENCE, &crtSettings.Persistence},
    {IDC_CHROMATIC, &crtSettings.ChromaticSeparation},
    {IDC_BLEEDING, &crtSettings.ColorBleeding},
    {IDC_BLOOM, &crtSettings.Bloom},
    {IDC_REDUCE_FLASHING, &crtSettings.ReduceFlashing},
};

HWND control(int id)
{
    return GetDlgItem(setupDialog.window, id);
}

bool ticked(int id)
{
    return IsDlgButtonChecked(setupDialog.window, id) == BST_CHECKED;
}

void setTick(int id, uint32_t on)
{
    CheckDlgButton(setupDialog.window, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// Adds text once: an entry already in the list keeps its place and its data.
LRESULT addUniqueItem(int list, const char* text, LPARAM data)
{
    const LRESULT found = SendMessageA(control(list), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text));
    if (found != CB_ERR)
        return found;
    const LRESULT index = SendMessageA(control(list), CB_ADDSTRING, 0, LPARAM(text));
    if (index != CB_ERR && index != CB_ERRSPACE)
        SendMessageA(control(list), CB_SETITEMDATA, WPARAM(index), data);
    return index;
}

// The data of the selected entry; 0 when nothing is selected.
LPARAM selectedItemData(int list)
{
    const LRESULT index = SendMessageA(control(list), CB_GETCURSEL, 0, 0);
    // With the resolution list, this 0 becomes the null entry that fillDepthList checks for.
    if (index == CB_ERR)
        return 0;
    const LRESULT data = SendMessageA(control(list), CB_GETITEMDATA, WPARAM(index), 0);
    return data == CB_ERR ? 0 : data;
}

// Selects the first entry that begins with text, or the first entry when none does.
void selectText(int list, const char* text)
{
    if (SendMessageA(control(list), CB_SELECTSTRING, WPARAM(-1), LPARAM(text)) == CB_ERR)
        SendMessageA(control(list), CB_SETCURSEL, 0, 0);
}

// Empties list and fills it with the choices of one kind for the selected mode, then selects
// the selected mode's own entry.
void fillChoiceList(int list, ModeChoiceKind kind)
{
    // Static keeps the large array off the stack. The next call overwrites it, so item data must
    // be a plain value or point into displayState.modes, never into this array.
    static ModeChoice choices[kMaxDisplayModes];
    const DisplayModeList& modes = displayState.modes;
    SendMessageA(control(list), CB_RESETCONTENT, 0, 0);
    const uint32_t count = collectModeChoices(modes, kind, modes.selectedMode, choices);
    for (uint32_t i = 0; i < count; ++i) {
        // A resolution entry refers to the first mode of its size.
        const LPARAM data = kind == ResolutionChoices ? LPARAM(&modes.displayModes[choices[i].value])
                                                      : LPARAM(choices[i].value);
        addUniqueItem(list, choices[i].text, data);
    }
    char text[24];
    // The selected mode is looked up again after the refill, so a choice survives when the new
    // list still offers it.
    modeChoiceText(kind, modes.selectedMode, text);
    selectText(list, text);
}

void fillRateList()
{
    // Read back from the list, because selectText may have fallen back to the first entry; the
    // rates then match the depth actually shown.
    displayState.modes.selectedMode.bitsPerPixel = uint32_t(selectedItemData(IDC_DEPTH));
    fillChoiceList(IDC_REFRESH, RateChoices);
}

void fillDepthList()
{
    // The item data points into displayState.modes.displayModes, so the list has to be refilled
    // whenever that array is enumerated again.
    const auto* entry = reinterpret_cast<const DisplayMode*>(selectedItemData(IDC_RESOLUTION));
    if (!entry)
        return;
    displayState.modes.selectedMode.width = entry->width;
    displayState.modes.selectedMode.height = entry->height;
    fillChoiceList(IDC_DEPTH, DepthChoices);
    // Selecting an entry by message sends no CBN_SELCHANGE, so the rates follow the new depth only
    // through this call.
    fillRateList();
}

void updateFullscreenControls()
{
    // Greying keeps the selections, so runDemo still reads a refresh rate when full screen is off.
    const BOOL on = ticked(IDC_FULLSCREEN);
    for (int id : {IDC_RESOLUTION, IDC_DEPTH, IDC_REFRESH, IDC_STRETCH, IDC_RESOLUTION_NOTE, IDC_FULLSCREEN_GROUP})
        EnableWindow(control(id), on);
}

void refreshVrrStatus()
{
    setupDialog.vrrStatus = queryVrrForWindow(setupDialog.window);
    setupDialog.vrrAvailable = setupDialog.vrrStatus != VrrNotSupported;
    // The stored choice is cleared as well as the tick, so moving back to a monitor with VRR
    // leaves the box unticked until the user ticks it again.
    if (!setupDialog.vrrAvailable)
        crtSettings.VRR = 0;
    EnableWindow(control(IDC_VRR), setupDialog.vrrAvailable);
    setTick(IDC_VRR, crtSettings.VRR);
    // An unverified answer still leaves the box enabled; only VrrNotSupported greys it.
    const char* note = !setupDialog.vrrAvailable                  ? kVrrUnavailable
                       : setupDialog.vrrStatus == VrrUnverified ? kVrrUnverified
                                                                : kVrrSupported;
    SetDlgItemTextA(setupDialog.window, IDC_VRR_NOTE, note);
}

// The modes on offer are those of the monitor the dialog is on; moving it elsewhere starts
// again from that display's current mode.
void trackDialogMonitor()
{
    const HMONITOR monitor = MonitorFromWindow(setupDialog.window, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    // Staying on the same monitor ends here, so moving the dialog about within it keeps the
    // choices made in the lists.
    if (!monitor || !GetMonitorInfoA(monitor, &info) || monitor == displayState.chosenMonitor)
        return;
    displayState.chosenMonitor = monitor;
    displayState.chosenMonitorInfo = info;
    enumerateDisplayModes(displayState.modes.minModeWidth, displayState.modes.minModeHeight);
    // Refilled straight after the enumeration, since the old resolution entries point into the
    // mode array.
    fillChoiceList(IDC_RESOLUTION, ResolutionChoices);
    fillDepthList();
    refreshVrrStatus();
}

void initialiseDialog(HWND dialog)
{
    // Set first, because the helpers called below find their controls through it.
    setupDialog.window = dialog;
    SetWindowTextA(dialog, setupDialog.title);
    if (setupDialog.iconId) {
        const HICON icon = LoadIconA(setupDialog.instance, MAKEINTRESOURCEA(setupDialog.iconId));
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, LPARAM(icon));
    }
    SetDlgItemTextA(dialog, IDC_RESOLUTION_NOTE, kResolutionNote);
    EnableWindow(control(IDC_INFO), setupDialog.infoText != nullptr);
    EnableWindow(control(IDC_WEB), setupDialog.webAddress != nullptr);
    setTick(IDC_VSYNC, crtSettings.VSync);
    // Shown before the VRR query: under Wine 8 a DPI-aware dialog whose WM_INITDIALOG made a
    // DXGI factory (and with it Direct3D's hidden window) is never shown by the dialog loop.
    ShowWindow(dialog, SW_SHOWNORMAL);
    refreshVrrStatus();
    for (const CheckBinding& binding : kCheckBindings)
        setTick(binding.control, *binding.setting);
    fillChoiceList(IDC_RESOLUTION, ResolutionChoices);
    fillDepthList();
    updateFullscreenControls();
    // The lists above use the modes already enumerated; this rebuilds them if the dialog opened on
    // a monitor other than the chosen one.
    trackDialogMonitor();
}

void runDemo(HWND dialog)
{
    // Catches a change of monitor not yet followed, so the rate and VRR answer used below belong
    // to the display the dialog is on.
    trackDialogMonitor();
    // Probed before any tick is stored, so a failure leaves the dialog open and the check box
    // settings as they were.
    if (!probeDirect3D11(dialog))
        return; // the probe has said why; the user may still exit
    crtSettings.VSync = ticked(IDC_VSYNC);
    crtSettings.VRR = ticked(IDC_VRR) && setupDialog.vrrAvailable;
    for (const CheckBinding& binding : kCheckBindings)
        *binding.setting = ticked(binding.control);
    // Size and depth were stored as their lists changed, but handleCommand does nothing for the
    // rate list, so its choice is collected here.
    displayState.modes.selectedMode.refreshHz = uint32_t(selectedItemData(IDC_REFRESH));
    EndDialog(dialog, SetupRunDemo);
}

void handleCommand(HWND dialog, WORD id, WORD notification)
{
    switch (id) {
    case IDOK:
        runDemo(dialog);
        break;
    case IDCANCEL:
    case IDC_EXIT:
        EndDialog(dialog, SetupExit);
        break;
    case IDC_INFO:
        if (setupDialog.infoText)
            MessageBoxA(dialog, setupDialog.infoText, setupDialog.infoCaption, MB_ICONINFORMATION);
        break;
    case IDC_WEB:
        if (setupDialog.webAddress)
            ShellExecuteA(dialog, "open", setupDialog.webAddress, nullptr, nullptr, SW_SHOWNORMAL);
        break;
    case IDC_FULLSCREEN:
        updateFullscreenControls();
        break;
    case IDC_RESOLUTION:
        // Combo boxes also send WM_COMMAND for focus and for opening or closing; only a new
        // selection may rebuild the lists that depend on it.
        if (notification == CBN_SELCHANGE)
            fillDepthList();
        break;
    case IDC_DEPTH:
        if (notification == CBN_SELCHANGE)
            fillRateList();
        break;
    default:
        break;
    }
}

} // namespace

int runSetupDialog(HINSTANCE instance, HWND owner, const char* title, int iconId, const char* infoText,
                   const char* webAddress, uint32_t minWidth, uint32_t minHeight, const char* infoCaption)
{
    const DisplayModeList& modes = displayState.modes;
    // An earlier enumeration is reused if it holds modes for the same minimum size; otherwise a
    // failed one returns before any dialog appears.
    if ((modes.displayModeCount == 0 || modes.minModeWidth != minWidth || modes.minModeHeight != minHeight) &&
        !enumerateDisplayModes(minWidth, minHeight))
        return SetupFailed;
    setupDialog = {};
    setupDialog.instance = instance;
    setupDialog.title = title ? title : kDefaultTitle;
    setupDialog.iconId = iconId;
    setupDialog.infoText = infoText;
    // Uses the title already resolved above, so a null title and a null caption both give "Demo
    // setup".
    setupDialog.infoCaption = infoCaption ? infoCaption : setupDialog.title;
    setupDialog.webAddress = webAddress;
    const INT_PTR result =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(FENN_SETUP_DIALOG), owner, setupDialogProc, 0);
    // DialogBoxParamA returns 0 or -1 when it fails, and both become SetupFailed.
    return result == SetupRunDemo || result == SetupExit ? int(result) : SetupFailed;
}

INT_PTR CALLBACK setupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initialiseDialog(dialog);
        return TRUE;
    case WM_DISPLAYCHANGE:
    case WM_EXITSIZEMOVE:
        // The tick is read first: another monitor refreshes the VRR line, and with it the tick.
        crtSettings.VRR = ticked(IDC_VRR);
        trackDialogMonitor();
        // Queried even on an unchanged monitor, where trackDialogMonitor returns early, because a
        // display change may alter the VRR answer.
        refreshVrrStatus();
        return TRUE;
    case WM_COMMAND:
        handleCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, SetupExit);
        return TRUE;
    default:
        // FALSE leaves the message to the dialog manager's default handling.
        return FALSE;
    }
}
