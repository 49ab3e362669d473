// composition.h -- the notes of the soundtrack: 24 orders in A minor, order 0 a 32-row pattern,
// every other order a 64-row one.
//
// Sections, by order (row 0 of an order is where the production's scenes change):
//   0-3   intro: pads and plucks; kick, stab and crash accents on rows 8, 14, 20, 26, 31 and
//         40, 46, 52, 58, 63, the rows the title and animation windows pulse on; order 0 is
//         the first half alone (the opening animation), so the first title follows at once;
//   4-6   build-up: order 4 keeps the first-half accents and 40, 46, 52, then each order ends
//         in a row-by-row hit run (order 4 rows 54-57, orders 5 and 6 rows 59-62);
//   7-10  first flight, main theme (Am F C G), breaking down from order 10 row 32;
//   11-14 ball cloud: half-time arpeggio section (F G Em Am); order 14 row 55 is the flash,
//         rows 55, 56, 57 and 59 hit under the credit cards;
//   15-16 second flight (Dm Am F E) up to order 16 row 55;
//   17-18 spinning object, a half-time breakdown;
//   19-22 last flight, the theme again, cadencing on E;
//   23    ending: A minor, ringing out over about seven seconds.
// Speed 6 at 110 BPM: a row lasts 136 ms, a full order 8.73 s, the song 3:25.1.
#pragma once

#include "tools/songgen/xm_module.h"

#include <cstdint>
#include <vector>

// Instrument numbers as the patterns use them (XM counts from 1).
enum SongInstrument : uint8_t {
    songKick = 1,
    songSnare,
    songClosedHat,
    songOpenHat,
    songCrash,
    songBass,
    songPad,
    songLead,
    songPluck,
    songStab,
    songInstrumentCount = songStab,
};

inline constexpr uint16_t songChannelCount = 12;
inline constexpr uint16_t songSpeed = 6;
inline constexpr uint16_t songBpm = 110;
inline constexpr uint16_t songOrderCount = 24;

struct SongScore {
    std::vector<XmPattern> patterns; // one per order
    std::vector<uint8_t> orders;
};

SongScore composeSongScore();
