// wave_out_win.cpp -- the waveform-audio device, its lock and the performance counter.
#include "audio/output/wave_out.h"

#include "app/performance_counter_win.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

// Drives one waveOut device and one buffer header, both kept here between calls. The order is
// open, prepare, write, then reset before the next prepare or the close. The lock guards nothing
// by itself: the device functions do not enter it, so callers must.
CRITICAL_SECTION audioLock;
HWAVEOUT device = nullptr;
WAVEHDR header; // the one playback buffer: the whole soundtrack, played once

} // namespace

void waveLockCreate() { InitializeCriticalSection(&audioLock); }
void waveLockEnter() { EnterCriticalSection(&audioLock); }
void waveLockLeave() { LeaveCriticalSection(&audioLock); }

uint64_t waveCounterNow() { return performanceCounterNow(); }

uint64_t waveCounterFrequency() { return performanceCounterFrequency(); }

bool waveDeviceOpen(uint32_t sampleRate)
{
    // One frame is 2 channels of 2 bytes, hence the 4s: 44100 Hz makes 176400 bytes per second.
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = sampleRate;
    format.nAvgBytesPerSec = sampleRate * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        device = nullptr;
        return false;
    }
    return true;
}

void waveDeviceClose()
{
    if (device)
        waveOutClose(device);
    device = nullptr;
}

bool waveDevicePrepare(const void* pcm, uint32_t bytes)
{
    // The header only points at pcm, so the samples must stay in memory until waveDeviceReset has
    // taken the buffer back.
    header = WAVEHDR{};
    header.lpData = static_cast<LPSTR>(const_cast<void*>(pcm));
    header.dwBufferLength = bytes;
    return waveOutPrepareHeader(device, &header, sizeof header) == MMSYSERR_NOERROR;
}

bool waveDeviceWrite() { return waveOutWrite(device, &header, sizeof header) == MMSYSERR_NOERROR; }

void waveDeviceReset()
{
    // The reset has to come first, as waveOutUnprepareHeader fails on a buffer that is still
    // queued. It also sets the device's position back to zero.
    waveOutReset(device);
    if (header.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(device, &header, sizeof header);
    header = WAVEHDR{};
}

void waveDevicePause() { waveOutPause(device); }
void waveDeviceRestart() { waveOutRestart(device); }

bool waveDevicePosition(uint32_t* samples)
{
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    // A driver that cannot count in samples succeeds but changes wType to the format it used, so
    // both are checked.
    if (waveOutGetPosition(device, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_SAMPLES)
        return false;
    *samples = time.u.sample;
    return true;
}

bool waveDeviceSetVolume(uint32_t levels) { return waveOutSetVolume(device, levels) == MMSYSERR_NOERROR; }
