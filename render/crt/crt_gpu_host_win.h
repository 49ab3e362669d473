// crt_gpu_host_win.h -- what the CRT pipeline borrows from the owner of the Direct3D 11
// device (the presenter). The pipeline never creates, resets or releases the device; it only
// records commands on the immediate context, on the user interface thread.
#pragma once

#include <d3d11.h>

#include <cstdint>

ID3D11Device* presenterDevice();          // the device, or null when there is none
ID3D11DeviceContext* presenterContext();  // its immediate context, or null
bool presenterReady();                    // a device at feature level 11.0 or higher exists

// The one fatal path for a device that cannot be used: shows the message once and closes the
// program in its usual way.
void reportGpuFailure();

// The same path when the chain's buffers do not fit in memory at an output of width x height:
// the device is fine, so the message says what ran short.
void reportOutOfMemory(uint32_t width, uint32_t height);
