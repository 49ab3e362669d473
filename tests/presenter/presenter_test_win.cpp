// presenter_test_win.cpp -- the Direct3D 11 presenter and the VRR query on a real device under
// Wine: status names, presenting, resizing, refusals, release, and the vendor-library answers
// of a machine that has neither NVIDIA's nor AMD's library.
#include "render/presenter/presenter_win.h"
#include "render/presenter/vrr_win.h"

#include <cstdio>
#include <cstring>

// The CRT preparation's afterglow clock; this program runs no CRT frames.
uint32_t clockMs() { return GetTickCount(); }

namespace {

// Both check functions add to these, and the exit code depends on failures alone.
int failures = 0;
int checks = 0;

// Prints and carries on after a failure, so one run reports each check that went wrong; passed
// checks print nothing.
void check(bool ok, const char* what)
{
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what);
    }
}

void checkText(const char* actual, const char* expected, const char* what)
{
    ++checks;
    if (std::strcmp(actual, expected) != 0) {
        ++failures;
        std::printf("FAILED: %s: \"%s\", expected \"%s\"\n", what, actual, expected);
    }
}

struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

// Returns a 32-bit bitmap of one flat colour. The negative height stores rows top first, and rows
// of 4-byte pixels need no padding, so a single loop over width * height fills the whole picture.
Picture makePicture(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Picture picture;
    picture.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0x00FF8000u; // orange
    return picture;
}

} // namespace

// The stages share the global presenter and run in a fixed order: status before a device,
// attaching, presenting, resizing, minimising, VRR queries, release and a device without a window.
// Each one starts from the state the last one left, so moving a block changes what its checks
// mean. The process returns 1 if a check failed, else 0.
int main()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PresenterTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "PresenterTest", "Presenter test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                  300, nullptr, nullptr, windowClass.hInstance, nullptr);
    check(window != nullptr, "a window");

    // These names must answer before attachPresenter has run, so they cannot rely on a device.
    checkText(rendererName(), "Initializing renderer", "renderer before a device");
    checkText(syncModeName(), "Starting", "sync mode before a device");
    checkText(crtStatusName(false), "CRT: Off", "CRT status with the chain off");

    check(attachPresenter(window, 320, 240), "attachPresenter makes a hardware device and swap chain");
    checkText(rendererName(), "D3D11 (hardware)", "renderer with a device");
    check(presenter.width == 320 && presenter.height == 240, "back buffer at the requested size");

    const Picture small = makePicture(320, 240);
    check(presentFrame(window, small.bitmap, 320, 240, true, false), "present with VSync");
    checkText(syncModeName(), "VSync", "sync mode with VSync");
    check(presentFrame(window, small.bitmap, 320, 240, false, false), "present unsynced");
    checkText(syncModeName(), "Unsynced", "sync mode without VSync or VRR");

    check(presentFrame(window, small.bitmap, 320, 240, true, true), "present asking for VRR");
    // Tearing support depends on the machine, so either outcome passes as long as the sync name
    // agrees with it.
    if (presenter.tearingSupported) {
        // No vendor library here: VRR cannot be verified, which still presents with tearing.
        check(presenter.vrrState == VrrUnverified, "VRR state unverified without vendor libraries");
        checkText(syncModeName(), "VRR", "sync mode with VRR");
        // DXGI accepts the tearing flag only with sync interval 0, so the two are checked
        // together.
        check(presenter.lastSyncInterval == 0 && (presenter.lastPresentFlags & DXGI_PRESENT_ALLOW_TEARING),
              "VRR presents with interval 0 and tearing allowed");
    } else {
        checkText(syncModeName(), "VSync", "sync mode falls back to VSync without tearing");
    }

    // The bitmap is 320 wide and the call claims 321. The device must survive the refusal, because
    // the calls below present without attaching again.
    check(!presentFrame(window, small.bitmap, 321, 240, true, false), "a bitmap of another size is refused");
    check(presenter.device != nullptr, "... and nothing is released for it");

    const Picture large = makePicture(640, 480);
    // No second attachPresenter call is made: presentFrame itself has to bring the back buffer
    // from 320 x 240 to 640 x 480.
    check(presentFrame(window, large.bitmap, 640, 480, true, false), "present at a new size");
    check(presenter.width == 640 && presenter.height == 480, "the swap chain follows the picture's size");
    check(!presentFrame(window, large.bitmap, 0, 480, true, false), "a zero size is refused");

    // A minimised window makes presentFrame return false, yet the device must stay, so that
    // presenting works after the restore with no new setup.
    ShowWindow(window, SW_MINIMIZE);
    check(!presentFrame(window, large.bitmap, 640, 480, true, false), "no present while minimised");
    check(presenter.device != nullptr, "minimising releases nothing");
    ShowWindow(window, SW_RESTORE);
    check(presentFrame(window, large.bitmap, 640, 480, true, false), "presenting resumes after restore");

    // Falling back to the primary monitor gives a handle even if the window lies on no monitor.
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    check(detectVrr(monitor) == VrrUnverified, "detectVrr without NVIDIA or AMD libraries");
    check(detectVrr(nullptr) == VrrUnverified, "detectVrr of no monitor");
    check(detectVrrAmd("\\\\.\\DISPLAY1") == VrrUnverified, "detectVrrAmd without ADL");
    check(queryVrrForWindow(window) == (dxgiAllowsTearing() ? VrrUnverified : VrrNotSupported),
          "queryVrrForWindow: 0 without tearing, else the monitor's answer");
    check(adlAllocate(0) == nullptr && adlAllocate(-4) == nullptr, "adlAllocate refuses sizes of 0 and less");
    auto* block = static_cast<uint8_t*>(adlAllocate(64));
    // Starts false for a null block, so the loop never reads through it, and stops at the first
    // non-zero byte.
    bool zeroed = block != nullptr;
    for (int i = 0; zeroed && i < 64; ++i)
        zeroed = block[i] == 0;
    check(zeroed, "adlAllocate gives zeroed memory");
    // Freed through the process heap, so adlAllocate has to take its memory from that same heap.
    HeapFree(GetProcessHeap(), 0, block);

    releasePresenter();
    check(presenter.device == nullptr && presenter.ready == 0 && presenter.vrrState == VrrUnverified,
          "releasePresenter forgets the device and the VRR answer");
    checkText(syncModeName(), "Starting", "sync mode after release");
    // The second call finds the library already unloaded and must leave it that way.
    shutdownPresenter();
    shutdownPresenter();
    check(presenter.d3dLibrary == nullptr, "shutdownPresenter unloads d3d11.dll, twice safely");

    // Follows a full shutdown, so the device has to be made with no library loaded and no window
    // attached.
    check(createDeviceOnly(), "createDeviceOnly makes a device for recording");
    check(presenter.swapChain == nullptr, "... without a swap chain");
    check(createDeviceOnly(), "... and answers again while it exists");
    shutdownPresenter();

    std::printf("presenter: %d passed, %d failed\n", checks - failures, failures);
    DestroyWindow(window);
    return failures == 0 ? 0 : 1;
}
