// crt_passes.cpp -- the constant block and the pass table of the CRT chain.
#include "render/crt/crt_passes.h"

#include <algorithm>

uint32_t crtMaskGain(const CrtFrame& frame)
{
    const uint32_t sw = frame.sourceWidth;
    const uint32_t sh = frame.sourceHeight;
    const uint32_t ow = frame.outputWidth;
    const uint32_t oh = frame.outputHeight;
    if (!frame.rgbMask || ow <= 2 * sw || oh <= 2 * sh)
        return 256;
    // Both fractions reach maskStrength at four times the source size; the smaller one wins,
    // so a picture stretched in one direction only keeps the weaker mask.
    const uint32_t fadeX = (ow - 2 * sw) * frame.maskStrength / (2 * sw);
    const uint32_t fadeY = (oh - 2 * sh) * frame.maskStrength / (2 * sh);
    return 256 - std::min({frame.maskStrength, fadeX, fadeY});
}

CrtParams crtMakeParams(const CrtFrame& frame)
{
    CrtParams params = {};
    params.sw = frame.sourceWidth;
    params.sh = frame.sourceHeight;
    params.ow = frame.outputWidth;
    params.oh = frame.outputHeight;
    params.glowThreshold = frame.glowThreshold;
    params.glowStrength = frame.glowStrength;
    params.bloomThreshold = frame.bloomThreshold;
    params.bloomStrength = frame.bloomStrength;
    params.bleedSide = frame.bleedSide;
    params.bleedCenter = frame.bleedCenter;
    params.maskGain = crtMaskGain(frame);
    params.persistenceGain = frame.persistenceGain;
    params.persistenceReset = frame.persistenceReset;
    // The indices are uploaded rows back to back, whatever the source pitch was.
    params.inputPitch = frame.sourceWidth;
    params.trueColor = 0;
    return params;
}

CrtPassPlan crtPlanPasses(const CrtFrame& frame)
{
    using enum CrtBufferId;
    CrtPassPlan plan = {};
    auto add = [&plan](uint32_t operation, CrtBufferId input, CrtBufferId second,
                       CrtBufferId output, bool keepsHistory) {
        plan.passes[plan.count++] = {operation, input, second, output, keepsHistory};
    };
    const CrtBufferId work[2] = {Work0, Work1};
    uint32_t current = 0;

    // Work2 is bound as A but the decode reads only the indices and the palette.
    add(kCrtDecode, Work2, None, Work0, false);
    if (frame.bloom) {
        add(kCrtBloomBrightBlurHorizontal, Work0, None, Work3, false);
        add(kCrtBloomBlurVerticalAdd, Work3, Work0, Work1, false);
        current = 1;
    }
    if (frame.glow) {
        add(kCrtGlowBrightBlurHorizontal, work[current], None, Work3, false);
        if (frame.persistence)
            add(kCrtGlowBlurVerticalAddPersistence, Work3, work[current], work[1 - current], true);
        else
            add(kCrtGlowBlurVerticalAdd, Work3, work[current], work[1 - current], false);
        current = 1 - current;
    }
    if (frame.persistence && !frame.glow) {
        add(kCrtPersistence, work[current], History, work[1 - current], true);
        current = 1 - current;
    }
    if (frame.colorBleeding && frame.chromaticSeparation) {
        add(kCrtBleedingChromaticSeparation, work[current], None, work[1 - current], false);
        current = 1 - current;
    } else if (frame.colorBleeding) {
        add(kCrtColorBleeding, work[current], None, work[1 - current], false);
        current = 1 - current;
    } else if (frame.chromaticSeparation) {
        add(kCrtChromaticSeparation, work[current], None, work[1 - current], false);
        current = 1 - current;
    }
    add(kCrtFinalResample, work[current], None, Result, false);
    return plan;
}

CrtGroupCount crtPassGroups(const CrtParams& params, uint32_t operation)
{
    if (operation == kCrtFinalResample)
        return {(params.ow + 31) / 32, (params.oh + 7) / 8};
    return {(params.sw + 2 + 7) / 8, (params.sh + 2 + 7) / 8};
}
