// offline_engine.h -- the demo engine run without Windows, the way a recording runs it.
//
// Time is a sample counter that moves by 1/70 second (630 sample frames at 44,100 Hz) at each
// hand-off, so the engine never waits and every run gives the same frames. The music position
// comes from the real song, rendered from the content block, on the same counter: the effects
// see exactly the orders and rows a recording would.
//
// USAGE
//   std::string error;
//   if (!loadOfflineContent(path, error)) { report error }   // once: assets and song
//   beginOfflineRun();                       // every run: pristine state, black frame, no music
//   startMusicAt(0, 0);                      // or from any order and row, to preview a scene
//   setHandOffObserver([](uint32_t frame) {  // after every hand-off; presentedFrame holds it
//       if (frame == 700) endOfflineRun();   // stop when enough was seen
//   });
//   runOffline([] { someEffect(); });        // returns when the effect returns or the run ends
//
// The engine's exit path (a quit request, or endOfflineRun() from the observer) unwinds out of
// the effect back to runOffline. Single-threaded; one engine per process, as in the player.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr uint32_t kOfflineSampleRate = 44100;
constexpr uint32_t kOfflineSamplesPerFrame = kOfflineSampleRate / 70; // 630

// Unpacks the content block at contentBlockPath into the asset store and renders the song.
// False with a message when the file cannot be read, does not unpack or the song is refused.
bool loadOfflineContent(const std::string& contentBlockPath, std::string& error);

// Starts a run as the demo thread does: the four state regions restored (the first run takes
// the snapshots), palettes brightened, pacing and the frame reset, the music stopped, the
// sample counter and the hand-off count at 0.
void beginOfflineRun();

// Starts the song playing from the first tick of (order, row); false when the song never
// plays that row.
bool startMusicAt(uint32_t order, uint32_t row);

void setHandOffObserver(std::function<void(uint32_t frame)> observer);

// Runs an engine routine until it returns or the engine's exit path is taken. True when the
// routine returned by itself.
bool runOffline(const std::function<void()>& routine);

// Takes the engine's exit path: call from the hand-off observer.
[[noreturn]] void endOfflineRun();

uint32_t offlineFramesHandedOff();
uint64_t offlineSampleClock();
