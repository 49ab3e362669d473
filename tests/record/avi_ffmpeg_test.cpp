// avi_ffmpeg_test.cpp -- files written to disk and read back by ffprobe and ffmpeg, MediaInfo and
// GStreamer's avidemux: independent readers of AVI and its OpenDML extensions.
#include "record/avi/avi_stdio_file.h"
#include "record/avi/avi_writer.h"

#include "tests/record/avi_structure.h"
#include "tests/record/avi_test_files.h"
#include "tests/record/avi_test_recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class AviOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fenn-avi-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/recording.avi";
    }
    void TearDown() override
    {
        aviRelease();
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }

    TestRecordingResult record(const AviFormat& format, uint32_t frames)
    {
        FILE* stream = std::fopen(path.c_str(), "w+b");
        EXPECT_NE(stream, nullptr);
        AviFile file;
        EXPECT_TRUE(aviStdioFileWrap(stream, &file));
        const TestRecordingResult result = writeTestRecording(file, format, frames);
        EXPECT_FALSE(aviWriter.failed);
        return result;
    }

    uint64_t fileSize() const
    {
        struct stat info = {};
        stat(path.c_str(), &info);
        return uint64_t(info.st_size);
    }

    // Reads the file through one stream, open as long as the reader lives.
    AviByteReader diskReader() const
    {
        const std::shared_ptr<FILE> stream(std::fopen(path.c_str(), "rb"), [](FILE* f) {
            if (f)
                std::fclose(f);
        });
        return [stream](uint64_t at, size_t size) {
            std::vector<uint8_t> bytes(size);
            if (!stream || fseeko(stream.get(), off_t(at), SEEK_SET) != 0)
                return std::vector<uint8_t>();
            bytes.resize(std::fread(bytes.data(), 1, size, stream.get()));
            return bytes;
        };
    }

    std::string folder;
    std::string path;
};

std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

// Reads a decoded stream from ffmpeg piece by piece and hands each piece of size bytes on.
template <typename Piece>
uint64_t readDecoded(const std::string& command, size_t size, Piece piece)
{
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return 0;
    std::vector<uint8_t> buffer(size);
    uint64_t pieces = 0;
    while (std::fread(buffer.data(), 1, size, pipe) == size)
        piece(pieces++, buffer);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return pieces;
}

std::string probe(const std::string& path, const char* stream, const char* entries)
{
    return run("ffprobe -v error -count_frames -select_streams " + std::string(stream) +
               " -show_entries stream=" + entries + " -of default=noprint_wrappers=1 '" + path + "'");
}

// The decoded picture of frame k, top row first, 3 bytes a pixel with no padding.
std::vector<uint8_t> expectedPicture(const AviFormat& format, uint32_t k)
{
    std::vector<uint8_t> picture(size_t(format.width) * format.height * 3);
    for (uint32_t y = 0; y < format.height; ++y)
        for (uint32_t x = 0; x < format.width; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                picture[(size_t(y) * format.width + x) * 3 + c] = testPixelByte(k, x, y, c);
    return picture;
}

TEST_F(AviOnDiskTest, FfprobeSeesTwoStreamsAndFfmpegDecodesEveryFrameAndSample)
{
    struct Case { AviFormat format; uint32_t frames; const char* rate; };
    const Case cases[] = {
        {{70, 64, 48, 44100}, 40, "70/1"},
        {{60, 17, 16, 44100}, 25, "60/1"}, // rows of 51 bytes padded to 52
    };
    for (const Case& c : cases) {
        const TestRecordingResult result = record(c.format, c.frames);
        const std::string video = probe(path, "v", "codec_name,width,height,r_frame_rate,nb_read_frames");
        EXPECT_EQ(video, "codec_name=rawvideo\nwidth=" + std::to_string(c.format.width) + "\nheight=" +
                             std::to_string(c.format.height) + "\nr_frame_rate=" + c.rate +
                             "\nnb_read_frames=" + std::to_string(c.frames) + "\n");
        const std::string audio = probe(path, "a", "codec_name,sample_rate,channels");
        EXPECT_EQ(audio, "codec_name=pcm_s16le\nsample_rate=44100\nchannels=2\n");

        const uint64_t frames = readDecoded(
            "ffmpeg -v error -i '" + path + "' -map 0:v -f rawvideo -pix_fmt bgr24 -", size_t(c.format.width) *
                c.format.height * 3,
            [&](uint64_t k, const std::vector<uint8_t>& picture) {
                EXPECT_EQ(picture, expectedPicture(c.format, uint32_t(k))) << "frame " << k;
            });
        EXPECT_EQ(frames, c.frames);
        const uint64_t samples = readDecoded(
            "ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -", 4, [&](uint64_t s, const std::vector<uint8_t>& pair) {
                const int16_t left = int16_t(pair[0] | pair[1] << 8), right = int16_t(pair[2] | pair[3] << 8);
                if (left != testSample(s, 0) || right != testSample(s, 1))
                    ADD_FAILURE() << "sample frame " << s;
            });
        EXPECT_EQ(samples, result.audioFramesWritten);
        EXPECT_EQ(result.audioFramesWritten, testFrameStart(c.format, c.frames));
        const auto segments = checkAviStructure(diskReader(), fileSize(), c.format, c.frames, result.audioFramesWritten);
        EXPECT_EQ(segments.size(), 1u);
        aviRelease();
        std::remove(path.c_str());
    }
}

// Past 256 MiB the file continues in AVIX segments, each with its own standard indexes, and
// ffmpeg still reads every frame through the super index.
TEST_F(AviOnDiskTest, ALargeRecordingContinuesInAvixSegmentsThatFfmpegReadsWhole)
{
    const AviFormat format{25, 2048, 1536, 44100}; // 9,437,184 bytes a frame
    const uint32_t frames = 90;
    const TestRecordingResult result = record(format, frames);
    ASSERT_GT(fileSize(), uint64_t(768) << 20);
    const auto segments = checkAviStructure(diskReader(), fileSize(), format, frames, result.audioFramesWritten);
    ASSERT_EQ(segments.size(), 4u);
    // The header and 28 frames with their audio leave less than a frame, a frame's audio and
    // 1 MiB for the indexes below 256 MiB.
    EXPECT_EQ(segments[0].videoChunks, 28u);
    EXPECT_EQ(probe(path, "v", "nb_read_frames"), "nb_read_frames=" + std::to_string(frames) + "\n");

    // Two bytes of each decoded frame identify it: the first pixel's blue and green.
    const uint64_t decoded = readDecoded(
        "ffmpeg -v error -i '" + path + "' -map 0:v -f rawvideo -pix_fmt bgr24 -", size_t(format.width) * format.height * 3,
        [&](uint64_t k, const std::vector<uint8_t>& picture) {
            EXPECT_EQ(picture[0], testPixelByte(uint32_t(k), 0, 0, 0)) << "frame " << k;
            EXPECT_EQ(picture[1], testPixelByte(uint32_t(k), 0, 0, 1)) << "frame " << k;
            const size_t last = picture.size() - 3;
            EXPECT_EQ(picture[last + 2], testPixelByte(uint32_t(k), format.width - 1, format.height - 1, 2));
        });
    EXPECT_EQ(decoded, frames);
    const uint64_t samples = readDecoded("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -", 4,
                                         [](uint64_t, const std::vector<uint8_t>&) {});
    EXPECT_EQ(samples, result.audioFramesWritten);
}

// The production runs 14,292 demo frames; at 240 frames a second its recording, with the
// interlude's five seconds, holds 50,202 frames. In frames of 64 x 56 pixels the first RIFF takes
// some 23,000 of them, whose indexes (48 bytes a frame there) pass a megabyte; the whole file takes
// three RIFFs. Blank frames in a sparse file keep its 577 MB cheap.
TEST_F(AviOnDiskTest, AProductionAt240FramesASecondKeepsEveryRiffUnder256MiBAndEveryReaderSeesAllOfIt)
{
    const AviFormat format{240, 64, 56, 44100};
    const uint32_t frames = (14292 * 240 + 69) / 70 + 240 * 5;
    SparseDiskAviFile sparse;
    ASSERT_TRUE(sparse.create(path));
    const TestRecordingResult result = writeTestRecording(sparse.file(), format, frames, TestPictures::Blank);
    ASSERT_FALSE(aviWriter.failed);
    ASSERT_TRUE(sparse.closed);
    ASSERT_EQ(result.framesWritten, frames);
    const auto segments = checkAviStructure(diskReader(), fileSize(), format, frames, result.audioFramesWritten);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_GT(segments[0].videoChunks, 21846u) << "the first RIFF's indexes take more than a megabyte";

    EXPECT_EQ(probe(path, "v", "nb_read_frames"), "nb_read_frames=" + std::to_string(frames) + "\n");
    uint64_t wrongSamples = 0;
    const uint64_t decoded = readDecoded("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -", 4,
                                         [&](uint64_t s, const std::vector<uint8_t>& pair) {
                                             wrongSamples += int16_t(pair[0] | pair[1] << 8) != testSample(s, 0) ||
                                                             int16_t(pair[2] | pair[3] << 8) != testSample(s, 1);
                                         });
    EXPECT_EQ(decoded, result.audioFramesWritten);
    EXPECT_EQ(wrongSamples, 0u);

    // MediaInfo: the frames and the sound, each as long as what was written.
    const uint64_t videoMs = uint64_t(frames) * 1000 / format.fps;
    const uint64_t audioMs = (uint64_t(result.audioFramesWritten) * 1000 + format.sampleRate / 2) / format.sampleRate;
    EXPECT_EQ(run("mediainfo --Inform='Video;%FrameCount% %Duration%' '" + path + "'"),
              std::to_string(frames) + " " + std::to_string(videoMs) + "\n");
    EXPECT_EQ(run("mediainfo --Inform='Audio;%StreamSize% %Duration%' '" + path + "'"),
              std::to_string(uint64_t(result.audioFramesWritten) * 4) + " " + std::to_string(audioMs) + "\n");

    // GStreamer's avidemux, reading through the indexes: every frame, and every sample in place.
    const std::string audioPath = folder + "/audio.raw";
    const uint64_t gstFrames = readDecoded(
        "gst-launch-1.0 -q filesrc location='" + path + "' ! avidemux name=d d.video_0 ! queue ! fdsink fd=1 "
            "d.audio_0 ! queue ! filesink location='" + audioPath + "'",
        size_t(aviFrameStride(format.width)) * format.height, [](uint64_t, const std::vector<uint8_t>&) {});
    EXPECT_EQ(gstFrames, frames);
    wrongSamples = 0;
    const uint64_t gstSamples = readDecoded("cat '" + audioPath + "'", 4, [&](uint64_t s, const std::vector<uint8_t>& pair) {
        wrongSamples += int16_t(pair[0] | pair[1] << 8) != testSample(s, 0) ||
                        int16_t(pair[2] | pair[3] << 8) != testSample(s, 1);
    });
    std::remove(audioPath.c_str());
    EXPECT_EQ(gstSamples, result.audioFramesWritten);
    EXPECT_EQ(wrongSamples, 0u);
}

} // namespace
