// test_pattern_thread_win.cpp -- FennTestPattern.exe's demo thread: a known moving picture in
// place of the production, so the end-to-end tests can check what the host makes of a frame
// (its size, colours and placement, pausing, the music clock, the restart after the interlude)
// against a picture they can read, in a run of five seconds.
//
// A diagonal gradient of palette indices whose palette scrolls with demo time, framed by a
// white border and crossed by a bar that moves one pixel per frame. Along the bottom border a
// black marker follows the music: it steps across the 64 rows of the pattern being played. Near
// the top a white bar, 3 pixels per percent, shows the volume last sent to the audio output. The
// palette follows runTimeMs(), the bar the frame count and the marker the music sync value, so a
// pause freezes the picture.
//
// A change of display scale, which Wine never announces (its monitors share one DPI), is asked
// for with a file: see announceDpiChangeWhenAsked.
#include "app/host_win.h"
#include "audio/output/audio_output.h"
#include "audio/soundtrack/soundtrack.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "demo/timeline/production_thread_win.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t patternMs = 5000; // how long the pattern plays
constexpr uint8_t borderColour = 255; // kept white; the gradient uses 0..254
constexpr uint8_t barColour = 254;    // kept black

// A 6-bit level on a triangle wave of period 256: 0 up to 63 and back, as a VGA DAC holds it.
uint8_t triangleLevel(uint32_t phase)
{
    phase &= 255;
    const uint32_t up = phase < 128 ? phase : 255 - phase;
    return uint8_t(up >> 1); // 0..63
}

void drawTestPattern(uint32_t timeMs, uint32_t frame, uint32_t musicSync, uint32_t volumePercent)
{
    // The palette scrolls one entry every 8 ms; red, green and blue are a third of a turn apart.
    const uint32_t scroll = timeMs / 8;
    for (uint32_t i = 0; i < 254; ++i) {
        const uint32_t phase = i + scroll;
        vgaFrame.dac[i][0] = uint8_t(triangleLevel(phase) * 4);
        vgaFrame.dac[i][1] = uint8_t(triangleLevel(phase + 85) * 4);
        vgaFrame.dac[i][2] = uint8_t(triangleLevel(phase + 170) * 4);
    }
    for (uint32_t c = 0; c < 3; ++c) {
        vgaFrame.dac[borderColour][c] = 63 * 4;
        vgaFrame.dac[barColour][c] = 0;
    }
    refreshVgaColours(0, 256);

    const uint32_t barX = frame % kVgaWidth;
    for (uint32_t y = 0; y < kVgaHeight; ++y) {
        uint8_t* row = vgaFrame.pixels + y * kVgaWidth;
        for (uint32_t x = 0; x < kVgaWidth; ++x) {
            const bool border = x < 4 || y < 4 || x >= kVgaWidth - 4 || y >= kVgaHeight - 4;
            uint8_t index = uint8_t((x + y * 2) * 254 / (kVgaWidth + kVgaHeight * 2));
            if (border)
                index = borderColour;
            else if (x >= barX && x < barX + 8)
                index = barColour;
            row[x] = index;
        }
    }

    // Rows 8 to 11 from column 8: 300 pixels at full volume, none when silent.
    for (uint32_t y = 8; y < 12; ++y)
        for (uint32_t x = 8; x < 8 + 3 * volumePercent && x < kVgaWidth - 8; ++x)
            vgaFrame.pixels[y * kVgaWidth + x] = borderColour;

    // Five pixels per row of the pattern: 64 rows span the width.
    if (musicSync != kNoMusicSync) {
        const uint32_t musicRow = musicSync >> 24;
        for (uint32_t y = kVgaHeight - 4; y < kVgaHeight; ++y)
            for (uint32_t x = musicRow * 5; x < musicRow * 5 + 5 && x < kVgaWidth; ++x)
                vgaFrame.pixels[y * kVgaWidth + x] = barColour;
    }
}

// When a file "dpi-change" holding a DPI appears in the current folder, sends the main window
// WM_DPICHANGED as Windows does when the window moves to a monitor of that scale: the suggested
// rectangle keeps the window's place and frame and scales its client area from 96 DPI. The file
// is removed, so each file makes one change.
void announceDpiChangeWhenAsked()
{
    FILE* request = std::fopen("dpi-change", "rb");
    if (!request)
        return;
    unsigned int dpi = 0;
    const bool read = std::fscanf(request, "%u", &dpi) == 1;
    std::fclose(request);
    DeleteFileA("dpi-change");
    if (!read || dpi < 96 || dpi > 480)
        return;
    const HWND window = hostState.mainWindow;
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const LONG frameWidth = (outer.right - outer.left) - client.right;
    const LONG frameHeight = (outer.bottom - outer.top) - client.bottom;
    RECT suggested = {outer.left, outer.top, outer.left + frameWidth + MulDiv(client.right, int(dpi), 96),
                      outer.top + frameHeight + MulDiv(client.bottom, int(dpi), 96)};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));
}

} // namespace

DWORD WINAPI productionThreadMain(LPVOID)
{
    beginFramePacing();
    resetVgaFrame();
    std::memset(vgaFrame.pixels, 0, sizeof vgaFrame.pixels);
    if (!playbackStart()) {
        setFlag(demoControl.exitCode, 1);
        endProductionThread();
    }
    const uint32_t start = runTimeMs();
    uint32_t frame = 0;
    while (runTimeMs() - start < patternMs) {
        drawTestPattern(runTimeMs() - start, frame++, musicSyncValue(),
                        deviceVolumePercent.load(std::memory_order_relaxed));
        announceDpiChangeWhenAsked();
        waitRetrace();
    }
    endProductionThread();
}
