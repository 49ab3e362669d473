// window_probe_win.cpp -- FennWindowProbe.exe: tells the end-to-end tests what Windows knows of
// another program's windows, which X cannot show them: a window's frame rectangle and extended
// style, and the texts of a box's controls. It runs in the same Wine prefix as the program and
// reads through the window manager's own calls; it changes nothing.
//
//   FennWindowProbe.exe window CLASS    -> "rect LEFT TOP RIGHT BOTTOM exstyle 0xHEX", or exit code 1
//   FennWindowProbe.exe texts CAPTION   -> the text of every child of every visible top-level
//                                          window of that caption, one line each
//   FennWindowProbe.exe disabled CAPTION -> the same for the children that are disabled
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

namespace {

int describeWindow(const char* className)
{
    HWND window = FindWindowA(className, nullptr);
    RECT frame;
    if (!window || !GetWindowRect(window, &frame))
        return 1;
    std::printf("rect %ld %ld %ld %ld exstyle 0x%08lx\n", frame.left, frame.top, frame.right, frame.bottom,
                static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)));
    return 0;
}

// With onlyDisabled set, only the texts of disabled children are printed.
BOOL CALLBACK printChildText(HWND child, LPARAM onlyDisabled)
{
    if (onlyDisabled && IsWindowEnabled(child))
        return TRUE;
    char text[4096];
    const int length = GetWindowTextA(child, text, sizeof text);
    if (length > 0)
        std::printf("%s\n", text);
    return TRUE;
}

struct BoxQuery {
    const char* caption;
    LPARAM onlyDisabled;
};

BOOL CALLBACK printBoxTexts(HWND window, LPARAM query)
{
    const BoxQuery& box = *reinterpret_cast<const BoxQuery*>(query);
    char title[256];
    if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) > 0 &&
        std::strcmp(title, box.caption) == 0)
        EnumChildWindows(window, printChildText, box.onlyDisabled);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY); // a text's own line breaks pass unchanged
    if (argc == 3 && std::strcmp(argv[1], "window") == 0)
        return describeWindow(argv[2]);
    const bool disabled = argc == 3 && std::strcmp(argv[1], "disabled") == 0;
    if (disabled || (argc == 3 && std::strcmp(argv[1], "texts") == 0)) {
        BoxQuery query{argv[2], disabled};
        EnumWindows(printBoxTexts, reinterpret_cast<LPARAM>(&query));
        return 0;
    }
    std::fprintf(stderr, "usage: FennWindowProbe.exe window CLASS | texts CAPTION | disabled CAPTION\n");
    return 2;
}
