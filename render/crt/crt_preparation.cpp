// crt_preparation.cpp -- the CRT preparation's blocks, persistence weight and frame record.
#include "render/crt/crt_preparation.h"

#include <cstdlib>

#include "demo/frame/pacing.h"
#include "render/crt/crt_geometry.h"
#include "render/settings/crt_settings.h"

CrtPreparation crtPreparation;

namespace {

bool sizesAreValid(const uint8_t* pixels, const uint32_t* palette, uint32_t sw, uint32_t sh,
                   uint32_t pitch, uint32_t ow, uint32_t oh)
{
    if (!pixels || !palette)
        return false;
    if (sw == 0 || sh == 0 || sw > kCrtMaxSourceSide || sh > kCrtMaxSourceSide)
        return false;
    if (ow == 0 || oh == 0 || ow > kCrtMaxOutputSide || oh > kCrtMaxOutputSide)
        return false;
    if (pitch < sw)
        return false;
    // The last source byte read is pixels[(sh - 1) x pitch + sw - 1]; that offset must fit in
    // 32 bits and pixels plus it in the address space.
    const uint64_t lastRowStart = static_cast<uint64_t>(sh - 1) * pitch;
    const uint64_t end = lastRowStart + sw;
    if (end > UINT32_MAX)
        return false;
    if (reinterpret_cast<uintptr_t>(pixels) > UINTPTR_MAX - end)
        return false;
    return static_cast<uint64_t>(ow) * oh <= kCrtMaxOutputPixels;
}

void freeSourceBlock(CrtPreparation& p)
{
    std::free(p.historyPixels);
    p.historyPixels = nullptr;
    p.columnOffsets = nullptr;
    p.rowOffsets = nullptr;
    p.preparedSourceWidth = 0;
    p.preparedSourceHeight = 0;
    p.paddedStride = 0;
    p.limitX = 0;
    p.limitY = 0;
    p.halfWidth = 0.0f;
    p.halfHeight = 0.0f;
    p.offsetX = 0.0f;
    p.offsetY = 0.0f;
    p.fadeStart = 0;
    p.fadeSpan = 0;
    p.chromaBuilt = false;
    p.historyValid = false;
}

void freeOutputBlock(CrtPreparation& p)
{
    std::free(p.map);
    p.map = nullptr;
    p.outputPixels = nullptr;
    p.preparedOutputWidth = 0;
    p.preparedOutputHeight = 0;
    p.mapKey = -1;
}

// One allocation: the padded history, then the column and the row offsets.
bool replaceSourceBlock(CrtPreparation& p, uint32_t sw, uint32_t sh)
{
    const size_t historyWords = static_cast<size_t>(sw + 2) * (sh + 2);
    auto* block = static_cast<uint32_t*>(std::calloc(historyWords + sw + sh, sizeof(uint32_t)));
    if (!block)
        return false;
    freeSourceBlock(p);
    p.historyPixels = block;
    p.columnOffsets = block + historyWords;
    p.rowOffsets = p.columnOffsets + sw;
    p.preparedSourceWidth = sw;
    p.preparedSourceHeight = sh;
    p.paddedStride = sw + 2;
    p.limitX = sw + 1;
    p.limitY = sh + 1;
    p.halfWidth = sw * 0.5f;
    p.halfHeight = sh * 0.5f;
    p.offsetX = 0.5f + sw * 0.5f;
    p.offsetY = 0.5f + sh * 0.5f;
    p.fadeStart = sh * 6 / 5;
    p.fadeSpan = sh * 9 / 5;
    p.mapKey = -1;
    return true;
}

// One allocation of 16 bytes per output pixel: the map (12), then the picture (4). The new
// block is made before the old one goes, so a failure leaves the old one usable.
bool replaceOutputBlock(CrtPreparation& p, uint32_t ow, uint32_t oh)
{
    const size_t pixels = static_cast<size_t>(ow) * oh;
    void* block = std::calloc(pixels, sizeof(CrtMapEntry) + sizeof(uint32_t));
    if (!block)
        return false;
    freeOutputBlock(p);
    p.map = static_cast<CrtMapEntry*>(block);
    p.outputPixels = reinterpret_cast<uint32_t*>(p.map + pixels);
    p.preparedOutputWidth = ow;
    p.preparedOutputHeight = oh;
    return true;
}

// The afterglow fades with the real time between paints, holds still while paused and in the
// first frame after a pause, and is dropped after a gap of a second or more (for example while
// the window was being dragged).
void updatePersistenceGain(CrtPreparation& p, bool paused)
{
    const uint32_t now = clockMs();
    p.persistenceGain = 256;
    if (!paused && !p.lastPaused) {
        const uint32_t elapsed = now - p.lastClockMs; // wraps with the clock
        p.persistenceGain = elapsed < kCrtDecayTableLength ? crtDerivedSettings.decayTable[elapsed] : 0;
    }
    p.lastClockMs = now;
    p.lastPaused = paused;
}

} // namespace

bool prepareCrtFrame(const uint8_t* pixels, const uint32_t* palette, uint32_t sw, uint32_t sh,
                     uint32_t pitch, uint32_t ow, uint32_t oh, bool paused, uint32_t runCount,
                     CrtFrame* frame)
{
    CrtPreparation& p = crtPreparation;
    if (!sizesAreValid(pixels, palette, sw, sh, pitch, ow, oh))
        return false;
    if (p.settingsGeneration != crtDerivedSettings.generation) {
        p.settingsGeneration = crtDerivedSettings.generation;
        p.mapKey = -1;
        p.chromaBuilt = false;
        p.historyValid = false;
    }
    if (!p.historyPixels || sw != p.preparedSourceWidth || sh != p.preparedSourceHeight) {
        if (!replaceSourceBlock(p, sw, sh))
            return false;
    }
    const int32_t key = static_cast<int32_t>(crtSettings.Distortion * 2 + crtSettings.Scanlines);
    if (!p.map || ow != p.preparedOutputWidth || oh != p.preparedOutputHeight) {
        if (!replaceOutputBlock(p, ow, oh))
            return false;
    }
    if (key != p.mapKey) {
        p.mapKey = key;
        crtBuildMap(p, crtSettings.Distortion != 0, crtSettings.Scanlines != 0, crtDerivedSettings);
        ++p.mapGeneration;
    }
    if (crtSettings.ChromaticSeparation && !p.chromaBuilt)
        crtBuildChromaOffsets(p, crtSettings.ChromaticStrengthPercent);
    if (crtSettings.Persistence)
        updatePersistenceGain(p, paused);

    *frame = {};
    frame->pixels = pixels;
    frame->palette = palette;
    frame->map = p.map;
    frame->output = p.outputPixels;
    frame->history = p.historyPixels;
    frame->columnOffsets = p.columnOffsets;
    frame->rowOffsets = p.rowOffsets;
    frame->sourceWidth = sw;
    frame->sourceHeight = sh;
    frame->outputWidth = ow;
    frame->outputHeight = oh;
    frame->sourcePitch = pitch;
    frame->mapGeneration = p.mapGeneration;
    frame->glow = crtSettings.Glow;
    frame->bloom = crtSettings.Bloom;
    frame->persistence = crtSettings.Persistence;
    frame->colorBleeding = crtSettings.ColorBleeding;
    frame->chromaticSeparation = crtSettings.ChromaticSeparation;
    frame->rgbMask = crtSettings.RGBMask;
    frame->glowThreshold = crtSettings.GlowThreshold;
    frame->glowStrength = crtSettings.GlowStrengthPercent;
    frame->bloomThreshold = crtSettings.BloomThreshold;
    frame->bloomStrength = crtSettings.BloomStrengthPercent;
    frame->bleedSide = crtSettings.BleedingSideWeight;
    frame->bleedCenter = crtDerivedSettings.bleedCenter;
    frame->maskStrength = crtSettings.MaskStrength256;
    frame->persistenceGain = p.persistenceGain;
    frame->persistenceReset = !p.historyValid || runCount != p.lastRunCount;
    return true;
}

void finishCrtFrame(bool chainOk, uint32_t runCount)
{
    // Only a completed run with persistence leaves a history worth fading next frame.
    if (chainOk && crtSettings.Persistence) {
        crtPreparation.lastRunCount = runCount;
        crtPreparation.historyValid = true;
    }
}

bool renderCrtFrame(const uint8_t* pixels, const uint32_t* palette, uint32_t sw, uint32_t sh,
                    uint32_t pitch, uint32_t ow, uint32_t oh, bool paused, uint32_t runCount)
{
    CrtFrame frame;
    if (!prepareCrtFrame(pixels, palette, sw, sh, pitch, ow, oh, paused, runCount, &frame))
        return false;
    const bool ok = runCrtChain(frame);
    finishCrtFrame(ok, runCount);
    return ok;
}

void resetPersistence()
{
    crtPreparation.historyValid = false;
}

void releaseCrtBuffers()
{
    freeOutputBlock(crtPreparation);
    freeSourceBlock(crtPreparation);
}
