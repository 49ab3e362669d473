// recorder_win.cpp -- the recording's Windows side.
#include "record/recorder/recorder_win.h"

#include "app/host_win.h"
#include "demo/frame/demo_control.h"
#include "record/avi/avi_stdio_file.h"
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_file.h"
#include "record/recorder/recorder_host.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

// A 32-bit top-down copy of each composed frame, read by the conversion.
struct RecorderCapture {
    HWND window = nullptr;                // receives the capture-paint messages
    // Also tells recorderCaptureFrame whether the surface and file have been set up.
    HDC captureDc = nullptr;
    HBITMAP captureBitmap = nullptr;
    HGDIOBJ capturePreviousBitmap = nullptr;
    // Points into captureBitmap's own memory, so it is never freed separately and ends with the
    // bitmap.
    uint32_t* captureBits = nullptr;
};

RecorderCapture capture;

bool createCaptureSurface(HDC dc)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(recorder.recordWidth);
    info.bmiHeader.biHeight = -LONG(recorder.recordHeight); // top row first
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so recorderConvertFrame can read the pixels as one
    // unbroken run.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    capture.captureDc = CreateCompatibleDC(dc);
    // Failures here and below leave what was already made in capture, for releaseCaptureSurface to
    // free at the end.
    if (!capture.captureDc)
        return false;
    void* bits = nullptr;
    capture.captureBitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!capture.captureBitmap)
        return false;
    capture.captureBits = static_cast<uint32_t*>(bits);
    const HGDIOBJ previous = SelectObject(capture.captureDc, capture.captureBitmap);
    if (!previous || previous == HGDI_ERROR)
        return false;
    capture.capturePreviousBitmap = previous;
    return true;
}

void releaseCaptureSurface()
{
    // GDI does not delete a bitmap properly while it is selected into a device context, so the
    // previous one goes back first.
    if (capture.captureDc && capture.capturePreviousBitmap)
        SelectObject(capture.captureDc, capture.capturePreviousBitmap);
    if (capture.captureBitmap)
        DeleteObject(capture.captureBitmap);
    if (capture.captureDc)
        DeleteDC(capture.captureDc);
    const HWND window = capture.window;
    capture = RecorderCapture{};
    capture.window = window;
}

// A C stream over a new file handle, so the writer's one 1 MiB buffer does all the buffering.
bool wrapHandle(HANDLE handle, AviFile* file)
{
    // From here on the descriptor owns the handle, and after _fdopen the stream owns the
    // descriptor; each failure path closes just the current owner.
    const int descriptor = _open_osfhandle(intptr_t(handle), _O_RDWR | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return false;
    }
    FILE* stream = _fdopen(descriptor, "r+b");
    if (!stream) {
        _close(descriptor); // closes the handle too
        return false;
    }
    return aviStdioFileWrap(stream, file);
}

// The first free name in the current folder (the executable's), created under ".partial" so
// that a file under the final name is always complete.
bool createRecordingFile(AviFile* file)
{
    for (uint32_t attempt = 0; attempt < kRecordNameAttempts; ++attempt) {
        recorderNameAttempt(attempt);
        if (GetFileAttributesA(recorder.finalName) != INVALID_FILE_ATTRIBUTES)
            continue;
        const HANDLE handle = CreateFileA(recorder.partialName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // Only a name already taken is worth another attempt. Any other error, such as a
            // folder that denies writing, ends the search at once.
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        return wrapHandle(handle, file);
    }
    return false;
}

} // namespace

void recorderHostCapturePaint()
{
    // SendMessageA returns only after the window has handled the message, so framesWritten is up
    // to date when the caller compares it.
    SendMessageA(capture.window, WM_APP_CAPTURE_PAINT, 0, 0);
}

bool parseRecordArguments(int argc, char** argv)
{
    RecordRequest request;
    if (!parseRecordArgumentList(argc, argv, &request)) {
        MessageBoxA(nullptr, kRecordUsage, kRecordCaption, MB_ICONERROR);
        return false;
    }
    recorderArm(request);
    demoControl.recordingMode = recorder.recordingMode;
    setFlag(demoControl.startScene, request.scene);
    return true;
}

void recorderStepDemoFrame(HWND window)
{
    // Set before stepping, since recorderStepDemo may send a capture message to this window
    // straight away.
    capture.window = window;
    if (!recorderStepDemo())
        PostMessageA(window, WM_CLOSE, 0, 0); // ends the run as if the window were closed
}

void recorderCaptureFrame(HDC dc, int32_t width, int32_t height)
{
    if (!recorder.recordingMode)
        return;
    // The surface and frame buffer have exactly the armed size, so a picture of another size fails
    // the recording instead of being cropped or stretched.
    if (recorder.recordingFailed || width != int32_t(recorder.recordWidth) || height != int32_t(recorder.recordHeight)) {
        recorder.recordingFailed = 1;
        return;
    }
    // The first capture sets everything up, the surface before the file, so that no file is
    // created when the surface fails. A failure is sticky, so a half-made surface is not used by a
    // later call.
    if (!capture.captureDc && (!createCaptureSurface(dc) || !recorderBeginFile(createRecordingFile))) {
        recorder.recordingFailed = 1;
        return;
    }
    // GDI may batch its drawing; GdiFlush makes sure the copy has finished before the pixels are
    // read directly from memory.
    if (!BitBlt(capture.captureDc, 0, 0, width, height, dc, 0, 0, SRCCOPY) || !GdiFlush()) {
        recorder.recordingFailed = 1;
        return;
    }
    recorderWriteFrame(capture.captureBits);
}

void recorderBeginTail(HWND window)
{
    capture.window = window;
    recorderBeginTail();
}

bool recorderTailStep(HWND window)
{
    capture.window = window;
    return recorderTailStep();
}

void recorderFinish(HWND window)
{
    if (!recorder.recordingMode)
        return;
    // The order matters: the file is completed and closed before the rename, as it was opened
    // without sharing. A failed recording skips the rename and keeps its partial name, and a
    // rename that fails also counts as a failed recording.
    if (recorder.fileOpen && recorderCompleteFile() && !MoveFileA(recorder.partialName, recorder.finalName))
        recorder.recordingFailed = 1;
    releaseCaptureSurface();
    recorderReleaseFile();
    recorderReleaseSoundtrack();
    // Shown after everything is released, and skipped when the failure has already had its own
    // message.
    if (recorder.recordingFailed && !recorder.failureShown)
        MessageBoxA(window, kRecordFailedMessage, kRecordCaption, MB_ICONERROR);
}
