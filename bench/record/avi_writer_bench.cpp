// avi_writer_bench.cpp -- the AVI writer against ffmpeg muxing the same raw frames and sound
// into an AVI file.
//
// Both read the same raw input files (640 x 480 24-bit frames, bottom row first, and 16-bit
// stereo at 44,100 Hz, 70 frames a second) and write an AVI file of the same content into the
// same folder. ffmpeg passes the frames through its rawvideo coder, which only lays the rows out
// bottom first as AVI wants them (its muxer refuses a plain stream copy of bgr24), and copies the
// sound; both therefore do reading, one pass over the pixels, muxing and writing. Runs alternate so both see the same machine load. Prints the median
// milliseconds and megabytes per second of each and the ratio ffmpeg / ours (above 1: ours is
// faster).
#include "record/avi/avi_stdio_file.h"
#include "record/avi/avi_writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_timing.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kFps = 70;
constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 210; // three seconds
constexpr int kRuns = 5;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint64_t frameStart(uint32_t k)
{
    return uint64_t(k) * kRate / kFps;
}

bool writeInputs(const std::string& frames, const std::string& audio)
{
    const size_t frameBytes = size_t(aviFrameStride(kWidth)) * kHeight;
    std::vector<uint8_t> picture(frameBytes);
    FILE* out = std::fopen(frames.c_str(), "wb");
    if (!out)
        return false;
    for (uint32_t k = 0; k < kFrames; ++k) {
        for (size_t i = 0; i < frameBytes; ++i)
            picture[i] = uint8_t(i * 7 + k * 13 + (i >> 11));
        std::fwrite(picture.data(), 1, frameBytes, out);
    }
    std::fclose(out);
    out = std::fopen(audio.c_str(), "wb");
    if (!out)
        return false;
    for (uint64_t s = 0; s < frameStart(kFrames) * 2; ++s) {
        const int16_t sample = int16_t(s * 31);
        std::fwrite(&sample, 2, 1, out);
    }
    std::fclose(out);
    return true;
}

// Reads the inputs frame by frame and writes them in the recorder's order.
bool writeOurs(const std::string& frames, const std::string& audio, const std::string& path)
{
    FILE* frameIn = std::fopen(frames.c_str(), "rb");
    FILE* audioIn = std::fopen(audio.c_str(), "rb");
    FILE* out = std::fopen(path.c_str(), "w+b");
    AviFile file;
    if (!frameIn || !audioIn || !out || !aviStdioFileWrap(out, &file))
        return false;
    const size_t frameBytes = size_t(aviFrameStride(kWidth)) * kHeight;
    std::vector<uint8_t> picture(frameBytes);
    std::vector<int16_t> sound(size_t(kRate) * 2);
    aviOpen(file, AviFormat{kFps, kWidth, kHeight, kRate});
    for (uint32_t k = 0; k <= kFrames; ++k) {
        if (k > 0) {
            const uint32_t count = uint32_t(frameStart(k) - frameStart(k - 1));
            if (std::fread(sound.data(), 4, count, audioIn) != count)
                return false;
            aviWriteAudio(sound.data(), count);
        }
        if (k == kFrames)
            break;
        if (std::fread(picture.data(), 1, frameBytes, frameIn) != frameBytes)
            return false;
        aviWriteVideo(picture.data());
    }
    const bool ok = aviComplete(kFrames, uint32_t(frameStart(kFrames)));
    aviRelease();
    std::fclose(frameIn);
    std::fclose(audioIn);
    return ok;
}

bool writeFfmpeg(const std::string& frames, const std::string& audio, const std::string& path)
{
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 640x480 -r 70 -i '" + frames +
                                "' -f s16le -ar 44100 -ac 2 -i '" + audio + "' -map 0 -map 1 -c:v rawvideo -c:a copy '" + path + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/fenn-avi-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    const std::string frames = folder + "/frames.raw", audio = folder + "/audio.raw";
    const std::string ours = folder + "/ours.avi", theirs = folder + "/ffmpeg.avi";
    if (!writeInputs(frames, audio))
        return 1;

    std::vector<double> ourTimes, ffmpegTimes;
    for (int run = 0; run <= kRuns; ++run) {
        double start = nowMs();
        if (!writeOurs(frames, audio, ours)) {
            std::printf("the writer failed\n");
            return 1;
        }
        const double ourTime = nowMs() - start;
        start = nowMs();
        if (!writeFfmpeg(frames, audio, theirs)) {
            std::printf("ffmpeg failed\n");
            return 1;
        }
        const double ffmpegTime = nowMs() - start;
        std::remove(ours.c_str());
        std::remove(theirs.c_str());
        if (run > 0) { // the first run fills the page cache with the inputs
            ourTimes.push_back(ourTime);
            ffmpegTimes.push_back(ffmpegTime);
        }
    }
    std::remove(frames.c_str());
    std::remove(audio.c_str());
    rmdir(folder.c_str());

    const double megabytes = double(aviFrameStride(kWidth)) * kHeight * kFrames / 1048576.0;
    const double ourMs = median(ourTimes), ffmpegMs = median(ffmpegTimes);
    std::printf("AVI writer, %u frames of 640x480 at 70 fps with sound (%.0f MiB), median of %d alternating runs\n",
                kFrames, megabytes, kRuns);
    std::printf("%-8s %10s %10s\n", "", "ms", "MiB/s");
    std::printf("%-8s %10.1f %10.0f\n", "ours", ourMs, megabytes * 1000.0 / ourMs);
    std::printf("%-8s %10.1f %10.0f\n", "ffmpeg", ffmpegMs, megabytes * 1000.0 / ffmpegMs);
    std::printf("ratio ffmpeg / ours: %.2f\n", ffmpegMs / ourMs);
    return 0;
}
