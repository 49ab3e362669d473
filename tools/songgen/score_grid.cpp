// score_grid.cpp -- pattern editing for the composer (see score_grid.h).
#include "tools/songgen/score_grid.h"

// Turns note names into XM note numbers and edits the cells of one pattern. Each writing method
// reaches its cell through cell() and overwrites only the fields it sets, so calls on the same
// cell combine, and the later one wins where they overlap.
uint8_t scoreNote(std::string_view name) {
    static constexpr int semitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
    int semitone = semitoneOfLetter[name[0] - 'A'];
    size_t index = 1;
    if (name[index] == '#') {
        ++semitone;
        ++index;
    }
    // The length test comes first, so "A#" fails before the missing octave is read.
    if (index + 1 != name.size() || name[index] < '0' || name[index] > '7') return 0;
    // A4 gives 1 + 48 + 9 = 58; B#7 would give 97 and returns 0.
    const int note = 1 + (name[index] - '0') * 12 + semitone;
    return note >= 1 && note <= 96 ? static_cast<uint8_t>(note) : 0;
}

ScoreGrid::ScoreGrid(uint16_t channelCount, uint16_t rowCount) : channelCount_(channelCount) {
    pattern_.rowCount = rowCount;
    pattern_.cells.resize(size_t{channelCount} * rowCount);
}

XmCell& ScoreGrid::cell(int channel, int row) {
    // Row-major: with 12 channels, row 2, channel 3 is cell 27.
    return pattern_.cells[size_t(row) * channelCount_ + size_t(channel)];
}

void ScoreGrid::play(int channel, int row, uint8_t note, uint8_t instrument, int volume) {
    XmCell& target = cell(channel, row);
    target.note = note;
    target.instrument = instrument;
    // Volumes start at 0x10, leaving 0 for an empty column; 64 becomes 0x50.
    target.volume = volume < 0 ? 0 : static_cast<uint8_t>(0x10 + volume);
}

void ScoreGrid::playPanned(int channel, int row, uint8_t note, uint8_t instrument, int volume, int pan) {
    XmCell& target = cell(channel, row);
    target.note = note;
    target.instrument = instrument;
    target.volume = static_cast<uint8_t>(0xC0 | (pan >> 4));
    // The volume occupies the effect column, so a later effect() here replaces it.
    target.effect = xmEffectSetVolume;
    target.parameter = static_cast<uint8_t>(volume);
}

void ScoreGrid::keyOff(int channel, int row) {
    XmCell& target = cell(channel, row);
    target.note = xmKeyOff;
}

void ScoreGrid::effect(int channel, int row, uint8_t command, uint8_t parameter) {
    XmCell& target = cell(channel, row);
    target.effect = command;
    target.parameter = parameter;
}
