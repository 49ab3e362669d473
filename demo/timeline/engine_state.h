// engine_state.h -- everything the demo engine keeps between frames, as one copyable record.
//
// The effects keep their state in process-wide records: the three engine regions, the emulated
// screen, the back buffer, the music poll and the frame pacing. A copy of all of them is a
// complete picture of a run between two frames: put back, the run goes on as if it had never
// been interrupted. The asset store is not part of it: after a run's start it is the same in
// every run.
//
// Demo thread (or the one thread that runs the engine) only. About 660 KB.
#pragma once

#include "demo/assets/engine_regions.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "demo/screen/screen.h"
#include "demo/timeline/music_poll.h"

// The render-work meter without its atomics, so that the record copies as plain bytes.
struct RenderWorkMeterCopy {
    uint64_t frequency, halfSecondTicks, windowStart, sliceStart, accumulatedTicks;
    uint32_t framesInWindow, measuring, wasMeasuring, averageMicroseconds, valid;
};

struct EngineState {
    EngineParameterBlock parameters;
    EngineScratch scratch;
    EngineWorkBuffers workBuffers;
    VgaFrame frame;
    uint8_t backBuffer[backBufferRows * kVgaWidth];
    MusicPosition music;
    FramePacing pacing;
    RenderWorkMeterCopy meter;
};

void saveEngineState(EngineState& state);
void loadEngineState(const EngineState& state);
