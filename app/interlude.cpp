// interlude.cpp -- drawing the text-mode screen and deciding, tick by tick, what comes next.
#include "app/interlude.h"

#include <cstring>

InterludeScreen interludeScreen;

const uint32_t textModePalette[kTextModeColours] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// One byte per glyph row, the leftmost pixel in the high bit; glyphs follow each other in
// character code order.
const uint8_t textModeFont[256 * kTextCellHeight] = {
#include "vga_font.inc"
};

namespace {

constexpr uint32_t kCursorCell = kInterludePromptLength; // the cell after the prompt
constexpr uint32_t kUnderlineFirstRow = 13;               // the underline is rows 13 and 14
constexpr uint32_t kUnderlineRows = 2;

} // namespace

// Writes palette indices, not colours: the low four bits of attribute for set pixels, the high
// four for the rest. Cells count left to right, then down. The cell is not range-checked, so
// callers must keep it on the screen.
void drawTextCell(uint8_t code, uint8_t attribute, uint32_t cell)
{
    const uint8_t foreground = attribute & 0x0F;
    const uint8_t background = attribute >> 4;
    const uint8_t* glyph = textModeFont + uint32_t(code) * kTextCellHeight;
    uint8_t* row = interludeScreen.pixels + (cell / kTextColumns) * kTextCellHeight * kTextScreenWidth +
                   (cell % kTextColumns) * kTextCellWidth;
    for (uint32_t y = 0; y < kTextCellHeight; ++y, row += kTextScreenWidth)
        for (uint32_t x = 0; x < kTextCellWidth; ++x)
            row[x] = (glyph[y] & (0x80u >> x)) ? foreground : background;
}

// Keeps the pixels pointer for all later drawing, so the buffer must hold kTextScreenBytes and
// outlive the screen's use.
void startInterludeScreen(uint8_t* pixels, uint32_t nowMs)
{
    interludeScreen.pixels = pixels;
    std::memset(pixels, 0, kTextScreenBytes);
    for (uint32_t i = 0; i < kInterludePromptLength; ++i)
        drawTextCell(uint8_t(kInterludePrompt[i]), kLightGreyOnBlack, i);
    interludeScreen.startMs = nowMs;
    interludeScreen.typedCount = 0;
    // Matches neither phase 0 nor 1, so the refresh below is sure to draw the cursor.
    interludeScreen.blinkPhase = -1;
    refreshInterludeCursor(nowMs);
}

void refreshInterludeCursor(uint32_t nowMs)
{
    InterludeScreen& s = interludeScreen;
    // Shown for the first 500 ms, then hidden and shown in turn, measured from the start.
    const int32_t phase = ((nowMs - s.startMs) / kInterludeBlinkMs) % 2 == 0 ? 1 : 0;
    if (phase == s.blinkPhase)
        return;
    s.blinkPhase = phase;
    const uint32_t cell = kCursorCell + s.typedCount;
    // Blanking the cell removes the old underline; in the hidden phase that is all there is to do.
    drawTextCell(' ', kLightGreyOnBlack, cell);
    if (phase == 0)
        return;
    uint8_t* row = s.pixels + (cell / kTextColumns) * kTextCellHeight * kTextScreenWidth +
                   kUnderlineFirstRow * kTextScreenWidth + (cell % kTextColumns) * kTextCellWidth;
    for (uint32_t y = 0; y < kUnderlineRows; ++y, row += kTextScreenWidth)
        std::memset(row, kLightGreyOnBlack & 0x0F, kTextCellWidth);
}

// Until the wait is over only the clock counts; a quit request is answered after it.
InterludeTick stepInterlude(uint32_t nowMs, bool loopDemo, bool quitRequested)
{
    InterludeScreen& s = interludeScreen;
    const uint32_t elapsed = nowMs - s.startMs; // unsigned: right across a wrap of the clock
    if (elapsed < kInterludeWaitMs)
        return InterludeContinue;
    if (!loopDemo || quitRequested)
        return InterludeQuit;
    // The + 1 brings the first letter as soon as the wait ends, the second one kInterludeLetterMs
    // later.
    uint32_t typed = (elapsed - kInterludeWaitMs) / kInterludeLetterMs + 1;
    if (typed > kInterludeTypedLength)
        typed = kInterludeTypedLength;
    if (typed != s.typedCount) {
        // Redraws from the first letter, so a late tick that skips several leaves no gap, and the
        // old cursor's underline is overwritten.
        for (uint32_t i = 0; i < typed; ++i)
            drawTextCell(uint8_t(kInterludeTypedName[i]), kLightGreyOnBlack, kCursorCell + i);
        s.typedCount = typed;
        // The cursor has moved, so it must be drawn even if its phase is unchanged. typedCount is
        // set first because the refresh takes the cell from it.
        s.blinkPhase = -1;
        refreshInterludeCursor(nowMs);
    }
    return elapsed >= kInterludeRestartMs ? InterludeRestart : InterludeContinue;
}

// Drops the pointer to the caller's buffer without releasing it; startInterludeScreen must run
// before anything is drawn again.
void forgetInterludeScreen()
{
    interludeScreen = InterludeScreen{};
}
