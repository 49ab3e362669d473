// window_tool_win.cpp -- another program on the same desktop, for the tests of what Fenn does
// when others act on its windows: it posts a message to the main window, takes the activation
// away and gives it back, and moves the setup dialog as the end of a drag would. It also keeps a
// test session's desktop in use from start to end.
//
//   FennWindowTool post MESSAGE          posts MESSAGE (decimal) to the main window
//   FennWindowTool steal MILLISECONDS    shows a window of its own, active, for that long
//   FennWindowTool activate              restores the main window and makes it the active one
//   FennWindowTool state FILE            writes "iconic=0|1 rect=L,T,R,B" of the main window to FILE
//                                        (a program started in a virtual desktop has no console)
//   FennWindowTool move-dialog X Y       moves the setup dialog to X, Y, then WM_EXITSIZEMOVE
//   FennWindowTool tick ID FILE          writes the setup dialog's check box ID's state (0 or 1) to FILE
//   FennWindowTool hold                  stays on the desktop, showing nothing, until killed; prints
//                                        "ready" once it has a window there
// Exit code 0 when done, 1 when the window is not there, 2 for a malformed command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND mainWindow()
{
    return FindWindowA("Fenn32Class", nullptr);
}

// The setup dialog: the one dialog-class window with the program's caption.
HWND setupDialog()
{
    return FindWindowA("#32770", "Carbon Lantern / nIMB (1996)");
}

int steal(DWORD milliseconds)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FennFocusThief";
    windowClass.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "FennFocusThief", "Fenn focus thief", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                  200, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 1;
    SetForegroundWindow(window);
    SetActiveWindow(window);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(10);
    }
    DestroyWindow(window);
    return 0;
}

// A test session runs this for its whole length. The prefix's Wine (its server, the desktop, the
// system's own processes) then stays up between the session's programs, as on a user's PC,
// instead of shutting down as each program ends (Debian starts the server with no persistence)
// and starting again under the next. That its window can be made at all says that Wine works
// on the display: without a display driver only message windows can be. It is never shown.
int hold()
{
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "Fenn test session", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* command = argv[1];
    if (std::strcmp(command, "hold") == 0 && argc == 2)
        return hold();
    if (std::strcmp(command, "steal") == 0 && argc == 3)
        return steal(DWORD(std::strtoul(argv[2], nullptr, 10)));
    if (std::strcmp(command, "move-dialog") == 0 && argc == 4) {
        HWND dialog = setupDialog();
        if (!dialog)
            return 1;
        SetWindowPos(dialog, nullptr, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SendMessageA(dialog, WM_EXITSIZEMOVE, 0, 0);
        return 0;
    }
    if (std::strcmp(command, "tick") == 0 && argc == 4) {
        HWND dialog = setupDialog();
        FILE* file = dialog ? std::fopen(argv[3], "w") : nullptr;
        if (!file)
            return 1;
        std::fprintf(file, "%u\n", IsDlgButtonChecked(dialog, std::atoi(argv[2])));
        std::fclose(file);
        return 0;
    }
    HWND window = mainWindow();
    if (!window)
        return 1;
    if (std::strcmp(command, "post") == 0 && argc == 3)
        return PostMessageA(window, UINT(std::strtoul(argv[2], nullptr, 10)), 0, 0) ? 0 : 1;
    if (std::strcmp(command, "activate") == 0 && argc == 2) {
        ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        return 0;
    }
    if (std::strcmp(command, "state") == 0 && argc == 3) {
        RECT rect;
        GetWindowRect(window, &rect);
        FILE* file = std::fopen(argv[2], "w");
        if (!file)
            return 1;
        std::fprintf(file, "iconic=%d rect=%ld,%ld,%ld,%ld\n", IsIconic(window) ? 1 : 0, rect.left, rect.top,
                     rect.right, rect.bottom);
        std::fclose(file);
        return 0;
    }
    return 2;
}
