// overlay.h -- the performance and status panel: its statistics, texts, font size and layout.
//
// F2 shows a small panel in the top-right corner of the picture: the presentation frame rate
// and frame time (averaged over windows of at least half a second), the demo thread's own work
// per frame, the renderer and CRT status, and each CRT effect with the key that toggles it.
// Everything here is arithmetic and text; overlay_win.h measures and draws with GDI.
#pragma once

#include <cstdint>

constexpr uint32_t kOverlayLineChars = 64;   // each line, terminator included
constexpr uint32_t kOverlayEffectCount = 8;
constexpr uint32_t kOverlayMaxEffectLines = 1 + kOverlayEffectCount;

// Presents counted over windows of at least half a second of the performance counter.
struct FrameStatistics {
    uint64_t counterFrequency = 0; // ticks per second; 0 until first read
    uint64_t halfSecondTicks = 0;
    uint64_t windowStart = 0;      // counter at the start of the current window
    uint32_t statsStarted = 0;     // a window has been started
    uint32_t framesInWindow = 0;
    uint32_t fpsTenths = 0;        // last frame rate, tenths of a frame per second
    uint32_t msTenths = 0;         // last mean frame time, tenths of a millisecond
    uint32_t statsValid = 0;       // fpsTenths and msTenths hold a result
};

// Discards the running window and the last result.
void resetFrameStatistics(FrameStatistics& stats);

// Sets the counter frequency (on first use; frequency is never 0).
void setStatisticsFrequency(FrameStatistics& stats, uint64_t frequency);

// Counts one present at counter value now. The first call only starts a window; once a window
// spans half a second, both results are computed from it, each rounded to the nearest tenth
// (ties to even), and a new window starts.
void countPresent(FrameStatistics& stats, uint64_t now);

// What the panel shows, gathered from the rest of the program.
struct OverlayInputs {
    bool paused = false;
    const FrameStatistics* stats = nullptr;
    const char* syncName = "";       // "VRR", "VSync", ...
    const char* rendererName = "";
    const char* crtStatus = "";
    bool crtEnabled = false;
    bool effects[kOverlayEffectCount] = {}; // in the order of the panel's effect lines
    bool workValid = false;
    uint32_t workMicroseconds = 0;   // the demo thread's mean work per frame
    const char* sceneName = nullptr; // the scene playing; null: no scene line (the interlude)
    uint32_t productionMs = 0;       // the time in the production of the frame shown
};

struct OverlayText {
    char lineA[kOverlayLineChars];   // frame rate and frame time, or "Paused"; sync mode
    char lineB[kOverlayLineChars];   // render work
    char lineC[kOverlayLineChars];   // renderer
    char lineD[kOverlayLineChars];   // CRT status
    char effectLines[kOverlayMaxEffectLines + 1][kOverlayLineChars];
    uint32_t effectLineCount;        // 1 with the CRT filters off, else 9; one more for a scene line
};

void composeOverlayText(const OverlayInputs& inputs, OverlayText& text);

// Pixel height of the panel's font for a client area of width x height: about a sixtieth of the
// height (16 to 36), smaller when the lines would not fit the height or line A the width, never
// below 8.
uint32_t overlayFontSize(uint32_t width, uint32_t height, uint32_t effectLineCount, uint32_t lineALength);

struct OverlayExtent {
    int32_t width;
    int32_t height;
};

// Where the panel and its lines go, from the measured lines.
struct OverlayLayout {
    int32_t left, top, right, bottom; // the panel
    int32_t textX;
    int32_t yA, yB, yC, yD, yEffects; // top edges of the lines
    int32_t lineStep;                 // between effect lines
};

// a, b, c, d: the measured lines; widestEffect: the widest effect line; lastEffect: the height of
// the last one. The margins and gaps are logical pixels, scaled by dpi (96 at 100 %).
OverlayLayout layoutOverlay(int32_t width, int32_t height, OverlayExtent a, OverlayExtent b, OverlayExtent c,
                            OverlayExtent d, int32_t widestEffect, int32_t lastEffectHeight,
                            uint32_t effectLineCount, uint32_t dpi);
