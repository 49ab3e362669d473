// crt_gpu_test_host_win.cpp -- a hardware Direct3D 11 device for the CRT test programs.
#include "tests/crt/crt_gpu_test_host_win.h"

#include <windows.h>
#include <d3d11.h>

#include "demo/frame/pacing.h"
#include "render/crt/crt_frame.h"
#include "render/crt/crt_gpu_host_win.h"

// Supplies the host functions that the CRT chain needs, backed by a real device but with a
// settable clock and with counters in place of failure reports. createTestDevice fills the globals
// below, the accessors lend them out without adding a reference, and releaseTestDevice clears
// them. Tests steer and inspect all this through this shared record.
CrtGpuTestHost crtGpuTestHost;

namespace {

HMODULE d3dLibrary = nullptr;
ID3D11Device* device = nullptr;
ID3D11DeviceContext* context = nullptr;

} // namespace

bool createTestDevice()
{
    d3dLibrary = LoadLibraryExW(L"d3d11.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!d3dLibrary)
        return false;
    auto create = reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(
        reinterpret_cast<void*>(GetProcAddress(d3dLibrary, "D3D11CreateDevice")));
    if (!create)
        return false;
    // Only this level is requested, on hardware only, so creation fails rather than settling for a
    // lower level or a software device.
    const D3D_FEATURE_LEVEL wanted = D3D_FEATURE_LEVEL_11_0;
    D3D_FEATURE_LEVEL got = {};
    return SUCCEEDED(create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                            &wanted, 1, D3D11_SDK_VERSION, &device, &got, &context));
}

void releaseTestDevice()
{
    // The order matters: the chain's resources go while the device still exists, and the library
    // is freed last because the device's code lives in it.
    releaseCrtResources();
    if (context) {
        // Direct3D 11 defers destruction, so bindings are dropped and the queue flushed before the
        // context goes.
        context->ClearState();
        context->Flush();
        context->Release();
        context = nullptr;
    }
    if (device) {
        device->Release();
        device = nullptr;
    }
    if (d3dLibrary) {
        FreeLibrary(d3dLibrary);
        d3dLibrary = nullptr;
    }
}

ID3D11Device* presenterDevice()
{
    // Hiding affects only what callers see; the device stays alive and can be shown again.
    return crtGpuTestHost.hideDevice ? nullptr : device;
}

ID3D11DeviceContext* presenterContext()
{
    return crtGpuTestHost.hideDevice ? nullptr : context;
}

bool presenterReady()
{
    return !crtGpuTestHost.hideDevice && device != nullptr;
}

void reportGpuFailure()
{
    ++crtGpuTestHost.failureReports;
}

void reportOutOfMemory(uint32_t, uint32_t)
{
    ++crtGpuTestHost.outOfMemoryReports;
}

uint32_t clockMs()
{
    return crtGpuTestHost.clockMs;
}
