// recorder_test.cpp -- output frames on the recording clock, their audio, the interlude tail,
// the frame conversion and the file names, with a paint that needs no window.
#include "record/avi/avi_writer.h"
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_file.h"

#include "tests/record/avi_test_files.h"
#include "tests/record/fake_recorder_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Some of these tests make allocations fail: under AddressSanitizer those must reach the code as
// null pointers, as they do without it, instead of ending the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

constexpr uint32_t kRate = 44100;

// Holds the process's address space to what it uses now and headroom bytes more, so that a
// larger allocation fails as it would on a machine out of memory.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(uint64_t headroom)
    {
        getrlimit(RLIMIT_AS, &saved_);
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit tight = saved_;
        tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
        applied_ = pages > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    bool applied() const { return applied_; }

private:
    rlimit saved_ = {};
    bool applied_ = false;
};

class RecorderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        recorderReleaseFile();
        recorderReleaseSoundtrack();
        recorder = RecorderState{};
        fakeRecorderHost = FakeRecorderHost{};
    }

    // A song whose every sample tells its own position: left s, right -s (wrapping).
    static std::vector<int16_t> song(uint32_t frames)
    {
        std::vector<int16_t> pcm(size_t(frames) * 2);
        for (uint32_t s = 0; s < frames; ++s) {
            pcm[size_t(s) * 2] = int16_t(uint16_t(s + 1));
            pcm[size_t(s) * 2 + 1] = int16_t(-int32_t(uint16_t(s + 1)));
        }
        return pcm;
    }

    static void arm(uint32_t fps, uint32_t width, uint32_t height, bool music, const std::vector<int16_t>& pcm)
    {
        RecordRequest request;
        request.requested = true;
        request.fps = fps;
        request.width = width;
        request.height = height;
        recorderArm(request);
        recorderSetMusic(music);
        ASSERT_TRUE(recorderSetSoundtrack(pcm.data(), uint32_t(pcm.size() / 2), kRate));
    }

    static void stepDemoFrames(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_TRUE(recorderStepDemo());
    }

    // The data of every chunk of one stream, in file order, through the first RIFF's standard index.
    static std::vector<std::vector<uint8_t>> chunks(uint32_t stream)
    {
        const std::vector<uint8_t>& b = fakeRecorderHost.file.bytes;
        const uint64_t index = readLe64(b, (stream ? kAviAudioSuperIndexAt : kAviVideoSuperIndexAt) + 24);
        std::vector<std::vector<uint8_t>> found;
        const uint32_t entries = readLe32(b, index + 8 + 4);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint64_t at = readLe32(b, index + 8 + 24 + 8 * i);
            const uint32_t size = readLe32(b, index + 8 + 28 + 8 * i);
            found.emplace_back(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at + size));
        }
        return found;
    }

    static std::vector<int16_t> audioTrack()
    {
        std::vector<int16_t> samples;
        for (const std::vector<uint8_t>& chunk : chunks(1))
            for (size_t i = 0; i + 1 < chunk.size(); i += 2)
                samples.push_back(int16_t(chunk[i] | chunk[i + 1] << 8));
        return samples;
    }

    // The demo frame each recorded frame shows, read from its bottom-left pixel.
    static std::vector<uint32_t> recordedDemoFrames()
    {
        std::vector<uint32_t> frames;
        for (const std::vector<uint8_t>& chunk : chunks(0))
            frames.push_back(uint32_t(chunk[0] | chunk[1] << 8));
        return frames;
    }
};

TEST_F(RecorderTest, OutputFrameNShowsTheFirstDemoFrameAfterItsStartTime)
{
    for (const uint32_t fps : {70u, 60u, 140u, 35u, 1u, 240u}) {
        arm(fps, 16, 16, true, song(100));
        stepDemoFrames(140);
        ASSERT_TRUE(recorderCompleteFile()) << fps;
        const std::vector<uint32_t> shown = recordedDemoFrames();
        ASSERT_EQ(shown.size(), (140u * fps + 69) / 70) << fps; // every n with n / fps < 140 / 70
        ASSERT_EQ(fakeRecorderHost.captures.size(), shown.size());
        for (uint32_t n = 0; n < shown.size(); ++n) {
            EXPECT_EQ(shown[n], n * 70 / fps + 1) << fps << " fps, frame " << n;
            EXPECT_EQ(fakeRecorderHost.captures[n].clockSamples, uint64_t(n) * kRate / fps) << fps << " fps";
        }
        EXPECT_EQ(recorder.clockSamples, 140u * kRate / 70);
        EXPECT_EQ(recorder.audioFramesWritten, uint64_t(shown.size()) * kRate / fps);
        TearDown();
    }
}

TEST_F(RecorderTest, SixtyFramesASecondPassOverEverySeventhDemoFrameAndOneFortyShowEachTwice)
{
    arm(60, 16, 16, true, song(10));
    stepDemoFrames(70);
    recorderCompleteFile();
    std::vector<uint32_t> shown = recordedDemoFrames();
    EXPECT_EQ(shown.size(), 60u);
    for (uint32_t demoFrame = 1; demoFrame <= 70; ++demoFrame) {
        const bool recorded = std::find(shown.begin(), shown.end(), demoFrame) != shown.end();
        EXPECT_EQ(recorded, demoFrame % 7 != 0) << "demo frame " << demoFrame;
    }
    TearDown();

    arm(140, 16, 16, true, song(10));
    stepDemoFrames(70);
    recorderCompleteFile();
    shown = recordedDemoFrames();
    ASSERT_EQ(shown.size(), 140u);
    for (uint32_t n = 0; n < 140; ++n)
        EXPECT_EQ(shown[n], n / 2 + 1);
}

TEST_F(RecorderTest, EachAudioChunkCoversThePreviousFramesSpan)
{
    struct Case { uint32_t fps; uint32_t firstChunk; };
    for (const Case c : {Case{70, 630}, Case{60, 735}, Case{240, 183}}) {
        arm(c.fps, 16, 16, true, song(10));
        stepDemoFrames(20);
        recorderCompleteFile();
        const auto audio = chunks(1);
        const auto video = chunks(0);
        ASSERT_EQ(audio.size(), video.size()) << "one chunk before each later frame, one after the last";
        EXPECT_EQ(audio[0].size(), c.firstChunk * 4) << c.fps;
        for (uint32_t n = 1; n <= audio.size(); ++n)
            EXPECT_EQ(audio[n - 1].size(), 4 * (uint64_t(n) * kRate / c.fps - uint64_t(n - 1) * kRate / c.fps));
        TearDown();
    }
}

// The song lies on the recording clock from its start mark to its stop mark (or its own end),
// with silence around it.
TEST_F(RecorderTest, TheSongIsPlacedBetweenItsStartAndStopMarks)
{
    struct Case { uint32_t songFrames; uint32_t startDemoFrame; uint32_t stopDemoFrame; };
    const Case cases[] = {
        {44100, 98, 140},  // starts 1.4 s in and is cut by the stop
        {3000, 10, 140},   // ends by itself before the stop
        {44100, 20, 0},    // never stopped: plays to the end of the recording
    };
    for (const Case& c : cases) {
        arm(70, 16, 16, true, song(c.songFrames));
        for (uint32_t k = 1; k <= 150; ++k) {
            if (k == c.startDemoFrame)
                recorderMusicStarted();
            if (k == c.stopDemoFrame)
                recorderMusicStopped();
            EXPECT_TRUE(recorderStepDemo());
        }
        recorderMusicStopped(); // a later stop changes nothing
        recorderCompleteFile();
        const uint64_t start = uint64_t(c.startDemoFrame - 1) * kRate / 70;
        uint64_t end = c.stopDemoFrame ? uint64_t(c.stopDemoFrame - 1) * kRate / 70 : UINT64_MAX;
        end = std::min(end, start + c.songFrames);
        const std::vector<int16_t> track = audioTrack();
        ASSERT_EQ(track.size(), size_t(150 * kRate / 70) * 2);
        uint64_t wrong = 0;
        for (uint64_t s = 0; s < track.size() / 2; ++s) {
            const bool playing = s >= start && s < end;
            const int16_t left = playing ? int16_t(uint16_t(s - start + 1)) : 0;
            wrong += track[s * 2] != left || track[s * 2 + 1] != int16_t(-left);
        }
        EXPECT_EQ(wrong, 0u) << "song of " << c.songFrames << " from demo frame " << c.startDemoFrame;
        TearDown();
    }
}

// A recording of one scene: the production was played ahead to the scene's first frame, the song
// started there from its own position. The clock goes on from the scene's frame, the file starts
// with it, its sound is the song from that position, and no interlude follows.
TEST_F(RecorderTest, ARecordingFromASceneKeepsTheClockTheSongsPlaceAndNoTail)
{
    struct Case { uint32_t fps; uint32_t sceneFrame; uint32_t songFrame; };
    const Case cases[] = {{70, 700, 30000}, {60, 701, 12345}, {140, 3, 0}};
    for (const Case& c : cases) {
        arm(c.fps, 16, 16, true, song(100000)); // longer than any second recorded here
        recorderStartAtDemoFrame(c.sceneFrame);
        EXPECT_EQ(recordingClock(), uint64_t(c.sceneFrame) * kRate / 70);
        recorderMusicStarted(c.songFrame);
        for (uint32_t k = 1; k <= 70; ++k) {
            EXPECT_TRUE(recorderStepDemo());
            EXPECT_EQ(recordingClock(), uint64_t(c.sceneFrame + k) * kRate / 70) << "the production's own clock";
        }
        EXPECT_EQ(recorder.framesWritten, (70 * c.fps + 69) / 70) << "the output frames of one second";
        recorderBeginTail();
        EXPECT_FALSE(recorderTailStep()) << "a scene alone: no interlude";
        recorderCompleteFile();
        const std::vector<int16_t> track = audioTrack();
        ASSERT_EQ(track.size(), size_t(uint64_t(recorder.framesWritten) * kRate / c.fps) * 2);
        uint64_t wrong = 0;
        for (uint64_t s = 0; s < track.size() / 2; ++s) {
            const int16_t left = int16_t(uint16_t(c.songFrame + s + 1));
            wrong += track[s * 2] != left || track[s * 2 + 1] != int16_t(-left);
        }
        EXPECT_EQ(wrong, 0u) << c.fps << " fps, song from " << c.songFrame;
        TearDown();
    }
}

TEST_F(RecorderTest, WithMusicOffTheAudioTrackIsAllZero)
{
    arm(70, 16, 16, false, song(44100));
    recorderMusicStarted();
    stepDemoFrames(70);
    recorderCompleteFile();
    const std::vector<int16_t> track = audioTrack();
    EXPECT_EQ(track.size(), size_t(kRate) * 2);
    EXPECT_EQ(std::count(track.begin(), track.end(), int16_t(0)), ptrdiff_t(track.size()));
}

TEST_F(RecorderTest, TheTailAddsFiveSecondsOfFramesOnTheOutputClock)
{
    for (const uint32_t fps : {70u, 60u, 1u}) {
        arm(fps, 16, 16, true, song(10));
        stepDemoFrames(100);
        const uint32_t production = recorder.framesWritten;
        recorderBeginTail();
        EXPECT_EQ(recorder.clockSamples, uint64_t(production) * kRate / fps);
        uint32_t steps = 0;
        while (recorderTailStep())
            ++steps;
        EXPECT_EQ(steps + 1, fps * 5) << "the last step says no more are due";
        EXPECT_FALSE(recorderTailStep());
        EXPECT_EQ(recorder.framesWritten, production + fps * 5);
        EXPECT_FALSE(recorder.recordingFailed);
        recorderCompleteFile();
        EXPECT_EQ(chunks(0).size(), production + fps * 5);
        EXPECT_EQ(recorder.audioFramesWritten, uint64_t(production + fps * 5) * kRate / fps);
        TearDown();
    }
}

TEST_F(RecorderTest, APaintThatDoesNotCaptureFailsTheRecording)
{
    arm(70, 16, 16, true, song(10));
    stepDemoFrames(3);
    fakeRecorderHost.paints = false;
    EXPECT_FALSE(recorderStepDemo());
    EXPECT_TRUE(recorder.recordingFailed);
    fakeRecorderHost.paints = true;
    EXPECT_FALSE(recorderStepDemo()) << "no capture after a failure";
    EXPECT_EQ(recorder.framesWritten, 3u);
    recorderBeginTail();
    EXPECT_FALSE(recorderTailStep());
    EXPECT_FALSE(recorderCompleteFile());
    EXPECT_EQ(recorder.audioFramesWritten, 2u * kRate / 70) << "no last span after a failure";
    EXPECT_EQ(fakeRecorderHost.file.closes, 1u);
    EXPECT_EQ(readLe32(fakeRecorderHost.file.bytes, kAviVideoLengthAt), 3u);
}

TEST_F(RecorderTest, AFullDiskFailsOnceAndTheFileIsStillCompleted)
{
    arm(70, 64, 48, true, song(10));
    fakeRecorderHost.file.capacity = 200000; // the header and five frames
    for (int k = 0; k < 20 && recorderStepDemo(); ++k) {
    }
    EXPECT_TRUE(recorder.recordingFailed);
    const uint32_t frames = recorder.framesWritten;
    EXPECT_LT(frames, 20u);
    EXPECT_FALSE(recorderCompleteFile());
    EXPECT_EQ(fakeRecorderHost.file.closes, 1u);
    EXPECT_EQ(readLe32(fakeRecorderHost.file.bytes, kAviVideoLengthAt), frames);
}

// The frame buffer comes before the file: a file created for a recording that cannot run would
// stay behind empty, and its name would be passed over by every later recording.
TEST_F(RecorderTest, AFrameBufferThatDoesNotFitFailsTheRecordingBeforeAnyFileIsCreated)
{
    arm(70, 8192, 8192, true, song(10)); // 201,326,592 bytes a frame
    {
        const AddressSpaceLimit limit(64 << 20);
        ASSERT_TRUE(limit.applied());
        EXPECT_FALSE(recorderStepDemo());
    }
    EXPECT_TRUE(recorder.recordingFailed);
    EXPECT_EQ(fakeRecorderHost.captures.size(), 1u);
    EXPECT_EQ(fakeRecorderHost.filesCreated, 0u);
    EXPECT_FALSE(recorder.fileOpen);
    EXPECT_EQ(recorder.framesWritten, 0u);
}

TEST_F(RecorderTest, ConversionWritesRowsBottomFirstInBlueGreenRedWithZeroPadding)
{
    arm(70, 17, 16, true, song(10));
    stepDemoFrames(1);
    ASSERT_EQ(recorder.frameStride, 52u);
    const std::vector<uint8_t> frame(recorder.frameBuffer, recorder.frameBuffer + 52 * 16);
    for (uint32_t y = 0; y < 16; ++y) {
        const uint8_t* row = frame.data() + (15 - y) * 52;
        for (uint32_t x = 0; x < 17; ++x) {
            const uint32_t pixel = fakePicturePixel(1, x, y);
            EXPECT_EQ(row[x * 3], uint8_t(pixel));
            EXPECT_EQ(row[x * 3 + 1], uint8_t(pixel >> 8));
            EXPECT_EQ(row[x * 3 + 2], uint8_t(pixel >> 16));
        }
        EXPECT_EQ(row[51], 0u) << "row " << y;
    }
}

TEST_F(RecorderTest, FileNamesCountUpFromThePlainName)
{
    arm(70, 16, 16, true, song(10));
    struct Case { uint32_t attempt; const char* name; };
    for (const Case c : {Case{0, "Fenn-record-70.avi"}, Case{1, "Fenn-record-70-001.avi"},
                         Case{42, "Fenn-record-70-042.avi"}, Case{9999, "Fenn-record-70-9999.avi"}}) {
        recorderNameAttempt(c.attempt);
        EXPECT_STREQ(recorder.finalName, c.name);
        EXPECT_EQ(std::string(recorder.partialName), std::string(c.name) + ".partial");
    }
    recorder.fps = 240;
    recorderNameAttempt(7);
    EXPECT_STREQ(recorder.finalName, "Fenn-record-240-007.avi");
}

} // namespace
