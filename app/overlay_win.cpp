// overlay_win.cpp -- the panel's font, measuring and drawing, and its performance counter.
#include "app/overlay_win.h"

#include "app/host_win.h"
#include "app/window_geometry.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/timeline/scene_table.h"
#include "render/presenter/presenter_win.h"
#include "render/settings/crt_settings.h"

#include <cstring>

// Draws the status panel over the picture and feeds its frame statistics. drawOverlay gathers the
// program's state, has it turned into text, picks a font size, measures the lines with that font,
// lays them out and draws them. updateFrameStatistics counts presents, and the next paint shows
// the result. Both work from overlayState and return early while the panel is hidden.
OverlayState overlayState;

namespace {

constexpr COLORREF kTextColour = RGB(255, 255, 255);
constexpr COLORREF kPanelColour = RGB(16, 16, 16);

bool anyEffectOn(const CrtSettings& c)
{
    return c.Scanlines || c.Distortion || c.Glow || c.RGBMask || c.Persistence || c.ChromaticSeparation ||
           c.ColorBleeding || c.Bloom;
}

OverlayInputs gatherInputs(bool paused)
{
    const CrtSettings& c = crtSettings;
    OverlayInputs in;
    in.paused = paused;
    in.stats = &overlayState.stats;
    in.syncName = syncModeName();
    in.rendererName = rendererName();
    // With the filters on but no single effect on, the status is asked for as if the CRT were off.
    in.crtStatus = crtStatusName(c.crtEnabled && anyEffectOn(c));
    in.crtEnabled = c.crtEnabled != 0;
    // This order must match kEffectLabels in overlay.cpp, or a label would show another effect's
    // state.
    const uint32_t switches[kOverlayEffectCount] = {c.Scanlines, c.Distortion, c.Glow, c.RGBMask,
                                                    c.Persistence, c.ChromaticSeparation, c.ColorBleeding, c.Bloom};
    for (uint32_t i = 0; i < kOverlayEffectCount; ++i)
        in.effects[i] = switches[i] != 0;
    // Written by the demo thread as whole aligned words; a torn pair shows for one paint at most.
    in.workValid = renderWorkMeter.valid != 0;
    in.workMicroseconds = renderWorkMeter.averageMicroseconds;
    if (!hostState.interludeActive) {
        // Relaxed loads are enough because the values are only displayed. Stage and time are read
        // separately, so they may belong to different frames.
        in.sceneName = productionScenes[sceneOfStage(demoControl.stage.load(std::memory_order_relaxed))].name;
        in.productionMs = demoControl.productionMs.load(std::memory_order_relaxed);
    }
    return in;
}

// Keeps one font and rebuilds it only when the size changes. The height is passed negated, which
// GDI takes as the character height without internal leading, so a measured line can be taller
// than size.
void ensureOverlayFont(uint32_t size)
{
    OverlayState& o = overlayState;
    if (o.overlayFont && o.overlayFontSize == size)
        return;
    deleteOverlayFont();
    // Must follow deleteOverlayFont, which sets the stored size to 0.
    o.overlayFontSize = size;
    // A failure leaves no font: the stock fixed font stands in and creation is tried next paint.
    o.overlayFont = CreateFontA(-int(size), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, "Consolas");
}

// On failure extent is left as it was, so the caller must not use it.
bool measure(HDC dc, const char* line, OverlayExtent& extent)
{
    SIZE size;
    if (!GetTextExtentPoint32A(dc, line, int(std::strlen(line)), &size))
        return false;
    extent = {size.cx, size.cy};
    return true;
}

void drawLine(HDC dc, int32_t x, int32_t y, UINT options, const RECT& panel, const char* line)
{
    ExtTextOutA(dc, x, y, options, &panel, line, UINT(std::strlen(line)), nullptr);
}

} // namespace

void toggleOverlay()
{
    overlayState.overlayVisible = overlayState.overlayVisible ? 0 : 1;
    // Presents are not counted while the panel is hidden; without the reset, the first window
    // after showing it again would include the hidden time.
    resetFrameStatistics(overlayState.stats);
}

void setOverlayDpi(uint32_t dpi)
{
    // A dpi of 0 falls back to the base value, so the scaling does not have to deal with 0.
    overlayState.dpi = dpi ? dpi : kBaseDpi;
}

void updateFrameStatistics(bool paused)
{
    OverlayState& o = overlayState;
    if (!o.overlayVisible)
        return;
    // Dropping the window keeps the pause out of the average: the first present after it starts a
    // new one, and the panel shows dashes until that window is complete.
    if (paused) {
        o.stats.statsStarted = 0;
        o.stats.statsValid = 0;
        return;
    }
    LARGE_INTEGER value;
    // The frequency is read once, as a reset keeps it. If the read fails it stays 0, and the next
    // present tries again.
    if (o.stats.counterFrequency == 0) {
        if (!QueryPerformanceFrequency(&value) || value.QuadPart <= 0)
            return;
        setStatisticsFrequency(o.stats, uint64_t(value.QuadPart));
    }
    if (!QueryPerformanceCounter(&value))
        return;
    countPresent(o.stats, uint64_t(value.QuadPart));
}

void drawOverlay(HDC dc, int32_t width, int32_t height, bool paused)
{
    // Sized in logical pixels, drawn in physical ones: the panel keeps its size on screen at
    // every display scale.
    const uint32_t dpi = overlayState.dpi;
    const int32_t smallest = int32_t(scaleForDpi(24, dpi));
    if (!overlayState.overlayVisible || width < smallest || height < smallest)
        return;
    OverlayText text;
    composeOverlayText(gatherInputs(paused), text);
    // The size is chosen in logical pixels and scaled back for the font. At 192 dpi a client area
    // of 1280 x 800 is treated as 640 x 400; a logical size of 16 becomes a 32-pixel font.
    const uint32_t logicalSize = overlayFontSize(unscaleForDpi(uint32_t(width), dpi), unscaleForDpi(uint32_t(height), dpi),
                                                 text.effectLineCount, uint32_t(std::strlen(text.lineA)));
    ensureOverlayFont(scaleForDpi(logicalSize, dpi));

    // The saved state is restored on each way out below, which also deselects the font: GDI should
    // not be asked to delete a font still selected into a device context, as a later size change
    // would do.
    const int saved = SaveDC(dc);
    if (!saved)
        return;
    SelectObject(dc, overlayState.overlayFont ? HGDIOBJ(overlayState.overlayFont) : GetStockObject(ANSI_FIXED_FONT));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, kTextColour);
    SetBkColor(dc, kPanelColour);
    SetBkMode(dc, OPAQUE);

    OverlayExtent a, b, c, d, effect = {0, 0};
    int32_t widestEffect = 0;
    bool measured = true;
    // Stops at the first failure. After a full pass, effect holds the last line's extent, whose
    // height becomes the line step.
    for (uint32_t i = 0; i < text.effectLineCount && measured; ++i) {
        measured = measure(dc, text.effectLines[i], effect);
        if (effect.width > widestEffect)
            widestEffect = effect.width;
    }
    measured = measured && measure(dc, text.lineB, b) && measure(dc, text.lineD, d) && measure(dc, text.lineC, c) &&
               measure(dc, text.lineA, a);
    // Some extents may be unset at this point, so the panel is left out of this paint rather than
    // laid out from them.
    if (!measured) {
        RestoreDC(dc, saved);
        return;
    }

    const OverlayLayout at = layoutOverlay(width, height, a, b, c, d, widestEffect, effect.height,
                                           text.effectLineCount, dpi);
    const RECT panel = {at.left, at.top, at.right, at.bottom};
    // The first line also fills the whole panel with the background colour.
    drawLine(dc, at.textX, at.yA, ETO_OPAQUE | ETO_CLIPPED, panel, text.lineA);
    // The remaining lines must come after line A, whose opaque fill would cover them.
    drawLine(dc, at.textX, at.yB, ETO_CLIPPED, panel, text.lineB);
    drawLine(dc, at.textX, at.yC, ETO_CLIPPED, panel, text.lineC);
    drawLine(dc, at.textX, at.yD, ETO_CLIPPED, panel, text.lineD);
    for (uint32_t i = 0; i < text.effectLineCount; ++i)
        drawLine(dc, at.textX, at.yEffects + int32_t(i) * at.lineStep, ETO_CLIPPED, panel, text.effectLines[i]);
    RestoreDC(dc, saved);
}

void deleteOverlayFont()
{
    if (overlayState.overlayFont)
        DeleteObject(overlayState.overlayFont);
    // Clearing the handle makes a second call harmless and lets ensureOverlayFont create a new
    // font on the next paint.
    overlayState.overlayFont = nullptr;
    overlayState.overlayFontSize = 0;
}
