// scene_flights.cpp -- the four 3D scenes as the timeline plays them: the flight through the
// knotted tunnel, the fast and the long flight along the figure of eight, and the lantern.
//
// Each scene starts the song where the production reaches it and plays the timeline's own stage
// until it would end.
#include "tools/preview/preview_scenes.h"

void playFlight1() { playStagesFrom(6, 62, 22, 22); }
void playFlight2() { playStagesFrom(14, 60, 28, 28); }
void playLanternScene() { playStagesFrom(16, 55, 30, 30); }
void playFlight4() { playStagesFrom(19, 0, 32, 32); }
