// wave_out.h -- what the audio output asks of the operating system.
//
// Fenn.exe gets these from wave_out_win.cpp (waveOut, a critical section, the performance
// counter); the unit tests link a fake device. One device and one buffer at a time.
#pragma once

#include <cstdint>

void waveLockCreate();
void waveLockEnter();
void waveLockLeave();
uint64_t waveCounterNow();
uint64_t waveCounterFrequency();

// Opens the wave mapper for 16-bit stereo PCM at sampleRate; false when no device opens.
bool waveDeviceOpen(uint32_t sampleRate);
void waveDeviceClose();
// Describes pcm (bytes long) as the one playback buffer and prepares it; false on failure.
bool waveDevicePrepare(const void* pcm, uint32_t bytes);
// Queues the prepared buffer; it plays once. False on failure.
bool waveDeviceWrite();
// Stops playing, returns the buffer and unprepares it when it was prepared.
void waveDeviceReset();
void waveDevicePause();
void waveDeviceRestart();
// The device's sample counter; false when it cannot say in samples.
bool waveDevicePosition(uint32_t* samples);
// Both channels' levels in one word: left in the low half, right in the high half.
bool waveDeviceSetVolume(uint32_t levels);
