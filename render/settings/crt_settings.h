// crt_settings.h -- the CRT effect switches and tuning values, the presentation switches that
// share their configuration file, and the working values the renderer derives from them.
//
// One process-wide record, crtSettings, read and written on the user interface thread only.
// The configuration loader (app/config.h) fills it once at start-up and then calls
// applyCrtSettings(), also when it fell back to the defaults; the setup dialog, the Options
// menu and the hotkeys flip the switches for the running process; the renderer reads it.
// Every value is kept inside its range by whoever writes it.
//
// applyCrtSettings() fills crtDerivedSettings and bumps its generation; the CRT preparation
// (render/crt/crt_preparation.h) sees the new generation at its next frame and then rebuilds
// its geometry map and offset tables and starts a new persistence history.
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
    uint32_t ReduceFlashing = 0;               // strobes dimmed instead of blanked (demoControl.reduceFlashing)
};

// Longest gap between two paints, in ms, over which a persistence trail survives.
constexpr uint32_t kCrtDecayTableLength = 1024;

// Working values of the CRT renderer. The geometry values are single precision on purpose:
// the map is built from exactly these roundings, so every build gives the same picture.
struct CrtDerivedSettings {
    float curvature;             // CurvaturePermille / 1000
    float vignette;              // VignettePermille / 1000
    float scanMean;              // ScanlineBrightnessPermille / 1000
    float scanAmplitude;         // ScanlineContrastPermille / 1000, after the clamp
    uint32_t bleedCenter;        // 16 - 2 x BleedingSideWeight, so the kernel sums to 16
    uint16_t decayTable[kCrtDecayTableLength]; // history weight (of 256) after d ms
    uint32_t generation;         // incremented by every applyCrtSettings(); 0 before the first
};

extern CrtSettings crtSettings;
extern CrtDerivedSettings crtDerivedSettings;

// Derives crtDerivedSettings from crtSettings. First lowers ScanlineContrastPermille so that
// brightness plus amplitude never passes 1000 (full white). Call it after loading the
// configuration and after changing any tuning value (the switches need no call).
void applyCrtSettings();
