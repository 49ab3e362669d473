// presenter_win.cpp -- device, swap chain, upload and present.
#include "render/presenter/presenter_win.h"

#include "demo/frame/demo_control.h"
#include "record/recorder/recorder.h"
#include "render/crt/crt_frame.h"
#include "render/crt/crt_gpu_host_win.h"
#include "render/presenter/vrr_win.h"

#include <cwchar>

// Keeps one Direct3D 11 device and one swap chain in the global below and uses them to show
// finished bitmaps. A present creates the device if there is none, fits the buffers to the bitmap,
// copies it in, picks the sync arguments and presents. Failures end in a full release, so later
// calls start from null pointers, and the creationFailed flag stops a failed creation from being
// tried again at each paint. Fatal errors go through one reporting function, which either marks a
// recording as failed or asks the window to close.
Presenter presenter;


namespace {

constexpr wchar_t kFatalCaption[] = L"Direct3D 11 required";
constexpr wchar_t kFatalText[] =
    L"A hardware GPU supporting Direct3D 11 (feature level 11.0) is required. GPU initialization or rendering "
    L"failed. Update your graphics driver and try again.";
constexpr wchar_t kOutOfMemoryCaption[] = L"Not enough memory";
constexpr wchar_t kOutOfMemoryText[] =
    L"There is not enough memory for the CRT effects at %u x %u pixels. Choose a smaller size, or turn the CRT "
    L"effects off.";
// Flip-model swap chains need at least two buffers. Creation and ResizeBuffers both use this
// count.
constexpr UINT kBufferCount = 2;
constexpr DXGI_FORMAT kBackBufferFormat = DXGI_FORMAT_B8G8R8A8_UNORM;

template <typename T> void releaseInterface(T*& pointer)
{
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}

bool loadDirect3D(PFN_D3D11_CREATE_DEVICE* createDevice)
{
    // The handle outlives releasePresenter, so making a device again reuses the loaded library.
    // Only shutdownPresenter frees it.
    if (!presenter.d3dLibrary)
        presenter.d3dLibrary = LoadLibraryExW(L"d3d11.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!presenter.d3dLibrary)
        return false;
    *createDevice = reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(
        reinterpret_cast<void*>(GetProcAddress(presenter.d3dLibrary, "D3D11CreateDevice")));
    return *createDevice != nullptr;
}

// A hardware device at exactly feature level 11.0, with BGRA support for the swap chain.
bool createDevice(PFN_D3D11_CREATE_DEVICE createDeviceFunction, ID3D11Device** device, ID3D11DeviceContext** context)
{
    const D3D_FEATURE_LEVEL requested = D3D_FEATURE_LEVEL_11_0;
    D3D_FEATURE_LEVEL obtained = D3D_FEATURE_LEVEL(0);
    const HRESULT result = createDeviceFunction(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                                D3D11_CREATE_DEVICE_BGRA_SUPPORT, &requested, 1, D3D11_SDK_VERSION,
                                                device, &obtained, context);
    return SUCCEEDED(result) && obtained >= D3D_FEATURE_LEVEL_11_0;
}

// Expects presenter to hold no device or swap chain, because the pointers are overwritten without
// being released. It either completes and sets ready, or releases everything it had made.
bool createPresenter(HWND window, int32_t width, int32_t height)
{
    PFN_D3D11_CREATE_DEVICE createDeviceFunction = nullptr;
    if (!loadDirect3D(&createDeviceFunction))
        return false;

    // Each later step runs only while ok is true, so the first failure skips the rest but still
    // reaches the releases below.
    bool ok = createDevice(createDeviceFunction, &presenter.device, &presenter.context);
    IDXGIDevice1* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory2* factory = nullptr;
    ok = ok && SUCCEEDED(presenter.device->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(&dxgiDevice)));
    ok = ok && SUCCEEDED(dxgiDevice->SetMaximumFrameLatency(1)); // the picture is at most one frame behind
    ok = ok && SUCCEEDED(dxgiDevice->GetAdapter(&adapter));
    ok = ok && SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory)));
    if (ok) {
        presenter.tearingSupported = factoryAllowsTearing(factory);
        presenter.swapChainFlags = presenter.tearingSupported ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0;

        DXGI_SWAP_CHAIN_DESC1 description = {};
        description.Width = UINT(width);
        description.Height = UINT(height);
        description.Format = kBackBufferFormat;
        description.SampleDesc.Count = 1;
        description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        description.BufferCount = kBufferCount;
        description.Scaling = DXGI_SCALING_STRETCH;
        description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        description.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
        // Present accepts the tearing flag only on a swap chain created with this one, and
        // ResizeBuffers must be given the same flags again.
        description.Flags = presenter.swapChainFlags;
        ok = SUCCEEDED(factory->CreateSwapChainForHwnd(presenter.device, window, &description, nullptr, nullptr,
                                                       &presenter.swapChain));
        // Full screen is the host's own business, never DXGI's.
        ok = ok && SUCCEEDED(factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER));
        ok = ok && SUCCEEDED(presenter.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                                            reinterpret_cast<void**>(&presenter.backBuffer)));
    }
    // These three were needed only for creation and go on success and failure alike. Those never
    // obtained are still null and are skipped.
    releaseInterface(factory);
    releaseInterface(adapter);
    releaseInterface(dxgiDevice);
    if (!ok) {
        releasePresenter();
        return false;
    }
    presenter.window = window;
    presenter.width = width;
    presenter.height = height;
    presenter.ready = 1;
    return true;
}

// After a failure the back buffer may be null while width and height keep their old values, so the
// swap chain must not be used further. Both callers answer false by releasing everything and
// creating it again.
bool resizeSwapChain(int32_t width, int32_t height)
{
    if (width == presenter.width && height == presenter.height)
        return true;
    // Buffers cannot be resized while anything still refers to them.
    releaseInterface(presenter.backBuffer);
    // Bindings in the context count as references too, and Direct3D 11 puts off destroying
    // objects, so the state is cleared and the work flushed before ResizeBuffers.
    presenter.context->ClearState();
    presenter.context->Flush();
    if (FAILED(presenter.swapChain->ResizeBuffers(kBufferCount, UINT(width), UINT(height), kBackBufferFormat,
                                                  presenter.swapChainFlags)))
        return false;
    if (FAILED(presenter.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&presenter.backBuffer))))
        return false;
    presenter.width = width;
    presenter.height = height;
    return true;
}

bool uploadBitmap(HBITMAP bitmap, int32_t width, int32_t height)
{
    DIBSECTION section;
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it
    // returns a smaller size and the upload is refused. The dimensions must match exactly because
    // UpdateSubresource gets no box and so reads enough rows and columns for the entire back
    // buffer.
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits ||
        section.dsBm.bmWidth != width || section.dsBm.bmHeight != height)
        return false;
    GdiFlush(); // GDI must have finished drawing before the bytes are read
    presenter.context->UpdateSubresource(presenter.backBuffer, 0, nullptr, section.dsBm.bmBits,
                                         UINT(section.dsBm.bmWidthBytes), 0);
    return true;
}

// Variable refresh overrides vsync when both are asked for, because DXGI allows the tearing flag
// only with a sync interval of 0. The chosen pair is stored for syncModeName before Present is
// called.
void choosePresentArguments(HWND window, bool vsync, bool vrr, UINT* syncInterval, UINT* flags)
{
    *syncInterval = vsync ? 1 : 0;
    *flags = 0;
    if (vrr && presenter.tearingSupported) {
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
        // Detection loads the vendor libraries, so its answer is kept until the window is on
        // another monitor. releasePresenter sets vrrMonitor to null, which forces a new detection.
        if (monitor != presenter.vrrMonitor) {
            presenter.vrrState = dxgiAllowsTearing() ? detectVrr(monitor) : 0;
            presenter.vrrMonitor = monitor;
        }
        if (presenter.vrrState != 0) { // supported, or could not be verified: leave it to the display
            *syncInterval = 0;
            *flags = DXGI_PRESENT_ALLOW_TEARING;
        }
    }
    presenter.lastSyncInterval = *syncInterval;
    presenter.lastPresentFlags = *flags;
}

// Makes whatever is missing, then uploads and presents. A failed creation is remembered in
// creationFailed, so later paints of the same window report it without trying again; a different
// window clears it.
bool presentFrameOnce(HWND window, HBITMAP bitmap, int32_t width, int32_t height, bool vsync, bool vrr)
{
    if (presenter.window && presenter.window != window) {
        releasePresenter();
        presenter.creationFailed = false;
    }
    if (!presenter.device) {
        if (presenter.creationFailed) {
            reportGpuFailure();
            return false;
        }
        if (!createPresenter(window, width, height)) {
            presenter.creationFailed = true;
            // createPresenter stores the window only on success. It is stored here so that the
            // fatal message has an owner and a window to close, and so that the next paint is seen
            // as the same window.
            presenter.window = window;
        }
        if (!presenter.device) {
            reportGpuFailure();
            return false;
        }
    }
    // A failed resize gets one complete rebuild at the new size before it counts as fatal.
    if (!resizeSwapChain(width, height)) {
        releasePresenter();
        if (!createPresenter(window, width, height)) {
            presenter.creationFailed = true;
            reportGpuFailure();
            return false;
        }
    }
    if (!uploadBitmap(bitmap, width, height))
        return false;

    UINT syncInterval, flags;
    choosePresentArguments(window, vsync, vrr, &syncInterval, &flags);
    const HRESULT result = presenter.swapChain->Present(syncInterval, flags);
    // This is a success code, so FAILED would not catch it. The device is kept, and the caller
    // learns that nothing was shown.
    if (result == DXGI_STATUS_OCCLUDED)
        return false;
    if (FAILED(result)) {
        // A lost device: release quietly; the next paint makes everything anew.
        releasePresenter();
        presenter.creationFailed = false;
        return false;
    }
    return true;
}

} // namespace

// Shows no message itself. The results of createPresenter can be ignored because ready is 1 only
// after a complete creation, and the last line tests it before touching the device.
bool attachPresenter(HWND window, int32_t width, int32_t height)
{
    if (presenter.swapChain && presenter.window != window) {
        releasePresenter();
        presenter.creationFailed = false;
    }
    if (!presenter.swapChain) {
        // There may still be a device without a swap chain, as createDeviceOnly leaves it, and
        // createPresenter would overwrite its pointer.
        releasePresenter();
        createPresenter(window, width, height);
    }
    if (presenter.swapChain && !resizeSwapChain(width, height)) {
        releasePresenter();
        createPresenter(window, width, height);
    }
    return presenter.ready == 1 && presenter.device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0;
}

// Leaves the swap chain and window null. An existing device is kept, and the result then depends
// on ready alone.
bool createDeviceOnly()
{
    if (presenter.device)
        return presenter.ready == 1;
    PFN_D3D11_CREATE_DEVICE createDeviceFunction = nullptr;
    if (loadDirect3D(&createDeviceFunction) &&
        createDevice(createDeviceFunction, &presenter.device, &presenter.context)) {
        presenter.ready = 1;
        return true;
    }
    releasePresenter();
    return false;
}

// Creates a device only to learn whether that works. ready stays 0 on that path, which does not
// matter because shutdownPresenter then resets the whole state.
bool probeDirect3D11(HWND ownerWindow)
{
    bool available;
    if (presenter.device) {
        available = presenter.ready == 1;
    } else {
        PFN_D3D11_CREATE_DEVICE createDeviceFunction = nullptr;
        available = loadDirect3D(&createDeviceFunction) &&
                    createDevice(createDeviceFunction, &presenter.device, &presenter.context);
    }
    if (!available)
        MessageBoxW(ownerWindow, kFatalText, kFatalCaption, MB_ICONERROR);
    // The real device is made by attachPresenter or createDeviceOnly once the dialog is done.
    shutdownPresenter();
    return available;
}

bool presentFrame(HWND window, HBITMAP bitmap, int32_t width, int32_t height, bool vsync, bool vrr)
{
    // A message box opened further down runs its own message loop, so another paint can arrive
    // before this one returns; presenting turns it away. Zero sizes and minimised windows have
    // nothing to show.
    if (presenter.presenting || width == 0 || height == 0 || IsIconic(window))
        return false;
    presenter.presenting = true;
    const bool shown = presentFrameOnce(window, bitmap, width, height, vsync, vrr);
    presenter.presenting = false;
    return shown;
}

ID3D11Device* presenterDevice() { return presenter.device; }
ID3D11DeviceContext* presenterContext() { return presenter.context; }
bool presenterReady() { return presenter.ready == 1; }

// Can be called at any stage of creation, since null pointers are skipped. It keeps the window,
// the library and creationFailed, which the callers manage themselves.
void releasePresenter()
{
    releaseCrtResources(); // the CRT chain's buffers live on this device and go before it
    releaseInterface(presenter.backBuffer);
    // A window can have only one flip-model swap chain at a time. Flushing after ClearState lets
    // the old one really go, so that another can be made for the same window.
    if (presenter.context) {
        presenter.context->ClearState();
        presenter.context->Flush();
    }
    releaseInterface(presenter.swapChain);
    releaseInterface(presenter.context);
    releaseInterface(presenter.device);
    presenter.width = presenter.height = 0;
    presenter.swapChainFlags = 0;
    presenter.vrrMonitor = nullptr;
    presenter.vrrState = 2;
    presenter.tearingSupported = false;
    presenter.ready = 0;
}

void shutdownPresenter()
{
    // The interfaces must be released while d3d11.dll is still loaded, because Release runs code
    // inside it.
    releasePresenter();
    if (presenter.d3dLibrary)
        FreeLibrary(presenter.d3dLibrary);
    presenter.d3dLibrary = nullptr;
    presenter.window = nullptr;
    presenter.fatalShown = false;
    presenter.presenting = false;
    presenter.creationFailed = false;
}

namespace {

// Shows one fatal message (the first of any), then closes the window; the close is the
// program's, not the user's, so the process ends with 1.
void reportFatal(const wchar_t* text, const wchar_t* caption)
{
    // A recording that loses its device fails like any recording failure: the file is completed
    // under its ".partial" name and the recording's own message reports it at the end. Before the
    // file is begun there is nothing to keep, and this message says what went wrong; the run then
    // ends as after any recording failure.
    if (recorder.recordingMode) {
        recorder.recordingFailed = 1;
        if (recorder.fileOpen || recorder.failureShown)
            return;
        recorder.failureShown = 1;
        MessageBoxW(presenter.window, text, caption, MB_ICONERROR);
        return;
    }
    if (presenter.fatalShown)
        return;
    // Set before the box opens: its message loop can deliver a paint that fails again, and that
    // call must return above.
    presenter.fatalShown = true;
    MessageBoxW(presenter.window, text, caption, MB_ICONERROR);
    if (!presenter.window)
        ExitProcess(1);
    // The exit code is set before the close is posted, so it is in place when the window handles
    // WM_CLOSE.
    setFlag(demoControl.exitCode, 1);
    PostMessageW(presenter.window, WM_CLOSE, 0, 0);
}

} // namespace

void reportGpuFailure()
{
    reportFatal(kFatalText, kFatalCaption);
}

void reportOutOfMemory(uint32_t width, uint32_t height)
{
    // The text is well under 256 characters even with two ten-digit numbers.
    wchar_t text[256];
    swprintf(text, sizeof text / sizeof text[0], kOutOfMemoryText, unsigned(width), unsigned(height));
    reportFatal(text, kOutOfMemoryCaption);
}

const char* crtStatusName(bool active)
{
    if (!active)
        return "CRT: Off";
    return crtLastRunOk() ? "CRT: GPU shaders" : "CRT: GPU unavailable";
}

const char* rendererName()
{
    return presenter.ready == 1 ? "D3D11 (hardware)" : "Initializing renderer";
}

const char* syncModeName()
{
    if (presenter.ready == 0)
        return "Starting";
    // Tested before the interval, because a present with tearing also has interval 0 and would
    // otherwise read as "Unsynced".
    if (presenter.lastPresentFlags & DXGI_PRESENT_ALLOW_TEARING)
        return "VRR";
    return presenter.lastSyncInterval != 0 ? "VSync" : "Unsynced";
}
