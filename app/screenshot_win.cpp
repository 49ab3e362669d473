// screenshot_win.cpp -- taking the two pictures and writing them as new files.
#include "app/screenshot_win.h"

#include "app/host_win.h"
#include "app/screenshot.h"
#include "app/screenshot_notice_win.h"
#include "render/paint/paint_win.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The system's text for an error code, without its line break and final full stop.
std::string errorText(DWORD error)
{
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' ||
                                message.back() == ' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : message;
}

bool fileExists(const std::string& name)
{
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

enum class WriteResult { Written, NameTaken, Failed };

// Creates name (never replacing a file) and writes bytes into it; a file left short is removed.
WriteResult writeNewFile(const std::string& name, const std::vector<uint8_t>& bytes, std::string& why)
{
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return WriteResult::NameTaken;
        why = "cannot create " + name + " (" + errorText(error) + ")";
        return WriteResult::Failed;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    const BOOL closed = CloseHandle(file);
    if (ok && closed && written == bytes.size())
        return WriteResult::Written;
    DeleteFileA(name.c_str());
    why = "cannot write " + name + " (" + (error != ERROR_SUCCESS ? errorText(error) : "the disk may be full") + ")";
    return WriteResult::Failed;
}

// Both files under the first free number; the text of the notice.
std::string savePictures(const std::vector<uint8_t>& window, const std::vector<uint8_t>& vga)
{
    std::string why;
    for (uint32_t number = freeScreenshotNumber(1, fileExists); number != 0;
         number = freeScreenshotNumber(number + 1, fileExists)) {
        const std::string name = screenshotName(number);
        const std::string vgaName = screenshotVgaName(number);
        const WriteResult first = writeNewFile(name, window, why);
        if (first == WriteResult::NameTaken)
            continue; // made by someone else since the look-up
        if (first == WriteResult::Failed)
            return "Screenshot not saved: " + why;
        const WriteResult second = writeNewFile(vgaName, vga, why);
        if (second == WriteResult::Written)
            return "Saved " + name + " and " + vgaName;
        return "Saved " + name + "; the VGA frame was not: " +
               (second == WriteResult::NameTaken ? vgaName + " appeared meanwhile" : why);
    }
    return "Screenshot not saved: no free number up to " + std::to_string(kScreenshotNumberLimit);
}

} // namespace

void saveScreenshot()
{
    HWND window = hostState.mainWindow;
    if (!paintSurface.pixels || paintSurface.width <= 0 || paintSurface.height <= 0 || paintCopy.lineCount == 0) {
        showScreenshotNotice(window, "Screenshot not saved: nothing has been shown yet");
        return;
    }
    GdiFlush(); // the surface's pixels are complete only once GDI has finished drawing them
    const std::vector<uint8_t> picture =
        encodeSurfacePng(paintSurface.pixels, uint32_t(paintSurface.width), uint32_t(paintSurface.height));
    const std::vector<uint8_t> vga = encodeVgaFramePng(paintCopy);
    if (picture.empty() || vga.empty()) {
        showScreenshotNotice(window, "Screenshot not saved: the picture could not be encoded");
        return;
    }
    showScreenshotNotice(window, savePictures(picture, vga));
}
