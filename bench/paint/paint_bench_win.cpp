// paint_bench_win.cpp -- time of one whole paint of the main window: the CRT chain on the
// Direct3D 11 device, its readback, the composition into the paint surface and the present
// through the swap chain, all effects on, against the CPU reference on the same frames.
//
// The paint is the program's own paintWindow() on a real window of each client size, with its
// real swap chain; this program only plays the host's part (the window, the presented frame).
// Every timed paint ends when the device has finished all of its work, present included, so a
// paint's time is what it costs before the next frame can be shown. Presents do not wait for
// the vertical refresh: the paint's cost is measured, not the display's rhythm.
//
// Prints per client size the median milliseconds and frames per second of a paint with the CRT
// chain, of a paint with the chain switched off (composition and present alone: the part the
// platform sets), and of the CPU reference chain on the same frames, and the ratio reference /
// paint (above 1: the whole paint on the GPU takes less than the reference's chain alone).
// The three run alternately so they see the same machine load.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/host_win.h"
#include "bench/bench_timing.h"
#include "bench/hand_off_picture.h"
#include "demo/frame/frame_lock.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "render/crt/crt_preparation.h"
#include "render/crt/crt_reference.h"
#include "render/paint/paint_win.h"
#include "render/presenter/presenter_win.h"
#include "render/settings/crt_settings.h"
#include "tests/crt/crt_test_pictures.h"

HostState hostState;
// No demo thread runs here: its render-work meter, which the (hidden) overlay reads, stays empty.
RenderWorkMeter renderWorkMeter;

// The clock the afterglow fades by; the program's is timeGetTime too outside recording.
uint32_t clockMs()
{
    return timeGetTime();
}

namespace {

constexpr int kRuns = 25;

// Waits until the device has run everything recorded so far, present included.
void finishDeviceWork(ID3D11Query* idle)
{
    presenter.context->End(idle);
    while (presenter.context->GetData(idle, nullptr, 0, 0) == S_FALSE)
        Sleep(1);
}

double timedPaint(HWND window, ID3D11Query* idle)
{
    const double start = nowMs();
    HDC dc = GetDC(window);
    paintWindow(dc);
    ReleaseDC(window, dc);
    finishDeviceWork(idle);
    return nowMs() - start;
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

} // namespace

int main()
{
    timeBeginPeriod(1); // as the program does: the chain's wait sleeps a millisecond at a time
    initFrameLock();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"FennPaintBench";
    RegisterClassW(&windowClass);

    crtSettings = CrtSettings{};
    crtSettings.Persistence = 1; // all eight effects
    crtSettings.VSync = 0;
    crtSettings.VRR = 0;
    applyCrtSettings();
    hostState.aspectRatio4x3 = 1;
    TestPicture picture = makeDemoLikePicture(kVgaWidth, kVgaHeight, kVgaWidth);

    struct Size {
        int32_t width, height;
    };
    std::printf("Whole paint, 320x200 frame, all effects, median of %d alternating runs\n", kRuns);
    std::printf("%-10s %10s %8s %12s %8s %12s %8s %7s\n", "client", "paint ms", "fps", "chain off ms", "fps",
                "CPU ref ms", "fps", "ratio");
    for (const Size size : {Size{640, 480}, Size{1280, 960}, Size{1920, 1080}}) {
        // A borderless window: its client area is the whole window, whatever the screen's size.
        HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Fenn paint benchmark", WS_POPUP | WS_VISIBLE,
                                      0, 0, size.width, size.height, nullptr, nullptr, windowClass.hInstance, nullptr);
        RECT client = {};
        if (!window || !GetClientRect(window, &client) || client.right != size.width ||
            client.bottom != size.height) {
            std::printf("no window with a %dx%d client area\n", size.width, size.height);
            return 1;
        }
        pumpMessages();
        hostState.mainWindow = window;
        if (!attachPresenter(window, size.width, size.height)) {
            std::printf("no hardware Direct3D 11 device at feature level 11.0\n");
            return 2;
        }
        ID3D11Query* idle = nullptr;
        const D3D11_QUERY_DESC idleQuery = {D3D11_QUERY_EVENT, 0};
        if (FAILED(presenter.device->CreateQuery(&idleQuery, &idle)))
            return 1;

        std::vector<double> paintTimes;
        std::vector<double> plainTimes;
        std::vector<double> referenceTimes;
        for (int run = 0; run <= kRuns; ++run) {
            drawMovingSprite(picture, static_cast<uint32_t>(run));
            handOffPicture(picture);

            crtSettings.crtEnabled = 1;
            const double paint = timedPaint(window, idle);
            crtSettings.crtEnabled = 0;
            const double plain = timedPaint(window, idle);
            crtSettings.crtEnabled = 1;

            // The reference works on the frame the paint's chain had, at the picture's size.
            CrtFrame frame;
            const uint32_t pictureWidth = crtPreparation.preparedOutputWidth;
            const uint32_t pictureHeight = crtPreparation.preparedOutputHeight;
            if (!prepareCrtFrame(picture.pixels.data(), picture.palette, kVgaWidth, kVgaHeight, kVgaWidth,
                                 pictureWidth, pictureHeight, false, 0, &frame))
                return 1;
            std::vector<uint32_t> output(size_t(pictureWidth) * pictureHeight);
            std::vector<uint32_t> history(frame.history, frame.history + (kVgaWidth + 2) * (kVgaHeight + 2));
            frame.output = output.data();
            frame.history = history.data();
            const double referenceStart = nowMs();
            crtReferenceChain(frame);
            const double reference = nowMs() - referenceStart;

            pumpMessages();
            // The first run of a size makes the buffers and uploads the map; it is not timed.
            if (run > 0) {
                paintTimes.push_back(paint);
                plainTimes.push_back(plain);
                referenceTimes.push_back(reference);
            }
        }
        if (!crtLastRunOk()) {
            std::printf("the CRT chain did not run\n");
            return 1;
        }
        const double paint = median(paintTimes);
        const double plain = median(plainTimes);
        const double reference = median(referenceTimes);
        char label[16];
        std::snprintf(label, sizeof label, "%dx%d", size.width, size.height);
        std::printf("%-10s %10.2f %8.1f %12.2f %8.1f %12.2f %8.1f %7.2f\n", label, paint, 1000.0 / paint, plain,
                    1000.0 / plain, reference, 1000.0 / reference, reference / paint);
        idle->Release();
        releasePaintSurface();
        releasePresenter();
        DestroyWindow(window);
        pumpMessages();
    }
    releaseCrtBuffers();
    shutdownPresenter();
    deleteFrameLock();
    return 0;
}
