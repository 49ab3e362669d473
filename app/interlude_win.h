// interlude_win.h -- the text-mode interlude's bitmap and its steps on the host's clock.
//
// The screen's pixels (interlude.h) live in an 8-bit device-independent bitmap section of
// 640 x 400 with the 16-colour text-mode palette, so the paint can stretch it like a frame.
// User interface thread only.
#pragma once

#include <windows.h>

#include "app/interlude.h"

// Creates the bitmap and draws the prompt; false when the bitmap cannot be created.
bool beginInterlude();
// Redraws the cursor when its blink phase has changed; before every paint of the interlude.
void updateInterludeCursor();
// Every 14 ms: InterludeContinue, InterludeQuit or InterludeRestart.
int tickInterlude();
// Deletes the bitmap and forgets its pixels; safe when there is none.
void deleteInterludeBitmap();

// The screen's BITMAPINFO (header and 256 colours), for stretching its pixels.
const BITMAPINFO* interludeBitmapInfo();
