// instruments.h -- the soundtrack's instruments, every one synthesised by code (synth.h).
//
// Each function returns a finished XM instrument with one sample. Pitched samples are tuned so
// that note C-4 sounds as C-4 (261.6 Hz, within two cents); drums sound at their recorded
// rate when played at C-4. The pad takes an extra length: `padLeadInFrames` frames of its
// own periodic tone in front of the loop, which the composer uses to bring the module to its
// exact size without adding anything but sound.
#pragma once

#include "tools/songgen/xm_module.h"

#include <cstdint>

XmInstrument makeKickDrum();
XmInstrument makeSnareDrum();
XmInstrument makeClosedHiHat();
XmInstrument makeOpenHiHat();
XmInstrument makeCrashCymbal(uint32_t extraFrames); // 8-bit; extraFrames lengthens its tail
XmInstrument makeBass();
XmInstrument makePad(uint32_t padLeadInFrames);
XmInstrument makeLead();
XmInstrument makePluck();
XmInstrument makeStab();
