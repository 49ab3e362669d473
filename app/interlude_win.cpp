// interlude_win.cpp -- the interlude's bitmap section and its steps on the host's clock.
#include "app/interlude_win.h"

#include "app/host_win.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"

namespace {

// Keeps the interlude's picture in an 8-bit bitmap section whose bits serve as the pixel buffer of
// the platform-free screen code. beginInterlude describes and creates the section, then starts the
// screen on it. The tick and the cursor update pass on the host's clock and first check that there
// are pixels. The bitmap and the pixel pointer are dropped together, so the screen code does not
// keep a pointer into a deleted section.
struct TextScreenBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

HBITMAP interludeBitmap = nullptr;
TextScreenBitmapInfo screenInfo;

// 640 x 400, top row first, one byte per pixel; the 16 text-mode colours, the rest black.
void fillBitmapInfo()
{
    screenInfo = TextScreenBitmapInfo{};
    BITMAPINFOHEADER& h = screenInfo.header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = LONG(kTextScreenWidth);
    // A negative height stores the rows from the top down, so pixel (x, y) is byte y * 640 + x;
    // 640 is a multiple of 4, so rows need no padding.
    h.biHeight = -LONG(kTextScreenHeight);
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    h.biSizeImage = kTextScreenBytes;
    h.biClrUsed = 256;
    h.biClrImportant = 256;
    for (uint32_t i = 0; i < kTextModeColours; ++i) {
        const uint32_t rgb = textModePalette[i];
        // RGBQUAD holds blue first: 0x00AA5500 becomes {0x00, 0x55, 0xAA, 0}.
        screenInfo.colours[i] = RGBQUAD{BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0};
    }
}

} // namespace

bool beginInterlude()
{
    // Frees the section of an earlier interlude, which would leak once the handle is overwritten.
    deleteInterludeBitmap();
    fillBitmapInfo();
    void* bits = nullptr;
    interludeBitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&screenInfo), DIB_RGB_COLORS,
                                       &bits, nullptr, 0);
    if (!interludeBitmap || !bits) {
        deleteInterludeBitmap();
        return false;
    }
    startInterludeScreen(static_cast<uint8_t*>(bits), clockMs());
    return true;
}

void updateInterludeCursor()
{
    if (interludeScreen.pixels)
        refreshInterludeCursor(clockMs());
}

int tickInterlude()
{
    if (!interludeScreen.pixels)
        return InterludeQuit;
    return stepInterlude(clockMs(), hostState.loopDemo != 0, flagSet(demoControl.quitRequested));
}

void deleteInterludeBitmap()
{
    if (interludeBitmap)
        DeleteObject(interludeBitmap);
    interludeBitmap = nullptr;
    forgetInterludeScreen();
}

const BITMAPINFO* interludeBitmapInfo()
{
    return reinterpret_cast<const BITMAPINFO*>(&screenInfo);
}
