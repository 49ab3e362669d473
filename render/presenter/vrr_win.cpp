// vrr_win.cpp -- variable refresh rate through NVAPI and the AMD Display Library.
#include "render/presenter/vrr_win.h"

#include <dxgi1_5.h>

#include <cstring>

namespace {

// The vendor libraries as a 64-bit program finds them: NVIDIA installs nvapi64.dll beside the
// 32-bit nvapi.dll, and atiadlxx.dll is AMD's library of the system's own width.
#ifdef _WIN64
constexpr wchar_t kNvapiLibrary[] = L"nvapi64.dll";
#else
constexpr wchar_t kNvapiLibrary[] = L"nvapi.dll";
#endif

// NVAPI functions are found by identifier through its one exported function.
constexpr uint32_t kNvapiInitialize = 0x0150E828;
constexpr uint32_t kNvapiUnload = 0xD22BDD7E;
constexpr uint32_t kNvapiDisplayIdByName = 0xAE457190;
constexpr uint32_t kNvapiGetVrrInfo = 0xDF8FDA57;
constexpr uint32_t kNvVrrInfoVersion1 = 0x00010018; // size 24, version 1
constexpr uint32_t kNvVrrEnabledBit = 2;            // second word of the VRR info

// ADL record sizes and the fields used, as byte offsets.
constexpr int kAdapterInfoBytes = 1572;
constexpr int kAdapterIndexOffset = 4;
constexpr int kAdapterNameOffset = 536;
constexpr int kAdapterNameBytes = 256;
constexpr int kAdapterPresentOffset = 792;
constexpr int kDisplayInfoBytes = 552;
constexpr int kDisplayLogicalIndexOffset = 0;
constexpr int kDisplayAdapterIndexOffset = 8;
constexpr int kDisplayMaskOffset = 544;
constexpr int kDisplayValueOffset = 548;
constexpr int kConnectedAndMapped = 3;
constexpr int kFreeSyncCapBytes = 32;
constexpr int kFreeSyncSupportedBit = 4;
constexpr int kAdlLimit = 128; // more adapters or displays than this is not believed

HMODULE loadSystemLibrary(const wchar_t* name)
{
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Gives null when the library lacks the function, so callers test each pointer before using it.
template <typename Function> Function findFunction(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Copies the bytes instead of casting the pointer, so the record needs no particular alignment.
int32_t readInt(const uint8_t* record, int offset)
{
    int32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// The NVIDIA answer, or 2 when NVAPI is absent or cannot tell.
uint32_t detectVrrNvidia(const char* deviceName)
{
    HMODULE library = loadSystemLibrary(kNvapiLibrary);
    if (!library)
        return VrrUnverified;
    using QueryInterface = void*(__cdecl*)(uint32_t);
    using Initialize = int(__cdecl*)();
    using Unload = int(__cdecl*)();
    using DisplayIdByName = int(__cdecl*)(const char*, uint32_t*);
    using GetVrrInfo = int(__cdecl*)(uint32_t, void*);
    uint32_t answer = VrrUnverified;
    if (const auto query = findFunction<QueryInterface>(library, "nvapi_QueryInterface")) {
        const auto initialize = reinterpret_cast<Initialize>(query(kNvapiInitialize));
        const auto unload = reinterpret_cast<Unload>(query(kNvapiUnload));
        const auto displayIdByName = reinterpret_cast<DisplayIdByName>(query(kNvapiDisplayIdByName));
        const auto getVrrInfo = reinterpret_cast<GetVrrInfo>(query(kNvapiGetVrrInfo));
        // NVAPI is initialized only once all four functions are found, so a successful initialize
        // can be paired with unload. Zero means success in these calls.
        if (initialize && unload && displayIdByName && getVrrInfo && initialize() == 0) {
            uint32_t displayId = 0;
            // Six 32-bit words make up the 24 bytes that the version word announces.
            uint32_t info[6] = {kNvVrrInfoVersion1, 0, 0, 0, 0, 0};
            // If either call fails the answer stays VrrUnverified, and detectVrr goes on to ask
            // the AMD library.
            if (displayIdByName(deviceName, &displayId) == 0 && getVrrInfo(displayId, info) == 0)
                answer = (info[1] & kNvVrrEnabledBit) ? VrrSupported : VrrNotSupported;
            unload();
        }
    }
    FreeLibrary(library);
    return answer;
}

// The displays on one GDI output; false when even the first cannot be enumerated.
bool countActiveDisplays(const char* deviceName, int* count)
{
    *count = 0;
    for (DWORD i = 0;; ++i) {
        DISPLAY_DEVICEA display = {};
        display.cb = sizeof display;
        // The enumeration ends only when this call fails. Failing at i = 0 means that nothing
        // could be listed; failing at i = 2 means that two displays were seen, and count holds how
        // many of them were active.
        if (!EnumDisplayDevicesA(deviceName, i, &display, 0))
            return i > 0;
        if (display.StateFlags & DISPLAY_DEVICE_ACTIVE)
            ++*count;
    }
}

} // namespace

// Systems whose DXGI lacks IDXGIFactory5 answer false here. Only the reference obtained by the
// query is released; the caller keeps its own.
bool factoryAllowsTearing(IUnknown* factory)
{
    IDXGIFactory5* factory5 = nullptr;
    if (FAILED(factory->QueryInterface(__uuidof(IDXGIFactory5), reinterpret_cast<void**>(&factory5))))
        return false;
    BOOL allowed = FALSE;
    const HRESULT result = factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowed, sizeof allowed);
    factory5->Release();
    return SUCCEEDED(result) && allowed;
}

// Works without the presenter by making a temporary factory. That factory has to be released
// before FreeLibrary, since its code is in the library.
bool dxgiAllowsTearing()
{
    HMODULE dxgi = loadSystemLibrary(L"dxgi.dll");
    if (!dxgi)
        return false;
    using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);
    bool allowed = false;
    IUnknown* factory = nullptr;
    if (const auto create = findFunction<CreateFactory>(dxgi, "CreateDXGIFactory1");
        create && SUCCEEDED(create(__uuidof(IDXGIFactory5), reinterpret_cast<void**>(&factory)))) {
        allowed = factoryAllowsTearing(factory);
        factory->Release();
    }
    FreeLibrary(dxgi);
    return allowed;
}

// Passed to ADL as its allocation callback. Memory that ADL hands back therefore comes from the
// process heap, and detectVrrAmd frees it with HeapFree on that same heap.
void* __stdcall adlAllocate(int size)
{
    if (size <= 0)
        return nullptr;
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, SIZE_T(size));
}

uint32_t detectVrr(HMONITOR monitor)
{
    MONITORINFOEXA info = {};
    // The size of the extended structure is what tells GetMonitorInfoA to fill in szDevice, the
    // name used by all the lookups below.
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoA(monitor, &info))
        return VrrUnverified;
    // With no active display, or a cloned output, the answer cannot be tied to this monitor.
    int active = 0;
    if (!countActiveDisplays(info.szDevice, &active) || active != 1)
        return VrrUnverified;
    const uint32_t nvidia = detectVrrNvidia(info.szDevice);
    // A definite answer from NVIDIA, yes or no, is final. The AMD library is tried only when NVAPI
    // could not tell.
    if (nvidia != VrrUnverified)
        return nvidia;
    return detectVrrAmd(info.szDevice);
}

// Finds the adapter record whose name matches the GDI output, then the single connected and mapped
// display on it, and asks for that display's FreeSync capabilities. Whatever fails or is ambiguous
// on the way leaves the answer at VrrUnverified.
uint32_t detectVrrAmd(const char* deviceName)
{
    HMODULE library = loadSystemLibrary(L"atiadlxx.dll");
    if (!library)
        library = loadSystemLibrary(L"atiadlxy.dll");
    if (!library)
        return VrrUnverified;

    using Allocate = void*(__stdcall*)(int);
    using Create = int(__cdecl*)(Allocate, int, void**);
    using Destroy = int(__cdecl*)(void*);
    using AdapterCount = int(__cdecl*)(void*, int*);
    using AdapterInfo = int(__cdecl*)(void*, void*, int);
    using DisplayInfo = int(__cdecl*)(void*, int, int*, void**, int);
    using FreeSyncCap = int(__cdecl*)(void*, int, int, void*);
    const auto create = findFunction<Create>(library, "ADL2_Main_Control_Create");
    const auto destroy = findFunction<Destroy>(library, "ADL2_Main_Control_Destroy");
    const auto adapterCount = findFunction<AdapterCount>(library, "ADL2_Adapter_NumberOfAdapters_Get");
    const auto adapterInfo = findFunction<AdapterInfo>(library, "ADL2_Adapter_AdapterInfo_Get");
    const auto displayInfo = findFunction<DisplayInfo>(library, "ADL2_Display_DisplayInfo_Get");
    const auto freeSyncCap = findFunction<FreeSyncCap>(library, "ADL2_Display_FreeSync_Cap");
    void* context = nullptr;
    // The tests stop at the first missing function, so create runs only when all six were found.
    // If it fails there is no context to destroy, only the library to free.
    if (!create || !destroy || !adapterCount || !adapterInfo || !displayInfo || !freeSyncCap ||
        create(adlAllocate, 1, &context) != 0) {
        FreeLibrary(library);
        return VrrUnverified;
    }

    uint32_t answer = VrrUnverified;
    int adapters = 0;
    uint8_t* adapterArray = nullptr;
    // The limit also bounds the multiplication: 128 records of 1572 bytes are 201,216 bytes, far
    // from overflowing an int.
    if (adapterCount(context, &adapters) == 0 && adapters >= 1 && adapters <= kAdlLimit &&
        (adapterArray = static_cast<uint8_t*>(adlAllocate(adapters * kAdapterInfoBytes))) != nullptr) {
        // Each record begins with its own size, which is filled in before ADL is asked to write
        // the array.
        for (int i = 0; i < adapters; ++i) {
            const int32_t size = kAdapterInfoBytes;
            std::memcpy(adapterArray + i * kAdapterInfoBytes, &size, sizeof size);
        }
        if (adapterInfo(context, adapterArray, adapters * kAdapterInfoBytes) == 0) {
            for (int i = 0; i < adapters; ++i) {
                uint8_t* adapter = adapterArray + i * kAdapterInfoBytes;
                // The name takes bytes 536 to 791 of the record, so this writes its last byte and
                // leaves the present field at 792 alone.
                adapter[kAdapterNameOffset + kAdapterNameBytes - 1] = 0; // the name always ends
                if (readInt(adapter, kAdapterPresentOffset) == 0 ||
                    lstrcmpiA(reinterpret_cast<const char*>(adapter + kAdapterNameOffset), deviceName) != 0)
                    continue;
                const int32_t adapterIndex = readInt(adapter, kAdapterIndexOffset);
                int count = 0;
                uint8_t* displays = nullptr;
                if (displayInfo(context, adapterIndex, &count, reinterpret_cast<void**>(&displays), 0) == 0 &&
                    displays && count >= 1 && count <= kAdlLimit) {
                    int matches = 0;
                    int32_t logicalIndex = 0;
                    for (int d = 0; d < count; ++d) {
                        const uint8_t* display = displays + d * kDisplayInfoBytes;
                        // A state bit counts only if it is set in both the value and the mask. A
                        // value of 3 with a mask of 1 gives 1, which fails the test for both bits
                        // below.
                        const int32_t state = readInt(display, kDisplayValueOffset) & readInt(display, kDisplayMaskOffset);
                        if (readInt(display, kDisplayAdapterIndexOffset) == adapterIndex &&
                            (state & kConnectedAndMapped) == kConnectedAndMapped) {
                            ++matches;
                            logicalIndex = readInt(display, kDisplayLogicalIndexOffset);
                        }
                    }
                    uint8_t caps[kFreeSyncCapBytes] = {};
                    // The capability query takes one logical display. With no match or several, it
                    // is unclear which one the monitor is, so the answer stays unverified.
                    if (matches == 1 && freeSyncCap(context, adapterIndex, logicalIndex, caps) == 0)
                        answer = (readInt(caps, 0) & kFreeSyncSupportedBit) ? VrrSupported : VrrNotSupported;
                }
                // Tested apart from the result above, so a list that was allocated is freed even
                // when the call failed or the count was out of range.
                if (displays)
                    HeapFree(GetProcessHeap(), 0, displays);
                break; // only the first matching adapter is examined
            }
        }
    }
    if (adapterArray)
        HeapFree(GetProcessHeap(), 0, adapterArray);
    // The context is destroyed while the library is still loaded, because destroy is a function
    // inside it.
    destroy(context);
    FreeLibrary(library);
    return answer;
}

// Without tearing support the answer is a plain no and not "unverified", since the presenter can
// use variable refresh only through tearing presents. The vendor libraries are then not loaded at
// all.
uint32_t queryVrrForWindow(HWND window)
{
    if (!dxgiAllowsTearing())
        return VrrNotSupported;
    return detectVrr(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}
