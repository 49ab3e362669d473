// engine_regions.cpp -- storage of the engine's three state regions (zero at process start).
#include "demo/assets/engine_regions.h"

uint8_t engineParameterBlock[engineParameterBlockSize];
uint8_t engineScratch[engineScratchSize];
uint8_t engineWorkBuffers[engineWorkBuffersSize];
