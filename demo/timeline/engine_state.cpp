// engine_state.cpp -- copying the engine's records out and back in.
#include "demo/timeline/engine_state.h"

#include <cstring>

// Copies the live globals out. unseenTurn() saves one run here before another is loaded, so a
// record missing from either this function or loadEngineState() would leak between the runs.
void saveEngineState(EngineState& state)
{
    std::memcpy(&state.parameters, &engineParameterBlock, sizeof state.parameters);
    std::memcpy(&state.scratch, &engineScratch, sizeof state.scratch);
    std::memcpy(&state.workBuffers, &engineWorkBuffers, sizeof state.workBuffers);
    std::memcpy(&state.frame, &vgaFrame, sizeof state.frame);
    std::memcpy(state.backBuffer, backBuffer, sizeof state.backBuffer);
    // pollMusic() compares lastPolledFrame in this record with framesHandedOff in the pacing
    // record, so the two must travel together.
    state.music = musicPosition;
    state.pacing = framePacing;
    const RenderWorkMeter& m = renderWorkMeter;
    // Values are matched by position, so their order must follow the declaration of
    // RenderWorkMeterCopy.
    state.meter = {m.frequency,      m.halfSecondTicks, m.windowStart,
                   m.sliceStart,     m.accumulatedTicks, m.framesInWindow,
                   m.measuring,      m.wasMeasuring,    m.averageMicroseconds.load(std::memory_order_relaxed),
                   m.valid.load(std::memory_order_relaxed)};
}

void loadEngineState(const EngineState& state)
{
    std::memcpy(&engineParameterBlock, &state.parameters, sizeof state.parameters);
    std::memcpy(&engineScratch, &state.scratch, sizeof state.scratch);
    std::memcpy(&engineWorkBuffers, &state.workBuffers, sizeof state.workBuffers);
    std::memcpy(&vgaFrame, &state.frame, sizeof state.frame);
    std::memcpy(backBuffer, state.backBuffer, sizeof state.backBuffer);
    musicPosition = state.music;
    // This brings back the hidden flag too, so pollMusic() then reads the song position the way
    // the loaded run needs.
    framePacing = state.pacing;
    RenderWorkMeter& m = renderWorkMeter;
    const RenderWorkMeterCopy& c = state.meter;
    // Member by member, because the atomics keep the live meter from being assigned as a whole.
    m.frequency = c.frequency;
    m.halfSecondTicks = c.halfSecondTicks;
    m.windowStart = c.windowStart;
    m.sliceStart = c.sliceStart;
    m.accumulatedTicks = c.accumulatedTicks;
    m.framesInWindow = c.framesInWindow;
    m.measuring = c.measuring;
    m.wasMeasuring = c.wasMeasuring;
    m.averageMicroseconds.store(c.averageMicroseconds, std::memory_order_relaxed);
    m.valid.store(c.valid, std::memory_order_relaxed);
}
