// crt_preparation.h -- the processor's half of the CRT chain: everything that depends only on
// sizes and settings, computed once and kept, and the per-frame call into the GPU chain.
//
// USAGE
//   applyCrtSettings();                       // render/settings: after loading the configuration
//   if (renderCrtFrame(pixels, palette, 320, 200, 320, width, height, paused, runCount))
//       blit crtPreparation.outputPixels      // width x height words 0x00RRGGBB, top row first
//   resetPersistence();                       // on toggles that change the picture's meaning
//   releaseCrtBuffers();                      // at shutdown
//
// Two blocks of memory are kept: one sized for the source (the persistence history and the
// chromatic offset tables) and one for the output (the geometry map and the output picture).
// Each is replaced only when its size changes; the map is rebuilt only when a size, Distortion
// or Scanlines changes or after applyCrtSettings(). The geometry map folds curvature, the
// scanline profile and the vignette into four bilinear weights per output pixel, so the GPU
// does no geometry at all.
//
// LIMITS: source at most 4,096 x 4,096, output at most 16,384 x 16,384 and at most 0x0FFFFFFF
// pixels. Invalid sizes and failed allocations make renderCrtFrame() return false with no
// message and the previous blocks left as they were; a failed GPU run has already taken the
// device owner's fatal path.
//
// User interface thread only.
#pragma once

#include <cstdint>

#include "render/crt/crt_frame.h"

constexpr uint32_t kCrtMaxSourceSide = 4096;
constexpr uint32_t kCrtMaxOutputSide = 16384;
constexpr uint32_t kCrtMaxOutputPixels = 0x0FFFFFFF;

struct CrtPreparation {
    // Source-size block.
    uint32_t preparedSourceWidth = 0;   // sw of the block, 0 when there is none
    uint32_t preparedSourceHeight = 0;  // sh of the block
    uint32_t* historyPixels = nullptr;  // padded persistence history; start of the block's allocation
    uint32_t* columnOffsets = nullptr;  // sw chromatic offsets in 1/256 pixel, after the history
    uint32_t* rowOffsets = nullptr;     // sh chromatic offsets in 1/256 pixel, after the columns
    uint32_t paddedStride = 0;          // sw + 2
    uint32_t limitX = 0;                // sw + 1: a map entry's top-left tap lies left of this column
    uint32_t limitY = 0;                // sh + 1: ... and above this row
    float halfWidth = 0.0f;             // sw / 2
    float halfHeight = 0.0f;            // sh / 2
    float offsetX = 0.0f;               // 0.5 + sw / 2: the screen centre in padded pixels
    float offsetY = 0.0f;               // 0.5 + sh / 2
    uint32_t fadeStart = 0;             // 1.2 x sh: scanlines are invisible up to this output height
    uint32_t fadeSpan = 0;              // 1.8 x sh: ... and reach full contrast this much higher
    bool chromaBuilt = false;           // the offset tables are current

    // Output-size block.
    uint32_t preparedOutputWidth = 0;   // ow of the block, 0 when there is none
    uint32_t preparedOutputHeight = 0;  // oh of the block
    CrtMapEntry* map = nullptr;         // ow x oh entries; start of the block's allocation
    uint32_t* outputPixels = nullptr;   // ow x oh words 0x00RRGGBB, top row first: the CRT picture
    int32_t mapKey = -1;                // Distortion x 2 + Scanlines of the map, -1: rebuild
    uint32_t mapGeneration = 0;         // incremented after every rebuild

    // Persistence.
    bool historyValid = false;          // historyPixels holds the previous frame's picture
    uint32_t lastRunCount = 0;          // run of the production that history belongs to
    uint32_t lastClockMs = 0;           // clockMs() at the previous frame with persistence
    bool lastPaused = false;            // the previous frame was paused
    uint32_t persistenceGain = 256;     // history weight of this frame, 0..256

    uint32_t settingsGeneration = 0;    // crtDerivedSettings.generation the map and tables follow
};

extern CrtPreparation crtPreparation;

// Composes one CRT picture into crtPreparation.outputPixels. pixels: sourceRows rows of
// sourceWidth palette indices, sourcePitch bytes apart; palette: 256 words 0x00RRGGBB.
// paused: the production is paused (the afterglow then holds still); runCount: which run of
// the production this frame belongs to (a new run starts a new afterglow). True on success.
bool renderCrtFrame(const uint8_t* pixels, const uint32_t* palette, uint32_t sourceWidth,
                    uint32_t sourceRows, uint32_t sourcePitch, uint32_t outputWidth,
                    uint32_t outputHeight, bool paused, uint32_t runCount);

// renderCrtFrame() in its three steps, for callers that run the chain themselves:
// prepareCrtFrame() validates, brings the blocks and tables up to date and fills frame;
// after runCrtChain(frame), finishCrtFrame() records whether the history became valid.
bool prepareCrtFrame(const uint8_t* pixels, const uint32_t* palette, uint32_t sourceWidth,
                     uint32_t sourceRows, uint32_t sourcePitch, uint32_t outputWidth,
                     uint32_t outputHeight, bool paused, uint32_t runCount, CrtFrame* frame);
void finishCrtFrame(bool chainOk, uint32_t runCount);

// The next frame starts a new afterglow history.
void resetPersistence();

// Frees both blocks and forgets the map and the history. Safe to repeat.
void releaseCrtBuffers();
