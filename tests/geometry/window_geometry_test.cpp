// window_geometry_test.cpp -- window sizes at the usual display scales, and full screen on
// monitors anywhere on the desktop.
#include "app/window_geometry.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    uint32_t dpi;
    uint32_t n;
    bool aspect4x3;
    uint32_t width, height;
};

// The scales Windows offers (100 % to 250 %), the two sizes, both aspects; and two odd scales
// whose sizes fall between pixels.
const SizeCase kSizeCases[] = {
    {96, 1, true, 320, 240},   {96, 1, false, 320, 200},  {96, 2, true, 640, 480},   {96, 2, false, 640, 400},
    {120, 1, true, 400, 300},  {120, 1, false, 400, 250}, {120, 2, true, 800, 600},  {120, 2, false, 800, 500},
    {144, 1, true, 480, 360},  {144, 1, false, 480, 300}, {144, 2, true, 960, 720},  {144, 2, false, 960, 600},
    {192, 1, true, 640, 480},  {192, 1, false, 640, 400}, {192, 2, true, 1280, 960}, {192, 2, false, 1280, 800},
    {240, 1, true, 800, 600},  {240, 1, false, 800, 500}, {240, 2, true, 1600, 1200}, {240, 2, false, 1600, 1000},
    // 110 DPI: 366.67 x 275 and 366.67 x 229.17 round to the nearest pixel; the double size is
    // the logical 640 scaled, not twice a rounded width.
    {110, 1, true, 367, 275},  {110, 1, false, 367, 229}, {110, 2, false, 733, 458},
    // 175 % (168 DPI) and 0, an unknown DPI, which counts as 100 %.
    {168, 1, true, 560, 420},  {0, 1, true, 320, 240},
};

TEST(WindowGeometry, ClientSizesKeepTheirSizeOnScreenAtEveryScale)
{
    for (const SizeCase& c : kSizeCases) {
        const ClientSize size = scaledClientSize(c.n, c.aspect4x3, c.dpi);
        EXPECT_EQ(size.width, c.width) << c.dpi << " DPI, size " << c.n << ", 4:3 " << c.aspect4x3;
        EXPECT_EQ(size.height, c.height) << c.dpi << " DPI, size " << c.n << ", 4:3 " << c.aspect4x3;
    }
}

TEST(WindowGeometry, ScalingRoundsHalvesUpAndUnscalingComesBack)
{
    EXPECT_EQ(scaleForDpi(1, 144), 2u);   // 1.5
    EXPECT_EQ(scaleForDpi(3, 120), 4u);   // 3.75
    EXPECT_EQ(scaleForDpi(5, 120), 6u);   // 6.25
    EXPECT_EQ(scaleForDpi(8, 240), 20u);
    EXPECT_EQ(unscaleForDpi(1080, 144), 720u);
    EXPECT_EQ(unscaleForDpi(1081, 144), 721u); // 720.67
    EXPECT_EQ(unscaleForDpi(2160, 240), 864u);
    EXPECT_EQ(unscaleForDpi(300, 0), 300u);
    for (uint32_t dpi : {96u, 120u, 144u, 192u, 240u})
        for (uint32_t logical : {1u, 8u, 199u, 200u, 1080u})
            EXPECT_EQ(unscaleForDpi(scaleForDpi(logical, dpi), dpi), logical) << logical << " at " << dpi;
}

struct MonitorCase {
    ScreenRect monitor;
    WindowPlacement expected;
};

const MonitorCase kMonitorCases[] = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},             // the primary monitor
    {{1920, 0, 5760, 2160}, {1920, 0, 3840, 2160}},       // a 4K monitor to its right
    {{-2560, 0, 0, 1440}, {-2560, 0, 2560, 1440}},        // left of the primary
    {{-1366, -768, 0, 0}, {-1366, -768, 1366, 768}},      // above and left, an odd width
    {{200, -1050, 1880, 0}, {200, -1050, 1680, 1050}},    // above, shifted
    {{0, 0, 320, 200}, {0, 0, 320, 200}},                 // a 320 x 200 display mode
};

TEST(WindowGeometry, FullScreenCoversExactlyTheMonitorWhereverItLies)
{
    for (const MonitorCase& c : kMonitorCases) {
        const WindowPlacement at = coverMonitor(c.monitor);
        EXPECT_EQ(at.x, c.expected.x) << c.monitor.left << "," << c.monitor.top;
        EXPECT_EQ(at.y, c.expected.y) << c.monitor.left << "," << c.monitor.top;
        EXPECT_EQ(at.width, c.expected.width) << c.monitor.left << "," << c.monitor.top;
        EXPECT_EQ(at.height, c.expected.height) << c.monitor.left << "," << c.monitor.top;
    }
}

} // namespace
