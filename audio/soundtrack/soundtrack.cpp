// soundtrack.cpp -- rendering the song once, the row table and the music sync value.
#include "audio/soundtrack/soundtrack.h"

#include "audio/modplayer/module_player.h"
#include "audio/output/audio_output.h"
#include "record/recorder/recorder.h"

#include <cstdlib>
#include <cstring>

// Turns a module into PCM once, noting where every tick begins, and later answers which order and
// row lie at a frame by searching those notes. Loading and unloading swap the single shared record
// under the audio lock, and the sync queries take the same lock before reading it. Rendering fills
// the record piece by piece, so a failed render leaves buffers behind that soundtrackLoad then
// frees. After loading, the sync value depends on the row table alone and the module player is no
// longer needed.
Soundtrack soundtrack;

namespace {

constexpr uint32_t kFirstRowCapacity = 1024;
constexpr int kStereoNarrowingPercent = 80;

// Kept outside the record, so loading or unloading a song does not reset it.
uint32_t syncResolution = 1;

void freeSoundtrack()
{
    std::free(soundtrack.pcm);
    std::free(soundtrack.rows);
    // Resetting the pointers and counts makes a second call harmless, since free accepts null.
    soundtrack = Soundtrack{};
}

void narrowStereo(ModulePlayer* player)
{
    uint8_t* pan = modulePlayerChannelPanning(player);
    const int channels = modulePlayerChannelCount(player);
    for (int i = 0; i < channels; ++i)
        pan[i] = narrowStereoPan(pan[i]);
}

bool appendRowMark(uint64_t startFrame, int32_t order, int32_t row)
{
    if (soundtrack.rowCount == soundtrack.rowCapacity) {
        const uint32_t capacity = soundtrack.rowCapacity ? soundtrack.rowCapacity * 2 : kFirstRowCapacity;
        // The result goes to a separate pointer because a failed realloc leaves the old table
        // allocated, and the record must still own it to free it. With no table yet, realloc acts
        // as malloc.
        void* grown = std::realloc(soundtrack.rows, size_t(capacity) * sizeof(RowMark));
        if (!grown)
            return false;
        soundtrack.rows = static_cast<RowMark*>(grown);
        soundtrack.rowCapacity = capacity;
    }
    soundtrack.rows[soundtrack.rowCount++] = {startFrame, order, row};
    return true;
}

int16_t saturate16(int32_t value)
{
    // Clamps where a bare cast would wrap: 40000 becomes 32767, not -25536.
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return int16_t(value);
}

// The mixing loop of renderSoundtrack, with the player started and the buffers allocated.
bool mixWholeSong(ModulePlayer* player, int32_t* mix, uint64_t duration)
{
    while (soundtrack.lengthBytes / 4 < duration) {
        const uint64_t written = soundtrack.lengthBytes / 4;
        // Order and row are read before the tick is mixed, so the mark describes the tick about to
        // be rendered.
        const int32_t order = modulePlayerCurrentOrder(player);
        const int32_t row = modulePlayerCurrentRow(player);
        const int frames = modulePlayerMixTick(player, mix, 0);
        // The subtraction cannot wrap, as the loop runs only while written is below duration.
        // Testing before the copy keeps every write inside pcm, and refusing 0 frames prevents an
        // endless loop and keeps start frames strictly rising.
        if (frames <= 0 || uint64_t(frames) > duration - written)
            return false; // the player produced more than the duration it announced
        if (!appendRowMark(written, order, row))
            return false;
        int16_t* out = soundtrack.pcm + written * 2;
        for (int i = 0; i < frames * 2; ++i)
            out[i] = saturate16(mix[i]);
        soundtrack.lengthBytes += uint32_t(frames) * 4;
    }
    return true;
}

} // namespace

uint8_t narrowStereoPan(uint8_t pan)
{
    // Scales the offset from 128 and divides last, so it is truncated once, toward zero: 64 gives
    // -5120 / 100 = -51, hence 77.
    return uint8_t((int(pan) * kStereoNarrowingPercent - 128 * kStereoNarrowingPercent) / 100 + 128);
}

bool renderSoundtrack(const void* data, uint32_t length, uint32_t sampleRate)
{
    ModulePlayer* player = modulePlayerCreate();
    if (!player)
        return false;
    char errorText[modulePlayerErrorTextSize]; // the player's reason; never shown
    int32_t* mix = nullptr;
    bool ok = modulePlayerLoad(player, data, length, errorText) == ModulePlayerResult::ok;
    if (ok) {
        narrowStereo(player);
        ok = modulePlayerStart(player, int(sampleRate), true) == ModulePlayerResult::ok;
    }
    const uint64_t duration = ok ? modulePlayerSongDuration(player) : 0;
    // The limit also keeps the byte counts within 32 bits: 600 s at 44,100 frames is 105,840,000
    // bytes.
    ok = ok && duration > 0 && duration <= uint64_t(sampleRate) * kSoundtrackMaxSeconds;
    if (ok) {
        mix = static_cast<int32_t*>(std::malloc(size_t(modulePlayerMixBufferLength(int(sampleRate))) * 4));
        soundtrack.sampleRate = sampleRate;
        soundtrack.capacityBytes = uint32_t(duration * 4);
        soundtrack.pcm = static_cast<int16_t*>(std::malloc(size_t(duration) * 4));
        ok = mix && soundtrack.pcm && mixWholeSong(player, mix, duration);
    }
    std::free(mix);
    modulePlayerFree(player); // ends the replay and releases the module
    return ok;
}

bool soundtrackLoad(const void* data, uint32_t length)
{
    // These refusals return before anything is touched, so a song already loaded stays; later
    // failures leave the record empty.
    if (!audioOutputInitialised() || length == 0)
        return false;
    // Held for the whole render, so a sync query made meanwhile waits until loading ends.
    enterAudioLock();
    resetOutput();
    freeSoundtrack();
    const uint32_t rate = audioOutput.sampleRate;
    bool ok = renderSoundtrack(data, length, rate);
    if (ok && recorder.recordingMode)
        ok = recorderSetSoundtrack(soundtrack.pcm, soundtrack.lengthBytes / 4, rate);
    if (!ok)
        freeSoundtrack();
    leaveAudioLock();
    return ok;
}

void soundtrackUnload()
{
    if (!audioOutputInitialised())
        return;
    enterAudioLock();
    resetOutput();
    freeSoundtrack();
    leaveAudioLock();
}

bool setSyncResolution(uint32_t resolution)
{
    if (resolution != 1 && resolution != 256)
        return false;
    syncResolution = resolution;
    return true;
}

namespace {

// The sync value of a position in sample frames; the audio lock is held and rows exist.
uint32_t syncValueAt(uint64_t position)
{
    const RowMark* rows = soundtrack.rows;
    const uint32_t count = soundtrack.rowCount;

    // The last tick that starts at or before the position.
    uint32_t low = 0, high = count;
    // Keeps rows[low] at or before the position and high beyond it. The first mark is at frame 0,
    // so low = 0 is a valid start. With starts 0, 882 and 1764, position 1000 ends at index 1; a
    // position past the end gives the last tick.
    while (low + 1 < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (rows[middle].startFrame > position)
            high = middle;
        else
            low = middle;
    }
    const uint32_t i = low;
    uint32_t rowValue = uint32_t(rows[i].row);

    if (syncResolution == 256) {
        // The fraction is measured within this contiguous run of ticks of the row: a row played
        // again later (a loop or a jump) is a run of its own.
        auto sameRow = [&](uint32_t j) { return rows[j].order == rows[i].order && rows[j].row == rows[i].row; };
        uint32_t first = i;
        while (first > 0 && sameRow(first - 1))
            --first;
        uint32_t next = i + 1;
        while (next < count && sameRow(next))
            ++next;
        // The span comes from the recorded ticks, so a change of speed within the row is accounted
        // for. The last run ends where the PCM does.
        const uint64_t end = next < count ? rows[next].startFrame : uint64_t(soundtrack.lengthBytes / 4);
        const uint64_t span = end - rows[first].startFrame;
        uint64_t fraction = 0;
        if (span != 0) {
            // For a run from 1764 to 7056, position 3528 gives 1764 * 256 / 5292 = 85.
            fraction = (position - rows[first].startFrame) * 256 / span;
            if (fraction > 255)
                fraction = 255; // past the end of the song
        }
        rowValue = rowValue * 256 + uint32_t(fraction);
    }
    // Masking keeps the order out of the row's bits. Row 5 with fraction 85 is 1365, and with
    // order 3 the result is 0x05550003.
    return (rowValue << 16) | (uint32_t(rows[i].order) & 0xFFFF);
}

} // namespace

uint32_t musicSyncValue()
{
    if (!audioOutputInitialised())
        return kNoMusicSync;
    enterAudioLock();
    // The count is tested under the lock, because syncValueAt reads rows[0] without checking for
    // an empty table.
    const uint32_t value = soundtrack.rowCount == 0 ? kNoMusicSync : syncValueAt(playbackPosition());
    leaveAudioLock();
    return value;
}

uint32_t musicSyncValueAt(uint64_t position)
{
    if (!audioOutputInitialised())
        return kNoMusicSync;
    enterAudioLock();
    const uint32_t value = soundtrack.rowCount == 0 ? kNoMusicSync : syncValueAt(position);
    leaveAudioLock();
    return value;
}
