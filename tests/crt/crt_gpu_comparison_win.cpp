// crt_gpu_comparison_win.cpp -- the GPU chain against the CPU reference on one frame.
#include "tests/crt/crt_gpu_comparison_win.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "render/crt/crt_preparation.h"
#include "render/crt/crt_reference.h"
#include "render/settings/crt_settings.h"

namespace {

// Runs one prepared frame through both the GPU chain and the CPU reference and compares the
// results word by word. A test program picks the effects with setSwitches, which writes the global
// crtSettings, then passes the result of frameMatches to check. These two counters hold the tally
// that check builds up and checksFinished turns into an exit code.
uint32_t failures = 0;
uint32_t cases = 0;

bool sameWords(const uint32_t* gpu, const uint32_t* cpu, size_t count, uint32_t rowWords, const char* what)
{
    for (size_t n = 0; n < count; ++n) {
        if (gpu[n] != cpu[n]) {
            // The words before n were equal, so counting from n gives the total. The position is
            // column, then row: with 322 words per row, word 650 is at (6, 2).
            size_t differing = 0;
            for (size_t m = n; m < count; ++m)
                differing += gpu[m] != cpu[m];
            std::printf("  %s: %zu words differ, first at (%zu, %zu): gpu %06X cpu %06X\n", what, differing,
                        n % rowWords, n / rowWords, gpu[n], cpu[n]);
            return false;
        }
    }
    return true;
}

} // namespace

bool frameMatches(const TestPicture& picture, uint32_t ow, uint32_t oh, bool paused, uint32_t runCount)
{
    CrtFrame frame;
    if (!prepareCrtFrame(picture.pixels.data(), picture.palette, picture.width, picture.height, picture.pitch,
                         ow, oh, paused, runCount, &frame)) {
        std::printf("  prepareCrtFrame refused %ux%u\n", ow, oh);
        return false;
    }
    const size_t paddedWords = static_cast<size_t>(picture.width + 2) * (picture.height + 2);
    // Copied before the GPU runs, so that both chains start from the same history. It has a border
    // one word wide: 320x200 needs 322 x 202 = 65,044 words.
    std::vector<uint32_t> cpuHistory(frame.history, frame.history + paddedWords);
    std::vector<uint32_t> cpuOutput(static_cast<size_t>(ow) * oh, 0xDEADBEEF);
    CrtFrame cpuFrame = frame;
    cpuFrame.output = cpuOutput.data();
    cpuFrame.history = cpuHistory.data();

    // This fill differs from the reference's 0xDEADBEEF, so a pixel that neither chain writes
    // shows up as a difference.
    std::memset(frame.output, 0xCD, cpuOutput.size() * 4);
    const bool ok = runCrtChain(frame);
    finishCrtFrame(ok, runCount);
    if (!ok || !crtLastRunOk()) {
        std::printf("  runCrtChain failed\n");
        return false;
    }
    crtReferenceChain(cpuFrame);
    bool same = sameWords(frame.output, cpuOutput.data(), cpuOutput.size(), ow, "output");
    // The comparison stands before "&& same" so that history differences are printed even when the
    // output already differs.
    if (frame.persistence)
        same = sameWords(frame.history, cpuHistory.data(), paddedWords, picture.width + 2, "history") && same;
    return same;
}

void setSwitches(uint32_t gpuSwitches, bool scanlines, bool distortion)
{
    crtSettings.Glow = gpuSwitches & 1;
    crtSettings.Bloom = (gpuSwitches >> 1) & 1;
    crtSettings.Persistence = (gpuSwitches >> 2) & 1;
    crtSettings.ColorBleeding = (gpuSwitches >> 3) & 1;
    crtSettings.ChromaticSeparation = (gpuSwitches >> 4) & 1;
    crtSettings.RGBMask = (gpuSwitches >> 5) & 1;
    crtSettings.Scanlines = scanlines;
    crtSettings.Distortion = distortion;
}

void check(bool ok, const char* what)
{
    ++cases;
    if (!ok) {
        ++failures;
        std::printf("FAIL %s\n", what);
    }
}

int checksFinished(const char* held)
{
    std::printf("%u of %u %s\n", cases - failures, cases, held);
    return failures == 0 ? 0 : 1;
}
