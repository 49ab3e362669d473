// scenes.h -- finding where the scenes start, and jumping to them.
//
// A scene is a run of the timeline's stages (scene_table.h names each one's first stage); where
// that stage begins (its frame, the song's position, the whole engine state) is learnt by playing
// the production ahead unseen (prepareScenes), never written down twice.
//
// USAGE
//   Playing ahead, on the demo thread (in its idle time) or in a tool:
//     prepareScenes(kSceneCount);      // an unseen run; keeps a snapshot at each scene's start
//   A jump, on the demo thread, once scene k (0-based) is prepared:
//     enterScene(k);                   // the engine as a run that played there; the song placed
//     playScenesFrom(k, kSceneCount);  // the stages from the scene's first to the end
//   The user interface thread reads scenePreparedCount() and sceneStartFrame(k) (menu, panel).
//
// EXACTNESS
//   A snapshot holds everything the effects keep between frames (the three engine regions, the
//   emulated screen and back buffer, the music poll) and the run's clock and song position at
//   the stage's start. enterScene makes runTimeMs() read what it read in the run that played
//   there, so every later frame is the same as that run's, frame for frame.
#pragma once

#include <cstdint>

#include "demo/timeline/scene_table.h"

// Plays the production unseen from its start until scenes 0 .. sceneCount - 1 are prepared
// (a no-op for those already prepared): the run must be the demo engine's current one (its
// state is overwritten), on the thread that runs the engine. False when memory runs out.
bool prepareScenes(uint32_t sceneCount);

// Puts the engine at the start of a prepared scene (not 0: scene 0 is a new run from the start)
// and starts the song at the scene's position. The clock keeps running: the time paused is set
// so that runTimeMs() reads the scene's start time.
void enterScene(uint32_t scene);

// Plays the stages from scene first's first stage up to, not including, scene end's first
// stage (kSceneCount: to the end of the production).
void playScenesFrom(uint32_t first, uint32_t end);

// The unseen run takes its turn after every frame through this, when set (see pacing.h).
extern void (*sceneRunFrameDone)();

// Forgets every prepared scene and frees the snapshots (shutdown; tests).
void releaseScenes();
