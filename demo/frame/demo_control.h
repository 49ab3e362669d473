// demo_control.h -- the words the user interface thread and the demo thread share without a lock.
//
// Each is an aligned 32-bit word (0 or 1) written by one thread and polled by the other. They are
// std::atomic with relaxed ordering: a plain load and store on x86-64, but the compiler may not
// keep a stale copy in a register across a polling loop. Nothing else is ordered through them.
#pragma once

#include <atomic>
#include <cstdint>

struct DemoControl {
    std::atomic<uint32_t> quitRequested{0}; // UI -> demo: end the run at the next retrace wait
    std::atomic<uint32_t> paused{0};        // UI -> demo: hold playback until cleared
    std::atomic<uint32_t> exitCode{0};      // demo -> UI: 1 when the demo thread's own start failed
    std::atomic<uint32_t> reduceFlashing{0}; // UI -> demo: strobes dim the picture instead of blanking it
    std::atomic<uint32_t> startScene{0};    // UI -> demo: 1 + the scene a new run starts at; 0 the start
    std::atomic<uint32_t> stage{0};         // demo -> UI: the timeline stage playing (0 the run's start)
    std::atomic<uint32_t> productionMs{0};  // demo -> UI: time in the production of the frame shown
    uint32_t recordingMode = 0;             // set by the entry point before any thread starts
};

extern DemoControl demoControl;

inline bool flagSet(const std::atomic<uint32_t>& flag)
{
    return flag.load(std::memory_order_relaxed) != 0;
}

inline void setFlag(std::atomic<uint32_t>& flag, uint32_t value)
{
    flag.store(value, std::memory_order_relaxed);
}
