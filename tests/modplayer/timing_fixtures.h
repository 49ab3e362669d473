// timing_fixtures.h -- small modules, generated in code, that each exercise the commands that
// decide how long a row lasts and which row comes next, in every format. Shared by the timing
// test (which compares every tick with libxmp) and the fuzz seed writer.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/modplayer/module_builder.h"

struct TimingFixture {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline void PrintTo(const TimingFixture& fixture, std::ostream* out) { *out << fixture.name; }

namespace timing_fixture_detail {

constexpr int s3m(char letter) { return letter - 'A' + 1; }

// One instrument: a looped 32-frame sine, so that the fixtures also sound.
inline void addSineInstrument(ModuleDescription& song) {
    BuilderInstrument instrument;
    instrument.samples.push_back(builderSineSample(32, 20000));
    song.instruments.push_back(instrument);
}

inline ModuleDescription emptySong(int channels, int patterns, int rows = 64) {
    ModuleDescription song;
    song.channels = channels;
    for (int p = 0; p < patterns; ++p) song.patterns.emplace_back(rows, channels);
    addSineInstrument(song);
    for (int p = 0; p < patterns; ++p) song.patterns[size_t(p)].at(0, 0) = {49, 1, 0, 0, 0};
    return song;
}

inline void set(ModuleDescription& song, int pattern, int row, int channel, int effect, int parameter) {
    BuilderCell& cell = song.patterns[size_t(pattern)].at(row, channel);
    cell.effect = uint8_t(effect);
    cell.parameter = uint8_t(parameter);
}

}  // namespace timing_fixture_detail

inline std::vector<TimingFixture> timingFixtures() {
    using namespace timing_fixture_detail;
    std::vector<TimingFixture> fixtures;

    {   // MOD: speed and tempo changes, tempo at its lowest and highest.
        ModuleDescription song = emptySong(4, 2);
        song.orders = {0, 1};
        set(song, 0, 0, 1, 0xF, 0x03);
        set(song, 0, 16, 2, 0xF, 0x50);
        set(song, 0, 32, 3, 0xF, 0x08);
        set(song, 0, 48, 0, 0xF, 0xA0);
        set(song, 1, 10, 1, 0xF, 0x02);
        set(song, 1, 20, 2, 0xF, 0xFF);
        set(song, 1, 40, 3, 0xF, 0x20);
        set(song, 1, 50, 0, 0xF, 0x01);
        fixtures.push_back({"mod_speed_tempo", buildMod(song)});
    }
    {   // MOD: breaks (decimal row numbers, a row past the end) and jumps, with a jump followed
        // by a break in a higher channel.
        ModuleDescription song = emptySong(4, 3);
        song.orders = {0, 1, 2, 1};
        set(song, 0, 8, 1, 0xD, 0x16);
        set(song, 1, 40, 2, 0xB, 0x02);
        set(song, 2, 5, 1, 0xB, 0x01);
        set(song, 2, 5, 2, 0xD, 0x05);
        set(song, 1, 12, 3, 0xD, 0x70);
        fixtures.push_back({"mod_break_jump", buildMod(song)});
    }
    {   // MOD: pattern loops in two channels, one inside the other's span.
        ModuleDescription song = emptySong(4, 2);
        song.orders = {0, 1};
        set(song, 0, 4, 0, 0xE, 0x60);
        set(song, 0, 7, 0, 0xE, 0x63);
        set(song, 0, 20, 1, 0xE, 0x60);
        set(song, 0, 21, 2, 0xE, 0x60);
        set(song, 0, 22, 1, 0xE, 0x62);
        set(song, 0, 23, 2, 0xE, 0x61);
        set(song, 1, 30, 3, 0xE, 0x62);  // loops back to row 0: the start is kept per channel
        fixtures.push_back({"mod_pattern_loop", buildMod(song)});
    }
    {   // MOD: pattern delays, with a speed change and with a break in the delayed row.
        ModuleDescription song = emptySong(4, 3);
        song.orders = {0, 1, 2};
        set(song, 0, 3, 0, 0xE, 0xE2);
        set(song, 0, 10, 1, 0xE, 0xE1);
        set(song, 0, 10, 2, 0xF, 0x04);
        set(song, 0, 20, 1, 0xE, 0xE3);
        set(song, 0, 20, 2, 0xD, 0x00);
        set(song, 1, 6, 0, 0xE, 0xE4);
        fixtures.push_back({"mod_pattern_delay", buildMod(song)});
    }
    {   // MOD with 8 channels ("8CHN").
        ModuleDescription song = emptySong(8, 2);
        song.orders = {0, 1, 0};
        set(song, 0, 5, 7, 0xF, 0x04);
        set(song, 1, 33, 6, 0xE, 0xE2);
        set(song, 1, 40, 5, 0xD, 0x10);
        fixtures.push_back({"mod_8chn", buildMod(song)});
    }
    {   // S3M: speed (A) and tempo (T) changes.
        ModuleDescription song = emptySong(4, 2);
        song.orders = {0, 1};
        set(song, 0, 0, 1, s3m('A'), 0x03);
        set(song, 0, 16, 2, s3m('T'), 0x50);
        set(song, 0, 32, 3, s3m('A'), 0x0C);
        set(song, 1, 10, 1, s3m('T'), 0xFF);
        set(song, 1, 20, 2, s3m('T'), 0x20);
        set(song, 1, 30, 2, s3m('T'), 0x10);  // below 32: ignored
        set(song, 1, 40, 3, s3m('A'), 0x00);  // zero: ignored
        fixtures.push_back({"s3m_speed_tempo", buildS3m(song)});
    }
    {   // S3M: skip and end markers in the order list, break (C) and jump (B).
        ModuleDescription song = emptySong(4, 3);
        song.orders = {0, 254, 1, 2, 255, 2};
        set(song, 0, 12, 0, s3m('C'), 0x32);
        set(song, 1, 50, 1, s3m('B'), 0x03);
        set(song, 2, 7, 2, s3m('C'), 0x00);
        fixtures.push_back({"s3m_markers_break_jump", buildS3m(song)});
    }
    {   // S3M: pattern loops (the start moves behind a finished loop) and pattern delays
        // (the first of a row counts).
        ModuleDescription song = emptySong(4, 2);
        song.orders = {0, 1};
        set(song, 0, 2, 0, s3m('S'), 0xB0);
        set(song, 0, 5, 0, s3m('S'), 0xB2);
        set(song, 0, 8, 0, s3m('S'), 0xB1);
        set(song, 0, 20, 1, s3m('S'), 0xE2);
        set(song, 0, 20, 2, s3m('S'), 0xE5);
        set(song, 1, 3, 3, s3m('S'), 0xE1);
        set(song, 1, 9, 3, s3m('C'), 0x20);
        fixtures.push_back({"s3m_loop_delay", buildS3m(song)});
    }
    {   // XM: speed and tempo, patterns of 32 and 100 rows, restart position 1.
        ModuleDescription song = emptySong(6, 2);
        song.patterns[1] = BuilderPattern(100, 6);
        song.patterns[0] = BuilderPattern(32, 6);
        song.patterns[0].at(0, 0) = {49, 1, 0x40, 0xF, 0x04};
        song.patterns[1].at(0, 0) = {61, 1, 0, 0, 0};
        song.orders = {0, 1, 0};
        song.restart = 1;
        set(song, 0, 10, 3, 0xF, 0x90);
        set(song, 1, 50, 5, 0xF, 0x21);
        set(song, 1, 70, 2, 0xF, 0x02);
        fixtures.push_back({"xm_speed_tempo_restart", buildXm(song)});
    }
    {   // XM: pattern loop, whose start also becomes the next pattern's first row, and a
        // pattern delay where the last channel counts.
        ModuleDescription song = emptySong(4, 3, 48);
        song.orders = {0, 1, 2};
        set(song, 0, 10, 1, 0xE, 0x60);
        set(song, 0, 12, 1, 0xE, 0x62);
        set(song, 1, 4, 0, 0xE, 0xE2);
        set(song, 1, 4, 3, 0xE, 0xE5);
        set(song, 1, 20, 2, 0xE, 0xE1);
        set(song, 2, 30, 0, 0xB, 0x01);
        set(song, 2, 30, 1, 0xD, 0x15);
        fixtures.push_back({"xm_loop_delay_jump", buildXm(song)});
    }
    {   // XM: break to a row beyond a short pattern, jump past the order list's end.
        ModuleDescription song = emptySong(2, 2, 16);
        song.orders = {0, 1, 0, 1};
        set(song, 0, 3, 1, 0xD, 0x14);
        set(song, 1, 9, 0, 0xD, 0x07);
        set(song, 1, 15, 0, 0xB, 0x09);
        fixtures.push_back({"xm_short_patterns", buildXm(song)});
    }
    return fixtures;
}
