// offline_host.h -- the offline engine's outside world: clock, counter, frame lock and device.
#pragma once

#include <cstdint>
#include <functional>

struct OfflineHost {
    uint64_t sampleClock = 0;        // sample frames since the run began
    uint32_t framesHandedOff = 0;
    std::function<void(uint32_t frame)> observer;
};

extern OfflineHost offlineHost;
