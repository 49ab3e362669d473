// crt_settings.h -- the CRT effect switches and tuning values, and the presentation switches
// that share their configuration file.
//
// One process-wide record, crtSettings, read and written on the user interface thread only.
// The configuration loader (app/config.h) fills it once at start-up; the setup dialog, the
// Options menu and the hotkeys flip the switches for the running process; the renderer reads
// it. Every value is kept inside its range by whoever writes it.
#pragma once

#include <cstdint>

struct CrtSettings {
    uint32_t crtEnabled = 1;                   // master switch of the eight effects (Space); not in the file
    uint32_t Scanlines = 1;                    // horizontal scanline darkening
    uint32_t Distortion = 1;                   // screen curvature and vignette
    uint32_t Glow = 1;                         // small halo around bright channels
    uint32_t RGBMask = 1;                      // red, green and blue phosphor stripes
    uint32_t Persistence = 0;                  // afterglow of moving bright details
    uint32_t ChromaticSeparation = 1;          // red and blue convergence offsets near the edges
    uint32_t ColorBleeding = 1;                // horizontal chroma spread
    uint32_t Bloom = 1;                        // wide brightness-dependent halo
    uint32_t BloomThreshold = 160;             // luma threshold of bloom, 0..255
    uint32_t BloomStrengthPercent = 60;        // 0..100
    uint32_t CurvaturePermille = 25;           // 0..100
    uint32_t VignettePermille = 25;            // 0..100
    uint32_t ScanlineBrightnessPermille = 900; // average scanline brightness, 500..1000
    uint32_t ScanlineContrastPermille = 100;   // scanline amplitude, 0..250, at most 1000 - brightness
    uint32_t GlowThreshold = 96;               // channel threshold of glow, 0..255
    uint32_t GlowStrengthPercent = 50;         // 0..100
    uint32_t MaskStrength256 = 40;             // mask attenuation in 1/256, 0..128
    uint32_t PersistenceMs = 30;               // afterglow decay time, 5..150 ms
    uint32_t ChromaticStrengthPercent = 100;   // scale of the convergence offsets, 0..150
    uint32_t BleedingSideWeight = 3;           // side weight of the chroma kernel in sixteenths, 0..8
    uint32_t VSync = 1;                        // present waiting for the vertical refresh
    uint32_t VRR = 1;                          // ask for variable refresh rate where available
    uint32_t Music = 1;                        // play the soundtrack
};

extern CrtSettings crtSettings;

// Derives the renderer's working values from crtSettings. Lowers ScanlineContrastPermille so
// that brightness plus amplitude never passes 1000 (full white).
void applyCrtSettings();
