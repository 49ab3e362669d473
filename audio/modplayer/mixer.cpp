// mixer.cpp -- adds the samples of every sounding channel into the tick's stereo buffer.
//
// Each channel walks its sample with a 32.32 position and step. A span is the run of frames
// before the position passes the sample's end; within a span the loop needs no bounds check,
// because every sample carries one guard frame past its end for the interpolation. At the end
// a looped sample wraps into its loop (ping-pong loops were unrolled at load) and any other
// stops. Gains move from last tick's to this tick's over the first frames, so that volume and
// panning changes do not click; a channel that made no sound (stopped, muted) counts as silent,
// so that its next note fades in from nothing instead of from the gain it last had.
//
// A full-scale sample at full volume panned hard to one side comes out at half the 16-bit range:
// the headroom that lets several loud channels add up without clipping, as the other players mix.
#include <cstring>

#include "audio/modplayer/replay.h"

namespace {

constexpr int rampFrames = 64;          // frames over which a gain change is spread
constexpr int gainFractionShift = 16;   // gains carried in 16.16 while ramping
constexpr int interpolationBits = 15;   // weight of the next frame, 0..32767
constexpr int outputShift = mixGainShift + 1;  // gain 1.0 gives half of full scale

struct GainRamp {
    int32_t left, right;                // current gains, 16.16
    int32_t leftStep, rightStep;        // added per frame while ramping
    int remaining;                      // frames of ramp left
};

// Mixes count frames starting at *position; returns with *position advanced.
void mixSpan(const int16_t* data, SamplePosition* position, SamplePosition step, int32_t* out,
             int count, GainRamp* ramp, bool interpolation) {
    SamplePosition at = *position;
    while (count > 0) {
        int run = count;
        int32_t leftStep = 0, rightStep = 0;
        if (ramp->remaining > 0) {
            run = ramp->remaining < count ? ramp->remaining : count;
            leftStep = ramp->leftStep;
            rightStep = ramp->rightStep;
        }
        int32_t left = ramp->left, right = ramp->right;
        for (int i = run; i > 0; --i) {
            uint32_t index = uint32_t(at >> samplePositionShift);
            int32_t value = data[index];
            if (interpolation) {
                // Linear interpolation towards the next frame by the top 15 bits of the fraction.
                int32_t weight = int32_t(uint32_t(at) >> (32 - interpolationBits));
                value += (int32_t(data[index + 1]) - value) * weight >> interpolationBits;
            }
            out[0] += value * (left >> gainFractionShift) >> outputShift;
            out[1] += value * (right >> gainFractionShift) >> outputShift;
            out += 2;
            at += step;
            left += leftStep;
            right += rightStep;
        }
        ramp->left = left;
        ramp->right = right;
        if (ramp->remaining > 0) ramp->remaining -= run;
        count -= run;
    }
    *position = at;
}

void mixChannel(ChannelState* channel, int32_t* out, int frameCount, bool interpolation) {
    const ModuleSample* sample = channel->sample;
    const SamplePosition end = SamplePosition(sample->length) << samplePositionShift;
    const SamplePosition loopLength = SamplePosition(sample->loopLength) << samplePositionShift;
    const SamplePosition step = channel->step;
    GainRamp ramp;
    ramp.remaining = frameCount < rampFrames ? frameCount : rampFrames;
    ramp.left = channel->lastGainLeft << gainFractionShift;
    ramp.right = channel->lastGainRight << gainFractionShift;
    ramp.leftStep = ((channel->gainLeft - channel->lastGainLeft) << gainFractionShift) / ramp.remaining;
    ramp.rightStep = ((channel->gainRight - channel->lastGainRight) << gainFractionShift) / ramp.remaining;
    int done = 0;
    while (done < frameCount) {
        if (channel->position >= end) {
            if (!loopLength) {
                channel->playing = false;
                channel->gainLeft = channel->gainRight = 0;
                return;
            }
            // Wrap into the loop; a step longer than the loop may pass it more than once.
            SamplePosition loopStart = SamplePosition(sample->loopStart) << samplePositionShift;
            channel->position = loopStart + (channel->position - end) % loopLength;
        }
        int count = frameCount - done;
        if (step > 0) {
            SamplePosition framesToEnd = (end - channel->position + step - 1) / step;
            if (framesToEnd < SamplePosition(count)) count = int(framesToEnd);
        }
        mixSpan(sample->data, &channel->position, step, out + 2 * done, count, &ramp, interpolation);
        done += count;
    }
}

}  // namespace

void mixChannels(Replay* replay, int32_t* mixBuffer, int frameCount, uint32_t muteMask) {
    std::memset(mixBuffer, 0, sizeof(int32_t) * 2 * size_t(frameCount));
    const ModuleData* module = replay->module;
    for (int c = 0; c < module->channelCount; ++c) {
        ChannelState* channel = &replay->channels[c];
        bool muted = c < 32 && (muteMask >> c & 1);
        if (!channel->playing || !channel->sample || module->channelSilent[c] || muted) {
            channel->gainLeft = channel->gainRight = 0;
            continue;
        }
        mixChannel(channel, mixBuffer, frameCount, replay->interpolation);
    }
}
