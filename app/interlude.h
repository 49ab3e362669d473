// interlude.h -- the text-mode screen shown between runs: a DOS prompt with a blinking cursor.
//
// When a run ends, the screen shows what a PC showed after a demo returned to DOS: an 80 x 25
// text screen (640 x 400 pixels, 8 x 16 cells, one palette index per pixel) with the prompt
// "C:\NIMB\RELEASES\FENN>" and a blinking underline cursor. With looping on, "fenn" is typed
// at the prompt from 5 s on, one letter every 100 ms, and the production starts again at 5.7 s;
// otherwise the program ends at 5 s.
//
// Platform-free so that the paint and the recording read the same pixels; the Windows side
// (interlude_win.h) owns the bitmap the pixels live in and the clock. User interface thread only.
#pragma once

#include <cstdint>

constexpr uint32_t kTextScreenWidth = 640;
constexpr uint32_t kTextScreenHeight = 400;
constexpr uint32_t kTextScreenBytes = kTextScreenWidth * kTextScreenHeight;
constexpr uint32_t kTextColumns = 80;
constexpr uint32_t kTextCellWidth = 8;
constexpr uint32_t kTextCellHeight = 16;
constexpr uint32_t kTextModeColours = 16;
constexpr uint8_t kLightGreyOnBlack = 0x07; // background index in the high nibble

// The 16 colours of PC text modes, 0x00RRGGBB; the other 240 entries of the screen's colour
// table are black.
extern const uint32_t textModePalette[kTextModeColours];
// 256 glyphs of 16 rows in code page 437 order; bit 7 of a row is its leftmost pixel.
extern const uint8_t textModeFont[256 * kTextCellHeight];

constexpr char kInterludePrompt[] = "C:\\NIMB\\RELEASES\\FENN>";
constexpr char kInterludeTypedName[] = "fenn";
constexpr uint32_t kInterludePromptLength = sizeof kInterludePrompt - 1; // 22
constexpr uint32_t kInterludeTypedLength = sizeof kInterludeTypedName - 1; // 4
constexpr uint32_t kInterludeWaitMs = 5000;     // the prompt alone
constexpr uint32_t kInterludeLetterMs = 100;    // one typed letter every
constexpr uint32_t kInterludeRestartMs = 5700;  // the name typed, a short pause, then the new run
constexpr uint32_t kInterludeBlinkMs = 500;     // cursor shown, then hidden, for this long each

struct InterludeScreen {
    uint8_t* pixels = nullptr; // 640 x 400 palette indices, top row first; none between interludes
    uint32_t startMs = 0;      // clock when the interlude began
    uint32_t typedCount = 0;   // letters of the name shown, 0..4
    int32_t blinkPhase = -1;   // cursor as last drawn: 1 shown, 0 hidden, -1 to be redrawn
};

extern InterludeScreen interludeScreen;

enum InterludeTick { InterludeContinue = 0, InterludeQuit = 1, InterludeRestart = 2 };

// Draws glyph code into cell (column cell % 80, row cell / 80): every pixel of the cell gets
// the foreground (low nibble of attribute) or the background index (high nibble).
void drawTextCell(uint8_t code, uint8_t attribute, uint32_t cell);

// Starts an interlude on pixels (kTextScreenBytes): black screen, the prompt, the cursor shown.
void startInterludeScreen(uint8_t* pixels, uint32_t nowMs);

// Redraws the cursor cell when the blink phase at nowMs differs from the one drawn.
void refreshInterludeCursor(uint32_t nowMs);

// One tick at nowMs: go on, end the process, or restart the production.
InterludeTick stepInterlude(uint32_t nowMs, bool loopDemo, bool quitRequested);

// Forgets the pixels (their bitmap has been deleted).
void forgetInterludeScreen();
