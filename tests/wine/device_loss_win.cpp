// device_loss_win.cpp -- FennDeviceLoss.exe: the test pattern build whose Direct3D device fails
// for good in the middle of a run, as a driver reset or a removed graphics card makes it fail.
//
// Wine offers no way to lose a device on demand, so this program is linked with
// --wrap=runCrtChain: the CRT chain runs as ever for kRunsBeforeLoss frames, and from then on
// fails as it does when its device is gone, telling the device owner through reportGpuFailure().
#include "render/crt/crt_frame.h"
#include "render/crt/crt_gpu_host_win.h"

#include <cstdint>

// The linker names the wrapped function and the original by its mangled name.
extern "C" bool __real__Z11runCrtChainRK8CrtFrame(const CrtFrame& frame);

namespace {

constexpr uint32_t kRunsBeforeLoss = 35; // half a second of a recording at 70 frames a second
uint32_t runs = 0;

} // namespace

extern "C" bool __wrap__Z11runCrtChainRK8CrtFrame(const CrtFrame& frame)
{
    if (++runs <= kRunsBeforeLoss)
        return __real__Z11runCrtChainRK8CrtFrame(frame);
    reportGpuFailure();
    return false;
}
