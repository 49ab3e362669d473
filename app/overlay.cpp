// overlay.cpp -- the panel's statistics, texts, font size and layout.
#include "app/overlay.h"

#include "app/window_geometry.h"

#include <cstdio>
#include <cstring>

namespace {

// n / d rounded to the nearest integer, ties to even; exact for any 64-bit factors.
uint32_t roundedQuotient(unsigned __int128 n, unsigned __int128 d)
{
    // The divisor must not be 0. For 5 / 2, q is 2 and twice the remainder equals d: a tie, and
    // the even 2 stays. For 7 / 2, q is 3, also a tie, and the odd 3 becomes 4.
    unsigned __int128 q = n / d;
    const unsigned __int128 twiceRemainder = (n % d) * 2;
    if (twiceRemainder > d || (twiceRemainder == d && (q & 1)))
        ++q;
    // Results too large for 32 bits stick at the maximum instead of wrapping to a small number.
    return q > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(q);
}

// The order must match OverlayInputs::effects, because composeOverlayText pairs label and switch
// by index.
constexpr const char* kEffectLabels[kOverlayEffectCount] = {
    "[L] Scanlines", "[C] CRT distortion", "[G] Phosphor glow", "[R] RGB mask",
    "[V] Persistence", "[H] Chromatic", "[B] Color bleed", "[O] Bloom",
};

// Appends more to a line, cut at the line's length.
void appendToLine(char* line, const char* more)
{
    // The line must already be terminated. At most 63 characters are kept, leaving room for the
    // final zero.
    size_t used = std::strlen(line);
    while (*more && used + 1 < kOverlayLineChars)
        line[used++] = *more++;
    line[used] = '\0';
}

const char* onOff(bool on)
{
    return on ? "ON" : "OFF";
}

} // namespace

void resetFrameStatistics(FrameStatistics& stats)
{
    // The counter frequency and the half-second length are kept, so they need not be read again
    // after a reset.
    stats.statsStarted = 0;
    stats.statsValid = 0;
    stats.framesInWindow = 0;
    stats.fpsTenths = 0;
    stats.msTenths = 0;
}

void setStatisticsFrequency(FrameStatistics& stats, uint64_t frequency)
{
    stats.counterFrequency = frequency;
    stats.halfSecondTicks = frequency >> 1;
}

void countPresent(FrameStatistics& stats, uint64_t now)
{
    // The first present only marks the start and is not counted: each later one closes one frame
    // interval, so the count matches the time elapsed.
    if (!stats.statsStarted) {
        stats.statsStarted = 1;
        stats.framesInWindow = 0;
        stats.windowStart = now;
        return;
    }
    ++stats.framesInWindow;
    const uint64_t elapsed = now - stats.windowStart;
    // A window closes on a present, so it usually runs a little over half a second. The test for 0
    // protects the division below when halfSecondTicks is 0.
    if (elapsed < stats.halfSecondTicks || elapsed == 0)
        return;
    using Wide = unsigned __int128;
    // 30 frames in 5,000,000 ticks at 10 MHz give 30 * 10 * 10,000,000 / 5,000,000 = 600, shown as
    // 60.0 FPS. The wide type keeps the products from overflowing.
    stats.fpsTenths = roundedQuotient(Wide(stats.framesInWindow) * 10 * stats.counterFrequency, elapsed);
    // The same window gives 166.67, rounded to 167 and shown as 16.7 ms. framesInWindow is at
    // least 1 here, so the divisor is not 0 once the frequency is set.
    stats.msTenths = roundedQuotient(Wide(elapsed) * 10000, Wide(stats.counterFrequency) * stats.framesInWindow);
    stats.statsValid = 1;
    stats.framesInWindow = 0;
    // The present that ends one window starts the next, so no interval is lost between them.
    stats.windowStart = now;
}

void composeOverlayText(const OverlayInputs& in, OverlayText& text)
{
    const FrameStatistics* stats = in.stats;
    if (in.paused)
        std::snprintf(text.lineA, sizeof text.lineA, "Paused");
    else if (stats && stats->statsValid)
        std::snprintf(text.lineA, sizeof text.lineA, "%u.%u FPS (%u.%u ms/frame)", stats->fpsTenths / 10,
                      stats->fpsTenths % 10, stats->msTenths / 10, stats->msTenths % 10);
    else
        std::snprintf(text.lineA, sizeof text.lineA, "--.- FPS (--.- ms/frame)");
    appendToLine(text.lineA, " [");
    appendToLine(text.lineA, in.syncName);
    appendToLine(text.lineA, "]");

    // Hundredths truncated: the meter's microseconds are shown, not rounded up.
    if (in.workValid)
        std::snprintf(text.lineB, sizeof text.lineB, "Render work: %u.%02u ms/frame", in.workMicroseconds / 1000,
                      in.workMicroseconds % 1000 / 10);
    else
        std::snprintf(text.lineB, sizeof text.lineB, "Render work: --.-- ms/frame");
    std::snprintf(text.lineC, sizeof text.lineC, "%s", in.rendererName);
    std::snprintf(text.lineD, sizeof text.lineD, "%s", in.crtStatus);

    std::snprintf(text.effectLines[0], kOverlayLineChars, "%s: %s", "[Space] CRT filters", onOff(in.crtEnabled));
    // This count is also the index of the next free line, where the scene line goes; the array has
    // one row beyond the nine for it.
    text.effectLineCount = in.crtEnabled ? kOverlayMaxEffectLines : 1;
    if (in.crtEnabled)
        for (uint32_t i = 0; i < kOverlayEffectCount; ++i)
            std::snprintf(text.effectLines[1 + i], kOverlayLineChars, "%s: %s", kEffectLabels[i], onOff(in.effects[i]));
    // Last, so that the effect lines keep their places: the scene and the time in the production.
    if (in.sceneName) {
        // 754,360 ms gives 754 seconds, shown as 12:34.3; the tenths are truncated.
        const uint32_t seconds = in.productionMs / 1000;
        std::snprintf(text.effectLines[text.effectLineCount++], kOverlayLineChars, "Scene: %s %u:%02u.%u",
                      in.sceneName, seconds / 60, seconds % 60, in.productionMs % 1000 / 100);
    }
}

uint32_t overlayFontSize(uint32_t width, uint32_t height, uint32_t effectLineCount, uint32_t lineALength)
{
    // For 320 x 200 with 10 effect lines and 32 characters in line A, the size starts at 16. The
    // height allows 180 / 14 = 12, less 2, times 4/5, which is 8; the width allows 1460 / 96 = 15.
    // The result is 8.
    uint32_t size = height / 60;
    if (size < 16)
        size = 16;
    if (size > 36)
        size = 36;

    // All lines with their gaps must fit the height.
    uint32_t byHeight = height > 20 ? (height - 20) / (effectLineCount + 4) : 0;
    // Takes off the gap that layoutOverlay leaves after each line. The values are unsigned, so a
    // plain subtraction would wrap on a tiny height.
    byHeight = byHeight > 2 ? byHeight - 2 : 0;
    byHeight = byHeight * 4 / 5;
    if (byHeight < 8)
        byHeight = 8;
    if (byHeight < size)
        size = byHeight;

    // Line A, the longest usually, must fit the width (a character is about 3/5 of the height).
    const uint32_t room = width > 28 ? width - 28 : 0;
    // An empty line A counts as one character, which keeps the divisor above 0.
    uint32_t byWidth = room * 5 / (3 * (lineALength ? lineALength : 1));
    if (byWidth < 8)
        byWidth = 8;
    if (byWidth < size)
        size = byWidth;
    return size;
}

OverlayLayout layoutOverlay(int32_t width, int32_t height, OverlayExtent a, OverlayExtent b, OverlayExtent c,
                            OverlayExtent d, int32_t widestEffect, int32_t lastEffectHeight,
                            uint32_t effectLineCount, uint32_t dpi)
{
    // Only the fixed margins and gaps are scaled; the measured extents are already in physical
    // pixels.
    const auto scaled = [dpi](uint32_t logical) { return int32_t(scaleForDpi(logical, dpi)); };
    const int32_t gap = scaled(2);
    int32_t widest = widestEffect;
    const OverlayExtent lines[] = {a, b, c, d};
    for (const OverlayExtent& line : lines)
        if (line.width > widest)
            widest = line.width;
    OverlayLayout layout;
    layout.right = width - scaled(8);
    layout.top = scaled(8);
    // At 96 dpi, a width of 640 and a widest line of 200 give left 420, right 632 and textX 426.
    // The text ends at 626, so 6 pixels stay free on both sides.
    layout.left = width - widest - scaled(20);
    if (layout.left < 0)
        layout.left = 0;
    layout.textX = layout.left + scaled(6);
    layout.yA = scaled(12);
    layout.yB = layout.yA + a.height + gap;
    layout.yC = layout.yB + b.height + gap;
    layout.yD = layout.yC + c.height + gap;
    layout.yEffects = layout.yD + d.height + gap;
    // One step serves all effect lines, which relies on their sharing one font and so one height.
    layout.lineStep = lastEffectHeight + gap;
    layout.bottom = layout.yEffects + int32_t(effectLineCount) * layout.lineStep + scaled(4);
    // When the lines do not fit, the panel ends at the client area's edge and the drawing clips
    // the rest.
    if (layout.bottom > height)
        layout.bottom = height;
    return layout;
}
