// test_pattern.cpp -- the built-in moving picture.
#include "demo/timeline/test_pattern.h"

#include "audio/soundtrack/soundtrack.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"

namespace {

constexpr uint8_t kBorderColour = 255; // kept white; the gradient uses 0..254
constexpr uint8_t kBarColour = 254;    // kept black

// A 6-bit level on a triangle wave of period 256: 0 up to 63 and back, as a VGA DAC holds it.
uint8_t triangleLevel(uint32_t phase)
{
    phase &= 255;
    const uint32_t up = phase < 128 ? phase : 255 - phase;
    return uint8_t(up >> 1); // 0..63
}

} // namespace

void drawTestPattern(uint32_t timeMs, uint32_t frame, uint32_t musicSync)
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
        vgaFrame.dac[kBorderColour][c] = 63 * 4;
        vgaFrame.dac[kBarColour][c] = 0;
    }
    refreshVgaColours(0, 256);

    const uint32_t barX = frame % kVgaWidth;
    for (uint32_t y = 0; y < kVgaHeight; ++y) {
        uint8_t* row = vgaFrame.pixels + y * kVgaWidth;
        for (uint32_t x = 0; x < kVgaWidth; ++x) {
            const bool border = x < 4 || y < 4 || x >= kVgaWidth - 4 || y >= kVgaHeight - 4;
            uint8_t index = uint8_t((x + y * 2) * 254 / (kVgaWidth + kVgaHeight * 2));
            if (border)
                index = kBorderColour;
            else if (x >= barX && x < barX + 8)
                index = kBarColour;
            row[x] = index;
        }
    }

    // Five pixels per row of the pattern: 64 rows span the width.
    if (musicSync != kNoMusicSync) {
        const uint32_t musicRow = musicSync >> 24;
        for (uint32_t y = kVgaHeight - 4; y < kVgaHeight; ++y)
            for (uint32_t x = musicRow * 5; x < musicRow * 5 + 5 && x < kVgaWidth; ++x)
                vgaFrame.pixels[y * kVgaWidth + x] = kBarColour;
    }
}

void playTestPattern()
{
    const uint32_t start = runTimeMs();
    uint32_t frame = 0;
    while (runTimeMs() - start < kTestPatternMs) {
        drawTestPattern(runTimeMs() - start, frame++, musicSyncValue());
        waitRetrace();
    }
}
