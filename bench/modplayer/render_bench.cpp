// Renders a whole module to PCM at 44,100 Hz with linear interpolation, with our module player
// and with libxmp, alternating, and prints the median times and their ratio (ours / libxmp;
// below 1 means ours is faster).
#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_timing.h"
#include "audio/modplayer/module_player.h"
#include "tests/modplayer/module_builder.h"

namespace {

// Builds one XM song in memory and passes the same bytes to both renderers in turn. Each renderer
// times everything from creating its player to freeing it, and reports its frame count so the
// printout shows whether both rendered a similar length.
constexpr int rate = 44100;
// An odd count, so median picks a true middle value, the fifth of nine.
constexpr int runs = 9;

// An 8-channel XM of about a minute: a note on every channel every other row, looped 8- and
// 16-bit samples, one that ends, vibrato, volume slides and panning on the way.
std::vector<uint8_t> benchmarkSong() {
    ModuleDescription song;
    song.channels = 8;
    for (int i = 0; i < 4; ++i) {
        BuilderInstrument instrument;
        instrument.samples.push_back(builderSineSample(24 + 16 * i, 12000, i & 1));
        if (i == 3) instrument.samples[0].loopType = 0;
        instrument.volumeEnvelope.points = {{0, 64}, {40, 32}, {80, 48}};
        // All instruments carry the envelope points, but only the third uses them, so notes with
        // and without an envelope are both mixed.
        instrument.volumeEnvelope.enabled = i == 2;
        song.instruments.push_back(instrument);
    }
    for (int p = 0; p < 4; ++p) {
        BuilderPattern pattern(64, 8);
        for (int row = 0; row < 64; row += 2) {
            for (int c = 0; c < 8; ++c) {
                // Odd channels are shifted down one row, which spreads the note starts; the last
                // row reached is 62 + 1 = 63, still inside the pattern.
                BuilderCell& cell = pattern.at(row + (c & 1), c);
                // Keys stay within 37 to 72: row 2, channel 3, pattern 1 gives 37 + 32 = 69.
                cell.key = uint8_t(37 + (row * 7 + c * 5 + p * 3) % 36);
                cell.instrument = uint8_t(1 + (c + row / 2) % 4);
                cell.effect = uint8_t(c % 4 == 0 ? 0x4 : c % 4 == 1 ? 0xA : c % 4 == 2 ? 0x8 : 0);
                // Channels 2 and 6 sweep the panning from 0 to 248. Channels 3 and 7 get the same
                // parameter with effect 0, which XM plays as an arpeggio when the parameter is not
                // 0.
                cell.parameter = uint8_t(c % 4 == 0 ? 0x46 : c % 4 == 1 ? 0x02 : row * 4);
            }
        }
        song.patterns.push_back(pattern);
    }
    // Nine orders of 64 rows make 576 rows, with patterns repeated.
    song.orders = {0, 1, 2, 3, 1, 2, 3, 0, 2};
    return buildXm(song);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double renderWithOurs(const std::vector<uint8_t>& bytes, uint64_t* frames) {
    auto start = std::chrono::steady_clock::now();
    ModulePlayer* player = modulePlayerCreate();
    modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), nullptr);
    modulePlayerStart(player, rate, true);
    uint64_t duration = modulePlayerSongDuration(player);
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(rate)));
    std::vector<int16_t> pcm;
    // Room for two samples per frame, so the pushes need not regrow the vector inside the timed
    // span.
    pcm.reserve(size_t(duration) * 2);
    uint64_t done = 0;
    while (done < duration) {
        int n = modulePlayerMixTick(player, mix.data(), 0);
        for (int i = 0; i < 2 * n; ++i) pcm.push_back(int16_t(std::clamp(mix[size_t(i)], -32768, 32767)));
        done += uint64_t(n);
    }
    modulePlayerFree(player);
    *frames = done;
    return seconds(std::chrono::steady_clock::now() - start);
}

double renderWithLibxmp(const std::vector<uint8_t>& bytes, uint64_t* frames) {
    auto start = std::chrono::steady_clock::now();
    xmp_context context = xmp_create_context();
    xmp_load_module_from_memory(context, bytes.data(), long(bytes.size()));
    xmp_start_player(context, rate, 0);
    // Has to follow xmp_start_player, as libxmp refuses this setting while no player is running.
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    std::vector<int16_t> pcm;
    uint64_t done = 0;
    xmp_frame_info info;
    while (xmp_play_frame(context) == 0) {
        xmp_get_frame_info(context, &info);
        // libxmp starts the song over by itself, so the loop stops here, before the first repeated
        // frame is stored or counted.
        if (info.loop_count > 0) break;
        const int16_t* samples = static_cast<const int16_t*>(info.buffer);
        // Format 0 means 16-bit stereo: buffer_size is in bytes, so 3528 bytes are 1764 samples or
        // 882 frames.
        pcm.insert(pcm.end(), samples, samples + info.buffer_size / 2);
        done += uint64_t(info.buffer_size / 4);
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    *frames = done;
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main() {
    std::vector<uint8_t> song = benchmarkSong();
    std::vector<double> ours, theirs;
    uint64_t ourFrames = 0, theirFrames = 0;
    // Taking turns lets a change in machine load fall on both renderers. The frame counts printed
    // are those of the last run.
    for (int run = 0; run < runs; ++run) {
        ours.push_back(renderWithOurs(song, &ourFrames));
        theirs.push_back(renderWithLibxmp(song, &theirFrames));
    }
    double ourMedian = median(ours), theirMedian = median(theirs);
    std::printf("module: 8-channel XM, %llu frames (%.1f s of music); libxmp rendered %llu frames\n",
                (unsigned long long)ourFrames, double(ourFrames) / rate, (unsigned long long)theirFrames);
    std::printf("ours   %.1f ms (median of %d)\nlibxmp %.1f ms (median of %d)\n", ourMedian * 1000, runs,
                theirMedian * 1000, runs);
    std::printf("ratio ours / libxmp = %.2f\n", ourMedian / theirMedian);
    return 0;
}
