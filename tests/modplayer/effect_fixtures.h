// effect_fixtures.h -- one small module per effect command (or family of commands), in each
// format that has it, for the effect test that compares every tick of every channel with libxmp.
//
// Every fixture has four channels and one 64-row pattern cut to 16 rows by a break on channel 3,
// so that a whole fixture plays in 96 ticks. Instrument 1 is a looped 32-frame sine (pitch and
// volume effects), instrument 2 a 4,000-frame ramp without loop (sample offsets and retriggers),
// instrument 3 (XM) the same sine with envelopes and auto-vibrato set by the fixture.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/modplayer/module_builder.h"

enum class EffectFormat { mod, s3m, xm };

struct EffectCell {
    int row, channel;
    BuilderCell cell;
};

struct EffectFixture {
    std::string name;
    EffectFormat format;
    std::vector<EffectCell> cells;
    std::function<void(ModuleDescription&)> adjust = {};  // envelopes, speed, flags; may be empty
    bool comparePosition = false;                    // sample offsets and retriggers
};

inline void PrintTo(const EffectFixture& fixture, std::ostream* out) { *out << fixture.name; }

namespace effect_fixture_detail {

constexpr int s3m(char letter) { return letter - 'A' + 1; }
constexpr int fixtureRows = 16;

inline BuilderSample rampSample() {
    BuilderSample sample;
    for (int i = 0; i < 4000; ++i) sample.frames.push_back(int16_t((i % 200) * 300 - 30000));
    return sample;
}

// A multi-channel MOD: the fixture's pattern widened to `channels`, the new channels empty.
inline void widenPattern(ModuleDescription& song, int channels) {
    BuilderPattern wide(64, channels);
    for (int row = 0; row < 64; ++row) {
        for (int c = 0; c < song.channels; ++c) wide.at(row, c) = song.patterns[0].at(row, c);
    }
    song.patterns[0] = wide;
    song.channels = channels;
}

}  // namespace effect_fixture_detail

// The fixture's song, before it is written in its format.
inline ModuleDescription describeEffectFixture(const EffectFixture& fixture) {
    using namespace effect_fixture_detail;
    ModuleDescription song;
    song.channels = 4;
    song.orders = {0};
    song.patterns.emplace_back(64, 4);
    for (int i = 0; i < 3; ++i) {
        BuilderInstrument instrument;
        instrument.samples.push_back(i == 1 ? rampSample() : builderSineSample(32, 20000));
        song.instruments.push_back(instrument);
    }
    for (const EffectCell& cell : fixture.cells) song.patterns[0].at(cell.row, cell.channel) = cell.cell;
    BuilderCell& end = song.patterns[0].at(fixtureRows - 1, 3);
    end.effect = uint8_t(fixture.format == EffectFormat::s3m ? s3m('C') : 0xD);
    end.parameter = 0;
    if (fixture.adjust) fixture.adjust(song);
    return song;
}

// The fixture as a module file of its format.
inline std::vector<uint8_t> buildEffectFixture(const EffectFixture& fixture) {
    ModuleDescription song = describeEffectFixture(fixture);
    switch (fixture.format) {
    case EffectFormat::mod: return buildMod(song);
    case EffectFormat::s3m: return buildS3m(song);
    case EffectFormat::xm: break;
    }
    return buildXm(song);
}

inline std::vector<EffectFixture> effectFixtures() {
    using namespace effect_fixture_detail;
    using F = EffectFormat;
    const int A = s3m('A'), D = s3m('D'), E = s3m('E'), Fs = s3m('F'), G = s3m('G'), H = s3m('H'),
              I = s3m('I'), J = s3m('J'), K = s3m('K'), L = s3m('L'), O = s3m('O'), Q = s3m('Q'),
              R = s3m('R'), S = s3m('S'), U = s3m('U'), V = s3m('V'), X = s3m('X'), Y = s3m('Y');
    (void)A;
    return {
        // Arpeggio, with a zero parameter in between (no memory in MOD and XM).
        {"mod_arpeggio", F::mod, {{0, 0, {49, 1, 0, 0x0, 0x37}}, {2, 0, {0, 0, 0, 0x0, 0xC0}}, {4, 0, {0, 0, 0, 0, 0}}, {5, 0, {0, 0, 0, 0x0, 0x4F}}}},
        {"xm_arpeggio", F::xm, {{0, 0, {49, 1, 0, 0x0, 0x37}}, {2, 0, {0, 0, 0, 0x0, 0xC0}}, {5, 0, {0, 0, 0, 0x0, 0x4F}}}},
        {"s3m_arpeggio_memory", F::s3m, {{0, 0, {49, 1, 0, J, 0x37}}, {2, 0, {0, 0, 0, J, 0}}, {4, 0, {0, 0, 0, J, 0x4C}}}},
        // Portamento up and down, memory, and the period limits.
        {"mod_portamento", F::mod, {{0, 0, {49, 1, 0, 0x1, 0x08}}, {2, 0, {0, 0, 0, 0x1, 0}}, {3, 0, {0, 0, 0, 0x2, 0x20}}, {0, 1, {73, 1, 0, 0x1, 0x40}}}},
        {"xm_portamento_memory", F::xm, {{0, 0, {49, 1, 0, 0x1, 0x08}}, {2, 0, {0, 0, 0, 0x1, 0}}, {3, 0, {0, 0, 0, 0x2, 0x20}}, {4, 0, {0, 0, 0, 0x2, 0}}, {0, 1, {49, 1, 0, 0x2, 0xFF}}}},
        {"xm_amiga_portamento", F::xm, {{0, 0, {49, 1, 0, 0x1, 0x08}}, {3, 0, {0, 0, 0, 0x2, 0x20}}}, [](ModuleDescription& s) { s.linearPeriods = false; }},
        {"s3m_portamento_fine_extra", F::s3m, {{0, 0, {49, 1, 0, E, 0x08}}, {2, 0, {0, 0, 0, E, 0}}, {3, 0, {0, 0, 0, Fs, 0xF4}}, {4, 0, {0, 0, 0, Fs, 0xE8}}, {5, 0, {0, 0, 0, E, 0}}, {6, 0, {0, 0, 0, Fs, 0x10}}}},
        // Tone portamento: speed memory, a new note while sliding, reaching the target.
        {"mod_tone_portamento", F::mod, {{0, 0, {37, 1, 0, 0, 0}}, {1, 0, {49, 0, 0, 0x3, 0x10}}, {3, 0, {0, 0, 0, 0x3, 0}}, {5, 0, {44, 0, 0, 0x3, 0x40}}, {8, 0, {61, 1, 0, 0x3, 0x04}}}},
        {"xm_tone_portamento", F::xm, {{0, 0, {37, 1, 0, 0, 0}}, {1, 0, {49, 0, 0, 0x3, 0x10}}, {3, 0, {0, 0, 0, 0x3, 0}}, {5, 0, {44, 0, 0, 0x3, 0x40}}, {8, 0, {61, 1, 0, 0x3, 0x04}}}},
        {"s3m_tone_portamento", F::s3m, {{0, 0, {37, 1, 0, 0, 0}}, {1, 0, {49, 0, 0, G, 0x10}}, {3, 0, {0, 0, 0, G, 0}}, {5, 0, {44, 0, 0, G, 0x40}}}},
        // Vibrato: speed and depth memories, waveforms, fine vibrato.
        {"mod_vibrato", F::mod, {{0, 0, {49, 1, 0, 0x4, 0x48}}, {2, 0, {0, 0, 0, 0x4, 0x00}}, {3, 0, {0, 0, 0, 0x4, 0x8F}}, {5, 0, {0, 0, 0, 0xE, 0x41}}, {6, 0, {0, 0, 0, 0x4, 0}}, {8, 0, {0, 0, 0, 0xE, 0x42}}, {9, 0, {0, 0, 0, 0x4, 0}}}},
        {"xm_vibrato", F::xm, {{0, 0, {49, 1, 0, 0x4, 0x48}}, {2, 0, {0, 0, 0, 0x4, 0x00}}, {3, 0, {0, 0, 0, 0x4, 0x8F}}, {5, 0, {0, 0, 0, 0xE, 0x41}}, {6, 0, {0, 0, 0, 0x4, 0}}, {8, 0, {0, 0, 0, 0xE, 0x42}}, {9, 0, {0, 0, 0, 0x4, 0}}}},
        {"s3m_vibrato_fine", F::s3m, {{0, 0, {49, 1, 0, H, 0x48}}, {2, 0, {0, 0, 0, H, 0}}, {3, 0, {0, 0, 0, U, 0x8F}}, {5, 0, {0, 0, 0, S, 0x31}}, {6, 0, {0, 0, 0, H, 0}}}},
        // Tremolo and its waveforms.
        {"mod_tremolo", F::mod, {{0, 0, {49, 1, 0x30, 0x7, 0x48}}, {2, 0, {0, 0, 0, 0x7, 0}}, {3, 0, {0, 0, 0, 0xE, 0x71}}, {4, 0, {0, 0, 0, 0x7, 0x8F}}, {6, 0, {0, 0, 0, 0xE, 0x72}}, {7, 0, {0, 0, 0, 0x7, 0}}}},
        {"xm_tremolo", F::xm, {{0, 0, {49, 1, 0x30, 0x7, 0x48}}, {2, 0, {0, 0, 0, 0x7, 0}}, {3, 0, {0, 0, 0, 0xE, 0x71}}, {4, 0, {0, 0, 0, 0x7, 0x8F}}, {6, 0, {0, 0, 0, 0xE, 0x72}}, {7, 0, {0, 0, 0, 0x7, 0}}}},
        {"s3m_tremolo", F::s3m, {{0, 0, {49, 1, 0x40, R, 0x48}}, {2, 0, {0, 0, 0, R, 0}}, {3, 0, {0, 0, 0, S, 0x41}}, {4, 0, {0, 0, 0, R, 0x8F}}}},
        // Volume slides, alone and combined with tone portamento and vibrato.
        {"mod_volume_slides", F::mod, {{0, 0, {49, 1, 0, 0xA, 0x04}}, {2, 0, {0, 0, 0, 0xA, 0x20}}, {3, 0, {0, 0, 0, 0xA, 0}}, {4, 0, {0, 0, 0, 0xC, 0x50}}, {5, 0, {0, 0, 0, 0xA, 0x0F}},
                                        {0, 1, {37, 1, 0, 0, 0}}, {1, 1, {49, 0, 0, 0x3, 0x08}}, {2, 1, {0, 0, 0, 0x5, 0x03}}, {4, 1, {0, 0, 0, 0x4, 0x46}}, {5, 1, {0, 0, 0, 0x6, 0x02}}}},
        {"xm_volume_slides", F::xm, {{0, 0, {49, 1, 0, 0xA, 0x04}}, {2, 0, {0, 0, 0, 0xA, 0x20}}, {3, 0, {0, 0, 0, 0xA, 0}}, {4, 0, {0, 0, 0, 0xC, 0x50}}, {5, 0, {0, 0, 0, 0xA, 0x0F}},
                                      {0, 1, {37, 1, 0, 0, 0}}, {1, 1, {49, 0, 0, 0x3, 0x08}}, {2, 1, {0, 0, 0, 0x5, 0x03}}, {3, 1, {0, 0, 0, 0x5, 0}}, {4, 1, {0, 0, 0, 0x4, 0x46}}, {5, 1, {0, 0, 0, 0x6, 0x02}}, {6, 1, {0, 0, 0, 0x6, 0}}}},
        {"s3m_volume_slides_memory", F::s3m, {{0, 0, {49, 1, 0, D, 0x04}}, {2, 0, {0, 0, 0, D, 0x20}}, {3, 0, {0, 0, 0, D, 0}}, {4, 0, {0, 0, 0, D, 0xF2}}, {5, 0, {0, 0, 0, D, 0x3F}}, {6, 0, {0, 0, 0, D, 0}}, {7, 0, {0, 0, 0, E, 0}},
                                              {0, 1, {37, 1, 0, 0, 0}}, {1, 1, {49, 0, 0, G, 0x08}}, {2, 1, {0, 0, 0, L, 0x03}}, {4, 1, {0, 0, 0, H, 0x46}}, {5, 1, {0, 0, 0, K, 0x02}}, {6, 1, {0, 0, 0, K, 0}}}},
        {"s3m_fast_volume_slides", F::s3m, {{0, 0, {49, 1, 0, D, 0x04}}, {2, 0, {0, 0, 0, D, 0x20}}, {3, 0, {0, 0, 0, D, 0}}}, [](ModuleDescription& s) { s.fastVolumeSlides = true; }},
        // Sample offset, its memory, and an offset past the end of the sample.
        {"mod_sample_offset", F::mod, {{0, 0, {49, 2, 0, 0x9, 0x08}}, {2, 0, {49, 2, 0, 0x9, 0}}, {4, 0, {49, 2, 0, 0x9, 0x20}}, {6, 0, {49, 1, 0, 0x9, 0x40}}}, {}, true},
        {"xm_sample_offset", F::xm, {{0, 0, {49, 2, 0, 0x9, 0x08}}, {2, 0, {49, 2, 0, 0x9, 0}}, {4, 0, {49, 2, 0, 0x9, 0x20}}, {6, 0, {49, 1, 0, 0x9, 0x40}}}, {}, true},
        {"s3m_sample_offset", F::s3m, {{0, 0, {49, 2, 0, O, 0x08}}, {2, 0, {49, 2, 0, O, 0}}, {4, 0, {49, 2, 0, O, 0x20}}}, {}, true},
        // Fine slides of pitch and volume, with XM's memories.
        {"mod_fine_slides", F::mod, {{0, 0, {49, 1, 0x20, 0xE, 0x13}}, {1, 0, {0, 0, 0, 0xE, 0x25}}, {2, 0, {0, 0, 0, 0xE, 0xA4}}, {3, 0, {0, 0, 0, 0xE, 0xB9}}}},
        {"xm_fine_slides_memory", F::xm, {{0, 0, {49, 1, 0x20, 0xE, 0x13}}, {1, 0, {0, 0, 0, 0xE, 0x10}}, {2, 0, {0, 0, 0, 0xE, 0x25}}, {3, 0, {0, 0, 0, 0xE, 0x20}}, {4, 0, {0, 0, 0, 0xE, 0xA4}}, {5, 0, {0, 0, 0, 0xE, 0xA0}}, {6, 0, {0, 0, 0, 0xE, 0xB9}}, {7, 0, {0, 0, 0, 0xE, 0xB0}}}},
        // Extra-fine portamento.
        {"xm_extra_fine_portamento", F::xm, {{0, 0, {49, 1, 0, 0x21, 0x13}}, {1, 0, {0, 0, 0, 0x21, 0x10}}, {2, 0, {0, 0, 0, 0x21, 0x2F}}, {3, 0, {0, 0, 0, 0x21, 0x20}}}},
        // Retrigger, note cut and note delay.
        {"mod_retrigger_cut_delay", F::mod, {{0, 0, {49, 2, 0, 0xE, 0x92}}, {2, 0, {0, 0, 0, 0xE, 0x93}}, {4, 0, {49, 1, 0, 0xE, 0xC3}}, {6, 0, {49, 1, 0, 0xE, 0xD2}}, {8, 0, {49, 1, 0, 0xE, 0xC0}}}, {}, true},
        {"xm_retrigger_cut_delay", F::xm, {{0, 0, {49, 2, 0, 0xE, 0x92}}, {2, 0, {0, 0, 0, 0xE, 0x93}}, {4, 0, {49, 1, 0, 0xE, 0xC3}}, {6, 0, {49, 1, 0, 0xE, 0xD2}}, {8, 0, {49, 1, 0, 0xE, 0xC0}}}, {}, true},
        {"s3m_retrigger_cut_delay", F::s3m, {{0, 0, {49, 2, 0, Q, 0x02}}, {2, 0, {0, 0, 0, Q, 0x83}}, {4, 0, {49, 1, 0, S, 0xC3}}, {6, 0, {49, 1, 0, S, 0xD2}}, {8, 0, {0, 0, 0, Q, 0}}}, {}, true},
        // Multi-retrigger with volume changes and its memory.
        {"xm_multi_retrigger", F::xm, {{0, 0, {49, 2, 0, 0x1B, 0x82}}, {2, 0, {0, 0, 0, 0x1B, 0}}, {3, 0, {0, 0, 0, 0x1B, 0xA3}}, {5, 0, {0, 0, 0, 0x1B, 0x01}}}, {}, true},
        // Global volume and its slide.
        {"xm_global_volume", F::xm, {{0, 0, {49, 1, 0, 0x10, 0x30}}, {0, 1, {61, 1, 0, 0, 0}}, {2, 0, {0, 0, 0, 0x11, 0x02}}, {4, 0, {0, 0, 0, 0x11, 0}}, {5, 0, {0, 0, 0, 0x11, 0x30}}, {7, 0, {0, 0, 0, 0x10, 0x50}}}},
        {"s3m_global_volume", F::s3m, {{0, 0, {49, 1, 0, V, 0x30}}, {0, 1, {61, 1, 0, 0, 0}}, {4, 0, {0, 0, 0, V, 0x50}}}},
        // Key-off at a tick, envelope position, fadeout.
        {"xm_key_off_envelope_position", F::xm, {{0, 0, {49, 3, 0, 0, 0}}, {3, 0, {0, 0, 0, 0x14, 0x03}}, {5, 0, {49, 3, 0, 0x15, 0x10}}, {8, 0, {builderKeyOff, 0, 0, 0, 0}}, {0, 1, {49, 1, 0, 0x14, 0x02}}},
         [](ModuleDescription& s) {
             BuilderInstrument& instrument = s.instruments[2];
             instrument.volumeEnvelope = {{{0, 64}, {8, 32}, {16, 48}, {40, 8}}, true, true, false, 2, 0, 0};
             instrument.fadeout = 0x400;
         }},
        // Panning, panning slide and the panning envelope.
        {"xm_panning", F::xm, {{0, 0, {49, 1, 0, 0x8, 0x40}}, {1, 0, {0, 0, 0, 0x19, 0x04}}, {2, 0, {0, 0, 0, 0x19, 0}}, {3, 0, {0, 0, 0, 0x19, 0x60}}, {4, 0, {0, 0, 0, 0xE, 0x8C}},
                               {0, 1, {49, 3, 0, 0, 0}}, {6, 1, {builderKeyOff, 0, 0, 0, 0}}},
         [](ModuleDescription& s) {
             BuilderInstrument& instrument = s.instruments[2];
             instrument.panningEnvelope = {{{0, 0}, {10, 64}, {20, 32}}, true, true, true, 1, 0, 1};
         }},
        {"s3m_panning", F::s3m, {{0, 0, {49, 1, 0, X, 0x20}}, {2, 0, {0, 0, 0, S, 0x8C}}, {4, 0, {0, 0, 0, X, 0x80}}, {6, 0, {0, 0, 0, X, 0xA4}}}},
        // Tremor.
        {"xm_tremor", F::xm, {{0, 0, {49, 1, 0, 0x1D, 0x21}}, {2, 0, {0, 0, 0, 0x1D, 0}}, {4, 0, {0, 0, 0, 0x1D, 0x13}}}},
        {"s3m_tremor", F::s3m, {{0, 0, {49, 1, 0, I, 0x21}}, {2, 0, {0, 0, 0, I, 0}}, {4, 0, {0, 0, 0, I, 0x13}}}},
        // The XM volume column: set, slides, fine slides, vibrato, panning, tone portamento.
        {"xm_volume_column", F::xm, {{0, 0, {49, 1, 0x30, 0, 0}}, {1, 0, {0, 0, 0x62, 0, 0}}, {2, 0, {0, 0, 0x73, 0, 0}}, {3, 0, {0, 0, 0x84, 0, 0}}, {4, 0, {0, 0, 0x92, 0, 0}},
                                     {5, 0, {0, 0, 0xA6, 0, 0}}, {6, 0, {0, 0, 0xB8, 0, 0}}, {7, 0, {0, 0, 0xC4, 0, 0}}, {8, 0, {0, 0, 0xD3, 0, 0}}, {9, 0, {0, 0, 0xE6, 0, 0}},
                                     {10, 0, {61, 0, 0xF4, 0, 0}}, {11, 0, {0, 0, 0xF0, 0, 0}}}},
        // S3M finetune and panbrello.
        {"s3m_finetune", F::s3m, {{0, 0, {49, 1, 0, S, 0x2C}}, {2, 0, {49, 1, 0, S, 0x24}}, {4, 0, {49, 1, 0, 0, 0}}}},
        {"s3m_panbrello", F::s3m, {{0, 0, {49, 1, 0, Y, 0x48}}, {2, 0, {0, 0, 0, Y, 0}}, {4, 0, {0, 0, 0, Y, 0x8F}}}},
        // A pattern delay repeats the row's first-tick effects in Protracker and Scream Tracker
        // (a fade of fine slides goes on), not in FastTracker 2. libxmp repeats only the fine
        // volume slides, in all three: the fidelity test checks the rest against libopenmpt.
        {"mod_pattern_delay_fine_volume", F::mod, {{0, 0, {49, 1, 0, 0, 0}}, {1, 0, {0, 0, 0, 0xE, 0xB4}}, {1, 2, {0, 0, 0, 0xE, 0xE3}}, {3, 0, {0, 0, 0, 0xE, 0xA2}}, {3, 2, {0, 0, 0, 0xE, 0xE2}}}},
        {"s3m_pattern_delay_fine_slides", F::s3m, {{0, 0, {49, 1, 0, 0, 0}}, {1, 0, {0, 0, 0, D, 0xF4}}, {1, 2, {0, 0, 0, S, 0xE3}}, {3, 0, {0, 0, 0, Fs, 0xF2}}, {3, 2, {0, 0, 0, S, 0xE2}}}},
        {"xm_pattern_delay_fine_portamento", F::xm, {{0, 0, {49, 1, 0, 0, 0}}, {1, 0, {0, 0, 0, 0xE, 0x14}}, {1, 2, {0, 0, 0, 0xE, 0xE3}}, {3, 0, {0, 0, 0, 0xE, 0x22}}, {3, 2, {0, 0, 0, 0xE, 0xE2}}}},
        // Scream Tracker's D0F and DF0 slide on the first tick too, and so does D00 recalling them.
        {"s3m_volume_slide_d0f_df0", F::s3m, {{0, 0, {49, 1, 0, D, 0x0F}}, {2, 0, {0, 0, 0, D, 0}}, {4, 0, {49, 1, 0x1A, D, 0xF0}}, {6, 0, {0, 0, 0, D, 0}},
                                              {0, 1, {49, 1, 0, K, 0x0F}}}},
        // Qxy after a sample without loop has ended leaves the channel silent.
        {"s3m_retrigger_ended_sample", F::s3m, {{0, 0, {49, 2, 0, 0, 0}}, {5, 0, {0, 0, 0, Q, 0x03}}, {6, 0, {0, 0, 0, Q, 0}}, {8, 0, {0, 0, 0, Q, 0x82}}}, {}, true},
        // Notes outside Protracker's period range keep their pitch; in multi-channel files the
        // slides may leave the range too.
        {"mod_notes_outside_protracker_range", F::mod, {{0, 0, {73, 1, 0, 0, 0}}, {0, 1, {30, 1, 0, 0, 0}}, {4, 0, {76, 1, 0, 0, 0}}, {4, 1, {25, 1, 0, 0, 0}}}},
        {"mod_6ch_slides_past_protracker_range", F::mod, {{0, 0, {70, 1, 0, 0x1, 0x08}}, {0, 1, {38, 1, 0, 0x2, 0x20}}, {0, 2, {76, 1, 0, 0, 0}}},
         [](ModuleDescription& s) { widenPattern(s, 6); }},
        // An instrument number past the instruments, without a note, stops the channel.
        {"xm_instrument_past_count", F::xm, {{0, 0, {49, 1, 0, 0, 0}}, {0, 1, {49, 1, 0, 0, 0}}, {4, 0, {0, 9, 0, 0, 0}}, {4, 1, {0, 2, 0, 0, 0}}}},
        {"s3m_instrument_past_count", F::s3m, {{0, 0, {49, 1, 0, 0, 0}}, {0, 1, {49, 1, 0, 0, 0}}, {4, 0, {0, 9, 0, 0, 0}}, {4, 1, {0, 2, 0, 0, 0}}}},
        // XM auto-vibrato with sweep.
        {"xm_auto_vibrato", F::xm, {{0, 0, {49, 3, 0, 0, 0}}, {8, 0, {61, 3, 0, 0, 0}}},
         [](ModuleDescription& s) {
             BuilderInstrument& instrument = s.instruments[2];
             instrument.vibratoType = 0; instrument.vibratoSweep = 8; instrument.vibratoDepth = 6; instrument.vibratoRate = 20;
         }},
    };
}
