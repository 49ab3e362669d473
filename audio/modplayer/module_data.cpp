// module_data.cpp -- allocation and release of ModuleData parts, and sample decoding, shared by
// the format loaders.
#include "audio/modplayer/module.h"
#include "audio/modplayer/module_loaders.h"

#include <cstring>
#include <new>

void moduleDataFree(ModuleData* module) {
    if (module->patterns) {
        for (int i = 0; i < module->patternCount; ++i) delete[] module->patterns[i].notes;
        delete[] module->patterns;
    }
    if (module->samples) {
        for (int i = 0; i < module->sampleCount; ++i) delete[] module->samples[i].data;
        delete[] module->samples;
    }
    delete[] module->instruments;
    *module = ModuleData{};
}

bool moduleAllocatePatternRows(ModuleData* module, ModulePattern* pattern, int rowCount) {
    delete[] pattern->notes;
    pattern->rowCount = uint16_t(rowCount);
    pattern->notes = new (std::nothrow) ModuleNote[size_t(rowCount) * module->channelCount]();
    return pattern->notes != nullptr;
}

bool moduleAllocatePatterns(ModuleData* module, int count, int rowCount) {
    module->patterns = new (std::nothrow) ModulePattern[count]();
    if (!module->patterns) return false;
    module->patternCount = uint16_t(count);
    for (int i = 0; i < count; ++i) {
        if (!moduleAllocatePatternRows(module, &module->patterns[i], rowCount)) return false;
    }
    return true;
}

bool moduleAllocateInstruments(ModuleData* module, int instrumentCount, int sampleCount) {
    module->instruments = new (std::nothrow) ModuleInstrument[instrumentCount > 0 ? instrumentCount : 1]();
    if (!module->instruments) return false;
    module->instrumentCount = uint16_t(instrumentCount);
    module->samples = new (std::nothrow) ModuleSample[sampleCount > 0 ? sampleCount : 1]();
    if (!module->samples) return false;
    module->sampleCount = uint16_t(sampleCount);
    return true;
}

static int16_t decodeFrame(const uint8_t* source, uint32_t index, SampleCoding coding, int16_t* delta) {
    switch (coding) {
    case SampleCoding::signed8: return int16_t(int8_t(source[index]) * 256);
    case SampleCoding::unsigned8: return int16_t((source[index] - 128) * 256);
    case SampleCoding::delta8:
        // XM stores each 8-bit frame as the difference to the previous one, wrapping at 8 bits.
        *delta = int16_t(int8_t(uint8_t(*delta + source[index])));
        return int16_t(*delta * 256);
    case SampleCoding::signed16le: return int16_t(source[2 * index] | source[2 * index + 1] << 8);
    case SampleCoding::unsigned16le:
        return int16_t((source[2 * index] | source[2 * index + 1] << 8) - 32768);
    case SampleCoding::delta16le:
        *delta = int16_t(uint16_t(*delta + (source[2 * index] | source[2 * index + 1] << 8)));
        return *delta;
    }
    return 0;
}

bool moduleDecodeSample(ModuleSample* sample, const uint8_t* source, uint32_t frameCount,
                        SampleCoding coding, uint32_t loopStart, uint32_t loopLength, bool pingPong) {
    // The loaders clip loops already; this keeps a slip in one of them from writing outside.
    if (loopStart >= frameCount) loopLength = 0;
    if (loopLength > frameCount - loopStart) loopLength = frameCount - loopStart;
    if (loopLength == 0) loopStart = 0;
    // A looped sample never plays past its loop end: frames stored after it are dropped.
    uint32_t playedFrames = loopLength ? loopStart + loopLength : frameCount;
    uint32_t unrolledFrames = playedFrames + (pingPong ? loopLength : 0);
    sample->data = new (std::nothrow) int16_t[size_t(unrolledFrames) + 1];
    if (!sample->data) return false;
    // Delta coding runs over every stored frame, so decode in order up to the last played one.
    int16_t delta = 0;
    for (uint32_t i = 0; i < playedFrames; ++i) sample->data[i] = decodeFrame(source, i, coding, &delta);
    if (pingPong) {
        // The backward half of a ping-pong loop, stored so that the mixer only ever runs forward.
        for (uint32_t i = 0; i < loopLength; ++i) sample->data[playedFrames + i] = sample->data[playedFrames - 1 - i];
        loopLength *= 2;
    }
    sample->length = unrolledFrames;
    sample->loopStart = loopStart;
    sample->loopLength = loopLength;
    // The guard frame lets the interpolating mixer read one frame past the end without a check.
    sample->data[unrolledFrames] = loopLength ? sample->data[loopStart] : 0;
    return true;
}
