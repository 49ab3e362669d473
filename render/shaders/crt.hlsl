// crt.hlsl -- the CRT effect chain: one compute shader per pass, one pass per dispatch.
//
// OPERATION selects the pass. The build compiles this file once for each value the chain
// dispatches (tools/shaderc/build-shader.sh), so every variant holds only its own pass: a rasterizer
// running on the processor, such as llvmpipe under Wine, would otherwise run every branch of
// every pass for every thread, masked, and pay for all eleven in each dispatch.
//    0 decode palette indices          6 glow blur, vertical, and add
//    1 bloom bright-pass               7 persistence (maximum with decayed history)
//    2 bloom blur, horizontal          8 colour bleeding
//    3 bloom blur, vertical, and add   9 final resample through the map, phosphor mask
//    4 glow bright-pass               10 chromatic separation
//    5 glow blur, horizontal          11 bloom bright-pass and horizontal blur
//                                     12 glow bright-pass and horizontal blur
//                                     13 colour bleeding and chromatic separation
//                                     14 glow blur, vertical, add, and persistence
// The chain runs 11 and 12 in place of 1 and 2, and 4 and 5 (which are not built), 13 in place of 8 and 10, and 14
// in place of 6 and 7 when glow and persistence are both on: a tap's bright pass or bleeding
// costs less than a pass of its own over the picture, and persistence needs no neighbours.
// Passes 0-8 and 10-14 run one thread per pixel of the padded picture: (sw + 2) x (sh + 2) words,
// row stride sw + 2, source pixel (u, v) at (u + 1, v + 1) inside a black one-pixel frame.
// Pass 9 runs one thread per output pixel.
//
// Pixel words are 0x00RRGGBB. Everything is integer arithmetic on 8-bit channels, so the
// result is the same on every GPU and equals the CPU reference (render/crt/crt_reference.h)
// bit for bit. Divisions are only ever applied to non-negative values (shader model 5 has no
// signed division); shifts of signed values are arithmetic.

Buffer<uint> A : register(t0);         // the pass's input picture
Buffer<uint> B : register(t1);         // second input: unbloomed picture, history, or unbound
Buffer<uint4> maps : register(t2);     // geometry map, one element per output pixel (w unused)
Buffer<uint> chroma : register(t3);    // column offsets, then row offsets, in 1/256 pixel
Buffer<uint> palette : register(t4);   // 256 pixel words
ByteAddressBuffer indexed : register(t5); // source palette indices, one byte each
Buffer<uint> history : register(t6);   // the persistence history, for pass 14
RWBuffer<uint> result : register(u0);  // the pass's output

// !!! 64 bytes; the C++ mirror is CrtParams in render/crt/crt_passes.h, checked there !!!
cbuffer Params : register(b0)
{
    uint sw;              // source width
    uint sh;              // source height
    uint ow;              // output width
    uint oh;              // output height
    uint glowThreshold;   // 0..255
    uint glowStrength;    // per cent
    uint bloomThreshold;  // 0..255
    uint bloomStrength;   // per cent
    uint bleedSide;       // sixteenths
    uint bleedCenter;     // sixteenths, 16 - 2 x bleedSide
    uint maskGain;        // 256ths kept of the two masked channels
    uint persistenceGain; // 256ths of the history kept this frame
    uint operation;       // the pass; the processor's reference reads it, the shader is OPERATION
    uint persistenceReset; // 1: the history is not valid
    uint inputPitch;      // bytes per row of indexed
    uint trueColor;       // always 0: the source is palette-indexed
};

uint3 channels(uint word)
{
    return uint3(word & 255, (word >> 8) & 255, (word >> 16) & 255);
}

uint pack(uint3 c)
{
    return c.x + c.y * 256 + c.z * 65536;
}

uint luma(uint3 c)
{
    return (c.x + 2 * c.y + c.z) >> 2;
}

// A read of A at padded position (x, y); the frame and anything beyond it read as black,
// whatever the buffer holds there.
uint3 tap(int x, int y)
{
    if (x < 1 || y < 1 || x > (int)sw || y > (int)sh)
        return uint3(0, 0, 0);
    return channels(A[(uint)y * (sw + 2) + (uint)x]);
}

uint bloomBrightPass(uint3 c);
uint glowBrightPass(uint3 c);

// The taps a blur reads: A itself, or the bloom or glow bright pass of A. The frame stays black
// either way, as the bright pass of black is black.
static const uint kTapPlain = 0;
static const uint kTapBloomBright = 1;
static const uint kTapGlowBright = 2;

uint3 blurTap(int x, int y, uint kind)
{
    uint3 c = tap(x, y);
    if (kind == kTapBloomBright)
        return channels(bloomBrightPass(c));
    if (kind == kTapGlowBright)
        return channels(glowBrightPass(c));
    return c;
}

uint3 addScaled(uint3 base, uint3 halo, uint strengthPercent)
{
    return min(base + (halo * strengthPercent) / 100, 255);
}

// Bloom blur: 9-tap binomial filter 1 8 28 56 70 56 28 8 1 (sum 256) along (stepX, stepY).
uint3 blur9(int x, int y, int stepX, int stepY, uint kind)
{
    uint3 sum = blurTap(x - 4 * stepX, y - 4 * stepY, kind) * 1
              + blurTap(x - 3 * stepX, y - 3 * stepY, kind) * 8
              + blurTap(x - 2 * stepX, y - 2 * stepY, kind) * 28
              + blurTap(x - stepX, y - stepY, kind) * 56
              + blurTap(x, y, kind) * 70
              + blurTap(x + stepX, y + stepY, kind) * 56
              + blurTap(x + 2 * stepX, y + 2 * stepY, kind) * 28
              + blurTap(x + 3 * stepX, y + 3 * stepY, kind) * 8
              + blurTap(x + 4 * stepX, y + 4 * stepY, kind) * 1;
    return sum / 256;
}

// Glow blur: 5-tap binomial filter 1 4 6 4 1 (sum 16) along (stepX, stepY).
uint3 blur5(int x, int y, int stepX, int stepY, uint kind)
{
    uint3 sum = blurTap(x - 2 * stepX, y - 2 * stepY, kind) * 1
              + blurTap(x - stepX, y - stepY, kind) * 4
              + blurTap(x, y, kind) * 6
              + blurTap(x + stepX, y + stepY, kind) * 4
              + blurTap(x + 2 * stepX, y + 2 * stepY, kind) * 1;
    return sum / 16;
}

uint decode(uint x, uint y)
{
    uint offset = (y - 1) * inputPitch + (x - 1);
    uint word = indexed.Load(offset & ~3u);
    uint index = (word >> (8 * (offset & 3))) & 255;
    return palette[index];
}

uint bloomBrightPass(uint3 c)
{
    uint excess = (uint)max((int)luma(c) - (int)bloomThreshold, 0);
    uint ramp = (excess * 256) / (256 - bloomThreshold);
    uint weight = (ramp * ramp) / 256;
    return pack((c * weight) / 256);
}

uint glowBrightPass(uint3 c)
{
    return pack((uint3)max((int3)c - (int)glowThreshold, 0));
}

uint persistence(uint centre, Buffer<uint> past, uint i)
{
    if (persistenceReset != 0)
        return centre;
    uint3 decayed = (channels(past[i]) * persistenceGain) / 256;
    return pack(max(channels(centre), decayed));
}

// Horizontal chroma spread around the centre's own luma; the edge columns repeat themselves
// instead of reading the black frame.
uint colorBleeding(uint3 c, uint x, uint y)
{
    uint row = y * (sw + 2);
    uint3 left = channels(A[row + max(x - 1, 1)]);
    uint3 right = channels(A[row + min(x + 1, sw)]);
    int centreLuma = (int)luma(c);
    int3 chromaLeft = (int3)left - (int)luma(left);
    int3 chromaCentre = (int3)c - centreLuma;
    int3 chromaRight = (int3)right - (int)luma(right);
    int3 spread = ((int)bleedSide * chromaLeft + (int)bleedCenter * chromaCentre
                   + (int)bleedSide * chromaRight + 8) >> 4;
    return pack((uint3)clamp(centreLuma + spread, 0, 255));
}

// Bilinear blend of four channel values with weights in 1/256, arithmetic shifts.
int convergence(int centre, int across, int down, int diagonal, int wx, int wy)
{
    int top = centre + (((across - centre) * wx) >> 8);
    int bottom = down + (((diagonal - down) * wx) >> 8);
    return top + (((bottom - top) * wy) >> 8);
}

// The taps chromatic separation reads: A itself, or A after colour bleeding, computed on the
// fly. Outside the picture both are the black frame.
static const uint kSeparationPlain = 0;
static const uint kSeparationBled = 1;

uint3 separationTap(int x, int y, uint kind)
{
    if (kind == kSeparationPlain)
        return tap(x, y);
    if (x < 1 || y < 1 || x > (int)sw || y > (int)sh)
        return uint3(0, 0, 0);
    return channels(colorBleeding(tap(x, y), (uint)x, (uint)y));
}

// Red is sampled towards the screen centre and blue away from it; green stays.
uint chromaticSeparation(uint3 c, int x, int y, uint kind)
{
    int wx = (int)chroma[x - 1];
    int wy = (int)chroma[sw + y - 1];
    int dx = 2 * (uint)(x - 1) < sw ? 1 : -1;
    int dy = 2 * (uint)(y - 1) < sh ? 1 : -1;
    int red = convergence((int)c.z, (int)separationTap(x + dx, y, kind).z, (int)separationTap(x, y + dy, kind).z,
                          (int)separationTap(x + dx, y + dy, kind).z, wx, wy);
    int blue = convergence((int)c.x, (int)separationTap(x - dx, y, kind).x, (int)separationTap(x, y - dy, kind).x,
                           (int)separationTap(x - dx, y - dy, kind).x, wx, wy);
    return (uint)blue + c.y * 256 + (uint)red * 65536;
}

// Four taps weighted by the map entry (weights carry scanlines and vignette), then the
// phosphor mask: each column keeps one channel and dims the other two by maskGain.
void finalResample(uint x, uint y)
{
    if (x >= ow || y >= oh)
        return;
    uint n = y * ow + x;
    uint4 entry = maps[n]; // one fetch instead of three: the fetches are most of this pass
    uint p = entry.x;
    uint m1 = entry.y;
    uint m2 = entry.z;
    uint s = sw + 2;
    uint3 full = (channels(A[p]) * (m1 & 65535) + channels(A[p + 1]) * (m1 >> 16)
                  + channels(A[p + s]) * (m2 & 65535) + channels(A[p + s + 1]) * (m2 >> 16)) / 256;
    uint3 masked = (full * maskGain) / 256;
    uint phase = x % 3;
    uint3 shown;
    if (phase == 0)
        shown = uint3(masked.x, masked.y, full.z);
    else if (phase == 1)
        shown = uint3(masked.x, full.y, masked.z);
    else
        shown = uint3(full.x, masked.y, masked.z);
    result[n] = pack(shown);
}

// One pass of the padded picture: the frame stays black; inside it the operation's pixel.
uint paddedPass(uint x, uint y, uint i)
{
    if (x < 1 || y < 1 || x > sw || y > sh)
        return 0;
    if (OPERATION == 0)
        return decode(x, y);
    uint centre = A[i];
    uint3 c = channels(centre);
    if (OPERATION == 1)
        return bloomBrightPass(c);
    if (OPERATION == 2)
        return pack(blur9(x, y, 1, 0, kTapPlain));
    if (OPERATION == 3)
        return pack(addScaled(channels(B[i]), blur9(x, y, 0, 1, kTapPlain), bloomStrength));
    if (OPERATION == 4)
        return glowBrightPass(c);
    if (OPERATION == 5)
        return pack(blur5(x, y, 1, 0, kTapPlain));
    if (OPERATION == 6)
        return pack(addScaled(channels(B[i]), blur5(x, y, 0, 1, kTapPlain), glowStrength));
    if (OPERATION == 7)
        return persistence(centre, B, i);
    if (OPERATION == 8)
        return colorBleeding(c, x, y);
    if (OPERATION == 11)
        return pack(blur9(x, y, 1, 0, kTapBloomBright));
    if (OPERATION == 12)
        return pack(blur5(x, y, 1, 0, kTapGlowBright));
    if (OPERATION == 13)
        return chromaticSeparation(channels(colorBleeding(c, x, y)), x, y, kSeparationBled);
    if (OPERATION == 14)
        return persistence(pack(addScaled(channels(B[i]), blur5(x, y, 0, 1, kTapPlain), glowStrength)), history, i);
    return chromaticSeparation(c, x, y, kSeparationPlain); // operation 10
}

// The final resample runs in groups of 32 x 8 threads, the other passes 8 x 8: the output
// picture is far larger, and fewer, wider groups cost a processor-based rasterizer less.
#if OPERATION == 9
[numthreads(32, 8, 1)]
#else
[numthreads(8, 8, 1)]
#endif
void main(uint3 thread : SV_DispatchThreadID)
{
    uint x = thread.x;
    uint y = thread.y;
    if (OPERATION == 9) {
        finalResample(x, y);
        return;
    }
    if (x >= sw + 2 || y >= sh + 2)
        return;
    uint i = y * (sw + 2) + x;
    // One store of a computed value: Wine 8's translation of a store of a literal constant does
    // not compile (it passes a scalar where GLSL's imageStore wants a vector).
    result[i] = paddedPass(x, y, i);
}
