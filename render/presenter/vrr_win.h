// vrr_win.h -- does the monitor showing the window support variable refresh rate?
//
// Windows has no general query, so the graphics vendors' driver libraries are asked, each
// loaded only for the query and freed again: NVIDIA's NVAPI first, then AMD's Display Library.
// Every answer is 1 (supported), 0 (not supported) or 2 (could not be verified); only a
// successful vendor query gives 0 or 1. Main thread only; nothing is cached here.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

enum VrrAnswer : uint32_t { VrrNotSupported = 0, VrrSupported = 1, VrrUnverified = 2 };

// The answer for one monitor; 2 for a null monitor or when it cannot be tied to one display.
uint32_t detectVrr(HMONITOR monitor);
// The AMD half of detectVrr, for the adapter output with this GDI device name.
uint32_t detectVrrAmd(const char* deviceName);
// For the setup dialog: 0 when DXGI does not allow tearing at all, else detectVrr.
uint32_t queryVrrForWindow(HWND window);
// Whether a DXGI factory lets flip-model swap chains present with tearing (IDXGIFactory5).
bool factoryAllowsTearing(IUnknown* factory);
// The same, asked of a fresh factory from dxgi.dll; false when it cannot be loaded.
bool dxgiAllowsTearing();
// The allocation callback handed to ADL: zeroed process-heap memory, null for size <= 0.
void* __stdcall adlAllocate(int size);
