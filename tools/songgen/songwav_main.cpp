// fenn-songwav IN.xm OUT.wav -- renders a module with libxmp into a 44,100 Hz 16-bit stereo
// WAV file, so the soundtrack can be listened to. Prints the length and the peak level.
// Exit code 0 on success, 1 on a read, render or write failure, 2 on bad usage.
#include "tools/songgen/song_render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int waveFrameRate = 44100;

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// RIFF/WAVE with one PCM format chunk and one data chunk.
std::vector<uint8_t> waveFile(const std::vector<int16_t>& pcm) {
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    putLittleEndian(out, 36 + dataBytes, 4);
    const char* waveFormat = "WAVEfmt ";
    out.insert(out.end(), waveFormat, waveFormat + 8);
    putLittleEndian(out, 16, 4);                  // format chunk size
    putLittleEndian(out, 1, 2);                   // PCM
    putLittleEndian(out, 2, 2);                   // channels
    putLittleEndian(out, waveFrameRate, 4);
    putLittleEndian(out, waveFrameRate * 4, 4);   // bytes per second
    putLittleEndian(out, 4, 2);                   // bytes per frame
    putLittleEndian(out, 16, 2);                  // bits per sample
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    putLittleEndian(out, dataBytes, 4);
    for (int16_t sample : pcm) putLittleEndian(out, static_cast<uint16_t>(sample), 2);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fenn-songwav IN.xm OUT.wav\n");
        return 2;
    }
    std::vector<uint8_t> module;
    if (!readFile(argv[1], module)) {
        std::fprintf(stderr, "fenn-songwav: cannot read %s\n", argv[1]);
        return 1;
    }
    SongRender render;
    std::string error;
    if (!songRenderWithXmp(module, waveFrameRate, render, error)) {
        std::fprintf(stderr, "fenn-songwav: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> wave = waveFile(render.pcm);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::fprintf(stderr, "fenn-songwav: cannot create %s\n", argv[2]);
        return 1;
    }
    const bool written = std::fwrite(wave.data(), 1, wave.size(), file) == wave.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "fenn-songwav: cannot write %s\n", argv[2]);
        return 1;
    }
    int peak = 0;
    for (int16_t sample : render.pcm) peak = std::max(peak, std::abs(int{sample}));
    const size_t frames = render.pcm.size() / 2;
    std::printf("%s: %zu frames (%zu:%02zu), peak %d of 32767\n", argv[2], frames, frames / waveFrameRate / 60,
                frames / waveFrameRate % 60, peak);
    return 0;
}
