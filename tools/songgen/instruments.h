// instruments.h -- the soundtrack's instruments, every one synthesised by code (synth.h).
//
// Each function returns a finished XM instrument with one sample. Pitched samples are tuned so
// that note C-4 sounds as C-4 (261.6 Hz, within two cents); drums sound at their recorded
// rate when played at C-4.
#pragma once

#include "tools/songgen/xm_module.h"

#include <cstdint>

XmInstrument makeKickDrum();
XmInstrument makeSnareDrum();
XmInstrument makeClosedHiHat();
XmInstrument makeOpenHiHat();
XmInstrument makeCrashCymbal(uint32_t extraFrames); // 8-bit; extraFrames lengthens its tail
XmInstrument makeBass();
XmInstrument makePad(); // the whole sample is its loop; see soundLeadIn()
XmInstrument makeLead();
XmInstrument makePluck();
XmInstrument makeStab();

// Puts `frames` frames of the sample's own periodic tone in front of its loop, entered part-way
// through a period so that the new frames run seamlessly into the loop start. Only for a
// sample that is one forward loop from its first frame (the pad). The composer uses this to
// bring the module to its exact size with nothing but sound.
void soundLeadIn(XmSample& sample, uint32_t frames);
