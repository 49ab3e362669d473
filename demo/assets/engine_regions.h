// engine_regions.h -- the demo engine's three fixed state regions, kept as raw bytes until the
// engine parts that own them give them structure. asset_store.h snapshots and restores them
// (indices 1 to 3) so that every run starts from the same state.
#pragma once

#include <cstdint>

constexpr uint32_t engineParameterBlockSize = 868;     // black palette + engine parameters
constexpr uint32_t engineScratchSize = 42293;          // fade, picture, scene and fill variables
constexpr uint32_t engineWorkBuffersSize = 490392;     // 3D and ball object buffers

extern uint8_t engineParameterBlock[engineParameterBlockSize];
extern uint8_t engineScratch[engineScratchSize];
extern uint8_t engineWorkBuffers[engineWorkBuffersSize];
