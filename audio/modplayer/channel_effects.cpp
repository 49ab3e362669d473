// channel_effects.cpp -- what one channel plays: notes and instruments of each cell, the effect
// commands of Protracker (MOD), Scream Tracker 3 (S3M) and FastTracker 2 (XM, volume column
// included), instrument envelopes, fadeout and auto-vibrato, and from all of that the sample
// step and the left and right gains of every tick.
//
// MOD and XM share effect numbers (XM adds G..X); S3M commands are letters and keep their own
// switch. Effects that work "per tick" run on every tick but the first of a row; Scream Tracker's
// fast volume slides also run on the first.
#include <cmath>
#include <cstdlib>

#include "audio/modplayer/replay.h"

namespace {

constexpr int s3mCommand(char letter) { return letter - 'A' + 1; }

// Half a sine cycle, 0..255, as Protracker's vibrato table; the other half is negated.
constexpr uint8_t vibratoSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                     224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                     212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Vibrato and tremolo waveforms over a 64-step cycle, -255..255: 0 sine, 1 ramp down, 2 square.
int waveformValue(int waveform, int phase) {
    phase &= 63;
    switch (waveform & 3) {
    case 1: return 255 - phase * 8;
    case 2: return phase < 32 ? 255 : -255;
    default: return phase < 32 ? vibratoSine[phase] : -vibratoSine[phase - 32];
    }
}

int clampInt(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

bool isXm(const Replay* replay) { return replay->module->format == ModuleFormat::xm; }
bool isS3m(const Replay* replay) { return replay->module->format == ModuleFormat::s3m; }

// Period of key (1 = C-0) on the channel's current sample, before any effect.
int periodOfKey(const Replay* replay, const ChannelState* channel, int key) {
    const ModuleData* module = replay->module;
    int semitone = key - 1 + channel->relativeNote;  // 48 = C-4
    if (module->linearPeriods) return 7680 - semitone * 64 - channel->finetune / 2;
    double octaves = (semitone - 48) / 12.0 + channel->finetune / 1536.0;
    double period = 1712.0 * std::exp2(-octaves);
    if (module->format == ModuleFormat::s3m) {
        uint32_t rate = channel->middleCRate ? channel->middleCRate : 8363;
        period = 1712.0 * 8363.0 / rate * std::exp2(-(semitone - 48) / 12.0);
    }
    return int(std::lround(period));
}

int clampPeriod(const Replay* replay, int period) {
    if (replay->module->linearPeriods) return clampInt(period, 1, 7680 + 64 * 12);
    return clampInt(period, 28, 0x7FFF * 4);
}

// Moves the period by delta for a portamento. Protracker stops its slides at the ends of its
// period table, B-3 (113) and C-1 (856), here in quarter periods; a note outside the table keeps
// its pitch until a slide moves it.
void slidePeriod(const Replay* replay, ChannelState* channel, int delta) {
    const ModuleData* module = replay->module;
    channel->period += delta;
    if (module->format == ModuleFormat::mod && module->amigaLimits) {
        channel->period = clampInt(channel->period, 113 * 4, 856 * 4);
    }
}

// Period `semitones` above period (negative: below), for arpeggio and glissando.
int periodPlusSemitones(const Replay* replay, int period, int semitones) {
    if (replay->module->linearPeriods) return period - semitones * 64;
    return int(std::lround(period * std::exp2(-semitones / 12.0)));
}

void resetEnvelopes(ChannelState* channel) {
    channel->volumeEnvelope = {0, 64};
    channel->panningEnvelope = {0, 32};
    channel->fadeoutVolume = 65536;
    channel->keyOn = true;
    channel->autoVibratoPhase = 0;
    channel->autoVibratoTicks = 0;
}

const ModuleSample* sampleForKey(const Replay* replay, const ChannelState* channel, int key) {
    const ModuleData* module = replay->module;
    const ModuleInstrument* instrument = channel->instrument;
    if (!instrument || instrument->sampleCount == 0) return nullptr;
    int index = 0;
    if (module->format == ModuleFormat::xm && key >= 1 && key <= 96) index = instrument->sampleOfNote[key - 1];
    return &module->samples[instrument->firstSample + index];
}

void takeSampleTuning(ChannelState* channel, const ModuleSample* sample) {
    channel->finetune = sample->finetune;
    channel->relativeNote = sample->relativeNote;
    channel->middleCRate = sample->middleCRate;
}

void setSampleOffset(const Replay* replay, ChannelState* channel, uint32_t offset) {
    const ModuleSample* sample = channel->sample;
    if (!sample) return;
    if (offset >= sample->length) {
        // Past the end: FastTracker 2 stops the note; the others continue a looped sample in its
        // loop and silence anything else.
        if (!sample->loopLength || isXm(replay)) {
            channel->playing = false;
            return;
        }
        offset = sample->loopStart + (offset - sample->loopStart) % sample->loopLength;
    }
    channel->position = SamplePosition(offset) << samplePositionShift;
}

// Multi-retrigger volume change by the high nibble of the parameter.
int retriggerVolume(int volume, int change) {
    switch (change) {
    case 1: case 2: case 3: case 4: case 5: return volume - (1 << (change - 1));
    case 6: return volume * 2 / 3;
    case 7: return volume / 2;
    case 9: case 10: case 11: case 12: case 13: return volume + (1 << (change - 9));
    case 14: return volume * 3 / 2;
    case 15: return volume * 2;
    default: return volume;
    }
}

void volumeSlide(ChannelState* channel, int parameter) {
    int up = parameter >> 4, down = parameter & 15;
    channel->volume = clampInt(channel->volume + (up ? up : -down), 0, 64);
}

void tonePortamento(const Replay* replay, ChannelState* channel) {
    if (!channel->targetPeriod) return;
    int step = channel->tonePortaSpeed * 4;
    if (channel->period < channel->targetPeriod) {
        channel->period = channel->period + step > channel->targetPeriod ? channel->targetPeriod : channel->period + step;
    } else if (channel->period > channel->targetPeriod) {
        channel->period = channel->period - step < channel->targetPeriod ? channel->targetPeriod : channel->period - step;
    }
    if (channel->glissando && channel->period != channel->targetPeriod) {
        // Glissando: sound the nearest semitone of the slide, keep sliding underneath.
        int nearest = channel->period, nearestDistance = 1 << 30;
        for (int key = 1; key <= 120; ++key) {
            int period = periodOfKey(replay, channel, key);
            int distance = std::abs(period - channel->period);
            if (distance < nearestDistance) nearestDistance = distance, nearest = period;
        }
        channel->periodOffset = nearest - channel->period;
    }
}

// The vibrato of the current phase, without moving on.
int vibratoOffset(const Replay* replay, const ChannelState* channel, int shift) {
    int offset = waveformValue(channel->vibratoWaveform, channel->vibratoPhase) * channel->vibratoDepth;
    // Protracker works in whole Amiga periods (four of our units) and truncates: sine * depth / 128.
    if (replay->module->format == ModuleFormat::mod) return (offset / 128) * 4;
    return offset >> shift;
}

void vibrato(const Replay* replay, ChannelState* channel, int shift) {
    channel->periodOffset = vibratoOffset(replay, channel, shift);
    channel->vibratoPhase = (channel->vibratoPhase + channel->vibratoSpeed) & 63;
}

int tremoloOffset(const ChannelState* channel) {
    return waveformValue(channel->tremoloWaveform, channel->tremoloPhase) * channel->tremoloDepth >> 6;
}

void tremolo(ChannelState* channel) {
    channel->volumeOffset = tremoloOffset(channel);
    channel->tremoloPhase = (channel->tremoloPhase + channel->tremoloSpeed) & 63;
}

void tremor(ChannelState* channel, int parameter) {
    int on = (parameter >> 4) + 1, off = (parameter & 15) + 1;
    if (channel->tremorPhase >= on) channel->volumeOffset = -channel->volume;
    channel->tremorPhase = (channel->tremorPhase + 1) % (on + off);
}

void arpeggio(const Replay* replay, ChannelState* channel, int parameter) {
    int tickInRow = replay->tick % replay->speed;
    // FastTracker 2 counts the ticks of a row down, so its arpeggio runs from the speed backwards.
    int step = isXm(replay) ? (replay->speed - tickInRow) % 3 : tickInRow % 3;
    int semitones = step == 1 ? parameter >> 4 : step == 2 ? parameter & 15 : 0;
    channel->periodOffset = periodPlusSemitones(replay, channel->period, semitones) - channel->period;
}

void retrigger(ChannelState* channel) {
    channel->position = 0;
    channel->playing = channel->sample && channel->sample->length > 0;
}

// One tick of a multi-retrigger. The count runs on across rows, and through the first tick of a
// row without a note, as in FastTracker 2 and Scream Tracker 3. Scream Tracker only restarts a
// sample that is still playing: one that ran out (or was cut) stays silent.
void multiRetrigger(const Replay* replay, ChannelState* channel) {
    int interval = channel->retriggerMemory & 15;
    if (interval && ++channel->retriggerCount >= interval) {
        channel->retriggerCount = 0;
        channel->volume = clampInt(retriggerVolume(channel->volume, channel->retriggerMemory >> 4), 0, 64);
        if (channel->playing || !isS3m(replay)) retrigger(channel);
    }
}

void keyOff(ChannelState* channel) {
    channel->keyOn = false;
    // Without a volume envelope there is nothing to release: the note stops.
    if (!channel->instrument || !channel->instrument->volumeEnvelope.enabled) channel->volume = 0;
}

int memory(int parameter, int* remembered) {
    if (parameter) *remembered = parameter;
    return *remembered;
}

// The volume column of XM cells (S3M volumes arrive as 0x10 + volume) at the first tick.
void volumeColumnFirstTick(ChannelState* channel, int value) {
    int high = value >> 4, low = value & 15;
    if (value >= 0x10 && value <= 0x50) channel->volume = value - 0x10;
    switch (high) {
    case 0x8: channel->volume = clampInt(channel->volume - low, 0, 64); break;
    case 0x9: channel->volume = clampInt(channel->volume + low, 0, 64); break;
    case 0xA: if (low) channel->vibratoSpeed = low; break;
    case 0xB: if (low) channel->vibratoDepth = low; break;
    case 0xC: channel->panning = low << 4; break;
    case 0xF: if (low) channel->tonePortaSpeed = low << 4; break;
    default: break;
    }
}

void volumeColumnLaterTick(const Replay* replay, ChannelState* channel, int value) {
    int high = value >> 4, low = value & 15;
    switch (high) {
    case 0x6: channel->volume = clampInt(channel->volume - low, 0, 64); break;
    case 0x7: channel->volume = clampInt(channel->volume + low, 0, 64); break;
    case 0xB: vibrato(replay, channel, 5); break;
    case 0xD: channel->panning = clampInt(channel->panning - low, 0, 255); break;
    case 0xE: channel->panning = clampInt(channel->panning + low, 0, 255); break;
    case 0xF: tonePortamento(replay, channel); break;
    default: break;
    }
}

// MOD and XM effects at the first tick of the row.
void modXmFirstTick(Replay* replay, ChannelState* channel, const ModuleNote& note) {
    int parameter = note.parameter, high = parameter >> 4, low = parameter & 15;
    bool xm = isXm(replay);
    switch (note.effect) {
    case 0x1: if (xm) memory(parameter, &channel->portaUpMemory); else channel->portaUpMemory = parameter; break;
    case 0x2: if (xm) memory(parameter, &channel->portaDownMemory); else channel->portaDownMemory = parameter; break;
    case 0x3: if (parameter) channel->tonePortaSpeed = parameter; break;
    case 0x4:
        if (high) channel->vibratoSpeed = high;
        if (low) channel->vibratoDepth = low;
        break;
    case 0x5: case 0x6: case 0xA:
        if (xm) memory(parameter, &channel->volumeSlideMemory); else channel->volumeSlideMemory = parameter;
        break;
    case 0x7:
        if (high) channel->tremoloSpeed = high;
        if (low) channel->tremoloDepth = low;
        break;
    case 0x8:
        if (!replay->module->sevenBitPanning) channel->panning = parameter;
        else if (parameter <= 0x80) channel->panning = parameter == 0x80 ? 255 : parameter * 2;
        break;
    case 0xC: channel->volume = parameter > 64 ? 64 : parameter; break;
    case 0xE:
        switch (high) {
        case 0x1: slidePeriod(replay, channel, -4 * (xm ? memory(low, &channel->finePortaUpMemory) : low)); break;
        case 0x2: slidePeriod(replay, channel, 4 * (xm ? memory(low, &channel->finePortaDownMemory) : low)); break;
        case 0x3: channel->glissando = low != 0; break;
        case 0x4: channel->vibratoWaveform = low; break;
        case 0x7: channel->tremoloWaveform = low; break;
        case 0x8: channel->panning = low << 4; break;
        case 0xA: channel->volume = clampInt(channel->volume + (xm ? memory(low, &channel->fineVolumeUpMemory) : low), 0, 64); break;
        case 0xB: channel->volume = clampInt(channel->volume - (xm ? memory(low, &channel->fineVolumeDownMemory) : low), 0, 64); break;
        case 0xC: channel->cutTick = low; if (low == 0) channel->volume = 0; break;
        default: break;
        }
        break;
    case 0x10: replay->globalVolume = parameter > 64 ? 64 : parameter; break;                // G
    case 0x11: memory(parameter, &channel->globalSlideMemory); break;                        // H
    case 0x14: if (parameter == 0) keyOff(channel); else channel->keyOffTick = parameter; break; // K
    case 0x15: channel->volumeEnvelope.tick = channel->panningEnvelope.tick = parameter; break; // L
    case 0x19: memory(parameter, &channel->panningSlideMemory); break;                       // P
    case 0x1B: {                                                                             // R
        int current = channel->retriggerMemory;
        if (high) current = (current & 0x0F) | high << 4;
        if (low) current = (current & 0xF0) | low;
        channel->retriggerMemory = current;
        break;
    }
    case 0x1D: memory(parameter, &channel->tremorMemory); break;                             // T
    case 0x21:                                                                               // X
        if (high == 1) channel->period -= memory(low, &channel->extraFineUpMemory);
        if (high == 2) channel->period += memory(low, &channel->extraFineDownMemory);
        break;
    default: break;
    }
}

void modXmLaterTick(Replay* replay, ChannelState* channel, const ModuleNote& note) {
    int parameter = note.parameter, high = parameter >> 4, low = parameter & 15;
    int tickInRow = replay->tick % replay->speed;
    switch (note.effect) {
    case 0x0: if (parameter) arpeggio(replay, channel, parameter); break;
    case 0x1: slidePeriod(replay, channel, -4 * channel->portaUpMemory); break;
    case 0x2: slidePeriod(replay, channel, 4 * channel->portaDownMemory); break;
    case 0x3: tonePortamento(replay, channel); break;
    case 0x4: vibrato(replay, channel, 5); break;
    case 0x5: tonePortamento(replay, channel); volumeSlide(channel, channel->volumeSlideMemory); break;
    case 0x6: vibrato(replay, channel, 5); volumeSlide(channel, channel->volumeSlideMemory); break;
    case 0x7: tremolo(channel); break;
    case 0xA: volumeSlide(channel, channel->volumeSlideMemory); break;
    case 0xE:
        if (high == 0x9 && low && tickInRow % low == 0) retrigger(channel);
        if (high == 0xC && tickInRow == low) channel->volume = 0;
        break;
    case 0x11: {                                                                             // H
        int slide = channel->globalSlideMemory;
        replay->globalVolume = clampInt(replay->globalVolume + (slide >> 4 ? slide >> 4 : -(slide & 15)), 0, 64);
        break;
    }
    case 0x14: if (tickInRow == channel->keyOffTick) keyOff(channel); break;                 // K
    case 0x19: {                                                                             // P
        int slide = channel->panningSlideMemory;
        channel->panning = clampInt(channel->panning + (slide >> 4 ? slide >> 4 : -(slide & 15)), 0, 255);
        break;
    }
    case 0x1B: multiRetrigger(replay, channel); break;                                               // R
    case 0x1D: tremor(channel, channel->tremorMemory); break;                               // T
    default: break;
    }
}

// Scream Tracker 3 commands at the first tick of the row.
void s3mFirstTick(Replay* replay, ChannelState* channel, const ModuleNote& note) {
    int parameter = note.parameter;
    // Most commands share one memory: a zero parameter repeats the channel's last one.
    switch (note.effect) {
    case s3mCommand('D'): case s3mCommand('E'): case s3mCommand('F'): case s3mCommand('I'):
    case s3mCommand('J'): case s3mCommand('K'): case s3mCommand('L'): case s3mCommand('Q'):
    case s3mCommand('R'): case s3mCommand('S'):
        parameter = memory(parameter, &channel->s3mMemory);
        break;
    default: break;
    }
    int high = parameter >> 4, low = parameter & 15;
    switch (note.effect) {
    case s3mCommand('D'): case s3mCommand('K'): case s3mCommand('L'):
        if (low == 0xF && high) channel->volume = clampInt(channel->volume + high, 0, 64);
        else if (high == 0xF && low) channel->volume = clampInt(channel->volume - low, 0, 64);
        // D0F and DF0 read as fine slides of 15 in Scream Tracker and as slides on the later
        // ticks: they take a step on every tick, the first included.
        else if (replay->module->fastVolumeSlides || parameter == 0x0F || parameter == 0xF0) {
            volumeSlide(channel, low ? low : parameter);
        }
        break;
    case s3mCommand('E'):
        if (high == 0xF) channel->period += 4 * low;
        else if (high == 0xE) channel->period += low;
        break;
    case s3mCommand('F'):
        if (high == 0xF) channel->period -= 4 * low;
        else if (high == 0xE) channel->period -= low;
        break;
    case s3mCommand('G'): if (parameter) channel->tonePortaSpeed = parameter; break;
    case s3mCommand('H'): case s3mCommand('U'):
        if (high) channel->vibratoSpeed = high;
        if (low) channel->vibratoDepth = low;
        break;
    case s3mCommand('R'):
        if (high) channel->tremoloSpeed = high;
        if (low) channel->tremoloDepth = low;
        break;
    case s3mCommand('J'): channel->arpeggioMemory = parameter; break;
    case s3mCommand('Q'): channel->retriggerMemory = parameter; break;
    case s3mCommand('S'):
        switch (high) {
        case 0x1: channel->glissando = low != 0; break;
        case 0x3: channel->vibratoWaveform = low; break;
        case 0x4: channel->tremoloWaveform = low; break;
        case 0x8: channel->panning = low << 4; break;
        case 0xC: channel->cutTick = low; if (low == 0) channel->volume = 0; break;
        default: break;
        }
        break;
    case s3mCommand('V'): replay->globalVolume = parameter > 64 ? 64 : parameter; break;
    case s3mCommand('X'): if (parameter <= 0x80) channel->panning = parameter >= 0x80 ? 255 : parameter * 2; break;
    default: break;
    }
}

void s3mLaterTick(Replay* replay, ChannelState* channel, const ModuleNote& note) {
    int parameter = channel->s3mMemory, high = parameter >> 4, low = parameter & 15;
    int tickInRow = replay->tick % replay->speed;
    switch (note.effect) {
    case s3mCommand('D'): case s3mCommand('K'): case s3mCommand('L'):
        // Scream Tracker gives the downward slide priority when both nibbles are set.
        if (!(low == 0xF && high) && !(high == 0xF && low)) {
            channel->volume = clampInt(channel->volume + (low ? -low : high), 0, 64);
        }
        if (note.effect == s3mCommand('K')) vibrato(replay, channel, 5);
        if (note.effect == s3mCommand('L')) tonePortamento(replay, channel);
        break;
    case s3mCommand('E'): if (high < 0xE) channel->period += 4 * parameter; break;
    case s3mCommand('F'): if (high < 0xE) channel->period -= 4 * parameter; break;
    case s3mCommand('G'): tonePortamento(replay, channel); break;
    case s3mCommand('H'): vibrato(replay, channel, 5); break;
    case s3mCommand('U'): vibrato(replay, channel, 7); break;
    case s3mCommand('I'): tremor(channel, parameter); break;
    case s3mCommand('J'): arpeggio(replay, channel, channel->arpeggioMemory); break;
    case s3mCommand('Q'): multiRetrigger(replay, channel); break;
    case s3mCommand('R'): tremolo(channel); break;
    case s3mCommand('S'): if (high == 0xC && tickInRow == low) channel->volume = 0; break;
    default: break;
    }
}

bool isTonePortamento(const Replay* replay, const ModuleNote& note) {
    if (isS3m(replay)) return note.effect == s3mCommand('G') || note.effect == s3mCommand('L');
    return note.effect == 0x3 || note.effect == 0x5 || (isXm(replay) && note.volume >= 0xF0);
}

// Scream Tracker's S2x finetunes as C-4 rates, from -8 (x = 0) to +7 (x = 15) eighths of a semitone.
constexpr uint16_t s3mFinetuneRates[16] = {7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280,
                                           8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757};

// FastTracker 2 and Scream Tracker keep sounding the vibrato and tremolo of the current phase on
// the first tick of a row that continues them (Protracker returns to the plain note there).
void continueWavesAtRowStart(const Replay* replay, ChannelState* channel, const ModuleNote& note) {
    const ModuleFormat format = replay->module->format;
    if (format == ModuleFormat::mod) return;
    bool s3m = format == ModuleFormat::s3m;
    if (s3m ? note.effect == s3mCommand('H') || note.effect == s3mCommand('K') : note.effect == 0x4 || note.effect == 0x6) {
        channel->periodOffset = vibratoOffset(replay, channel, 5);
    }
    if (s3m && note.effect == s3mCommand('U')) channel->periodOffset = vibratoOffset(replay, channel, 7);
    if (s3m ? note.effect == s3mCommand('R') : note.effect == 0x7) channel->volumeOffset = tremoloOffset(channel);
}

int sampleOffsetOf(Replay* replay, ChannelState* channel, const ModuleNote& note) {
    bool offset = isS3m(replay) ? note.effect == s3mCommand('O') : note.effect == 0x9;
    if (!offset) return -1;
    return memory(note.parameter, &channel->offsetMemory) * 256;
}

}  // namespace

void channelReset(ChannelState* channel, int panning) {
    *channel = ChannelState{};
    channel->panning = panning;
    channel->cutTick = -1;
    channel->keyOffTick = -1;
    channel->fadeoutVolume = 65536;
    channel->keyOn = true;
    channel->volumeEnvelope.value = 64;
    channel->panningEnvelope.value = 32;
}

void channelStartRow(Replay* replay, int channelIndex, const ModuleNote& note) {
    const ModuleData* module = replay->module;
    ChannelState* channel = &replay->channels[channelIndex];
    channel->note = note;
    channel->cutTick = -1;
    channel->keyOffTick = -1;
    channel->periodOffset = 0;
    channel->volumeOffset = 0;
    channel->tremorPhase = 0;
    bool portamento = isTonePortamento(replay, note);
    bool hasKey = note.key >= 1 && note.key <= 120;

    if (note.instrument) {
        if (note.instrument <= module->instrumentCount) {
            channel->instrumentNumber = note.instrument;
            channel->instrument = &module->instruments[note.instrument - 1];
            // The instrument's sample for this note (or the last note) sets volume and panning.
            const ModuleSample* sample = sampleForKey(replay, channel, hasKey ? note.key : channel->key);
            if (sample) {
                channel->volume = sample->volume;
                if (module->format == ModuleFormat::xm) channel->panning = sample->panning;
                if (module->format != ModuleFormat::xm) takeSampleTuning(channel, sample);
            }
            resetEnvelopes(channel);
        } else if (hasKey) {
            // A missing instrument plays nothing; without a note it changes nothing, and the
            // note that is playing goes on (libxmp and libopenmpt agree).
            channel->instrument = nullptr;
        }
    }

    if (hasKey) {
        if (portamento && channel->playing && channel->sample) {
            channel->targetPeriod = periodOfKey(replay, channel, note.key);
            if (module->format == ModuleFormat::xm) channel->key = note.key;
        } else {
            const ModuleSample* sample = sampleForKey(replay, channel, note.key);
            channel->sample = sample;
            channel->key = note.key;
            if (sample) takeSampleTuning(channel, sample);
            // A finetune command on the note's row tunes this very note.
            if (!isS3m(replay) && note.effect == 0xE && note.parameter >> 4 == 0x5) {
                channel->finetune = ((note.parameter & 15) ^ 8) * 16 - 128;
            }
            if (isS3m(replay) && note.effect == s3mCommand('S') && note.parameter >> 4 == 0x2) {
                channel->middleCRate = s3mFinetuneRates[note.parameter & 15];
            }
            channel->period = periodOfKey(replay, channel, note.key);
            channel->targetPeriod = channel->period;
            channel->position = 0;
            channel->playing = sample && sample->length > 0;
            channel->retriggerCount = 0;
            if (channel->vibratoWaveform < 4) channel->vibratoPhase = 0;
            if (channel->tremoloWaveform < 4) channel->tremoloPhase = 0;
            channel->autoVibratoPhase = 0;
            channel->autoVibratoTicks = 0;
            int offset = sampleOffsetOf(replay, channel, note);
            if (offset > 0) setSampleOffset(replay, channel, uint32_t(offset));
        }
    } else if (note.key == moduleKeyOff) {
        keyOff(channel);
    } else if (note.key == moduleKeyCut) {
        channel->playing = false;
    }

    if (note.volume) volumeColumnFirstTick(channel, note.volume);
    if (isS3m(replay)) s3mFirstTick(replay, channel, note);
    else modXmFirstTick(replay, channel, note);
    bool multiRetriggers = isS3m(replay) ? note.effect == s3mCommand('Q') : isXm(replay) && note.effect == 0x1B;
    if (multiRetriggers && !hasKey) multiRetrigger(replay, channel);
    continueWavesAtRowStart(replay, channel, note);
    channel->period = clampPeriod(replay, channel->period);
}

void channelRepeatRowStart(Replay* replay, int channelIndex) {
    ChannelState* channel = &replay->channels[channelIndex];
    const ModuleNote& note = channel->note;
    channel->periodOffset = 0;
    channel->volumeOffset = 0;
    if (note.volume) volumeColumnFirstTick(channel, note.volume);
    if (isS3m(replay)) s3mFirstTick(replay, channel, note);
    else modXmFirstTick(replay, channel, note);
    continueWavesAtRowStart(replay, channel, note);
    channel->period = clampPeriod(replay, channel->period);
}

void channelContinueRow(Replay* replay, int channelIndex) {
    ChannelState* channel = &replay->channels[channelIndex];
    channel->periodOffset = 0;
    channel->volumeOffset = 0;
    if (replay->tick == 0) return;
    const ModuleNote& note = channel->note;
    if (isXm(replay) && note.volume) volumeColumnLaterTick(replay, channel, note.volume);
    if (isS3m(replay)) {
        if (channel->delayTicks == 0) s3mLaterTick(replay, channel, note);
    } else if (channel->delayTicks == 0) {
        modXmLaterTick(replay, channel, note);
    }
    channel->period = clampPeriod(replay, channel->period);
}

namespace {

int envelopeValueAt(const ModuleEnvelope& envelope, int tick) {
    int last = envelope.pointCount - 1;
    if (tick >= envelope.pointTick[last]) return envelope.pointValue[last];
    int i = 0;
    while (i < last && tick >= envelope.pointTick[i + 1]) ++i;
    int span = envelope.pointTick[i + 1] - envelope.pointTick[i];
    if (span <= 0) return envelope.pointValue[i];
    return envelope.pointValue[i] + (envelope.pointValue[i + 1] - envelope.pointValue[i]) * (tick - envelope.pointTick[i]) / span;
}

// Reads the envelope at its position, then moves on one tick: held at the sustain point while
// the key is down, wrapped from the loop end to the loop start.
void stepEnvelope(const ModuleEnvelope& envelope, EnvelopeState* state, bool keyOn) {
    state->value = envelopeValueAt(envelope, state->tick);
    if (envelope.sustainEnabled && keyOn && state->tick == envelope.pointTick[envelope.sustainPoint]) return;
    ++state->tick;
    if (envelope.loopEnabled && state->tick >= envelope.pointTick[envelope.loopEndPoint]) {
        state->tick = envelope.pointTick[envelope.loopStartPoint];
    }
}

// Auto-vibrato waveforms over a 256-step cycle, -64..64.
int autoVibratoValue(int type, int phase) {
    switch (type) {
    case 1: return phase < 128 ? 64 : -64;
    case 2: return 64 - phase / 2;
    case 3: return phase / 2 - 64;
    default: return int(std::lround(64.0 * std::sin(phase * (2.0 * 3.14159265358979323846 / 256.0))));
    }
}

double frequencyOfPeriod(const Replay* replay, int period) {
    const ModuleData* module = replay->module;
    if (module->linearPeriods) return 8363.0 * std::exp2((4608 - period) / 768.0);
    // Amiga clocks: PAL Paula for MOD (C-4 = 8,287 Hz), 8,363 Hz at period 1712 otherwise.
    if (module->format == ModuleFormat::mod) return 3546895.0 * 4 / period;
    return 8363.0 * 1712.0 / period;
}

}  // namespace

void channelUpdateOutput(Replay* replay, int channelIndex) {
    ChannelState* channel = &replay->channels[channelIndex];
    if (channel->cutTick >= 0 && replay->tick % replay->speed == channel->cutTick) channel->volume = 0;
    const ModuleInstrument* instrument = channel->instrument;
    bool xm = isXm(replay);
    int period = channel->period + channel->periodOffset;

    int envelopeVolume = 64, envelopePanning = 32;
    if (xm && instrument) {
        if (instrument->volumeEnvelope.enabled) {
            stepEnvelope(instrument->volumeEnvelope, &channel->volumeEnvelope, channel->keyOn);
            envelopeVolume = channel->volumeEnvelope.value;
        }
        if (instrument->panningEnvelope.enabled) {
            stepEnvelope(instrument->panningEnvelope, &channel->panningEnvelope, channel->keyOn);
            envelopePanning = channel->panningEnvelope.value;
        }
        if (!channel->keyOn) {
            channel->fadeoutVolume -= instrument->fadeout * 2;
            if (channel->fadeoutVolume < 0) channel->fadeoutVolume = 0;
        }
        if (instrument->vibratoDepth) {
            int depth = instrument->vibratoDepth * 256;
            if (instrument->vibratoSweep && channel->autoVibratoTicks < instrument->vibratoSweep) {
                depth = depth * channel->autoVibratoTicks / instrument->vibratoSweep;
            }
            ++channel->autoVibratoTicks;
            period += autoVibratoValue(instrument->vibratoType, channel->autoVibratoPhase) * depth >> 14;
            channel->autoVibratoPhase = (channel->autoVibratoPhase + instrument->vibratoRate) & 255;
        }
    }
    if (period < 1) period = 1;
    double frequency = frequencyOfPeriod(replay, period);
    channel->step = SamplePosition(frequency * 4294967296.0 / replay->sampleRate);

    int volume = clampInt(channel->volume + channel->volumeOffset, 0, 64);
    // 64 * 64 * 64 = 2^18, times fadeout 2^12 fits 31 bits; back to 0..4096 at the end.
    int amplitude = volume * envelopeVolume * replay->globalVolume;
    amplitude = int((int64_t(amplitude) * (channel->fadeoutVolume >> 4)) >> 12) >> 6;
    int panning = channel->panning;
    if (xm && instrument && instrument->panningEnvelope.enabled) {
        int room = 128 - std::abs(panning - 128);
        panning = clampInt(panning + (envelopePanning - 32) * room / 32, 0, 255);
    }
    // 255 is hard right: map 0..255 onto 0..256 so that both edges are silent on the far side.
    int right = panning == 255 ? 256 : panning;
    channel->heardFrequency = frequency;
    channel->heardPosition = channel->position;
    channel->heardVolume = channel->playing && channel->sample ? amplitude >> 6 : 0;
    channel->heardPanning = panning;
    channel->lastGainLeft = channel->gainLeft;
    channel->lastGainRight = channel->gainRight;
    channel->gainLeft = amplitude * (256 - right) >> 8;
    channel->gainRight = amplitude * right >> 8;
}
