// recorder_file.cpp -- output frames and their audio into the AVI writer.
#include "record/recorder/recorder_file.h"

#include "record/avi/avi_writer.h"
#include "record/recorder/recorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The writer's failures are the recording's.
void takeWriterFailure()
{
    if (aviWriter.failed)
        recorder.recordingFailed = 1;
}

uint64_t frameStartSample(uint32_t frame)
{
    // Multiplies in 64 bits before dividing, so rounding stays below one sample however long the
    // recording: at 44,100 samples and 240 frames per second, frames 0 to 4 start at 0, 183, 367,
    // 551 and 735.
    return uint64_t(frame) * recorder.sampleRate / recorder.fps;
}

} // namespace

void recorderNameAttempt(uint32_t attempt)
{
    if (attempt == 0)
        std::snprintf(recorder.finalName, sizeof recorder.finalName, "Fenn-record-%u.avi", unsigned(recorder.fps));
    else
        std::snprintf(recorder.finalName, sizeof recorder.finalName, "Fenn-record-%u-%03u.avi", unsigned(recorder.fps),
                      unsigned(attempt));
    std::snprintf(recorder.partialName, sizeof recorder.partialName, "%s.partial", recorder.finalName);
}

bool recorderBeginFile(bool (*createFile)(AviFile* file))
{
    recorder.frameStride = aviFrameStride(recorder.recordWidth);
    std::free(recorder.frameBuffer);
    // Zeroed because recorderConvertFrame never touches the padding at the end of a row: a width
    // of 17 fills 51 bytes of a 52-byte row.
    recorder.frameBuffer = static_cast<uint8_t*>(std::calloc(size_t(recorder.frameStride) * recorder.recordHeight, 1));
    AviFile file;
    if (!recorder.frameBuffer || !createFile(&file)) {
        recorder.recordingFailed = 1;
        return false;
    }
    const AviFormat format{recorder.fps, recorder.recordWidth, recorder.recordHeight, recorder.sampleRate};
    recorder.fileOpen = 1; // even a header that failed is completed and closed at the end
    if (!aviOpen(file, format))
        recorder.recordingFailed = 1;
    return !recorder.recordingFailed;
}

void recorderConvertFrame(const uint32_t* pixels)
{
    const uint32_t width = recorder.recordWidth;
    const size_t stride = recorder.frameStride;
    // Starts one row past the end of the buffer; the loop steps back before it writes, so the
    // first source row lands in the last one.
    uint8_t* row = recorder.frameBuffer + stride * recorder.recordHeight;
    for (uint32_t i = recorder.recordHeight; i > 0; --i) {
        row -= stride; // the file's rows run bottom first
        uint8_t* out = row;
        for (uint32_t j = width; j > 0; --j) {
            const uint32_t pixel = *pixels++;
            out[0] = uint8_t(pixel);       // blue
            out[1] = uint8_t(pixel >> 8);  // green
            out[2] = uint8_t(pixel >> 16); // red; the top byte is dropped
            out += 3;
        }
    }
}

void recorderWriteAudio(uint64_t target)
{
    const uint64_t from = recorder.audioFramesWritten;
    // Nothing is due, as before frame 0, whose start is sample 0.
    if (target <= from)
        return;
    const uint64_t count = target - from;
    // Starts as silence; the song is copied only over the part where it plays.
    auto* block = static_cast<int16_t*>(std::calloc(size_t(count) * 2, sizeof(int16_t)));
    if (!block) {
        recorder.recordingFailed = 1;
        return;
    }
    if (recorder.musicStart != kClockNever) {
        // The song plays from its start mark until its stop mark or its own end; marks are on the
        // clock, which is clockBase at the file's first frame.
        uint64_t songEnd = recorder.musicStart + recorder.soundtrackFrames;
        if (recorder.musicStop < songEnd)
            songEnd = recorder.musicStop;
        const uint64_t clockFrom = recorder.clockBase + from;
        const uint64_t clockTarget = recorder.clockBase + target;
        // Clips the block to the song. With clockBase 0, a block from 735 to 1470 and a song
        // started at 1000, begin is 1000: 265 sample frames stay silent and 470 are copied from
        // the song's beginning. A start mark earlier than the block gives an offset into the song
        // instead.
        const uint64_t begin = clockFrom > recorder.musicStart ? clockFrom : recorder.musicStart;
        const uint64_t end = clockTarget < songEnd ? clockTarget : songEnd;
        if (begin < end)
            std::memcpy(block + (begin - clockFrom) * 2, recorder.soundtrackCopy + (begin - recorder.musicStart) * 2,
                        size_t(end - begin) * 4);
    }
    aviWriteAudio(block, uint32_t(count));
    takeWriterFailure();
    // Moves on even after a writer failure; recorderWriteFrame then writes nothing more, because
    // the recording has failed.
    recorder.audioFramesWritten = uint32_t(target);
    std::free(block);
}

void recorderWriteFrame(const uint32_t* pixels)
{
    if (recorder.recordingFailed || !recorder.fileOpen)
        return;
    // The audio goes first and reaches only to this frame's start, so it covers the span of the
    // frame before.
    recorderWriteAudio(frameStartSample(recorder.framesWritten));
    recorderConvertFrame(pixels);
    const AviVideoResult result = aviWriteVideo(recorder.frameBuffer);
    takeWriterFailure();
    // A refused frame leaves the count unchanged, which recorderStepDemo and recorderTailStep take
    // as a capture that did not happen.
    if (result != AviVideoRefused)
        ++recorder.framesWritten;
}

bool recorderCompleteFile()
{
    if (!recorder.fileOpen)
        return !recorder.recordingFailed;
    // framesWritten is now one past the last frame, so its start is the last frame's end: 60
    // frames at 60 per second bring the audio to one full second.
    if (!recorder.recordingFailed)
        recorderWriteAudio(frameStartSample(recorder.framesWritten));
    aviComplete(recorder.framesWritten, recorder.audioFramesWritten);
    takeWriterFailure();
    recorder.fileOpen = 0;
    return !recorder.recordingFailed;
}

void recorderReleaseFile()
{
    std::free(recorder.frameBuffer);
    recorder.frameBuffer = nullptr;
    aviRelease();
}
