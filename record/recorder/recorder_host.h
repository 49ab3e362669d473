// recorder_host.h -- what the recorder asks of the program around it.
//
// Windows sends the capture-paint message to the main window and returns once the user
// interface thread has painted (recorder_win.cpp); tests paint a picture of their own.
#pragma once

// Makes the user interface thread compose the current picture at the recording size and hand
// it to recorderWriteFrame (or fail the recording); returns when that is done.
void recorderHostCapturePaint();
