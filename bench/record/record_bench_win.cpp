// record_bench_win.cpp -- a recording of 640 x 480 at 70 frames a second with the default CRT
// chain, against the CRT chain alone on the same frames.
//
// The recording path is the program's own: recorderStepDemoFrame sends the capture-paint
// message, the window's paint runs the CRT chain and composes the frame, and the recorder
// captures, converts and writes it with its audio into a real file in the temporary folder. This
// program only plays the demo thread's and the host's parts (the presented frame, the window).
// The chain alone is renderCrtFrame at the same size on frames of the same kind. The two alternate frame
// by frame so they see the same machine load.
//
// Prints the median and mean milliseconds of each, demo frames recorded per second of wall time
// against real time (70), and the ratio recording / chain of the means: what the recorder adds on
// top of the chain. Means, because not every frame costs the same: the window's preview is drawn
// once per display refresh, not for every frame, and a median would leave it out.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/host_win.h"
#include "bench/bench_timing.h"
#include "bench/hand_off_picture.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/frame_lock.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_win.h"
#include "render/crt/crt_preparation.h"
#include "render/paint/paint_win.h"
#include "render/presenter/presenter_win.h"
#include "render/settings/crt_settings.h"
#include "tests/crt/crt_test_pictures.h"

HostState hostState;
RenderWorkMeter renderWorkMeter; // read by the overlay, which a benchmark never shows

// The recording's clock, as the program's demo clock reads it in recording mode.
uint32_t clockMs()
{
    return uint32_t(recordingClock() * 1000 / recorder.sampleRate);
}

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kFps = 70;
constexpr uint32_t kFrames = 280; // four seconds of the production

LRESULT CALLBACK benchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP_CAPTURE_PAINT) { // as the host answers it
        paintCapture(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main()
{
    char folder[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, folder) || !SetCurrentDirectoryA(folder))
        return 1;
    initFrameLock();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = benchWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FennRecordBench";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Fenn record benchmark", WS_POPUP | WS_VISIBLE, 0, 0,
                                  320, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 1;
    hostState.mainWindow = window;
    hostState.aspectRatio4x3 = 1;
    crtSettings = CrtSettings{}; // the default chain
    applyCrtSettings();

    RecordRequest request;
    request.requested = true;
    request.fps = kFps;
    request.width = kWidth;
    request.height = kHeight;
    recorderArm(request);
    demoControl.recordingMode = 1;
    recorderSetMusic(true);
    std::vector<int16_t> song(size_t(44100) * 10 * 2);
    for (size_t i = 0; i < song.size(); ++i)
        song[i] = int16_t(i * 37);
    if (!recorderSetSoundtrack(song.data(), uint32_t(song.size() / 2), 44100))
        return 1;
    recorderMusicStarted();
    if (!createDeviceOnly()) {
        std::printf("no hardware Direct3D 11 device at feature level 11.0\n");
        return 2;
    }

    TestPicture picture = makeDemoLikePicture(kVgaWidth, kVgaHeight, kVgaWidth);
    std::vector<double> recordTimes, chainTimes;
    double recordTotal = 0, chainTotal = 0;
    for (uint32_t k = 0; k <= kFrames; ++k) {
        // The chain keeps what the device already holds: each of the two gets a frame of its own,
        // so both upload their indices as a recording does.
        drawMovingSprite(picture, 2 * k);
        double start = nowMs();
        if (!renderCrtFrame(picture.pixels.data(), picture.palette, kVgaWidth, kVgaHeight, kVgaWidth, kWidth, kHeight,
                            false, 0)) {
            std::printf("the CRT chain did not run\n");
            return 1;
        }
        const double chain = nowMs() - start;

        drawMovingSprite(picture, 2 * k + 1);
        handOffPicture(picture);
        start = nowMs();
        recorderStepDemoFrame(window); // one output frame per demo frame at 70 per second
        const double recording = nowMs() - start;
        if (recorder.recordingFailed) {
            std::printf("the recording failed\n");
            return 1;
        }
        if (k > 0) { // the first frame creates the buffers, the capture surface and the file
            chainTimes.push_back(chain);
            recordTimes.push_back(recording);
            recordTotal += recording;
            chainTotal += chain;
        }
    }
    const double start = nowMs();
    recorderFinish(window);
    const double finish = nowMs() - start;
    DeleteFileA(recorder.finalName);

    const double recordMean = recordTotal / kFrames, chainMean = chainTotal / kFrames;
    std::printf("Recording 640x480 at 70 fps, default CRT chain, %u demo frames\n", kFrames);
    std::printf("%-22s %10s %10s %10s\n", "ms/frame", "median", "mean", "frames/s");
    std::printf("%-22s %10.2f %10.2f %10.1f\n", "recording (step)", median(recordTimes), recordMean,
                1000.0 / recordMean);
    std::printf("%-22s %10.2f %10.2f %10.1f\n", "CRT chain alone", median(chainTimes), chainMean,
                1000.0 / chainMean);
    std::printf("whole recording: %.1f demo frames per second of wall time (%.2fx real time), completing %.0f ms\n",
                kFrames * 1000.0 / (recordTotal + finish), kFrames * 1000.0 / (recordTotal + finish) / 70.0, finish);
    std::printf("ratio recording / chain: %.2f (the recorder adds %.0f %%)\n", recordMean / chainMean,
                (recordMean / chainMean - 1.0) * 100.0);
    releasePaintSurface();
    releaseCrtBuffers();
    shutdownPresenter();
    DestroyWindow(window);
    deleteFrameLock();
    return 0;
}
