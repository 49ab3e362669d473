// crt_gpu_fallback_test_win.cpp -- the chain on a runtime that refuses the embedded bytecode:
// it compiles the HLSL with the system's d3dcompiler_47.dll and its pictures still equal the
// CPU reference bit for bit; without a compiler able to do so it fails as a broken device.
//
//   crt_gpu_fallback_test.exe compiler      the system folder holds a compiler for cs_5_0
//   crt_gpu_fallback_test.exe no-compiler   it does not (Wine 8's own compiler cannot)
//
// Linked with refused_shader_code_win.cpp. Exit code 0 when every check holds, 1 otherwise,
// 2 when there is no hardware device.
#include <cstdio>
#include <cstring>

#include "render/crt/crt_gpu_host_win.h"
#include "render/crt/crt_passes.h"
#include "render/crt/crt_preparation.h"
#include "render/crt/crt_shader_code.h"
#include "render/settings/crt_settings.h"
#include "tests/crt/crt_gpu_comparison_win.h"
#include "tests/crt/crt_gpu_test_host_win.h"

namespace {

// Without this the test would prove nothing: the device must refuse the code it is given.
void theDeviceRefusesTheCode()
{
    for (uint32_t operation = 0; operation < kCrtOperationCount; ++operation) {
        const CrtShaderCode code = crtShaderCode(operation);
        if (!code.bytecode)
            continue;
        ID3D11ComputeShader* shader = nullptr;
        const bool created = SUCCEEDED(presenterDevice()->CreateComputeShader(code.bytecode, code.size, nullptr, &shader));
        if (shader)
            shader->Release();
        char name[64];
        std::snprintf(name, sizeof name, "the device refuses the code of operation %u", operation);
        check(!created, name);
    }
}

void compiledShadersMatchTheReference(const TestPicture& demo)
{
    char name[96];
    // Every switch combination at a size where the mask counts: every operation runs.
    for (uint32_t switches = 0; switches < 64; ++switches) {
        setSwitches(switches, true, true);
        std::snprintf(name, sizeof name, "compiled here: switches %02X at 700x450", switches);
        check(frameMatches(demo, 700, 450, false, 0), name);
    }
    check(crtGpuTestHost.failureReports == 0, "nothing was reported");
}

void withoutACompilerTheChainFails(const TestPicture& demo)
{
    setSwitches(63, true, true);
    const bool ran = renderCrtFrame(demo.pixels.data(), demo.palette, demo.width, demo.height, demo.pitch, 640,
                                    400, false, 0);
    check(!ran && !crtLastRunOk(), "no shader: the run fails");
    check(crtGpuTestHost.failureReports == 1 && crtGpuTestHost.outOfMemoryReports == 0,
          "and is reported once as a failure of the device");
}

} // namespace

int main(int argc, char** argv)
{
    const bool compilerPresent = argc == 2 && std::strcmp(argv[1], "compiler") == 0;
    if (argc != 2 || (!compilerPresent && std::strcmp(argv[1], "no-compiler") != 0)) {
        std::printf("usage: crt_gpu_fallback_test compiler|no-compiler\n");
        return 1;
    }
    if (!createTestDevice()) {
        std::printf("no hardware Direct3D 11 device at feature level 11.0\n");
        return 2;
    }
    crtSettings = CrtSettings{};
    applyCrtSettings();
    const TestPicture demo = makeDemoLikePicture(320, 200, 328);

    theDeviceRefusesTheCode();
    if (compilerPresent)
        compiledShadersMatchTheReference(demo);
    else
        withoutACompilerTheChainFails(demo);

    releaseCrtBuffers();
    releaseTestDevice();
    return checksFinished("checks hold");
}
