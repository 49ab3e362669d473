// avi_writer_test.cpp -- the AVI writer's bytes, indexes, segments and failures, in memory.
#include "record/avi/avi_writer.h"

#include "tests/record/avi_structure.h"
#include "tests/record/avi_test_files.h"
#include "tests/record/avi_test_recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Exercises the AVI writer against files held in memory or merely simulated, and compares the
// results with literal offsets and values. Most tests record through writeTestRecording, read
// single fields back, and where the whole file is kept may pass it to checkAviStructure for a full
// walk. The failure tests call the writer directly, to control when a write, seek or close goes
// wrong. The writer keeps its state in one shared place, so it has to be released before the next
// test opens a file.
AviByteReader memoryReader(const std::vector<uint8_t>& bytes)
{
    // Holds a reference, not a copy: the vector must outlive the reader.
    return [&bytes](uint64_t at, size_t size) {
        if (at >= bytes.size())
            return std::vector<uint8_t>();
        // Cuts a read at the end of the bytes, as the reader's contract asks, so the walk sees a
        // short result and not an invalid range.
        const size_t end = size_t(std::min<uint64_t>(bytes.size(), at + size));
        return std::vector<uint8_t>(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(end));
    };
}

// Does no range check; four bytes must exist at the position.
std::string codeAt(const std::vector<uint8_t>& bytes, uint64_t at)
{
    return std::string(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + 4));
}

// The end position is not included.
bool allZero(const std::vector<uint8_t>& bytes, uint64_t from, uint64_t to)
{
    for (uint64_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

class AviWriterTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so a test that stops halfway does not leave its file
    // open for the next one.
    void TearDown() override { aviRelease(); }
};

TEST_F(AviWriterTest, FixedHeaderHasEveryValueOfItsTables)
{
    const AviFormat format{70, 640, 480, 44100};
    MemoryAviFile memory;
    const TestRecordingResult result = writeTestRecording(memory.file(), format, 2, TestPictures::FirstOnly);
    ASSERT_FALSE(aviWriter.failed);
    const std::vector<uint8_t>& b = memory.bytes;

    // Offsets are spelled out as numbers, not taken from the writer's constants, so a shifted
    // header field shows up here.
    struct Code { uint64_t at; const char* code; };
    const Code codes[] = {
        {0, "RIFF"}, {8, "AVI "}, {12, "LIST"}, {20, "hdrl"}, {24, "avih"}, {88, "LIST"}, {96, "strl"},
        {100, "strh"}, {108, "vids"}, {112, "DIB "}, {164, "strf"}, {212, "indx"}, {228, "00db"},
        {65780, "LIST"}, {65788, "strl"}, {65792, "strh"}, {65800, "auds"}, {65856, "strf"}, {65880, "indx"},
        {65896, "01wb"}, {131448, "LIST"}, {131456, "odml"}, {131460, "dmlh"}, {131716, "LIST"}, {131724, "movi"},
        {131728, "00db"},
    };
    for (const Code& c : codes)
        EXPECT_EQ(codeAt(b, c.at), c.code) << "at " << c.at;

    // The bits field picks a 16-bit or 32-bit read, as neighbouring 16-bit fields would otherwise
    // be read as one value.
    struct Value { uint64_t at; uint32_t bits; uint32_t value; };
    // Derived values: a frame is 640 * 3 * 480 = 921,600 bytes; 1,000,000 / 70 gives 14,285
    // microseconds a frame; 921,600 * 70 + 44,100 * 4 gives 64,688,400 bytes a second. A super
    // index takes 24 + 16 * 4096 = 65,560 bytes, used or not, which is why the header has a fixed
    // length.
    const Value values[] = {
        {16, 32, 131696}, {28, 32, 56},
        // avih
        {32, 32, 14285}, {36, 32, 64688400}, {40, 32, 0}, {44, 32, 0x110}, {48, 32, 2}, {52, 32, 0}, {56, 32, 2},
        {60, 32, 921600}, {64, 32, 640}, {68, 32, 480},
        {92, 32, 65684}, {104, 32, 56},
        // video strh
        {116, 32, 0}, {120, 16, 0}, {122, 16, 0}, {124, 32, 0}, {128, 32, 1}, {132, 32, 70}, {136, 32, 0},
        {140, 32, 2}, {144, 32, 921600}, {148, 32, 0xFFFFFFFF}, {152, 32, 0}, {156, 16, 0}, {158, 16, 0},
        {160, 16, 640}, {162, 16, 480},
        // BITMAPINFOHEADER
        {168, 32, 40}, {172, 32, 40}, {176, 32, 640}, {180, 32, 480}, {184, 16, 1}, {186, 16, 24}, {188, 32, 0},
        {192, 32, 921600}, {196, 32, 0}, {200, 32, 0}, {204, 32, 0}, {208, 32, 0},
        // video super index
        {216, 32, 65560}, {220, 16, 4}, {222, 16, 0}, {224, 32, 1},
        {65784, 32, 65660}, {65796, 32, 56},
        // audio strh
        {65804, 32, 0}, {65808, 32, 0}, {65812, 16, 0}, {65814, 16, 0}, {65816, 32, 0}, {65820, 32, 4},
        {65824, 32, 176400}, {65828, 32, 0}, {65832, 32, 1260}, {65836, 32, 176400}, {65840, 32, 0xFFFFFFFF},
        {65844, 32, 4}, {65848, 32, 0}, {65852, 32, 0},
        // WAVEFORMATEX
        {65860, 32, 16}, {65864, 16, 1}, {65866, 16, 2}, {65868, 32, 44100}, {65872, 32, 176400}, {65876, 16, 4},
        {65878, 16, 16},
        // audio super index
        {65884, 32, 65560}, {65888, 16, 4}, {65890, 16, 0}, {65892, 32, 1},
        {131452, 32, 260}, {131464, 32, 248}, {131468, 32, 2},
        {131732, 32, 921600},
    };
    for (const Value& v : values)
        EXPECT_EQ(v.bits == 16 ? readLe16(b, v.at) : readLe32(b, v.at), v.value) << "at " << v.at;
    // The RIFF size leaves out its own code and size field, 8 bytes.
    EXPECT_EQ(readLe32(b, 4), b.size() - 8);
    EXPECT_TRUE(allZero(b, 72, 88));          // avih reserved
    EXPECT_TRUE(allZero(b, 232, 244));        // super index reserved
    // A single segment uses the first 16-byte slot; the rest up to the audio stream's list must
    // stay zero.
    EXPECT_TRUE(allZero(b, 244 + 16, 65780)); // unused video slots
    EXPECT_TRUE(allZero(b, 65900, 65912));
    EXPECT_TRUE(allZero(b, 65912 + 16, 131448));
    EXPECT_TRUE(allZero(b, 131472, 131716)); // dmlh after its total
    // Audio chunks of 630 sample frames (2,520 bytes) beside each frame at 70 per second.
    EXPECT_EQ(codeAt(b, 131736 + 921600), "01wb");
    EXPECT_EQ(readLe32(b, 131740 + 921600), 2520u);
    // Two spans of 630: one before frame 1 and the closing one after it.
    EXPECT_EQ(result.audioFramesWritten, 1260u);
    checkAviStructure(memoryReader(b), b.size(), format, 2, 1260);
}

// The two kinds of index count from different places: idx1 from the "movi" code to a chunk's
// header, ix00 from the RIFF start to a chunk's data. The first RIFF starts at 0, so the latter
// equals the file position.
TEST_F(AviWriterTest, FirstChunkIsAtFourInIdx1AndAtItsFilePositionInIx00)
{
    const AviFormat format{70, 64, 48, 44100};
    MemoryAviFile memory;
    writeTestRecording(memory.file(), format, 3);
    const std::vector<uint8_t>& b = memory.bytes;
    const uint64_t videoIndex = readLe64(b, kAviVideoSuperIndexAt + 24);
    ASSERT_EQ(codeAt(b, videoIndex), "ix00");
    // Skips the chunk header of 8 bytes and the index header of 24 to reach the first entry. The
    // first chunk's header is at 131,728, its data 8 bytes later.
    EXPECT_EQ(readLe32(b, videoIndex + 8 + 24), 131736u);
    const uint64_t idx1 = kAviFirstMoviStart + 8 + readLe32(b, kAviFirstMoviStart + 4); // right after "movi"
    ASSERT_EQ(codeAt(b, idx1), "idx1");
    // The offset is the third field of a 16-byte entry, 8 bytes in.
    EXPECT_EQ(readLe32(b, idx1 + 8 + 8), 4u);
    EXPECT_EQ(codeAt(b, idx1 + 8), "00db");
    // The second entry begins 16 bytes after the first, at 8 + 16.
    EXPECT_EQ(codeAt(b, idx1 + 24), "01wb");
}

TEST_F(AviWriterTest, RowsArePaddedWithZerosToFourBytes)
{
    const AviFormat format{30, 17, 16, 44100};
    // 17 pixels take 51 bytes, rounded up to 52. The widths 640 and 16 give 1,920 and 48 bytes,
    // already multiples of four, and get no padding.
    EXPECT_EQ(aviFrameStride(17), 52u);
    EXPECT_EQ(aviFrameStride(640), 1920u);
    EXPECT_EQ(aviFrameStride(16), 48u);
    MemoryAviFile memory;
    const TestRecordingResult result = writeTestRecording(memory.file(), format, 4);
    ASSERT_FALSE(aviWriter.failed);
    const std::vector<uint8_t>& b = memory.bytes;
    EXPECT_EQ(readLe32(b, 131732), 52u * 16);
    const std::vector<uint8_t> expected = testFrame(format, 0);
    // Compares the whole stored picture, so the bottom-up row order is checked along with the
    // padding.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 131736, b.begin() + 131736 + 52 * 16), expected);
    for (uint32_t row = 0; row < 16; ++row)
        EXPECT_EQ(b[131736 + row * 52 + 51], 0u) << "row " << row;
    // 44,100 / 30 = 1,470 sample frames before each later frame.
    EXPECT_EQ(readLe32(b, 131736 + 52 * 16 + 4), 1470u * 4);
    checkAviStructure(memoryReader(b), b.size(), format, 4, result.audioFramesWritten);
}

TEST_F(AviWriterTest, IndexListsGrowPastTheirFirstThousandEntries)
{
    const AviFormat format{240, 16, 16, 44100};
    MemoryAviFile memory;
    const TestRecordingResult result = writeTestRecording(memory.file(), format, 2600, TestPictures::FirstOnly);
    ASSERT_FALSE(aviWriter.failed);
    // 183.75 sample frames a picture, so chunks hold 183 or 184 and still add up to exactly
    // 477,750.
    EXPECT_EQ(result.audioFramesWritten, 2600u * 44100 / 240);
    const auto segments = checkAviStructure(memoryReader(memory.bytes), memory.bytes.size(), format, 2600,
                                            result.audioFramesWritten);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].videoChunks, 2600u);
    // 2,599 chunks before the later frames and one at the end.
    EXPECT_EQ(segments[0].audioChunks, 2600u);
    // Two seeks a patch: movi, RIFF and idx1 sizes, per stream its index size, slot and count,
    // then the four totals. None per frame.
    EXPECT_EQ(memory.seeks, 2u * (3 + 2 * 3 + 4));
}

// The 4,097th RIFF segment does not fit the super indexes: the frame that needs it is refused,
// and completing the file afterwards leaves the header behind the last slot untouched.
TEST_F(AviWriterTest, RefusesTheFrameThatWouldNeedA4097thSegment)
{
    const AviFormat format{70, 8192, 8192, 44100}; // 201,326,592 bytes: one frame per segment
    // The recording would take over 800 GB, so only the header's bytes are kept and
    // checkAviStructure, which needs the chunks, cannot be used.
    PositionAviFile simulated{size_t(kAviHeaderBytes)};
    // FirstOnly spares building a 201 MB picture for every frame. Asking for 4,100 frames goes
    // past the limit of 4,096.
    const TestRecordingResult result = writeTestRecording(simulated.file(), format, 4100, TestPictures::FirstOnly);
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.framesWritten, 4096u);
    // A refusal counts as a failure of the recording, yet the totals below must still be filled
    // in.
    EXPECT_TRUE(aviWriter.failed);
    EXPECT_TRUE(simulated.closed);
    const std::vector<uint8_t>& h = simulated.kept;
    EXPECT_EQ(readLe32(h, kAviVideoSuperIndexAt + 4), 4096u);
    EXPECT_EQ(readLe32(h, kAviAudioSuperIndexAt + 4), 4096u);
    EXPECT_EQ(codeAt(h, 65780), "LIST"); // the audio stream's list right after the video slots
    EXPECT_EQ(codeAt(h, 65800), "auds");
    EXPECT_EQ(codeAt(h, 131448), "LIST"); // and the odml list after the audio slots
    // The first segment holds one frame, and this field counts no further.
    EXPECT_EQ(readLe32(h, kAviMainTotalFramesAt), 1u);
    EXPECT_EQ(readLe32(h, kAviExtendedTotalFramesAt), 4096u);
    EXPECT_EQ(readLe32(h, kAviVideoLengthAt), 4096u);
    EXPECT_EQ(readLe32(h, kAviAudioLengthAt), result.audioFramesWritten);
    const uint64_t lastSlot = kAviVideoSuperIndexAt + 24 + 16 * 4095;
    // Slot 4,095 is the last one, counted from 0. Its position lies behind 4,095 whole pictures,
    // far beyond 32 bits, so this also shows that the upper half is stored.
    EXPECT_GT(readLe64(h, lastSlot), uint64_t(4095) * format.width * format.height * 3);
    // The slot's duration field: one frame in this segment.
    EXPECT_EQ(readLe32(h, lastSlot + 12), 1u);
    EXPECT_GT(simulated.size, uint64_t(1) << 39);
}

TEST_F(AviWriterTest, EveryKindOfFileFailureIsReportedAndTheFileStillCloses)
{
    // Each case sets up its fault before the open, and openFails says whether aviOpen must already
    // notice it. A failing seek or close must not show until later.
    struct Case {
        const char* name;
        void (*arrange)(MemoryAviFile&);
        bool openFails;
    };
    // The header ends at 131,728. A capacity of 140,000 leaves 8,272 bytes, too few for five frame
    // chunks of 2,408. The third limit fits all 5 frame and 4 audio chunks and then 40 bytes,
    // while a video index of five entries needs 8 + 24 + 40 = 72.
    const Case cases[] = {
        {"short write in the header", [](MemoryAviFile& m) { m.capacity = 1000; }, true},
        {"short write in a frame", [](MemoryAviFile& m) { m.capacity = 140000; }, false},
        {"short write in the indexes", [](MemoryAviFile& m) { m.capacity = 131728 + 5 * 2408 + 4 * 2528 + 40; }, false},
        {"seek fails", [](MemoryAviFile& m) { m.seekFails = true; }, false},
        {"position unknown", [](MemoryAviFile& m) { m.tellFails = true; }, true},
        {"stream error", [](MemoryAviFile& m) { m.errorIndicator = true; }, true},
        {"close fails", [](MemoryAviFile& m) { m.closeFails = true; }, false},
    };
    const AviFormat format{70, 40, 20, 44100}; // 2,400-byte frames
    for (const Case& c : cases) {
        MemoryAviFile memory;
        c.arrange(memory);
        EXPECT_EQ(aviOpen(memory.file(), format), !c.openFails) << c.name;
        std::vector<uint8_t> frame = testFrame(format, 0);
        // 44,100 / 70 = 630 sample frames, two samples each.
        std::vector<int16_t> audio(630 * 2, 1);
        // Keeps calling after a failure, even after a failed open: the writer has to bear this
        // without closing the file twice.
        for (int k = 0; k < 5; ++k) {
            if (k)
                aviWriteAudio(audio.data(), 630);
            aviWriteVideo(frame.data());
        }
        EXPECT_FALSE(aviComplete(5, 4 * 630)) << c.name;
        EXPECT_TRUE(aviWriter.failed) << c.name;
        // Checked before aviRelease, so the close must have come from the writer's own open or
        // complete.
        EXPECT_EQ(memory.closes, 1u) << c.name;
        // The next case opens the same writer again, and TearDown runs only after the last one.
        aviRelease();
    }
}

// A full disk stops the data, but once the writes fit again (the patches go back into the
// header) the file keeps its totals: the writer never gives up on a failed file.
TEST_F(AviWriterTest, AFailedFileStillGetsItsTotalsAndIndexesAsFarAsTheyFit)
{
    const AviFormat format{70, 40, 20, 44100};
    MemoryAviFile memory;
    ASSERT_TRUE(aviOpen(memory.file(), format));
    std::vector<uint8_t> frame = testFrame(format, 0);
    EXPECT_EQ(aviWriteVideo(frame.data()), AviVideoWritten);
    // A frame chunk takes 2,408 bytes, so 100 fill up and the write falls short. Patches in the
    // header still fit, because room is measured from the position after the seek.
    memory.capacity = memory.at + 100; // the next frame does not fit
    EXPECT_EQ(aviWriteVideo(frame.data()), AviVideoFailed);
    EXPECT_FALSE(aviComplete(2, 0));
    // The total is the count handed to aviComplete, although the second frame was cut off.
    EXPECT_EQ(readLe32(memory.bytes, kAviVideoLengthAt), 2u);
    EXPECT_EQ(readLe32(memory.bytes, kAviExtendedTotalFramesAt), 2u);
    EXPECT_EQ(readLe32(memory.bytes, kAviVideoSuperIndexAt + 4), 1u);
    // The list is sized to end exactly where the disk filled up, so it claims no bytes beyond the
    // file's end.
    EXPECT_EQ(readLe32(memory.bytes, kAviFirstMoviStart + 4), memory.capacity - kAviFirstMoviStart - 8);
}

TEST_F(AviWriterTest, ReleaseAfterAnUncompletedOpenClosesTheFileOnce)
{
    MemoryAviFile memory;
    ASSERT_TRUE(aviOpen(memory.file(), AviFormat{70, 16, 16, 44100}));
    // Without aviComplete, the release is what closes the file.
    aviRelease();
    EXPECT_EQ(memory.closes, 1u);
    aviRelease();
    // With no file open, completing reports failure and must not call close again.
    EXPECT_FALSE(aviComplete(0, 0));
    EXPECT_EQ(memory.closes, 1u);
}

} // namespace
