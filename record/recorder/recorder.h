// recorder.h -- offline recording: the recording clock, output frames and their soundtrack.
//
// In recording mode time is not wall-clock time but a count of audio sample frames that
// advances by 1/70 second per handed-off demo frame, so a recording does not depend on the
// speed of the machine. Output frame n (at 1 to 240 frames per second) shows the first demo
// frame handed off after n / fps seconds; the audio chunk before it holds the soundtrack for the
// previous frame's span, the song placed between its start and stop marks on the clock. After
// the production, fps x 5 frames of the interlude follow.
//
// Demo thread and user interface thread take turns on this state: the demo thread steps it
// between frames, the user interface thread captures while the demo thread waits inside
// SendMessage. No lock is needed. Every failure sets the sticky recordingFailed; the file is
// still completed as far as it can be and keeps its ".partial" name.
#pragma once

#include "record/recorder/record_arguments.h"

#include <cstdint>

constexpr uint32_t kDemoFramesPerSecond = 70;
constexpr uint64_t kClockNever = ~uint64_t(0); // a music mark not made yet

struct RecorderState {
    uint32_t recordingMode = 0;      // a valid /record was given; fixed for the whole run
    uint32_t recordingFailed = 0;    // sticky: no further frame is captured
    uint32_t failureShown = 0;       // the failure came before the file and has shown its own message
    uint32_t fps = 0;                // output frames per second, 1..240
    uint32_t recordWidth = 0;        // output frame size, 16..8192
    uint32_t recordHeight = 0;
    uint32_t sampleRate = 44100;     // sample frames per second of the clock and the soundtrack
    uint32_t musicEnabled = 1;       // the Music setting at start-up
    uint32_t musicVolumePercent = 100;
    uint64_t clockSamples = 0;       // the recording clock, in sample frames
    uint32_t demoFramesStepped = 0;  // demo frames handed off since the start
    uint32_t firstDemoFrame = 0;     // the production's frame the recording starts at (a scene's)
    uint64_t clockBase = 0;          // the clock then: output frame n is at clockBase + n x rate / fps
    int16_t* soundtrackCopy = nullptr; // the recorder's own copy of the song, scaled, or silence
    uint32_t soundtrackFrames = 0;     // sample frames in soundtrackCopy
    uint32_t tailFrameCount = 0;       // fps x 5: frames recorded after the production ended
    uint64_t musicStart = kClockNever; // recording clock when the soundtrack started playing
    uint64_t musicStop = kClockNever;  // recording clock when it stopped
    uint32_t framesWritten = 0;        // video frames in the file (a frame whose write failed counts)
    uint32_t audioFramesWritten = 0;   // audio sample frames in the file
    uint32_t tailStartFrame = 0;       // framesWritten when the production ended
    uint32_t fileOpen = 0;             // the AVI file exists and has not been completed
    uint32_t frameStride = 0;          // bytes per output row: width x 3 rounded up to 4
    uint8_t* frameBuffer = nullptr;    // one output frame, 24-bit, bottom row first
    char finalName[32] = {};           // the recording's name once complete
    char partialName[40] = {};         // the name it is written under
};

extern RecorderState recorder;

// Arms the recorder for a parsed /record request.
void recorderArm(const RecordRequest& request);

void recorderSetMusic(bool enabled);

// The recording clock in sample frames.
uint64_t recordingClock();

// Takes the recorder's copy of the rendered song (frames of interleaved 16-bit stereo) and the
// clock's sample rate, which is stored even when the call fails. With Music off the copy is
// silence. False when no valid recording size is armed or memory runs out.
bool recorderSetSoundtrack(const int16_t* pcm, uint32_t frames, uint32_t sampleRate);

// Frees the copy of the song.
void recorderReleaseSoundtrack();

// The audio output marks where on the recording clock the soundtrack started and stopped;
// called with the audio lock held. Only the first stop after a start counts.
// songFrame: the frame of the song it started from (a recording of one scene starts mid-song).
void recorderMusicStarted(uint64_t songFrame = 0);
void recorderMusicStopped();

// A recording of one scene: the production has been played ahead unseen to the scene, whose
// first frame is frame of the production. The clock goes on from there, as in a recording of the
// whole production, so the scene's frames are the same; the file starts with it, and nothing of
// the interlude follows.
void recorderStartAtDemoFrame(uint32_t frame);

// Advances the clock past one more handed-off demo frame: k x rate / 70 samples after k frames,
// so the demo clock moves by exactly 1/70 second of samples per frame.
void recorderAdvanceDemoClock();

// Demo thread, after each hand-off: captures every output frame due before demo frame
// demoFramesStepped + 1 is replaced, then advances the clock past it. False when the recording
// has failed (a capture that did not happen counts): the run must end.
bool recorderStepDemo();

// Puts the clock at the next output frame's time and has that frame painted and written.
void recorderRequestCapture();

// The production has ended: the interlude's frames follow on the output frames' clock.
void recorderBeginTail();

// Captures one interlude frame; true while more are due.
bool recorderTailStep();
