// sequence_state.h -- the variables of the 2D sequences: which animation frame is next.
//
// In the engine's scratch region (engine_regions.h), so every run starts at frame 0.
#pragma once

#include <cstdint>

struct SequenceState {
    uint32_t animationFrame; // frame drawn next, 0 to 357; set by the timeline before each window
};
