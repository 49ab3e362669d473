// avi_structure.cpp -- an independent walk over a written AVI file's segments and indexes.
#include "tests/record/avi_structure.h"

#include "tests/record/avi_test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Walks a finished AVI file from its first RIFF segment to its last and records a gtest failure
// where sizes, positions or totals disagree. Bytes come through the caller's reader, so the walk
// does not care where the file is kept. For a segment, it takes the index position from the super
// index in the header, then checks the video and audio standard indexes against the chunks they
// list, and in the first segment the idx1 list too. The sums gathered on the way are compared at
// the end with the header's totals and the caller's.
std::string codeAt(const AviByteReader& read, uint64_t at)
{
    const std::vector<uint8_t> bytes = read(at, 4);
    return std::string(bytes.begin(), bytes.end());
}

// 0 past the end of the file: a broken layout fails the expectations instead of the reading.
uint32_t le32At(const AviByteReader& read, uint64_t at)
{
    const std::vector<uint8_t> bytes = read(at, 4);
    return bytes.size() == 4 ? readLe32(bytes, 0) : 0;
}

// Low half first. The high half is widened before the shift, because shifting a 32-bit value by 32
// is undefined.
uint64_t le64At(const AviByteReader& read, uint64_t at)
{
    return le32At(read, at) | uint64_t(le32At(read, at + 4)) << 32;
}

// The sum is in the stream's own unit, frames for video and sample frames for audio, while entries
// counts chunks. One audio chunk of 2,520 bytes adds 1 to entries but 630 to sum.
struct StandardIndex {
    uint64_t sum = 0;
    uint32_t entries = 0;
};

// Checks one "ix0n" chunk at its position and the super index slot that points at it.
// Every chunk it lists lies in the "movi" list at moviStart, before the index itself.
StandardIndex checkStandardIndex(const AviByteReader& read, uint64_t at, uint64_t riffStart, uint32_t stream,
                                 uint32_t segment, const AviFormat& format, uint64_t moviStart)
{
    const char* chunkId = stream == 0 ? "00db" : "01wb";
    StandardIndex found;
    EXPECT_EQ(codeAt(read, at), stream == 0 ? "ix00" : "ix01") << "segment " << segment;
    const uint32_t size = le32At(read, at + 4);
    const std::vector<uint8_t> index = read(at + 8, size);
    EXPECT_EQ(index.size(), size);
    // The fixed part takes 24 bytes and the reads below throw past the end of the vector, so a
    // short index ends the check here with both counts at 0.
    if (index.size() < 24 || index.size() != size)
        return found;
    EXPECT_EQ(readLe16(index, 0), 2u);
    EXPECT_EQ(index[2], 0u);
    EXPECT_EQ(index[3], 1u); // AVI_INDEX_OF_CHUNKS
    found.entries = readLe32(index, 4);
    EXPECT_TRUE(hasCode(index, 8, chunkId));
    EXPECT_EQ(readLe64(index, 12), riffStart);
    EXPECT_EQ(size, 24 + 8 * found.entries);
    for (uint32_t i = 0; i < found.entries && 24 + 8 * i + 8 <= index.size(); ++i) {
        // Entries count from the start of their own RIFF segment and point at the chunk's data,
        // past its 8-byte header.
        const uint64_t data = riffStart + readLe32(index, 24 + 8 * i);
        const uint32_t dataSize = readLe32(index, 28 + 8 * i);
        // The list header takes 12 bytes and the first chunk's header 8, so no data can begin
        // before moviStart + 20. Testing the range first also keeps data - 8 below from wrapping
        // under zero.
        if (data < moviStart + 20 || data + dataSize > at) {
            ADD_FAILURE() << "entry " << i << " of segment " << segment << " lies outside its movi data";
            break;
        }
        // The top bit of an entry's size would mark a frame that is not a key frame, so it must be
        // clear. The chunk's own header has to repeat the code and size, and a video chunk must
        // hold exactly one uncompressed picture.
        const bool right = (dataSize & 0x80000000u) == 0 && codeAt(read, data - 8) == chunkId &&
                           le32At(read, data - 4) == dataSize &&
                           (stream == 1 || dataSize == aviFrameStride(format.width) * format.height);
        if (!right) { // one wrong entry says enough; the rest would repeat it
            ADD_FAILURE() << "entry " << i << " of segment " << segment << " does not name its " << chunkId << " chunk";
            break;
        }
        // A sample frame is two 16-bit samples, 4 bytes.
        found.sum += stream == 0 ? 1 : dataSize / 4;
    }
    const uint64_t superIndex = stream == 0 ? kAviVideoSuperIndexAt : kAviAudioSuperIndexAt;
    // Slots of 16 bytes follow a 24-byte header: position, size and duration. The size there
    // includes the index chunk's own 8-byte header, unlike the size field inside the chunk.
    const std::vector<uint8_t> slot = read(superIndex + 24 + 16 * uint64_t(segment), 16);
    EXPECT_EQ(readLe64(slot, 0), at) << "super index slot " << segment << " of stream " << stream;
    EXPECT_EQ(readLe32(slot, 8), size + 8);
    EXPECT_EQ(readLe32(slot, 12), found.sum);
    return found;
}

// Expects entries in the order video, audio, video, audio, as long as both streams have chunks
// left.
void checkLegacyIndex(const AviByteReader& read, uint64_t at, uint64_t moviStart, uint32_t videoEntries,
                      uint32_t audioEntries)
{
    EXPECT_EQ(codeAt(read, at), "idx1");
    const uint32_t size = le32At(read, at + 4);
    // Audio chunks beyond the number of video chunks are not listed in idx1. With 3 video and 2
    // audio chunks there are 5 entries, 80 bytes.
    const uint32_t pairedAudio = audioEntries < videoEntries ? audioEntries : videoEntries;
    EXPECT_EQ(size, 16 * (videoEntries + pairedAudio));
    const std::vector<uint8_t> index = read(at + 8, size);
    uint32_t e = 0;
    for (uint32_t i = 0; i < videoEntries; ++i) {
        for (uint32_t stream = 0; stream < 2; ++stream) {
            if (stream == 1 && i >= audioEntries)
                continue;
            if (16 * e + 16 > index.size())
                return;
            const char* chunkId = stream == 0 ? "00db" : "01wb";
            // Offsets here count from the "movi" code, 8 bytes into the list, and point at the
            // chunk's header. The first chunk therefore has offset 4, just past that code.
            const uint64_t chunk = moviStart + 8 + readLe32(index, 16 * e + 8);
            // 0x10 is the key frame flag; audio entries carry it as well.
            const bool right = hasCode(index, 16 * e, chunkId) && readLe32(index, 16 * e + 4) == 0x10u &&
                               codeAt(read, chunk) == chunkId &&
                               le32At(read, chunk + 4) == readLe32(index, 16 * e + 12);
            if (!right) { // one wrong entry says enough; the rest would repeat it
                ADD_FAILURE() << "idx1 entry " << e << " does not name its " << chunkId << " chunk";
                return;
            }
            ++e;
        }
    }
}

} // namespace

// Most mismatches are recorded without stopping, so one call can report several. Only a missing
// RIFF code ends the walk early, since nothing after it could be located.
std::vector<AviSegmentFound> checkAviStructure(const AviByteReader& read, uint64_t fileSize, const AviFormat& format,
                                               uint32_t videoFrames, uint32_t audioFrames)
{
    std::vector<AviSegmentFound> segments;
    uint64_t videoSum = 0, audioSum = 0;
    uint64_t at = 0;
    while (at < fileSize) {
        const uint32_t segment = uint32_t(segments.size());
        if (codeAt(read, at) != "RIFF") {
            ADD_FAILURE() << "no RIFF at " << at;
            break;
        }
        // The size field leaves out the 8 bytes of code and size before it.
        const uint64_t riffEnd = at + 8 + le32At(read, at + 4);
        EXPECT_LE(riffEnd, fileSize);
        EXPECT_LE(riffEnd - at, kAviSegmentLimit);
        EXPECT_EQ(codeAt(read, at + 8), segment == 0 ? "AVI " : "AVIX");
        // The first segment holds the header lists before its "movi" list; later ones start it
        // right after the 12 bytes of RIFF, size and "AVIX".
        const uint64_t moviStart = segment == 0 ? kAviFirstMoviStart : at + 12;
        EXPECT_EQ(codeAt(read, moviStart), "LIST");
        EXPECT_EQ(codeAt(read, moviStart + 8), "movi");
        const uint64_t moviEnd = moviStart + 8 + le32At(read, moviStart + 4);
        // The standard indexes are the last two chunks of the "movi" list: the super index
        // points at the first, the second ends the list.
        const uint64_t videoIndexAt = le64At(read, kAviVideoSuperIndexAt + 24 + 16 * uint64_t(segment));
        EXPECT_GT(videoIndexAt, moviStart) << "segment " << segment;
        EXPECT_LT(videoIndexAt, moviEnd) << "segment " << segment;
        const StandardIndex video = checkStandardIndex(read, videoIndexAt, at, 0, segment, format, moviStart);
        // No position is looked up for the audio index: it must begin where the video index chunk
        // ends.
        const uint64_t audioIndexAt = videoIndexAt + 8 + le32At(read, videoIndexAt + 4);
        const StandardIndex audio = checkStandardIndex(read, audioIndexAt, at, 1, segment, format, moviStart);
        EXPECT_EQ(audioIndexAt + 8 + le32At(read, audioIndexAt + 4), moviEnd) << "segment " << segment;
        uint64_t end = moviEnd;
        if (segment == 0) {
            checkLegacyIndex(read, end, moviStart, video.entries, audio.entries);
            // The main header counts the frames of the first segment alone; the whole file's count
            // is checked after the loop.
            EXPECT_EQ(le32At(read, kAviMainTotalFramesAt), video.entries);
            end += 8 + le32At(read, end + 4);
        }
        EXPECT_EQ(end, riffEnd) << "segment " << segment << " ends with its indexes";
        segments.push_back({at, video.entries, audio.entries});
        videoSum += video.sum;
        audioSum += audio.sum;
        if (riffEnd <= at)
            break;
        at = riffEnd;
    }
    // Fails both when the walk stopped early and when the last segment claims to reach past the
    // end of the file.
    EXPECT_EQ(at, fileSize);
    EXPECT_EQ(videoSum, videoFrames);
    EXPECT_EQ(audioSum, audioFrames);
    // The count of slots in use lies 4 bytes into a super index and must match the segments in
    // both streams.
    EXPECT_EQ(le32At(read, kAviVideoSuperIndexAt + 4), segments.size());
    EXPECT_EQ(le32At(read, kAviAudioSuperIndexAt + 4), segments.size());
    EXPECT_EQ(le32At(read, kAviVideoLengthAt), videoFrames);
    EXPECT_EQ(le32At(read, kAviExtendedTotalFramesAt), videoFrames);
    EXPECT_EQ(le32At(read, kAviAudioLengthAt), audioFrames);
    return segments;
}
