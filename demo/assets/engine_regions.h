// engine_regions.h -- the demo engine's three fixed state regions.
//
// Everything the effects remember between frames lives in one of these, never on the heap, so
// that asset_store.h can snapshot them at the first run and put them back at every later run:
// each run of the production starts from identical state.
//
//   engineParameterBlock  the black palette, then parameters that start with fixed values
//   engineScratch         variables that start at zero: fades, clocks, scene and fill state
//   engineWorkBuffers     the 3D and ball object buffers, zero at the start
//
// Each region is a record of per-effect records laid over a byte array of the region's fixed
// size; the snapshot copies the bytes.
#pragma once

#include <cstdint>

#include "demo/balls/ball_state.h"
#include "demo/scene3d/scene3d_state.h"
#include "demo/screen/screen_state.h"
#include "demo/sequences/sequence_state.h"

constexpr uint32_t engineParameterBlockSize = 868;
constexpr uint32_t engineScratchSize = 42293;
constexpr uint32_t engineWorkBuffersSize = 490392;

struct EngineParameters {
    uint8_t blackPalette[paletteBytes]; // source or target of fades from and to black
    SceneParameters scene;
    BallObjectParameters balls;
};

struct EngineScratchVariables {
    ScreenState screen;
    SceneVariables scene;
    SequenceState sequences;
    BallObjectState balls;
};

union EngineParameterBlock {
    EngineParameters values{};
    uint8_t bytes[engineParameterBlockSize];
};

union EngineScratch {
    EngineScratchVariables variables{};
    uint8_t bytes[engineScratchSize];
};

struct EngineWorkBufferContents {
    SceneBuffers scene;
    BallObjectBuffers balls;
};

union EngineWorkBuffers {
    EngineWorkBufferContents buffers{};
    uint8_t bytes[engineWorkBuffersSize];
};

static_assert(sizeof(EngineParameters) <= engineParameterBlockSize);
static_assert(sizeof(EngineScratchVariables) <= engineScratchSize);
static_assert(sizeof(EngineWorkBufferContents) <= engineWorkBuffersSize);

extern EngineParameterBlock engineParameterBlock;
extern EngineScratch engineScratch;
extern EngineWorkBuffers engineWorkBuffers;
