// paint_win.cpp -- the main window's paint: source, surface, stretch, show.
#include "render/paint/paint_win.h"

#include "app/host_win.h"
#include "app/interlude_win.h"
#include "app/overlay_win.h"
#include "app/performance_counter_win.h"
#include "app/screenshot_notice_win.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/frame_lock.h"
#include "demo/frame/vga_frame.h"
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_win.h"
#include "render/crt/crt_preparation.h"
#include "render/paint/area_scale.h"
#include "render/paint/picture_layout.h"
#include "render/presenter/presenter_win.h"
#include "render/settings/crt_settings.h"

#include <cstring>
#include <vector>

PaintSurface paintSurface;
PresentedFrame paintCopy;

namespace {

constexpr int32_t kMaxSurfaceSide = 16384;

// The recording's preview at the client area's size, and when it was last shown.
AreaScaler previewScaler;
std::vector<uint32_t> previewPixels;
uint64_t previewShownAt = 0;

void copyPresentedFrame()
{
    enterFrameLock();
    std::memcpy(paintCopy.bitmapInfo, presentedFrame.bitmapInfo, kBitmapInfoBytes);
    const uint32_t lines = presentedFrame.lineCount <= kVgaHeight ? presentedFrame.lineCount : kVgaHeight;
    std::memcpy(paintCopy.pixels, presentedFrame.pixels, size_t(lines) * kVgaWidth);
    paintCopy.lineCount = lines;
    leaveFrameLock();
}

// A 32-bit picture of width x height, top row first, pixels 0x00RRGGBB.
BITMAPINFO topDown32BitInfo(int32_t width, int32_t height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The master switch is on and at least one of the eight effects is.
bool crtChainActive()
{
    const CrtSettings& c = crtSettings;
    return c.crtEnabled && (c.Scanlines || c.Distortion || c.Glow || c.RGBMask || c.Persistence ||
                            c.ChromaticSeparation || c.ColorBleeding || c.Bloom);
}

// A recording usually runs faster than the display refreshes, and a preview the screen never
// shows is work taken from the recording: one is due per refresh.
bool previewDue(HDC paintDc)
{
    int refresh = GetDeviceCaps(paintDc, VREFRESH);
    if (refresh <= 1) // 0 and 1 stand for the hardware's default rate
        refresh = 60;
    const uint64_t now = performanceCounterNow();
    if (previewShownAt != 0 && now - previewShownAt < performanceCounterFrequency() / uint64_t(refresh))
        return false;
    previewShownAt = now;
    return true;
}

// The window shows a smoothed preview of exactly what was recorded; no overlay, no swap chain.
// The smoothing is our own area mean rather than GDI's HALFTONE stretch, which under Wine
// costs more than the capture and the file together.
void showRecordingPreview(HDC paintDc, int32_t width, int32_t height)
{
    if (!previewDue(paintDc))
        return;
    RECT client;
    GetClientRect(hostState.mainWindow, &client);
    if (client.right <= 0 || client.bottom <= 0 || !GdiFlush() ||
        !prepareAreaScaler(previewScaler, uint32_t(width), uint32_t(height), uint32_t(client.right),
                           uint32_t(client.bottom)))
        return;
    previewPixels.resize(size_t(client.right) * size_t(client.bottom));
    areaScale(previewScaler, paintSurface.pixels, previewPixels.data());
    const BITMAPINFO info = topDown32BitInfo(client.right, client.bottom);
    SetDIBitsToDevice(paintDc, 0, 0, DWORD(client.right), DWORD(client.bottom), 0, 0, 0, UINT(client.bottom),
                      previewPixels.data(), &info, DIB_RGB_COLORS);
}

// Black wherever the picture does not reach; the picture itself covers the rest, so a frame
// that fills the surface costs no fill at all.
void fillAroundPicture(int32_t width, int32_t height, const PictureRect& picture)
{
    const int32_t left = picture.x > 0 ? picture.x : 0;
    const int32_t top = picture.y > 0 ? picture.y : 0;
    const int32_t right = picture.x + picture.width < width ? picture.x + picture.width : width;
    const int32_t bottom = picture.y + picture.height < height ? picture.y + picture.height : height;
    const RECT bands[4] = {{0, 0, width, top}, {0, bottom, width, height}, {0, top, left, bottom},
                           {right, top, width, bottom}};
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top)
            FillRect(paintSurface.dc, &band, HBRUSH(GetStockObject(BLACK_BRUSH)));
}

} // namespace

bool ensurePaintSurface(HDC referenceDc, int32_t width, int32_t height)
{
    if (paintSurface.dc && paintSurface.width == width && paintSurface.height == height)
        return true;
    HDC dc = CreateCompatibleDC(referenceDc);
    if (!dc)
        return false;
    if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        DeleteDC(dc);
        return false;
    }
    const BITMAPINFO info = topDown32BitInfo(width, height);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(referenceDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) {
        DeleteDC(dc);
        return false;
    }
    HGDIOBJ previous = SelectObject(dc, dib);
    if (!previous || previous == HGDI_ERROR) {
        DeleteObject(dib);
        DeleteDC(dc);
        return false;
    }
    releasePaintSurface();
    paintSurface.dc = dc;
    paintSurface.dib = dib;
    paintSurface.previousBitmap = HBITMAP(previous);
    paintSurface.width = width;
    paintSurface.height = height;
    paintSurface.pixels = static_cast<uint32_t*>(bits);
    return true;
}

void releasePaintSurface()
{
    if (paintSurface.dc) {
        SelectObject(paintSurface.dc, paintSurface.previousBitmap);
        DeleteObject(paintSurface.dib);
        DeleteDC(paintSurface.dc);
    }
    paintSurface = PaintSurface{};
}

void paintWindow(HDC paintDc)
{
    if (recorder.recordingMode && !hostState.captureInProgress)
        return; // in recording mode only capture paints draw

    // Between runs the text-mode screen takes the place of the frame.
    const BITMAPINFO* sourceInfo;
    const uint8_t* sourcePixels;
    uint32_t sourceWidth, sourceRows;
    if (hostState.interludeActive && interludeScreen.pixels) {
        updateInterludeCursor();
        sourceInfo = interludeBitmapInfo();
        sourcePixels = interludeScreen.pixels;
        sourceWidth = kTextScreenWidth;
        sourceRows = kTextScreenHeight;
    } else {
        copyPresentedFrame();
        sourceInfo = reinterpret_cast<const BITMAPINFO*>(paintCopy.bitmapInfo);
        sourcePixels = paintCopy.pixels;
        sourceWidth = kVgaWidth;
        sourceRows = paintCopy.lineCount;
    }

    RECT client;
    GetClientRect(hostState.mainWindow, &client);
    int32_t width = client.right - client.left;
    int32_t height = client.bottom - client.top;
    if (recorder.recordingMode) { // a recording is composed at its own size
        width = int32_t(recorder.recordWidth);
        height = int32_t(recorder.recordHeight);
    }
    if (width <= 0 || height <= 0 || sourceRows == 0)
        return;
    if (!ensurePaintSurface(paintDc, width, height))
        return;

    PictureOptions options = {};
    options.aspect4x3 = hostState.aspectRatio4x3 != 0;
    // A window always fits the picture to its client area; full screen may show whole multiples.
    options.integerZoom = hostState.fullscreenActive && !hostState.stretchToFit;
    options.zoomX = hostState.zoomX;
    options.zoomY = hostState.zoomY;
    const PictureRect picture = layoutPicture(uint32_t(width), uint32_t(height), sourceWidth, sourceRows, options);
    fillAroundPicture(width, height, picture);

    SetStretchBltMode(paintSurface.dc, COLORONCOLOR);
    int lines;
    if (crtChainActive()) {
        // The CRT picture is made at exactly the picture's size, so its blit is one to one.
        const auto* palette = reinterpret_cast<const uint32_t*>(sourceInfo->bmiColors);
        if (!renderCrtFrame(sourcePixels, palette, sourceWidth, sourceRows, sourceWidth, uint32_t(picture.width),
                            uint32_t(picture.height), flagSet(demoControl.paused), hostState.runCount))
            return; // a GPU failure has taken the fatal path; a refused size leaves the window as it was
        const BITMAPINFO crtInfo = topDown32BitInfo(picture.width, picture.height);
        lines = StretchDIBits(paintSurface.dc, picture.x, picture.y, picture.width, picture.height, 0, 0,
                              picture.width, picture.height, crtPreparation.outputPixels, &crtInfo, DIB_RGB_COLORS,
                              SRCCOPY);
    } else {
        lines = StretchDIBits(paintSurface.dc, picture.x, picture.y, picture.width, picture.height, 0, 0,
                              int(sourceWidth), int(sourceRows), sourcePixels, sourceInfo, DIB_RGB_COLORS,
                              SRCCOPY);
    }
    if (lines == 0 || lines == int(GDI_ERROR))
        return;

    if (recorder.recordingMode) {
        recorderCaptureFrame(paintSurface.dc, width, height);
        showRecordingPreview(paintDc, width, height);
        return;
    }
    drawOverlay(paintSurface.dc, width, height, flagSet(demoControl.paused));
    drawScreenshotNotice(paintSurface.dc, width, height);
    if (presentFrame(hostState.mainWindow, paintSurface.dib, width, height, crtSettings.VSync != 0, crtSettings.VRR != 0))
        updateFrameStatistics(flagSet(demoControl.paused));
}

void printWindow(HWND window, HDC target, LPARAM flags)
{
    DefWindowProcA(window, WM_PRINT, WPARAM(target), flags & ~LPARAM(PRF_CLIENT | PRF_ERASEBKGND));
    if (!paintSurface.dc || !(flags & PRF_CLIENT))
        return;
    int32_t x = 0, y = 0;
    if (flags & PRF_NONCLIENT) {
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        RECT frame;
        GetWindowRect(window, &frame);
        x = origin.x - frame.left;
        y = origin.y - frame.top;
    }
    BitBlt(target, x, y, paintSurface.width, paintSurface.height, paintSurface.dc, 0, 0, SRCCOPY);
}

void copyPaintSurface(HDC target)
{
    if (paintSurface.dc)
        BitBlt(target, 0, 0, paintSurface.width, paintSurface.height, paintSurface.dc, 0, 0, SRCCOPY);
}

void paintCapture(HWND window)
{
    hostState.captureInProgress = 1;
    HDC dc = GetDC(window);
    paintWindow(dc);
    ReleaseDC(window, dc);
    hostState.captureInProgress = 0;
}
