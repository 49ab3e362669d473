// soundtrack.h -- the production's soundtrack, composed and synthesised by code.
//
// composeSoundtrack() returns the complete XM module (FastTracker II format 0x0104, 12
// channels, the orders and patterns of composition.h, 10 synthesised instruments) that is the
// first item of the asset store: exactly soundtrackModuleBytes bytes, filled by the module's
// own structure (the pad's sample carries the length that the notes and other instruments
// leave over), with no bytes after the last sample. The result depends on nothing but this
// code: integer synthesis, fixed noise seeds, so the same build gives the same bytes on every
// machine.
// Returns an empty vector only if the composition no longer fits the size, which the unit
// tests rule out.
//
// Platform-free; takes about a tenth of a second; may be called from any thread.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t soundtrackModuleBytes = 281484;

std::vector<uint8_t> composeSoundtrack();
