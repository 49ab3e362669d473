// scene_table.h -- the production's scenes as a viewer names them, and where each starts.
//
// A scene is a run of the timeline's stages; the table names each scene's first stage. Where
// that stage begins in frames is learnt by playing the production ahead unseen (scenes.h) and
// published here, so that any thread (the menu, the panel, the keys) can read it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kSceneCount = 10;

struct SceneDescription {
    const char* name;    // as the menu and the panel show it
    uint32_t firstStage; // the timeline stage the scene begins with; 0: the run's start
};

extern const SceneDescription productionScenes[kSceneCount];

// The scene a stage belongs to (0-based); stage 0 is the run's start.
uint32_t sceneOfStage(uint32_t stage);

// Scenes whose start is known, counted from the first. A scene's frame (and whatever the
// publisher keeps with it) is complete before the count includes it; the count only grows until
// forgetSceneStarts().
uint32_t scenePreparedCount();

// Frames from the run's start (the first hand-off is frame 0) to the scene's first frame;
// valid for scenes below scenePreparedCount().
uint32_t sceneStartFrame(uint32_t scene);

// The same in milliseconds of the production (70 frames a second).
uint32_t sceneStartMs(uint32_t scene);

// Writes "m:ss" for a time in milliseconds (seconds truncated).
void formatMinutesSeconds(uint32_t milliseconds, char* text, size_t size);

// The publisher's side: scene's first frame is known (a scene already counted is left alone).
void publishSceneStart(uint32_t scene, uint32_t frame);
void forgetSceneStarts();
