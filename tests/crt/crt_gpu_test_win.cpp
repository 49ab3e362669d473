// crt_gpu_test_win.cpp -- the CRT chain on a real Direct3D 11 device against the CPU reference,
// bit for bit: every combination of the effect switches, several source and output sizes,
// other tunings, and a sequence of frames with persistence.
//
// Run under Wine on Xvfb (llvmpipe), see tests/crt/CMakeLists.txt. Exit code 0 when every case
// matches, 1 otherwise, 2 when there is no hardware device.
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/crt/crt_preparation.h"
#include "render/crt/crt_reference.h"
#include "render/settings/crt_settings.h"
#include "tests/crt/crt_gpu_comparison_win.h"
#include "tests/crt/crt_gpu_test_host_win.h"
#include "tests/crt/crt_test_pictures.h"

namespace {

// Runs the CRT chain on a real device in groups of cases; frameMatches compares each frame with
// the CPU reference and check records the outcome under a name. main creates the device and the
// pictures, runs the groups in turn and then releases everything. The groups share crtSettings and
// crtGpuTestHost. The first two rely on the default tunings set in main, while the later ones
// reset the settings before they start.
void everySwitchCombination(const TestPicture& demo)
{
    char name[128];
    // Bit 0 of geometry is scanlines and bit 1 is distortion, so 3 means both; with the 64 switch
    // masks this makes 256 cases.
    for (uint32_t geometry = 0; geometry < 4; ++geometry) {
        for (uint32_t switches = 0; switches < 64; ++switches) {
            setSwitches(switches, geometry & 1, geometry >> 1);
            // Beyond twice the source size, so the phosphor mask takes effect.
            std::snprintf(name, sizeof name, "switches %02X scanlines %u distortion %u at 700x450", switches,
                          geometry & 1, geometry >> 1);
            // 700 is 60 beyond 2 x 320 and 450 is 50 beyond 2 x 200. Both directions have to pass
            // twice the source size, or the mask gain stays at 256.
            check(frameMatches(demo, 700, 450, false, 0), name);
        }
    }
}

void sourceAndOutputSizes(const TestPicture& demo, const TestPicture& interlude)
{
    struct Size {
        uint32_t ow, oh;
    };
    char name[128];
    for (uint32_t allOn = 0; allOn < 2; ++allOn) {
        setSwitches(allOn ? 63 : 0, allOn, allOn);
        // The sources alternate, so the buffers are made again every case.
        for (const TestPicture* picture : {&demo, &interlude}) {
            const uint32_t sw = picture->width;
            const uint32_t sh = picture->height;
            // The third size is no whole multiple of the source: 320x200 gives 515x341 and 640x400
            // gives 1027x681. Neither divides by the 32x8 groups of the final pass, so the last
            // column and row of groups are only partly filled.
            const Size sizes[] = {{sw, sh}, {2 * sw, 2 * sh}, {sw * 8 / 5 + 3, sh * 17 / 10 + 1}, {1920, 1080}};
            for (const Size& size : sizes) {
                std::snprintf(name, sizeof name, "%ux%u to %ux%u, effects %s", sw, sh, size.ow, size.oh,
                              allOn ? "on" : "off");
                check(frameMatches(*picture, size.ow, size.oh, false, 0), name);
            }
        }
    }
}

void otherTunings(const TestPicture& demo)
{
    struct Tuning {
        const char* name;
        void (*apply)();
    };
    const Tuning tunings[] = {
        {"strongest", [] {
             crtSettings.BloomThreshold = 0;
             crtSettings.BloomStrengthPercent = 100;
             crtSettings.GlowThreshold = 0;
             crtSettings.GlowStrengthPercent = 100;
             // The centre weight is 16 - 2 x side, so 8 leaves it at 0 and a larger side weight
             // would make it negative.
             crtSettings.BleedingSideWeight = 8;
             crtSettings.ChromaticStrengthPercent = 150;
             crtSettings.MaskStrength256 = 128;
             crtSettings.CurvaturePermille = 100;
             crtSettings.VignettePermille = 100;
             crtSettings.ScanlineBrightnessPermille = 500;
             crtSettings.ScanlineContrastPermille = 250;
         }},
        {"weakest", [] {
             crtSettings.BloomThreshold = 255;
             crtSettings.BloomStrengthPercent = 0;
             crtSettings.GlowThreshold = 255;
             crtSettings.GlowStrengthPercent = 0;
             crtSettings.BleedingSideWeight = 0;
             crtSettings.ChromaticStrengthPercent = 0;
             crtSettings.MaskStrength256 = 0;
             crtSettings.CurvaturePermille = 0;
             crtSettings.VignettePermille = 0;
             crtSettings.ScanlineBrightnessPermille = 1000;
             crtSettings.ScanlineContrastPermille = 0;
         }},
    };
    for (const Tuning& tuning : tunings) {
        // Starting from the defaults keeps one tuning from leaking into the next. applyCrtSettings
        // follows the edits so that the derived values match them, and the switches come after the
        // reset, which would overwrite them.
        crtSettings = CrtSettings{};
        tuning.apply();
        applyCrtSettings();
        setSwitches(63, true, true);
        check(frameMatches(demo, 1280, 960, false, 0), tuning.name);
    }
    crtSettings = CrtSettings{};
    applyCrtSettings();
}

void persistenceSequence(const TestPicture& first)
{
    crtSettings = CrtSettings{};
    applyCrtSettings();
    setSwitches(63, true, true);
    struct Step {
        uint32_t advanceMs;
        bool paused;
        uint32_t runCount;
    };
    // Frames 4 and 5 are paused, and frame 6, the first after the pause, still holds the trail.
    // Frame 8 comes 2000 ms later, long enough to drop it, and frame 10 has a new run count, which
    // starts the history again.
    const Step steps[] = {
        {0, false, 1},  {14, false, 1}, {14, false, 1}, {15, false, 1}, {14, true, 1}, {14, true, 1},
        {14, false, 1}, {14, false, 1}, {2000, false, 1}, {14, false, 1}, {14, false, 2}, {14, false, 2},
    };
    TestPicture picture = first;
    char name[96];
    uint32_t frameNumber = 0;
    for (const Step& step : steps) {
        crtGpuTestHost.clockMs += step.advanceMs;
        drawMovingSprite(picture, frameNumber);
        std::snprintf(name, sizeof name, "persistence frame %u", frameNumber);
        // The order of the steps matters, because each frame is blended with the history the one
        // before it left.
        check(frameMatches(picture, 960, 600, step.paused, step.runCount), name);
        ++frameNumber;
    }
}

void missingDevice(const TestPicture& demo)
{
    crtSettings = CrtSettings{};
    applyCrtSettings();
    crtGpuTestHost.hideDevice = true;
    const uint32_t reportsBefore = crtGpuTestHost.failureReports;
    const bool ran = renderCrtFrame(demo.pixels.data(), demo.palette, demo.width, demo.height, demo.pitch, 640,
                                    400, false, 0);
    check(!ran && !crtLastRunOk() && crtGpuTestHost.failureReports == reportsBefore + 1,
          "no device: the run fails and is reported once");
    crtGpuTestHost.hideDevice = false;
    // No release is needed first: unlike the failure in failureLatches, a missing device does not
    // block later runs.
    check(frameMatches(demo, 640, 400, false, 0), "the device back: runs again");
}

// A resource that cannot be made latches the failure until the resources are released.
void failureLatches(const TestPicture& demo)
{
    crtSettings = CrtSettings{};
    applyCrtSettings();
    CrtFrame frame;
    check(prepareCrtFrame(demo.pixels.data(), demo.palette, demo.width, demo.height, demo.pitch, 640, 400, false,
                          0, &frame),
          "a good frame to start from");
    const uint32_t reportsBefore = crtGpuTestHost.failureReports;
    const uint32_t shortagesBefore = crtGpuTestHost.outOfMemoryReports;
    // Only the output size of a prepared frame is changed, and runCrtChain is called directly,
    // because prepareCrtFrame refuses an output side above 16384.
    CrtFrame impossible = frame;
    impossible.outputWidth = 65536; // a map of 64 GiB: no buffer can hold it
    impossible.outputHeight = 65536;
    check(!runCrtChain(impossible), "a map too large for any buffer fails");
    check(crtGpuTestHost.outOfMemoryReports == shortagesBefore + 1 && crtGpuTestHost.failureReports == reportsBefore,
          "a map too large for any buffer is reported as a shortage of memory, not as a broken device");
    check(!runCrtChain(frame) && !crtLastRunOk(), "the failure is latched");
    // The shortage itself left this count alone, so the one report comes from the latched run.
    check(crtGpuTestHost.failureReports == reportsBefore + 1, "the latched run is reported");
    releaseCrtResources();
    check(frameMatches(demo, 640, 400, false, 0), "released resources are made again");

    // The largest picture the program paints: its map (16 bytes a pixel on the device) is
    // 4 GiB, one byte more than a buffer can hold.
    CrtFrame largest = frame;
    largest.outputWidth = 16384;
    largest.outputHeight = 16384;
    check(!runCrtChain(largest) && crtGpuTestHost.outOfMemoryReports == shortagesBefore + 2,
          "16384 x 16384 is reported as a shortage of memory");
    releaseCrtResources();
    check(frameMatches(demo, 640, 400, false, 0), "and the chain runs again after the release");
}

} // namespace

int main()
{
    if (!createTestDevice()) {
        std::printf("no hardware Direct3D 11 device at feature level 11.0\n");
        return 2;
    }
    // The pitch of 328 leaves 8 unused bytes after each row of 320, while the interlude's rows are
    // back to back, so both layouts are compared.
    const TestPicture demo = makeDemoLikePicture(320, 200, 328);
    const TestPicture interlude = makeDemoLikePicture(640, 400, 640);
    crtSettings = CrtSettings{};
    applyCrtSettings();

    everySwitchCombination(demo);
    sourceAndOutputSizes(demo, interlude);
    otherTunings(demo);
    persistenceSequence(demo);
    missingDevice(demo);
    failureLatches(demo);

    // The buffers of the preparation go first; releaseTestDevice then drops the CRT resources
    // before the device they were made on.
    releaseCrtBuffers();
    releaseTestDevice();
    return checksFinished("cases match the CPU reference bit for bit");
}
