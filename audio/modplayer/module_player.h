// module_player.h -- a MOD, S3M and XM module player that renders one tick at a time.
//
// ABOUT
//   Loads a tracker module from memory (Protracker MOD with the 4-channel tags "M.K.", "M!K!",
//   "FLT4" and the multi-channel tags "xCHN" and "xxCH"; Scream Tracker 3 S3M; FastTracker 2 XM
//   version 0x0104) and replays it tick by tick into interleaved stereo 32-bit values with linear
//   interpolation at any sample rate from 8,000 to 192,000 Hz. Platform-free, no dependency.
//
// USAGE
//   ModulePlayer* player = modulePlayerCreate();
//   char errorText[modulePlayerErrorTextSize];
//   if (modulePlayerLoad(player, data, length, errorText) == ModulePlayerResult::ok) {
//       uint8_t* pan = modulePlayerChannelPanning(player);   // may be changed before starting
//       modulePlayerStart(player, 44100, true);
//       uint64_t frames = modulePlayerSongDuration(player);
//       int32_t* mix = new int32_t[modulePlayerMixBufferLength(44100)];
//       while (...) { order = modulePlayerCurrentOrder(player); row = ...CurrentRow(player);
//                     n = modulePlayerMixTick(player, mix, 0); }
//       modulePlayerEnd(player);
//       modulePlayerRelease(player);
//   }
//   modulePlayerFree(player);
//
// EFFECTS NOT PLAYED
//   Protracker's E0x (filter) and EFx (invert loop), Scream Tracker's panbrello (Y, an Impulse
//   Tracker addition) and surround (XA4, and 8A4 in MODs with 7-bit panning) are read and ignored.
//
// READING OF REAL-WORLD FILES
//   S3M: the packed size of a pattern is ignored (trackers after Scream Tracker often store one
//   too small); 64 rows are read, bounded only by the end of the file.
//   MOD: when no 8xx in the whole module is above 80 (A4 aside), 8xx is read as 00 = left,
//   40 = centre, 80 = right, the convention of many PC trackers; else as 00..FF. Protracker's
//   period limits (B-3..C-1) bound the slides of 4-channel "M.K." and "M!K!" files only; notes
//   and multi-channel files keep their own pitch.
//
// LIFECYCLE AND STATE
//   A player is empty after create, loaded after a successful load, playing after start. Every
//   operation checks the state first and returns ModulePlayerResult::wrongState (or the neutral
//   value given below) when called in the wrong one. end, release and free step back down and are
//   safe to call in any state and twice. One player belongs to one thread at a time.
//
// UNITS
//   Tick: rate * 5 / (2 * tempo) sample frames (integer division): the tracker tick of 2.5/tempo s.
//   Mixed values: 16-bit scale with the headroom of the other players: a full-scale sample at full
//   volume panned hard to one side gives +-16,384 on that side; only several loud channels
//   together may exceed the 16-bit range, and the caller clips.
//   Panning: 0 = left, 128 = centre, 255 = right.
//
// ERRORS
//   Every fallible function returns a ModulePlayerResult. A refused module leaves the player empty
//   and writes one of these texts into the caller's 64-character buffer:
//   "Invalid module file!", "MOD Format not recognised!", "Not an S3M file!",
//   "Packed samples not supported!", "Unknown pattern packing type!",
//   "XM format version must be 0x0104!". The loaders check every count and every offset against
//   the data length before reading, so malformed input is refused, never read out of bounds.
#pragma once

#include <cstdint>

struct ModulePlayer;

enum class ModulePlayerResult : int {
    ok = 0,
    invalidArgument,   // null pointer, zero length, sample rate out of range
    wrongState,        // operation not allowed in the player's current state
    badModule,         // the module was refused; the reason is in the error text
    outOfMemory,
};

constexpr int modulePlayerErrorTextSize = 64;
constexpr int modulePlayerMinRate = 8000;
constexpr int modulePlayerMaxRate = 192000;

// Creates an empty player; nullptr when out of memory.
ModulePlayer* modulePlayerCreate();
// Ends, releases and frees; accepts nullptr.
void modulePlayerFree(ModulePlayer* player);

// Loads the module at data (copied; the caller's block may go away afterwards). Only in the empty
// state. On badModule the reason is written to errorText (always NUL-terminated) when it is not
// nullptr; on ok errorText receives an empty string.
ModulePlayerResult modulePlayerLoad(ModulePlayer* player, const void* data, uint32_t length,
                                    char errorText[modulePlayerErrorTextSize]);
// Drops the loaded module (ending a running replay first).
void modulePlayerRelease(ModulePlayer* player);

// Channels of the loaded module, 0 when nothing is loaded.
int modulePlayerChannelCount(const ModulePlayer* player);
// The default panning of each channel, modulePlayerChannelCount bytes, read and written in place;
// a replay takes it over when it starts. nullptr when nothing is loaded.
uint8_t* modulePlayerChannelPanning(ModulePlayer* player);

// Creates the replay, positioned at the start of the song. interpolation false picks the nearest
// sample frame instead of interpolating linearly.
ModulePlayerResult modulePlayerStart(ModulePlayer* player, int sampleRate, bool interpolation);
// Disposes of the replay; the module stays loaded.
void modulePlayerEnd(ModulePlayer* player);

// Sample frames from the start of the song until the replay first comes back to a row it has
// already played (rows repeated by a pattern loop do not count), i.e. where the song would loop.
// Leaves the replay at the start of the song. 0 when not playing.
uint64_t modulePlayerSongDuration(ModulePlayer* player);

// 32-bit values modulePlayerMixTick may write at this rate: (rate * 5 / 64) * 4 + 260.
int modulePlayerMixBufferLength(int sampleRate);

// Song position (index into the order list) and row of the tick the next mix will play;
// -1 when not playing.
int modulePlayerCurrentOrder(const ModulePlayer* player);
int modulePlayerCurrentRow(const ModulePlayer* player);

// What one channel played during the tick last mixed, after every effect, envelope, fadeout and
// the global volume: for scopes, VU meters and for checking the effects against other players.
struct ModulePlayerChannelState {
    bool sounding;              // a sample is playing (it may still be at volume 0)
    int key;                    // last note, 1..120 (1 = C-0, 49 = C-4), 0 = none yet
    int instrument;             // last instrument number, 1-based, 0 = none yet
    double frequency;           // rate the sample was played at, Hz
    uint32_t position;          // sample frame the tick started at
    int volume;                 // 0..64, as heard
    int panning;                // 0 = left, 128 = centre, 255 = right, as heard
};

// Fills *state for channel 0..modulePlayerChannelCount - 1; before the first tick every channel
// is silent. invalidArgument for a null pointer or a channel out of range.
ModulePlayerResult modulePlayerChannelState(const ModulePlayer* player, int channel,
                                            ModulePlayerChannelState* state);

// Mixes one tick into mixBuffer (interleaved left, right), which holds at least
// modulePlayerMixBufferLength values, and advances by one tick. Bit i of muteMask silences
// channel i. Returns the tick's length in sample frames, or 0 when not playing. The song loops
// after its end, as trackers do.
int modulePlayerMixTick(ModulePlayer* player, int32_t* mixBuffer, uint32_t muteMask);
