// preview_scenes.h -- what fenn-preview can show.
//
// A scene sets up and runs the engine routines of one part of the production on the offline
// engine (offline_engine.h), the way the timeline would: same palettes, same step counts, the
// music starting where the production has it. fenn-preview collects the handed-off frames.
// Each scene lives in a file of its own (scene_*.cpp) and has one line in the table.
#pragma once

#include <cstdint>

struct PreviewScene {
    const char* name;
    const char* summary;
    void (*play)();          // runs to the scene's end, or until the tool ends the run
    uint32_t sheetEvery;     // frames between two cells of the scene's contact sheet
};

extern const PreviewScene previewScenes[];
extern const uint32_t previewSceneCount;

// scene_palettes.cpp
void playPalettes();

// scene_flights.cpp
void playFlight1();
void playFlight2();
void playLanternScene();
void playFlight4();

// scene_opening.cpp
void playAnimationFrames();
void playOpening1(); // an animation window and the title sequence after it
void playOpening2();
void playOpening3();
void playOpening4();
void playStrobe();
void playCreditCards();
void playClosingPicture();

// scene_production.cpp
void playWholeProduction();
// The timeline's own stages first to last, with the song started at (order, row): where the
// production has it when the first of them begins.
void playStagesFrom(uint32_t order, uint32_t row, uint32_t firstStage, uint32_t lastStage);
// scene_balls.cpp
void playBalls();
