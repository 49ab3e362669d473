// production.h -- one run of the production, from the black lead-in to the closing picture.
//
// USAGE (the demo thread's body)
//   playProduction();        // returns after the closing picture's hold, the music stopped
//   then take the thread's exit path.
// A quit request seen at any retrace wait, idle slice or music poll leaves through the pacing's
// exit path instead (pacingEndThread), and so does a run that cannot start, with
// demoControl.exitCode set to 1.
//
// The timeline is a straight sequence of 34 stages. Most end when the music reaches an order
// and row ("until (o, r)": order >= o and row >= r, tested after each pass's poll); the rest
// after a number of frames or milliseconds. Every run starts from identical state, so the same
// clock gives the same frames.
#pragma once

#include <cstdint>

constexpr uint32_t productionStageCount = 34;

// Told the number (1 to 34) of each stage as it begins; null in the player. The preview tool
// uses it to log where each stage starts.
extern void (*stageStarted)(uint32_t stage);

void playProduction();

// Whether a run is shown and heard, or played ahead unseen (to learn where the scenes start):
// an unseen run keeps its own clock, as a recording does, and its own song position.
enum class RunView { seen, unseen };

// The run's start: state restored, frame black, assets prepared, the black lead-in, the music
// started. Part of playProduction(); on its own for tools that play single stages.
void startProductionRun(RunView view = RunView::seen);

// One stage of the timeline (1 to 34), as playProduction() plays it.
void playStage(uint32_t stage);
