// avi_test_recording.cpp -- recordings with recomputable content for the writer tests.
#include "tests/record/avi_test_recording.h"

#include <algorithm>

// Computes pixels and samples from their indices alone, so a test can rebuild any part of a
// recording without storing it, and drives the writer through a whole recording. The driver opens
// the file, then for each frame first brings the audio up to that frame's start and then writes
// the picture, and completes with the counts it reached. The running audio count in the result
// decides where the next block begins.
uint8_t testPixelByte(uint32_t k, uint32_t x, uint32_t y, uint32_t channel)
{
    switch (channel) {
    case 0: return uint8_t(x * 7 + k);
    case 1: return uint8_t(y * 5 + k * 3);
    default: return uint8_t((x ^ y) + k * 11);
    }
}

int16_t testSample(uint64_t s, uint32_t channel)
{
    // Wraps around at 16 bits: left sample 6,000 is 78,000 - 65,536 = 12,464.
    return int16_t(uint16_t(s * (channel ? 37 : 13) + channel * 1000));
}

std::vector<uint8_t> testFrame(const AviFormat& format, uint32_t k)
{
    const uint32_t stride = aviFrameStride(format.width);
    std::vector<uint8_t> frame(size_t(stride) * format.height, 0);
    for (uint32_t y = 0; y < format.height; ++y) {
        // The top row, y = 0, goes to the last row of the buffer.
        uint8_t* row = frame.data() + size_t(format.height - 1 - y) * stride;
        for (uint32_t x = 0; x < format.width; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                row[x * 3 + c] = testPixelByte(k, x, y, c);
    }
    return frame;
}

uint64_t testFrameStart(const AviFormat& format, uint32_t k)
{
    // Multiplying before dividing keeps rounding from adding up: at 44,100 Hz and 240 fps, frames
    // 1 to 4 start at 183, 367, 551 and 735.
    return uint64_t(k) * format.sampleRate / format.fps;
}

namespace {

bool writeAudioUpTo(uint64_t target, TestRecordingResult* result)
{
    const uint64_t from = result->audioFramesWritten;
    // Frame 0 starts at sample 0, so no empty chunk comes before it.
    if (target <= from)
        return true;
    std::vector<int16_t> block(size_t(target - from) * 2);
    for (uint64_t s = from; s < target; ++s)
        for (uint32_t c = 0; c < 2; ++c)
            block[size_t(s - from) * 2 + c] = testSample(s, c);
    const bool ok = aviWriteAudio(block.data(), uint32_t(target - from));
    // Moves on even when the write failed, so the next block starts after this one.
    result->audioFramesWritten = uint32_t(target);
    return ok;
}

} // namespace

TestRecordingResult writeTestRecording(const AviFile& file, const AviFormat& format, uint32_t frames,
                                       TestPictures pictures)
{
    TestRecordingResult result;
    aviOpen(file, format);
    std::vector<uint8_t> picture = testFrame(format, 0);
    if (pictures == TestPictures::Blank)
        std::fill(picture.begin(), picture.end(), uint8_t(0));
    for (uint32_t k = 0; k < frames; ++k) {
        writeAudioUpTo(testFrameStart(format, k), &result);
        if (pictures == TestPictures::EachItsOwn)
            picture = testFrame(format, k);
        // Only a refusal stops the run; a frame that failed to write still counts.
        if (aviWriteVideo(picture.data()) == AviVideoRefused) {
            result.refused = true;
            break;
        }
        ++result.framesWritten;
    }
    // Covers the last frame's span. After a refusal the loop has already written the audio up to
    // this point.
    if (!result.refused)
        writeAudioUpTo(testFrameStart(format, result.framesWritten), &result);
    aviComplete(result.framesWritten, result.audioFramesWritten);
    return result;
}
