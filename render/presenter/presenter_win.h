// presenter_win.h -- the one Direct3D 11 device and the main window's flip-model swap chain.
//
// Hardware device, feature level 11.0 exactly, B8G8R8A8 back buffers of the paint surface's
// size. Each paint uploads the composed 32-bit bitmap into the back buffer unchanged and
// presents it with variable refresh rate (when asked for, tearing is allowed and the monitor is
// not known to lack it), waiting for vertical sync, or not waiting. The same device serves the
// CRT compute chain. d3d11.dll and dxgi.dll are loaded at run time from the system folder.
//
// User interface thread only. Any failure to get or keep a usable device is fatal: one
// message box ("Direct3D 11 required"), then the main window is asked to close.
#pragma once

#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>

struct Presenter {
    HMODULE d3dLibrary = nullptr;          // d3d11.dll, loaded on first need
    ID3D11Device* device = nullptr;        // owned
    ID3D11DeviceContext* context = nullptr; // owned: the immediate context
    IDXGISwapChain1* swapChain = nullptr;  // owned; always null in recording mode
    ID3D11Texture2D* backBuffer = nullptr; // owned: buffer 0 of the swap chain
    HWND window = nullptr;                 // the swap chain's window and the fatal box's owner
    int32_t width = 0, height = 0;         // back-buffer size
    uint32_t swapChainFlags = 0;           // DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING when supported
    bool tearingSupported = false;
    uint32_t ready = 0;                    // a feature-level-11.0 device exists
    uint32_t lastSyncInterval = 0, lastPresentFlags = 0; // of the last Present, for the status
    bool creationFailed = false;           // creation failed and the window has not changed since
    bool presenting = false;               // guards against re-entry from a nested message loop
    bool fatalShown = false;               // the fatal message is shown at most once
    HMONITOR vrrMonitor = nullptr;         // the monitor vrrState was found for
    uint32_t vrrState = 2;                 // 0 no VRR, 1 VRR, 2 could not be verified
};

extern Presenter presenter;

// Start-up outside recording: device and swap chain for window at the client size.
bool attachPresenter(HWND window, int32_t width, int32_t height);
// Start-up in recording mode: the device alone, for the CRT chain.
bool createDeviceOnly();
// The setup dialog's check before "Run demo": can a device be made? Shows the fatal text owned
// by ownerWindow when not, and releases everything in every case.
bool probeDirect3D11(HWND ownerWindow);

// Uploads bitmap (a 32-bit top-down DIB section of width x height) and presents it.
// False when nothing was shown: re-entry, minimised, occluded, size mismatch, or a failure.
bool presentFrame(HWND window, HBITMAP bitmap, int32_t width, int32_t height, bool vsync, bool vrr);

void releasePresenter();
void shutdownPresenter();
// Shows the fatal message once, then closes the window with exit code 1 (or ends the process
// at once without one).
void reportGpuFailure();
// The same for the CRT chain's buffers not fitting in memory at width x height: a message of
// its own, as the device is fine. One fatal message is shown at most, whichever comes first.
void reportOutOfMemory(uint32_t width, uint32_t height);

// Status texts for the performance overlay.
const char* crtStatusName(bool active);
const char* rendererName();
const char* syncModeName();
