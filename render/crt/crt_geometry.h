// crt_geometry.h -- the geometry map and the chromatic offset tables of the CRT preparation.
//
// Both are pure functions of the sizes and the settings. Floating point is used only here,
// with fixed roundings (single precision where crtDerivedSettings and the block hold single
// precision, double for the rest), and every conversion to an integer rounds down, so the map
// is the same on every build.
#pragma once

#include <cstdint>

#include "render/crt/crt_preparation.h"
#include "render/settings/crt_settings.h"

// Scanline amplitude for an output height: 0 up to 1.2 x the source height, growing linearly
// to scanAmplitude at 3 x, and scaled by sin(theta) / theta with theta = pi x sh / oh, the
// response of one output pixel to a scanline of the source's period.
float crtScanlineAmplitude(const CrtPreparation& preparation, uint32_t outputHeight,
                           bool scanlines, float scanAmplitude);

// Fills preparation.map for its current source and output blocks.
void crtBuildMap(CrtPreparation& preparation, bool distortion, bool scanlines,
                 const CrtDerivedSettings& derived);

// Fills the column and row offset tables: up to 160/256 pixel at the outermost columns and
// 100/256 at the outermost rows at 100 per cent, falling off with the cube of the distance
// from the centre.
void crtBuildChromaOffsets(CrtPreparation& preparation, uint32_t strengthPercent);
