// demo_control.cpp -- the one instance of the shared control words.
#include "demo/frame/demo_control.h"

DemoControl demoControl;
