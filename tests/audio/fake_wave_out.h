// fake_wave_out.h -- a waveform device and counter the audio tests control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeWaveOut {
    bool deviceAvailable = true;   // waveDeviceOpen succeeds
    bool prepareWorks = true;
    bool writeWorks = true;
    bool positionWorks = true;
    uint32_t devicePosition = 0;   // what the device reports, in samples
    uint64_t counter = 1000;       // the performance counter
    uint64_t frequency = 10000000; // 10 MHz, as under Wine
    bool prepared = false;
    uint32_t lastVolume = 0xDEADBEEF;
    int lockDepth = 0;
    std::vector<std::string> calls; // device calls in order
};

extern FakeWaveOut fakeWave;
