// lzms_fixtures.cpp -- deterministic sample data for the LZMS tests and fuzz seeds.
#include "tests/assets/lzms_fixtures.h"

namespace {

// Builds the sample inputs from fixed seeds and plain arithmetic, so a given call returns the same
// bytes on each run. Xorshift supplies the choices, put32 writes instruction displacements, and
// the generators append to a byte vector until it reaches the requested size. Where a step can
// overshoot, a final resize cuts the excess. decoderSamples calls the generators at chosen sizes
// and names each result. The state must not be zero, because shifts and XORs of zero stay zero.
struct Xorshift {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Least significant byte first, the order x86 stores a displacement in: 0x1000 becomes 00 10 00
// 00.
void put32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

Bytes randomBytes(size_t size, uint32_t seed) {
    // Setting the low bit rules out the stuck zero state. It also pairs seeds: 2 and 3 give the
    // same stream.
    Xorshift rng{seed | 1};
    Bytes out(size);
    for (uint8_t& byte : out) byte = uint8_t(rng.next() >> 24);
    return out;
}

Bytes textBytes(size_t size) {
    static const char* const words[] = {"the ", "lantern ", "carbon ", "glows ", "over ", "a ", "quiet ",
                                        "field, ", "and ", "music ", "turns ", "slowly. ", "VGA ", "demo "};
    // The seed is fixed and words are cut at the end, so a shorter text is a prefix of a longer
    // one.
    Xorshift rng{12345};
    Bytes out;
    while (out.size() < size) {
        const char* word = words[rng.next() % 14];
        while (*word && out.size() < size) out.push_back(uint8_t(*word++));
    }
    return out;
}

Bytes x86LikeCode(size_t size) {
    Xorshift rng{777};
    Bytes out;
    const uint32_t targets[] = {0x1000, 0x2340, 0x8800, 0x10200, 0x3FF00};
    // Whole instructions are appended, so the last may run past size and is cut by the resize
    // below.
    while (out.size() < size) {
        const uint32_t here = uint32_t(out.size());
        const uint32_t target = targets[rng.next() % 5];
        switch (rng.next() % 6) {
        case 0:
        case 1:                                                   // call rel32
            out.push_back(0xE8);
            // The displacement counts from the end of the 5-byte instruction: at offset 0 a target
            // of 0x1000 is stored as 0xFFB. A target behind the instruction wraps to a negative
            // 32-bit value.
            put32(out, target - (here + 5));
            break;
        case 2:                                                   // lea rax, [rip+disp32]
            out.insert(out.end(), {0x48, 0x8D, 0x05});
            put32(out, target - (here + 7));
            break;
        case 3:                                                   // mov rcx, [rip+disp32]
            out.insert(out.end(), {0x48, 0x8B, 0x0D});
            put32(out, target - (here + 7));
            break;
        case 4:                                                   // call [rip+disp32]
            out.insert(out.end(), {0xFF, 0x15});
            put32(out, target - (here + 6));
            break;
        default:                                                  // plain register moves, jmp
            out.insert(out.end(), {0x89, 0xC1, 0x48, 0x89, 0xD8, 0xE9, 0x10, 0x00, 0x00, 0x00, 0xF0, 0x83, 0x05});
            // 13 bytes are already out, then come 4 of displacement and the immediate 01, so the
            // instruction ends 18 bytes after here.
            put32(out, target - (here + 18));
            out.push_back(0x01);
            break;
        }
    }
    out.resize(size);
    return out;
}

Bytes repeatsBytes(size_t size) {
    Xorshift rng{4242};
    // The random start gives the copies something to reach back to. The loop runs only when size
    // exceeds 4096, so distances up to 16 or up to out.size() stay inside the data.
    Bytes out = randomBytes(size < 4096 ? size : 4096, 99);
    while (out.size() < size) {
        const size_t length = 1 + rng.next() % (rng.next() % 4 == 0 ? 3000 : 12);
        const size_t distance = 1 + rng.next() % (rng.next() % 2 ? out.size() : 16);
        // Copying byte by byte lets a run overlap itself: distance 1 with length 12 repeats the
        // last byte twelve times.
        for (size_t k = 0; k < length && out.size() < size; k++) out.push_back(out[out.size() - distance]);
        // This byte is added without checking size and can be one too many; the resize removes it.
        if (rng.next() % 3 == 0) out.push_back(uint8_t(rng.next()));
    }
    out.resize(size);
    return out;
}

Bytes deltaBytes(size_t size) {
    Bytes out;
    uint32_t wave = 0;
    for (uint32_t i = 0; out.size() < size; i++) {
        // A sample takes two bytes, so size / 4 samples fill half the output with the ramp. The
        // rest is a triangle wave of 32 steps up and 32 down, with a height of 32 x 97 = 3,104.
        // Adding -97 wraps in unsigned arithmetic, and the low 16 bits stored below are still the
        // right signed value.
        const uint32_t sample = i < size / 4 ? i * 3 : (wave += (i % 64 < 32 ? 97 : -97));
        out.push_back(uint8_t(sample));
        out.push_back(uint8_t(sample >> 8));
    }
    out.resize(size);
    return out;
}

Bytes deltaStrideBytes(size_t size) {
    Xorshift rng{31337};
    Bytes out;
    while (out.size() < size) {
        // A record of 1 to 32 bytes, each byte a ramp with its own step, repeated a few times
        // to a few hundred times; short runs keep matches near the output's end too.
        const uint32_t width = 1u << (rng.next() % 6);
        const uint32_t records = 1 + rng.next() % (rng.next() % 4 == 0 ? 300 : 6);
        uint8_t steps[32], values[32];
        for (uint32_t k = 0; k < width; k++) {
            // Steps run from -3 to 3: a remainder of 0 gives 0 - 3, which the cast keeps as 0xFD.
            // A step of 0 leaves that column constant.
            steps[k] = uint8_t(rng.next() % 7 - 3);
            values[k] = uint8_t(rng.next());
        }
        for (uint32_t r = 0; r < records; r++)
            for (uint32_t k = 0; k < width; k++) out.push_back(values[k] += steps[k]);
    }
    out.resize(size);
    return out;
}

std::vector<Sample> decoderSamples() {
    // Bytes(1000, 0) needs its parentheses, since braces would mean a list of two elements. The 17
    // and 18 byte code samples share their first 17 bytes, so they differ by just the last one.
    std::vector<Sample> samples = {
        {"four bytes, the smallest coded block", {'F', 'e', 'n', 'n'}},
        {"zeros 1000", Bytes(1000, 0)},
        {"zeros 300000", Bytes(300000, 0)},
        {"random 5000", randomBytes(5000, 1)},
        {"random 200000", randomBytes(200000, 2)},
        {"text 100", textBytes(100)},
        {"text 250000", textBytes(250000)},
        {"x86 code 70000", x86LikeCode(70000)},
        {"x86 code 17, the filter's threshold", x86LikeCode(17)},
        {"x86 code 18", x86LikeCode(18)},
        {"repeats 400000", repeatsBytes(400000)},
        {"delta 120000", deltaBytes(120000)},
        {"delta strides 150000", deltaStrideBytes(150000)},
        {"delta strides 2001", deltaStrideBytes(2001)},
    };
    // Around 64 KiB, where the x86 filter's target window and the offset slots change.
    for (size_t size : {65535u, 65536u, 65537u}) samples.push_back({"repeats " + std::to_string(size), repeatsBytes(size)});
    return samples;
}
