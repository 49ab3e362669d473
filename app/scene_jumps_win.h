// scene_jumps_win.h -- jumps between the production's scenes: the arrow keys, the "Scenes"
// submenu of the options popup, and the run started at a scene once the demo thread has ended.
//
// A jump ends the running demo thread as Escape would, and the message loop then starts a new
// one at the scene instead of showing the interlude; the new thread puts the engine where a run
// that played there would be (scenes.h). User interface thread only.
#pragma once

#include <windows.h>

#include <cstdint>

// Left: the start of the scene before, or of this one once two seconds of it have played.
// Right: the start of the next scene. Nothing in the interlude or in the last scene (Right).
void jumpToPreviousScene();
void jumpToNextScene();

// The menu's scene commands (CMD_SCENE_FIRST + the scene's 0-based index). False for other ids.
bool runSceneCommand(WORD id);

// Escape: a jump asked for but not yet started is forgotten.
void cancelSceneJump();

// The message loop, once the demo thread has ended: starts the run of a pending jump. True when
// one was pending (the thread is then started, or the process is ending after its failure).
bool startPendingSceneJump();

// Adds the "Scenes" submenu to the popup on its first call; every call writes each scene's name
// and start time (m:ss, once known) and checks the scene playing.
void refreshSceneMenu(HMENU popup);
