// composition.cpp -- the soundtrack's notes, section by section (overview in composition.h).
//
// Each order gets its own pattern, written by the section functions below from a few shared
// building blocks: chords held on the pad, an octave-pumping bass, drum grooves, accent hits,
// plucked arpeggios and lead melodies with a delayed, right-panned echo.
#include "tools/songgen/composition.h"

#include "tools/songgen/score_grid.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

enum Channel : int {
    kickChannel,
    snareChannel,
    hatChannel,
    bassChannel,
    padLowChannel,
    padMidChannel,
    padHighChannel,
    leadChannel,
    echoChannel,
    pluckChannel,
    stabChannel,
    crashChannel,
};
static_assert(crashChannel + 1 == songChannelCount);

constexpr int rowsPerBar = 16; // four beats of four rows
constexpr int patternRows = 64;
// The opening animation window ends on row 31 of order 0 and the first title fades in from
// order 1 row 2, so the opening order is one intro half long: a full pattern would leave the
// screen black for half an order between them.
constexpr int openingRows = 32;

struct Chord {
    std::array<const char*, 3> pad; // voicing, low to high, around middle C
    const char* bass;               // root in the bass register
    const char* stab;               // root of the power-chord stab
    const char* pluck;              // root of the plucked arpeggios
    uint8_t arpeggio;               // 0xy intervals of the tracker arpeggio: 0x37 minor, 0x47 major
};

// The chords of A minor the song uses, voiced to move by small steps from one to the next.
const Chord chordAm{{"A3", "C4", "E4"}, "A1", "A3", "A4", 0x37};
const Chord chordF{{"A3", "C4", "F4"}, "F1", "F3", "F4", 0x47};
const Chord chordC{{"G3", "C4", "E4"}, "C2", "C4", "C5", 0x47};
const Chord chordG{{"G3", "B3", "D4"}, "G1", "G3", "G4", 0x47};
const Chord chordDm{{"A3", "D4", "F4"}, "D2", "D4", "D5", 0x37};
const Chord chordE{{"G#3", "B3", "E4"}, "E1", "E3", "E4", 0x47};
const Chord chordEm{{"G3", "B3", "E4"}, "E1", "E3", "E4", 0x37};

using Progression = std::array<const Chord*, 4>; // one chord per bar

constexpr int padPans[3] = {64, 128, 192}; // low voice left, high voice right
constexpr int echoPan = 208;
constexpr int echoDelayRows = 3;

uint8_t note(const char* name) { return scoreNote(name); }
uint8_t transpose(uint8_t base, int semitones) { return static_cast<uint8_t>(base + semitones); }

// ---- building blocks ----

// The kick and snare of the grooves and rolls play at about half the volume their parts are
// written at; accents and hits keep theirs, so that their peaks, on every beat of the full
// sections, no longer set the song's level.
int groove(int volume) { return volume * 9 / 16; }

// The full sections' bass and pad. The bass, a saturated saw, carries the most level for its
// peak of all the instruments, so it plays at full volume; the pad's three voices meet at their
// peaks more often than one voice, so they stay lower.
constexpr int flightBass = 64;
constexpr int flightPad = 28;

void padChord(ScoreGrid& grid, int row, const Chord& chord, int volume) {
    for (int voice = 0; voice < 3; ++voice) {
        grid.playPanned(padLowChannel + voice, row, note(chord.pad[voice]), songPad, volume, padPans[voice]);
    }
}

void padRelease(ScoreGrid& grid, int row) {
    for (int voice = 0; voice < 3; ++voice) grid.keyOff(padLowChannel + voice, row);
}

void padProgression(ScoreGrid& grid, const Progression& chords, int volume) {
    for (int bar = 0; bar < 4; ++bar) padChord(grid, bar * rowsPerBar, *chords[bar], volume);
}

// Eighth notes alternating root and octave: the driving bass of the full sections.
void bassPump(ScoreGrid& grid, int fromRow, int toRow, const Chord& chord, int volume) {
    for (int row = fromRow; row < toRow; row += 2) {
        const uint8_t root = note(chord.bass);
        grid.play(bassChannel, row, row % 4 == 0 ? root : transpose(root, 12), songBass, volume);
    }
}

void bassPumpProgression(ScoreGrid& grid, const Progression& chords, int toRow, int volume) {
    for (int bar = 0; bar < 4; ++bar) {
        const int from = bar * rowsPerBar;
        if (from < toRow) bassPump(grid, from, std::min(toRow, from + rowsPerBar), *chords[bar], volume);
    }
}

// Four on the floor, backbeat snare, off-beat hats; busy adds soft sixteenth hats and an open
// hat before every bar line.
void drumsFull(ScoreGrid& grid, int fromRow, int toRow, bool busy) {
    for (int row = fromRow; row < toRow; ++row) {
        if (row % 4 == 0) grid.play(kickChannel, row, note("C4"), songKick, groove(64));
        if (row % 8 == 4) grid.play(snareChannel, row, note("C4"), songSnare, groove(50));
        if (busy && row % rowsPerBar == 14) {
            grid.play(hatChannel, row, note("C4"), songOpenHat, 34);
        } else if (row % 4 == 2) {
            grid.play(hatChannel, row, note("C4"), songClosedHat, 48);
        } else if (busy && row % 2 == 1) {
            grid.play(hatChannel, row, note("C4"), songClosedHat, 22);
        }
    }
}

// Kick on 1 and the "and" of 3, snare on 3: the half-time groove of the calmer sections.
void drumsHalfTime(ScoreGrid& grid, int fromRow, int toRow, int hatStep) {
    for (int row = fromRow; row < toRow; ++row) {
        const int inBar = row % rowsPerBar;
        if (inBar == 0 || inBar == 10) grid.play(kickChannel, row, note("C4"), songKick, groove(58));
        if (inBar == 8) grid.play(snareChannel, row, note("C4"), songSnare, groove(40));
        if (row % hatStep == 0 && inBar != 0) {
            grid.play(hatChannel, row, note("C4"), songClosedHat, row % 4 == 2 ? 30 : 16);
        }
    }
}

// Snare hits every `step` rows with the volume rising linearly: the fills and build-ups.
void snareRoll(ScoreGrid& grid, int fromRow, int toRow, int step, int fromVolume, int toVolume) {
    const int span = std::max(1, toRow - 1 - fromRow);
    for (int row = fromRow; row < toRow; row += step) {
        grid.play(snareChannel, row, note("C4"), songSnare, groove(fromVolume + (toVolume - fromVolume) * (row - fromRow) / span));
    }
}

// A hit that the picture follows: kick, stab (and bass) on the chord's root.
void accent(ScoreGrid& grid, int row, const Chord& chord, bool withBass, int kickVolume = 52, int stabVolume = 58) {
    grid.play(kickChannel, row, note("C4"), songKick, kickVolume);
    grid.play(stabChannel, row, note(chord.stab), songStab, stabVolume);
    if (withBass) grid.play(bassChannel, row, note(chord.bass), songBass, 44);
}

// An accent whose bass stops with its row, so that the next row is clearly after the hit. These
// are the intro's hits, over a held pad and little else: they play at full volume to stand out.
void shortAccent(ScoreGrid& grid, int row, const Chord& chord, bool withBass) {
    accent(grid, row, chord, withBass, 64, 64);
    if (withBass) grid.effect(bassChannel, row, xmEffectExtended, xmNoteCutAtTick | 5);
}

void crash(ScoreGrid& grid, int row, int volume) { grid.play(crashChannel, row, note("C4"), songCrash, volume); }

// A hit cut off after half a row (note cut at tick 3 of 6), so that the next one starts from
// near silence: a stutter the eye can follow flash by flash.
void gatedHit(ScoreGrid& grid, int row, const Chord& chord, bool withKick) {
    grid.play(snareChannel, row, note("C4"), songSnare, 64);
    grid.effect(snareChannel, row, xmEffectExtended, xmNoteCutAtTick | 3);
    grid.play(stabChannel, row, note(chord.stab), songStab, 64);
    grid.effect(stabChannel, row, xmEffectExtended, xmNoteCutAtTick | 3);
    if (withKick) {
        grid.play(kickChannel, row, note("C4"), songKick, 64);
        grid.effect(kickChannel, row, xmEffectExtended, xmNoteCutAtTick | 3);
    }
}

// Stops a channel at once rather than letting its note fade out: a release would pile up under
// the hits that follow and take the place of the level they should have.
void silence(ScoreGrid& grid, int channel, int row) {
    grid.keyOff(channel, row);
    grid.effect(channel, row, xmEffectSetVolume, 0);
}

// The strobe runs: one gated hit per row, with the bass and plucks stopped underneath.
void hitRun(ScoreGrid& grid, int fromRow, int toRow, const Chord& chord) {
    for (int row = fromRow; row <= toRow; ++row) gatedHit(grid, row, chord, true);
    silence(grid, bassChannel, fromRow);
    silence(grid, pluckChannel, fromRow);
    crash(grid, fromRow, 48);
}

// Tracker arpeggios: the pluck playing the chord's three notes tick by tick, every `step` rows.
void pluckChords(ScoreGrid& grid, int fromRow, int toRow, const Chord& chord, int step, int volume) {
    for (int row = fromRow; row < toRow; row += step) {
        grid.play(pluckChannel, row, note(chord.pluck), songPluck, volume);
        grid.effect(pluckChannel, row, xmEffectArpeggio, chord.arpeggio);
    }
}

void pluckChordsProgression(ScoreGrid& grid, const Progression& chords, int step, int volume) {
    for (int bar = 0; bar < 4; ++bar) {
        pluckChords(grid, bar * rowsPerBar, (bar + 1) * rowsPerBar, *chords[bar], step, volume);
    }
}

// Sixteenth-note broken chords over two octaves: root, fifth, octave, third, ...
void pluckBroken(ScoreGrid& grid, int fromRow, int toRow, const Chord& chord, int fromVolume, int toVolume) {
    const int third = chord.arpeggio >> 4;
    const int figure[8] = {0, 7, 12, third, 12 + third, 7, 19, 12};
    const int span = std::max(1, toRow - 1 - fromRow);
    for (int row = fromRow; row < toRow; ++row) {
        const int volume = fromVolume + (toVolume - fromVolume) * (row - fromRow) / span;
        grid.play(pluckChannel, row, transpose(note(chord.pluck), figure[row % 8] - 12), songPluck, volume);
    }
}

void pluckBrokenProgression(ScoreGrid& grid, const Progression& chords, int volume) {
    for (int bar = 0; bar < 4; ++bar) {
        pluckBroken(grid, bar * rowsPerBar, (bar + 1) * rowsPerBar, *chords[bar], volume, volume);
    }
}

// A melody written as "row:note" tokens ("12:C5", "28:off"), played on the lead channel and
// echoed softer on the right, three rows later.
void melody(ScoreGrid& grid, const char* text, int volume) {
    const std::string line(text);
    size_t position = 0;
    while (position < line.size()) {
        size_t end = line.find(' ', position);
        if (end == std::string::npos) end = line.size();
        const std::string token = line.substr(position, end - position);
        position = end + 1;
        const size_t colon = token.find(':');
        if (colon == std::string::npos) continue;
        const int row = std::atoi(token.substr(0, colon).c_str());
        const std::string name = token.substr(colon + 1);
        const int echoRow = row + echoDelayRows;
        if (name == "off") {
            grid.keyOff(leadChannel, row);
            // An echo release that falls past the pattern still happens, on its last row, unless
            // an echoed note sits there; otherwise the echo would hang on into the next section.
            const int echoOffRow = std::min(echoRow, grid.rowCount() - 1);
            if (grid.cell(echoChannel, echoOffRow).note == 0) grid.keyOff(echoChannel, echoOffRow);
            continue;
        }
        grid.play(leadChannel, row, note(name.c_str()), songLead, volume);
        if (echoRow < grid.rowCount()) {
            grid.playPanned(echoChannel, echoRow, note(name.c_str()), songLead, volume * 2 / 5, echoPan);
        }
    }
}

// ---- the melodies ----

// Main theme over Am F C G, in the 3 + 3 + 2 rhythm of the intro accents.
const char* const themeA =
    "0:E5 3:D5 6:C5 8:A4 12:C5 14:D5 "
    "16:C5 19:A4 22:F4 24:A4 28:C5 30:F5 "
    "32:E5 35:D5 38:C5 40:G4 44:C5 46:E5 "
    "48:D5 51:B4 54:G4 56:B4 58:D5 60:G5 63:off";
// Its answer, climbing to A5.
const char* const themeAnswer =
    "0:E5 3:D5 6:C5 8:A4 12:E5 14:G5 "
    "16:A5 19:G5 22:F5 24:C5 28:F5 30:E5 "
    "32:E5 35:G5 38:E5 40:C5 44:D5 46:E5 "
    "48:D5 51:B4 54:G4 56:D5 60:B4 62:off";
// Two bars that close the first flight on the tonic.
const char* const themeClose = "0:E5 3:D5 6:C5 8:A4 12:C5 14:B4 16:A4 28:off";
// The last flight's final line over Dm F G E, ending on the leading chord.
const char* const themeFinal =
    "0:F5 3:E5 6:D5 8:A4 12:D5 14:E5 "
    "16:F5 19:E5 22:C5 24:A4 28:C5 30:F5 "
    "32:G5 35:F5 38:D5 40:B4 44:D5 46:G5 "
    "48:E5 51:G#5 54:B5 62:off";
// Ball cloud: long high notes over F G Em Am.
const char* const cloudLine1 =
    "0:A5 8:G5 12:F5 16:D5 22:B4 24:D5 28:G5 32:G5 40:E5 44:B4 48:C5 52:E5 56:A5";
const char* const cloudLine2 = "0:A5 6:G5 8:F5 12:C5 16:D5 22:G5 24:B5 28:A5 32:G5 40:B4 44:E5 48:A4 54:off";
// Second flight: running eighths over Dm Am F E.
const char* const flightLine1 =
    "0:D5 2:F5 4:A5 6:F5 8:D5 10:F5 12:G5 14:A5 "
    "16:C6 20:A5 22:E5 24:A5 28:C6 30:B5 "
    "32:A5 34:F5 36:C5 38:F5 40:A5 44:G5 46:F5 "
    "48:B4 50:E5 52:G#5 54:B5 56:A5 58:G#5 60:E5 62:D5";
const char* const flightLine2 =
    "0:A5 2:F5 4:D5 6:F5 8:A5 10:D6 12:C6 14:A5 "
    "16:E5 20:A5 22:C6 24:B5 28:C6 30:A5 "
    "32:F5 34:A5 36:C6 38:A5 40:F5 44:E5 46:F5 "
    "48:G#5 52:B5 55:off";
// Spinning object: slow calls over the breakdown.
const char* const spinLine1 = "0:C5 8:A4 16:G4 24:E5 32:D5 40:B4 48:C5 56:E5";
const char* const spinLine2 = "0:F5 8:E5 16:E5 24:G5 32:F5 40:D5 48:E5 56:G#5 62:off";

// ---- sections ----

// Intro half: pad chord, accents at rows 8, 14, 20, 26, 31 of the half; `layer` adds soft hats
// (1), plucks (2) and bass on the accents (3) as the intro grows.
void introHalf(ScoreGrid& grid, int base, const Chord& chord, int layer) {
    padChord(grid, base, chord, 20);
    for (int offset : {8, 14, 20, 26, 31}) shortAccent(grid, base + offset, chord, layer >= 3);
    crash(grid, base + 8, 44);
    grid.play(hatChannel, base + 31, note("C4"), songOpenHat, 36);
    if (layer >= 1) {
        for (int row = base + 2; row < base + 31; row += 4) grid.play(hatChannel, row, note("C4"), songClosedHat, 18);
    }
    if (layer >= 2) pluckChords(grid, base, base + 32, chord, 4, 16);
}

void introOrder(ScoreGrid& grid, const Chord& first, const Chord& second, int layer) {
    introHalf(grid, 0, first, layer);
    introHalf(grid, 32, second, layer);
}

// Order 0: the tonic's intro half alone, under the opening animation window.
void openingOrder(ScoreGrid& grid) { introHalf(grid, 0, chordAm, 0); }

// Order 4: one more intro half, then accents on 40, 46, 52, the first hit run and a roll.
void buildOrder4(ScoreGrid& grid) {
    introHalf(grid, 0, chordAm, 3);
    padChord(grid, 32, chordF, 24);
    for (int row : {40, 46, 52}) shortAccent(grid, row, chordF, true);
    crash(grid, 40, 36);
    pluckBroken(grid, 32, 54, chordF, 10, 22);
    hitRun(grid, 54, 57, chordF);
    snareRoll(grid, 58, 64, 1, 26, 50);
}

// Orders 5 and 6: the groove enters, held back so that it can grow, the roll tightens, and the
// last rows hit 59 to 62.
void buildOrder(ScoreGrid& grid, const Chord& last, bool second) {
    const Progression chords = {&chordDm, &chordDm, &chordF, &last};
    const int growth = second ? 6 : 0;
    padProgression(grid, chords, 26 + growth);
    crash(grid, 0, 40);
    for (int row = 0; row < 59; ++row) {
        if (row % 4 == 0) grid.play(kickChannel, row, note("C4"), songKick, groove(48 + growth));
        if (row % 4 == 2) grid.play(hatChannel, row, note("C4"), songClosedHat, 26 + growth);
    }
    // The bass and plucks stop a row before the hits, so that the run starts out of a gap.
    bassPumpProgression(grid, chords, 58, 46 + growth);
    for (int bar = 0; bar < 4; ++bar) {
        const int from = bar * rowsPerBar;
        pluckBroken(grid, from, std::min(58, from + rowsPerBar), *chords[bar], 16 + bar * 4, 20 + bar * 4);
    }
    silence(grid, bassChannel, 58);
    silence(grid, pluckChannel, 58);
    if (second) {
        snareRoll(grid, 32, 48, 4, 30, 40);
        snareRoll(grid, 48, 59, 1, 28, 52);
    } else {
        snareRoll(grid, 48, 59, 2, 30, 46);
    }
    hitRun(grid, 59, 62, last);
}

const Progression themeChords = {&chordAm, &chordF, &chordC, &chordG};

void themeOrder(ScoreGrid& grid, const char* line, bool busy, bool fill) {
    crash(grid, 0, 46);
    drumsFull(grid, 0, fill ? 60 : 64, busy);
    if (fill) snareRoll(grid, 60, 64, 1, 40, 56);
    bassPumpProgression(grid, themeChords, 64, flightBass);
    padProgression(grid, themeChords, flightPad);
    melody(grid, line, 46);
    for (int bar = 0; bar < 4; ++bar) {
        pluckChords(grid, bar * rowsPerBar + 2, (bar + 1) * rowsPerBar, *themeChords[bar], 4, 16);
    }
}

// Order 10: the theme closes in two bars, then the music drops for the scene change at row 33
// and the ball cloud's arpeggios rise out of the pad.
void flightEndOrder(ScoreGrid& grid) {
    crash(grid, 0, 46);
    drumsFull(grid, 0, 32, true);
    bassPump(grid, 0, 16, chordAm, flightBass);
    bassPump(grid, 16, 32, chordF, flightBass);
    padChord(grid, 0, chordAm, flightPad);
    padChord(grid, 16, chordF, flightPad);
    melody(grid, themeClose, 46);
    accent(grid, 32, chordAm, true);
    crash(grid, 32, 50);
    padChord(grid, 32, chordAm, 36);
    padChord(grid, 48, chordG, 36);
    grid.play(bassChannel, 48, note(chordG.bass), songBass, 40);
    grid.keyOff(bassChannel, 60);
    pluckBroken(grid, 40, 48, chordAm, 10, 24);
    pluckBroken(grid, 48, 64, chordG, 24, 30);
    for (int row = 50; row < 64; row += 4) grid.play(hatChannel, row, note("C4"), songClosedHat, 18);
}

const Progression cloudChords = {&chordF, &chordG, &chordEm, &chordAm};

void cloudBass(ScoreGrid& grid, int toRow) {
    for (int bar = 0; bar < 4 && bar * rowsPerBar < toRow; ++bar) {
        const int from = bar * rowsPerBar;
        grid.play(bassChannel, from, note(cloudChords[bar]->bass), songBass, 56);
        grid.play(bassChannel, from + 10, transpose(note(cloudChords[bar]->bass), 12), songBass, 46);
        grid.keyOff(bassChannel, from + 14);
    }
}

void cloudOrder(ScoreGrid& grid, const char* line, bool busyHats) {
    padProgression(grid, cloudChords, 30);
    pluckBrokenProgression(grid, cloudChords, 30);
    drumsHalfTime(grid, 0, 64, busyHats ? 1 : 2);
    cloudBass(grid, 64);
    if (line) melody(grid, line, 40);
}

// Order 14: the cloud's last bar builds to the flash at row 55 and the credit-card hits.
void cloudEndOrder(ScoreGrid& grid) {
    padProgression(grid, cloudChords, 24);
    for (int bar = 0; bar < 3; ++bar) {
        pluckBroken(grid, bar * rowsPerBar, (bar + 1) * rowsPerBar, *cloudChords[bar], 20, 20);
    }
    pluckBroken(grid, 48, 55, chordAm, 24, 30);
    drumsHalfTime(grid, 0, 48, 1);
    cloudBass(grid, 48);
    melody(grid, cloudLine2, 40);
    snareRoll(grid, 48, 55, 1, 20, 44);
    accent(grid, 55, chordAm, true);
    crash(grid, 55, 40);
    for (int row : {56, 57, 59}) gatedHit(grid, row, chordAm, true);
    snareRoll(grid, 60, 64, 1, 40, 56);
}

const Progression flightChords = {&chordDm, &chordAm, &chordF, &chordE};

void secondFlightOrder(ScoreGrid& grid, const char* line, bool last) {
    crash(grid, 0, 46);
    const int grooveEnd = last ? 48 : 64;
    drumsFull(grid, 0, grooveEnd, true);
    bassPumpProgression(grid, flightChords, last ? 55 : 64, flightBass);
    padProgression(grid, flightChords, flightPad);
    pluckChordsProgression(grid, flightChords, 2, 18);
    melody(grid, line, 46);
    if (last) {
        snareRoll(grid, 48, 55, 1, 30, 52);
        accent(grid, 55, chordE, true);
        crash(grid, 55, 54);
        padChord(grid, 56, chordE, 34);
    }
}

// Spinning object: half-time, the pad and chip arpeggios carry it; the second order rolls
// into the last flight.
void spinOrder(ScoreGrid& grid, const Progression& chords, const char* line, bool rollOut) {
    padProgression(grid, chords, 28);
    pluckChordsProgression(grid, chords, 2, 24);
    melody(grid, line, 38);
    for (int bar = 0; bar < 4; ++bar) {
        const int from = bar * rowsPerBar;
        if (rollOut && bar == 3) break;
        grid.play(kickChannel, from, note("C4"), songKick, groove(56));
        grid.play(snareChannel, from + 8, note("C4"), songSnare, groove(30));
        grid.play(bassChannel, from, note(chords[bar]->bass), songBass, 58);
        grid.keyOff(bassChannel, from + 12);
        for (int row = from + 2; row < from + rowsPerBar; row += 4) {
            grid.play(hatChannel, row, note("C4"), songClosedHat, 20);
        }
    }
    if (rollOut) {
        grid.play(bassChannel, 48, note(chords[3]->bass), songBass, 58);
        snareRoll(grid, 48, 56, 2, 24, 40);
        snareRoll(grid, 56, 64, 1, 40, 58);
    }
}

// The last flight's closing order: the final line over Dm F G E and a fill into the ending.
void finalFlightOrder(ScoreGrid& grid) {
    const Progression chords = {&chordDm, &chordF, &chordG, &chordE};
    crash(grid, 0, 46);
    drumsFull(grid, 0, 56, true);
    snareRoll(grid, 56, 64, 1, 40, 60);
    bassPumpProgression(grid, chords, 64, flightBass);
    padProgression(grid, chords, flightPad + 2);
    melody(grid, themeFinal, 46);
    pluckBrokenProgression(grid, chords, 20);
}

// Ending: one A minor chord on every instrument, the pluck falling through it, everything
// released so that the sound dies away by row 52, about seven seconds in.
void endingOrder(ScoreGrid& grid) {
    accent(grid, 0, chordAm, true);
    crash(grid, 0, 58);
    padChord(grid, 0, chordAm, 40);
    grid.play(leadChannel, 0, note("A4"), songLead, 44);
    grid.keyOff(leadChannel, 20);
    grid.keyOff(echoChannel, 0);
    grid.keyOff(bassChannel, 16);
    const char* const fall[] = {"A5", "E5", "C5", "A4", "E4", "C4", "A3"};
    for (int step = 0; step < 7; ++step) {
        grid.play(pluckChannel, step * 3, note(fall[step]), songPluck, 34 - step * 3);
    }
    padRelease(grid, 28);
}

} // namespace

SongScore composeSongScore() {
    SongScore score;
    auto add = [&score](const ScoreGrid& grid) {
        score.orders.push_back(static_cast<uint8_t>(score.patterns.size()));
        score.patterns.push_back(grid.pattern());
    };
    auto fresh = [] { return ScoreGrid(songChannelCount, patternRows); };

    {
        ScoreGrid grid(songChannelCount, openingRows);
        openingOrder(grid);
        add(grid);
    }
    const std::array<std::array<const Chord*, 2>, 3> introChords = {{
        {&chordC, &chordG}, {&chordAm, &chordF}, {&chordDm, &chordE},
    }};
    for (int layer = 1; layer <= 3; ++layer) {
        ScoreGrid grid = fresh();
        introOrder(grid, *introChords[layer - 1][0], *introChords[layer - 1][1], layer);
        add(grid);
    }
    {
        ScoreGrid grid = fresh();
        buildOrder4(grid);
        add(grid);
    }
    for (bool second : {false, true}) {
        ScoreGrid grid = fresh();
        buildOrder(grid, second ? chordE : chordG, second);
        add(grid);
    }
    const char* const firstFlight[3] = {themeA, themeAnswer, themeA};
    for (int order = 0; order < 3; ++order) {
        ScoreGrid grid = fresh();
        themeOrder(grid, firstFlight[order], order > 0, order == 1);
        add(grid);
    }
    {
        ScoreGrid grid = fresh();
        flightEndOrder(grid);
        add(grid);
    }
    const char* const cloudLines[3] = {nullptr, nullptr, cloudLine1};
    for (int order = 0; order < 3; ++order) {
        ScoreGrid grid = fresh();
        cloudOrder(grid, cloudLines[order], order > 0);
        add(grid);
    }
    {
        ScoreGrid grid = fresh();
        cloudEndOrder(grid);
        add(grid);
    }
    for (bool last : {false, true}) {
        ScoreGrid grid = fresh();
        secondFlightOrder(grid, last ? flightLine2 : flightLine1, last);
        add(grid);
    }
    {
        ScoreGrid grid = fresh();
        spinOrder(grid, {&chordF, &chordC, &chordG, &chordAm}, spinLine1, false);
        add(grid);
    }
    {
        ScoreGrid grid = fresh();
        spinOrder(grid, {&chordF, &chordC, &chordDm, &chordE}, spinLine2, true);
        add(grid);
    }
    const char* const lastFlight[3] = {themeA, themeAnswer, themeA};
    for (int order = 0; order < 3; ++order) {
        ScoreGrid grid = fresh();
        themeOrder(grid, lastFlight[order], true, order == 2);
        add(grid);
    }
    {
        ScoreGrid grid = fresh();
        finalFlightOrder(grid);
        add(grid);
    }
    {
        ScoreGrid grid = fresh();
        endingOrder(grid);
        add(grid);
    }
    return score;
}
