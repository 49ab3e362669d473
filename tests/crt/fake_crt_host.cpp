// fake_crt_host.cpp -- the native tests' clock and CRT chain: the CPU reference stands in for
// the GPU.
#include "tests/crt/fake_crt_host.h"

#include "demo/frame/pacing.h"
#include "render/crt/crt_reference.h"

FakeCrtHost fakeCrtHost;

uint32_t clockMs()
{
    return fakeCrtHost.clockMs;
}

bool runCrtChain(const CrtFrame& frame)
{
    ++fakeCrtHost.chainRuns;
    fakeCrtHost.lastFrame = frame;
    if (!fakeCrtHost.chainSucceeds)
        return false;
    crtReferenceChain(frame);
    return true;
}
