// crt_gpu_test_host_win.h -- the Windows test programs' stand-ins for the presenter and the
// frame clock: a real hardware Direct3D 11 device (feature level 11.0) made the way the
// presenter makes it, a clock the program sets, and a count of fatal reports.
#pragma once

#include <cstdint>

struct CrtGpuTestHost {
    uint32_t clockMs = 0;            // what clockMs() answers
    uint32_t failureReports = 0;     // calls of reportGpuFailure()
    uint32_t outOfMemoryReports = 0; // calls of reportOutOfMemory()
    bool hideDevice = false;         // make the presenter look as if it had no device
};

extern CrtGpuTestHost crtGpuTestHost;

// Loads d3d11.dll from the system directory and creates the device. False when there is none.
bool createTestDevice();

// Releases the CRT resources and then the device.
void releaseTestDevice();
