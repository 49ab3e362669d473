// audio_output.cpp -- playback of the one soundtrack buffer and the three playing clocks.
#include "audio/output/audio_output.h"

#include "audio/output/wave_out.h"
#include "audio/soundtrack/soundtrack.h"
#include "demo/assets/asset_store.h"
#include "record/recorder/recorder.h"

// Plays the loaded PCM buffer from a chosen frame and answers how far the song has got. A start
// resets the output, hands the rest of the buffer to the device if one is open, and records the
// start frame and clock readings from which playbackPosition later computes. Start, stop, pause,
// resume and close take the audio lock themselves, while resetOutput and playbackPosition expect
// the caller to hold it.
AudioOutput audioOutput;
std::atomic<uint32_t> deviceVolumePercent{100};

namespace {

constexpr uint32_t kFullVolumeLevel = 65535;

bool recordingMode() { return recorder.recordingMode != 0; }

} // namespace

bool audioOutputInitialised() { return audioOutput.initialised != 0; }
void enterAudioLock() { waveLockEnter(); }
void leaveAudioLock() { waveLockLeave(); }

bool audioOpen(AudioOpenMode mode, uint32_t sampleRate)
{
    // Tested outside the lock because the lock does not exist yet, so the first call must finish
    // before another thread uses the output. Later calls keep the same lock.
    if (!audioOutput.initialised) {
        waveLockCreate();
        audioOutput.initialised = 1;
        audioOutput.counterFrequency = waveCounterFrequency();
    }
    waveLockEnter();
    audioOutput.sampleRate = sampleRate;
    bool result = true;
    // In recording mode deviceOpen stays 0 and the call still succeeds.
    if (mode != NoDevice && !recordingMode()) {
        audioOutput.deviceOpen = waveDeviceOpen(sampleRate) ? 1 : 0;
        result = audioOutput.deviceOpen != 0;
    }
    waveLockLeave();
    return result;
}

void resetOutput()
{
    if (audioOutput.deviceOpen)
        waveDeviceReset();
    audioOutput.outputPaused = 0;
    audioOutput.playing = 0;
    audioOutput.pausedPosition = 0;
    audioOutput.startFrame = 0;
}

bool playbackStart()
{
    return playbackStartAt(0);
}

bool playbackStartAt(uint64_t frame)
{
    if (!audioOutput.initialised || soundtrack.lengthBytes == 0)
        return false;
    const uint64_t songFrames = soundtrack.lengthBytes / 4;
    if (frame >= songFrames)
        frame = songFrames - 1; // the device needs at least one frame to play
    waveLockEnter();
    resetOutput();
    bool result = true;
    if (audioOutput.deviceOpen) {
        // A frame is two 16-bit samples, four bytes: of 100000 frames, a start at 99000 skips
        // 198000 samples and hands over 4000 bytes.
        const bool prepared = waveDevicePrepare(soundtrack.pcm + frame * 2, uint32_t((songFrames - frame) * 4));
        setOutputVolume(deviceVolumePercent.load(std::memory_order_relaxed)); // volume and mute survive restarts
        result = prepared && waveDeviceWrite();
    }
    audioOutput.startCounter = waveCounterNow();
    audioOutput.playing = result ? 1 : 0;
    audioOutput.outputPaused = 0;
    audioOutput.pausedPosition = frame; // the counter clock counts on from here
    audioOutput.startFrame = frame;
    if (result && recordingMode()) {
        audioOutput.recordingStartPosition = recordingClock();
        recorderMusicStarted(frame);
    }
    waveLockLeave();
    return result;
}

void playbackStop()
{
    if (!audioOutput.initialised)
        return;
    waveLockEnter();
    // Must come before resetOutput, which clears playing; otherwise the recorder would not be told
    // of the stop.
    if (audioOutput.playing && recordingMode())
        recorderMusicStopped();
    resetOutput();
    waveLockLeave();
}

bool playbackPause()
{
    if (!audioOutput.initialised)
        return false;
    waveLockEnter();
    if (audioOutput.playing && !audioOutput.outputPaused) {
        // Read before outputPaused is set, because from then on the counter clock just returns the
        // old pausedPosition.
        audioOutput.pausedPosition = playbackPosition();
        if (audioOutput.deviceOpen)
            waveDevicePause();
        audioOutput.outputPaused = 1;
    }
    waveLockLeave();
    return true;
}

bool playbackResume()
{
    if (!audioOutput.initialised)
        return false;
    waveLockEnter();
    if (audioOutput.playing && audioOutput.outputPaused) {
        if (audioOutput.deviceOpen)
            waveDeviceRestart();
        // A fresh reading keeps the paused time out of the counter clock; pausedPosition stays as
        // its base.
        audioOutput.startCounter = waveCounterNow();
        audioOutput.outputPaused = 0;
    }
    waveLockLeave();
    return true;
}

uint64_t playbackPosition()
{
    if (recordingMode()) {
        const uint64_t clock = recordingClock();
        // The comparison keeps the unsigned subtraction from wrapping. A start from frame 500 at
        // clock 1000 gives 1100 when the clock reads 1600.
        if (audioOutput.playing && clock >= audioOutput.recordingStartPosition)
            return audioOutput.startFrame + (clock - audioOutput.recordingStartPosition);
        return 0;
    }
    if (!audioOutput.playing)
        return 0;
    if (audioOutput.deviceOpen) {
        uint32_t samples;
        // The device counts from the first frame it was given.
        return waveDevicePosition(&samples) ? audioOutput.startFrame + samples : audioOutput.pausedPosition;
    }
    if (audioOutput.outputPaused || audioOutput.counterFrequency == 0)
        return audioOutput.pausedPosition;
    // The counter clock: elapsed ticks to sample frames, modulo 2^64 as the counter wraps.
    const uint64_t elapsed = waveCounterNow() - audioOutput.startCounter;
    // Multiplying first keeps fractions of a second: 5000000 ticks at 10000000 per second and
    // 44100 Hz add 22050 frames.
    return audioOutput.pausedPosition + elapsed * audioOutput.sampleRate / audioOutput.counterFrequency;
}

bool setOutputVolume(uint32_t percent)
{
    const uint32_t volume = percent <= 100 ? percent : 100;
    // Stored before the device check, so a volume set without a device is remembered too.
    deviceVolumePercent.store(volume, std::memory_order_relaxed);
    if (!audioOutput.deviceOpen)
        return true;
    // Rounds down: 50 percent gives 32767, or 0x7FFF, and the multiplication below makes it
    // 0x7FFF7FFF.
    const uint32_t level = volume * kFullVolumeLevel / 100;
    return waveDeviceSetVolume(level * 0x10001u); // the same level on both channels
}

void audioClose()
{
    if (!audioOutput.initialised)
        return;
    soundtrackUnload();
    waveLockEnter();
    if (audioOutput.deviceOpen)
        waveDeviceClose();
    audioOutput.deviceOpen = 0;
    releaseAssetSnapshots();
    waveLockLeave();
}
