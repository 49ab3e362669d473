// window_geometry.cpp -- DPI scaling of the window sizes, and the full-screen rectangle.
#include "app/window_geometry.h"

namespace {

constexpr uint32_t kSourceWidth = 320;
constexpr uint32_t kSourceHeight = 200;
constexpr uint32_t kSourceHeight4x3 = 240;

uint32_t knownDpi(uint32_t dpi)
{
    return dpi ? dpi : kBaseDpi;
}

// a x b / c to the nearest integer; 64 bits, so no size of a real screen overflows.
uint32_t mulDivRounded(uint32_t a, uint32_t b, uint32_t c)
{
    return uint32_t((uint64_t(a) * b + c / 2) / c);
}

} // namespace

uint32_t scaleForDpi(uint32_t logical, uint32_t dpi)
{
    return mulDivRounded(logical, knownDpi(dpi), kBaseDpi);
}

uint32_t unscaleForDpi(uint32_t physical, uint32_t dpi)
{
    return mulDivRounded(physical, kBaseDpi, knownDpi(dpi));
}

ClientSize scaledClientSize(uint32_t n, bool aspect4x3, uint32_t dpi)
{
    const uint32_t height = aspect4x3 ? kSourceHeight4x3 : kSourceHeight;
    return {scaleForDpi(kSourceWidth * n, dpi), scaleForDpi(height * n, dpi)};
}

WindowPlacement coverMonitor(const ScreenRect& monitor)
{
    return {monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top};
}
