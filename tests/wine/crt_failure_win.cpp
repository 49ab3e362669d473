// crt_failure_win.cpp -- FennCrtFailure.exe: the test pattern build whose CRT chain fails for
// good after a given number of frames, as a lost device (a driver reset, a removed graphics card)
// or memory running short makes it fail.
//
// Wine offers neither on demand, so this program is linked with --wrap=runCrtChain. The
// environment variable FENN_CRT_FAILURE, "device N" or "memory N", says what fails and after how
// many runs; from then on each run fails as the chain does then, telling the device owner through
// reportGpuFailure() or reportOutOfMemory(). Without it the chain runs as ever.
#include "render/crt/crt_frame.h"
#include "render/crt/crt_gpu_host_win.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The linker names the wrapped function and the original by its mangled name.
extern "C" bool __real__Z11runCrtChainRK8CrtFrame(const CrtFrame& frame);

namespace {

enum class Failure { None, Device, Memory };

struct Plan {
    Failure failure = Failure::None;
    unsigned long runsBefore = 0;
};

Plan readPlan()
{
    Plan plan;
    const char* text = std::getenv("FENN_CRT_FAILURE");
    char kind[16] = {};
    if (!text || std::sscanf(text, "%15s %lu", kind, &plan.runsBefore) != 2)
        return plan;
    if (std::strcmp(kind, "device") == 0)
        plan.failure = Failure::Device;
    if (std::strcmp(kind, "memory") == 0)
        plan.failure = Failure::Memory;
    return plan;
}

const Plan plan = readPlan();
unsigned long runs = 0;

} // namespace

extern "C" bool __wrap__Z11runCrtChainRK8CrtFrame(const CrtFrame& frame)
{
    if (plan.failure == Failure::None || ++runs <= plan.runsBefore)
        return __real__Z11runCrtChainRK8CrtFrame(frame);
    if (plan.failure == Failure::Device)
        reportGpuFailure();
    else
        reportOutOfMemory(frame.outputWidth, frame.outputHeight);
    return false;
}
