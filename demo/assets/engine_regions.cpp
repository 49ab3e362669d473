// engine_regions.cpp -- storage of the engine's three state regions.
#include "demo/assets/engine_regions.h"

EngineParameterBlock engineParameterBlock;
EngineScratch engineScratch;
EngineWorkBuffers engineWorkBuffers;
