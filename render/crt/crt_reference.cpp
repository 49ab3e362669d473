// crt_reference.cpp -- the CRT passes on the processor, one loop per operation.
#include "render/crt/crt_reference.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Rgb {
    int32_t blue;  // bits 0-7
    int32_t green; // bits 8-15
    int32_t red;   // bits 16-23
};

Rgb split(uint32_t word)
{
    return {static_cast<int32_t>(word & 0xFF), static_cast<int32_t>((word >> 8) & 0xFF),
            static_cast<int32_t>((word >> 16) & 0xFF)};
}

// Nothing is masked here, so each channel must already lie in 0..255; a negative or larger value
// would spill into its neighbours. Bits 24-31 stay zero.
uint32_t join(int32_t blue, int32_t green, int32_t red)
{
    return static_cast<uint32_t>(blue) + static_cast<uint32_t>(green) * 256u +
           static_cast<uint32_t>(red) * 65536u;
}

// (blue + 2 green + red) / 4: red and blue weigh the same.
int32_t lumaOf(Rgb c)
{
    return (c.blue + 2 * c.green + c.red) >> 2;
}

// What the pass sees of a padded picture: the interior, and black everywhere else.
class PaddedView {
public:
    // Keeps the pointer, not a copy. The decode pass may build a view on null because words are
    // read only in at().
    PaddedView(const CrtParams& params, const uint32_t* words)
        : width_(static_cast<int64_t>(params.sw)), height_(static_cast<int64_t>(params.sh)),
          words_(words)
    {
    }

    Rgb at(int64_t x, int64_t y) const
    {
        // Coordinates are padded ones, so the picture spans 1..sw and 1..sh. They are signed
        // because blur taps can reach several pixels past the frame, below zero too.
        if (x < 1 || y < 1 || x > width_ || y > height_)
            return {0, 0, 0};
        return split(words_[y * (width_ + 2) + x]);
    }

private:
    int64_t width_;
    int64_t height_;
    const uint32_t* words_;
};

constexpr int32_t kBloomWeights[9] = {1, 8, 28, 56, 70, 56, 28, 8, 1}; // binomial, sum 256
constexpr int32_t kGlowWeights[5] = {1, 4, 6, 4, 1};                    // binomial, sum 16

// Weighted sum of the taps along one axis, centred on (x, y), divided by the weights' sum.
template <int32_t Taps>
Rgb blurAt(const PaddedView& picture, int64_t x, int64_t y, bool vertical,
           const int32_t (&weights)[Taps], int32_t weightSum)
{
    Rgb sum = {0, 0, 0};
    for (int32_t k = 0; k < Taps; ++k) {
        // Nine taps give offsets -4..4, five give -2..2.
        const int64_t d = k - Taps / 2;
        const Rgb t = vertical ? picture.at(x, y + d) : picture.at(x + d, y);
        sum.blue += weights[k] * t.blue;
        sum.green += weights[k] * t.green;
        sum.red += weights[k] * t.red;
    }
    // Dividing once at the end truncates only once. Taps outside the picture count as black while
    // the divisor stays the same, so halos darken at the edges: in an all-255 picture the bloom
    // blur at x = 1 keeps weights 70+56+28+8+1 = 163 and yields 255 x 163 / 256 = 162.
    return {sum.blue / weightSum, sum.green / weightSum, sum.red / weightSum};
}

int32_t addHalo(int32_t base, int32_t halo, uint32_t strengthPercent)
{
    // Only the halo is scaled: base 200 with halo 100 at 80 per cent is 280, cut to 255.
    return std::min<int32_t>(base + halo * static_cast<int32_t>(strengthPercent) / 100, 255);
}

// One pass of the separable bloom and glow blurs: the horizontal pass leaves the halo, the
// vertical pass finishes it and adds it to the picture (base, bound only for that pass) at the
// given strength.
template <int32_t Taps>
uint32_t haloPass(const PaddedView& picture, int64_t x, int64_t y, bool vertical, const int32_t (&weights)[Taps],
                  int32_t weightSum, const uint32_t* basePicture, uint32_t index, uint32_t strengthPercent)
{
    const Rgb halo = blurAt(picture, x, y, vertical, weights, weightSum);
    // The horizontal pass must return before the base is read, since the chain binds null there.
    if (!vertical)
        return join(halo.blue, halo.green, halo.red);
    const Rgb base = split(basePicture[index]);
    return join(addHalo(base.blue, halo.blue, strengthPercent), addHalo(base.green, halo.green, strengthPercent),
                addHalo(base.red, halo.red, strengthPercent));
}

int32_t bilinear(int32_t centre, int32_t across, int32_t down, int32_t diagonal, int32_t wx,
                 int32_t wy)
{
    // Weights are 256ths: 0 keeps the first value, 256 would give the second. The shift rounds
    // negative differences down, where a division would round towards zero: from 100 to 50 at
    // weight 64 is -3200 >> 8 = -13, so 87 and not 88.
    const int32_t upper = centre + (((across - centre) * wx) >> 8);
    const int32_t lower = down + (((diagonal - down) * wx) >> 8);
    return upper + (((lower - upper) * wy) >> 8);
}

// Computes one pixel of any pass but the resample. Call it for interior pixels only: at x or y = 0
// the unsigned subtractions below would wrap.
uint32_t paddedPixel(const CrtParams& p, const CrtReferenceBindings& io, uint32_t x, uint32_t y)
{
    const uint32_t stride = p.sw + 2;
    const uint32_t i = y * stride + x;
    const PaddedView a(p, io.a);

    // Decode has to leave before the load from io.a below, because its A is null in the chain.
    if (p.operation == kCrtDecode) {
        // Padded coordinates start at 1, the indices at 0: with a pitch of 320, pixel (1, 2) reads
        // byte 320.
        const uint32_t offset = (y - 1) * p.inputPitch + (x - 1);
        return io.palette[io.indexed[offset]];
    }
    const uint32_t centreWord = io.a[i];
    const Rgb c = split(centreWord);
    switch (p.operation) {
    case kCrtBloomBrightPass: {
        // The excess over the threshold is stretched towards 256 and squared, so bloom sets in
        // softly. With threshold 128 and luma 192 the excess is 64, stretched to 128, the ramp is
        // 64, and a channel of 200 becomes 50. The threshold must stay below 256 or the divisor
        // reaches zero.
        int32_t excess = std::max(lumaOf(c) - static_cast<int32_t>(p.bloomThreshold), 0);
        excess = excess * 256 / static_cast<int32_t>(256 - p.bloomThreshold);
        const int32_t ramp = excess * excess / 256;
        return join(c.blue * ramp / 256, c.green * ramp / 256, c.red * ramp / 256);
    }
    case kCrtBloomBlurHorizontal:
    case kCrtBloomBlurVerticalAdd:
        return haloPass(a, x, y, p.operation == kCrtBloomBlurVerticalAdd, kBloomWeights, 256, io.b, i, p.bloomStrength);
    case kCrtGlowBrightPass: {
        // The threshold applies per channel, not to luma, so saturated colours glow too: pure blue
        // 255 has luma 63 but still leaves 155 at threshold 100.
        const int32_t t = static_cast<int32_t>(p.glowThreshold);
        return join(std::max(c.blue - t, 0), std::max(c.green - t, 0), std::max(c.red - t, 0));
    }
    case kCrtGlowBlurHorizontal:
    case kCrtGlowBlurVerticalAdd:
        return haloPass(a, x, y, p.operation == kCrtGlowBlurVerticalAdd, kGlowWeights, 16, io.b, i, p.glowStrength);
    case kCrtPersistence: {
        // On a reset the history is not read; the picture passes through and the chain then stores
        // it as the new history.
        if (p.persistenceReset != 0)
            return centreWord;
        // Taking the maximum rather than the sum keeps a still picture from brightening frame
        // after frame. History 200 at gain 128 fades to 100 and shows wherever the new channel is
        // darker.
        const Rgb h = split(io.b[i]);
        const int32_t gain = static_cast<int32_t>(p.persistenceGain);
        return join(std::max(c.blue, h.blue * gain / 256), std::max(c.green, h.green * gain / 256),
                    std::max(c.red, h.red * gain / 256));
    }
    case kCrtColorBleeding: {
        // The edge columns repeat themselves rather than bleed in the black frame.
        const Rgb left = split(io.a[y * stride + std::max(x - 1, 1u)]);
        const Rgb right = split(io.a[y * stride + std::min(x + 1, p.sw)]);
        const int32_t yc = lumaOf(c);
        const int32_t yl = lumaOf(left);
        const int32_t yr = lumaOf(right);
        const int32_t side = static_cast<int32_t>(p.bleedSide);
        const int32_t centre = static_cast<int32_t>(p.bleedCenter);
        // Only the colour difference from luma is spread; the pixel keeps its own luma yc as the
        // base. Adding 8 rounds to the nearest sixteenth. With side 4 and centre 8, pure red
        // between grey neighbours has yc 63: red becomes 63 + 96 = 159, green and blue 63 - 31 =
        // 32. The clamp is needed because the sum can leave 0..255 and join() does not mask.
        auto channel = [&](int32_t l, int32_t m, int32_t r) {
            const int32_t spread = (side * (l - yl) + centre * (m - yc) + side * (r - yr) + 8) >> 4;
            return std::clamp(yc + spread, 0, 255);
        };
        return join(channel(left.blue, c.blue, right.blue), channel(left.green, c.green, right.green),
                    channel(left.red, c.red, right.red));
    }
    default: { // kCrtChromaticSeparation, the last one; crtReferencePass refuses the rest
        const int32_t wx = static_cast<int32_t>(io.chroma[x - 1]);
        // The row offsets follow the sw column offsets in the same table.
        const int32_t wy = static_cast<int32_t>(io.chroma[p.sw + y - 1]);
        // Steps point to the picture's centre: for sw = 320, column 160 steps right and column 161
        // left. Red samples along them and blue against them, so red moves outwards and blue
        // inwards, while green stays put.
        const int64_t dx = 2 * (x - 1) < p.sw ? 1 : -1;
        const int64_t dy = 2 * (y - 1) < p.sh ? 1 : -1;
        const int64_t sx = x;
        const int64_t sy = y;
        const int32_t red = bilinear(c.red, a.at(sx + dx, sy).red, a.at(sx, sy + dy).red,
                                     a.at(sx + dx, sy + dy).red, wx, wy);
        // On the outermost pixels these taps fall in the black frame, which at() supplies.
        const int32_t blue = bilinear(c.blue, a.at(sx - dx, sy).blue, a.at(sx, sy - dy).blue,
                                      a.at(sx - dx, sy - dy).blue, wx, wy);
        return join(blue, c.green, red);
    }
    }
}

void finalResample(const CrtParams& p, const CrtReferenceBindings& io)
{
    const uint32_t stride = p.sw + 2;
    for (uint32_t y = 0; y < p.oh; ++y) {
        for (uint32_t x = 0; x < p.ow; ++x) {
            const uint32_t n = y * p.ow + x;
            const uint32_t base = io.maps[3 * n];
            const uint32_t taps[4] = {base, base + 1, base + stride, base + stride + 1};
            // The weights follow the order of taps. They carry brightness as well as position, and
            // nothing is clamped afterwards; a sum of at most 256 keeps every channel within its
            // byte.
            const uint32_t weights[4] = {io.maps[3 * n + 1] & 0xFFFF, io.maps[3 * n + 1] >> 16,
                                         io.maps[3 * n + 2] & 0xFFFF, io.maps[3 * n + 2] >> 16};
            uint32_t full[3] = {0, 0, 0};
            for (int t = 0; t < 4; ++t) {
                // Taps are read without PaddedView, so the black frame must really be in the
                // buffer, and the map index must leave room for the next column and row.
                const uint32_t word = io.a[taps[t]];
                for (int k = 0; k < 3; ++k)
                    full[k] += ((word >> (8 * k)) & 0xFF) * weights[t];
            }
            uint32_t shown[3];
            for (int k = 0; k < 3; ++k)
                shown[k] = full[k] / 256;
            // Column phase: 0 red, 1 green, 2 blue phosphor; the other two channels are dimmed.
            const int kept = 2 - static_cast<int>(x % 3);
            // Channel 0 is blue and 2 is red, hence the reversed phase in kept. A gain of 256
            // changes nothing, so a disabled mask needs no branch.
            for (int k = 0; k < 3; ++k) {
                if (k != kept)
                    shown[k] = shown[k] * p.maskGain / 256;
            }
            io.result[n] = shown[0] | shown[1] << 8 | shown[2] << 16;
        }
    }
}

} // namespace

bool crtReferencePass(const CrtParams& params, const CrtReferenceBindings& bindings)
{
    // The fused GPU operations have higher numbers and are refused with the result untouched.
    if (params.operation > kCrtChromaticSeparation)
        return false;
    if (params.operation == kCrtFinalResample) {
        finalResample(params, bindings);
        return true;
    }
    const uint32_t stride = params.sw + 2;
    for (uint32_t y = 0; y < params.sh + 2; ++y) {
        for (uint32_t x = 0; x < stride; ++x) {
            const bool interior = x >= 1 && y >= 1 && x <= params.sw && y <= params.sh;
            // The frame is rewritten as black in every pass. The result must not share memory with
            // A, because blurs and bleeding still read neighbours of pixels already written.
            bindings.result[y * stride + x] = interior ? paddedPixel(params, bindings, x, y) : 0;
        }
    }
    return true;
}

void crtReferenceChain(const CrtFrame& frame)
{
    CrtParams params = crtMakeParams(frame);
    const uint32_t sw = frame.sourceWidth;
    const uint32_t sh = frame.sourceHeight;
    const size_t paddedWords = static_cast<size_t>(sw + 2) * (sh + 2);

    // The indices rows back to back, zero-padded to whole words as the GPU buffer is.
    std::vector<uint8_t> indices((static_cast<size_t>(sw) * sh + 3) / 4 * 4, 0);
    // Dropping the source pitch here matches inputPitch, which crtMakeParams() sets to the source
    // width.
    for (uint32_t row = 0; row < sh; ++row)
        std::memcpy(&indices[static_cast<size_t>(row) * sw], frame.pixels + static_cast<size_t>(row) * frame.sourcePitch, sw);
    // The map as the shader reads it: index, then two pairs of 16-bit weights per word.
    std::vector<uint32_t> maps;
    maps.reserve(static_cast<size_t>(frame.outputWidth) * frame.outputHeight * 3);
    for (size_t n = 0; n < static_cast<size_t>(frame.outputWidth) * frame.outputHeight; ++n) {
        const CrtMapEntry& entry = frame.map[n];
        maps.push_back(entry.index);
        // Packed in the order in which finalResample() unpacks them: left then right of the upper
        // row, then of the lower row.
        maps.push_back(entry.w00 | static_cast<uint32_t>(entry.w10) << 16);
        maps.push_back(entry.w01 | static_cast<uint32_t>(entry.w11) << 16);
    }
    std::vector<uint32_t> chroma(frame.columnOffsets, frame.columnOffsets + sw);
    chroma.insert(chroma.end(), frame.rowOffsets, frame.rowOffsets + sh);

    std::vector<uint32_t> picture(paddedWords), unbloomed(paddedWords), scratch(paddedWords);
    auto run = [&](uint32_t operation, const uint32_t* a, const uint32_t* b, uint32_t* result) {
        params.operation = operation;
        const CrtReferenceBindings bindings = {
            a, b, maps.data(), chroma.data(), frame.palette,
            indices.data(), result};
        crtReferencePass(params, bindings);
    };
    // Each stage turns `picture` into the next picture through `scratch`.
    auto stage = [&](uint32_t operation, const uint32_t* b) {
        run(operation, picture.data(), b, scratch.data());
        // Swapping exchanges the storage without copying; the old picture in scratch is
        // overwritten by the next stage.
        picture.swap(scratch);
    };

    run(kCrtDecode, nullptr, nullptr, picture.data());
    if (frame.bloom) {
        // A real copy is needed: the second stage from here already overwrites the decoded
        // picture, but the third adds the halo to it.
        unbloomed = picture;
        stage(kCrtBloomBrightPass, nullptr);
        stage(kCrtBloomBlurHorizontal, nullptr);
        stage(kCrtBloomBlurVerticalAdd, unbloomed.data());
    }
    if (frame.glow) {
        const std::vector<uint32_t> unglowing = picture;
        stage(kCrtGlowBrightPass, nullptr);
        stage(kCrtGlowBlurHorizontal, nullptr);
        stage(kCrtGlowBlurVerticalAdd, unglowing.data());
    }
    if (frame.persistence) {
        stage(kCrtPersistence, frame.history);
        // Saved before bleeding and chromatic separation, so these do not pile up in the afterglow
        // from frame to frame.
        std::copy(picture.begin(), picture.end(), frame.history);
    }
    if (frame.colorBleeding)
        stage(kCrtColorBleeding, nullptr);
    if (frame.chromaticSeparation)
        stage(kCrtChromaticSeparation, nullptr);
    run(kCrtFinalResample, picture.data(), nullptr, frame.output);
}
