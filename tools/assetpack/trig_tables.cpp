// trig_tables.cpp -- the sine and cosine tables: one full turn in 1,024 entries, scaled by 256,
// rounded to nearest, signed 16-bit little-endian.
#include <cmath>

#include "demo/assets/asset_layout.h"
#include "tools/assetpack/manifest.h"

namespace {

constexpr double turn = 6.283185307179586476925286766559;

double angleOf(uint32_t entry) { return turn * (entry % assetTrigEntries) / assetTrigEntries; }

Bytes table(int32_t (*value)(uint32_t)) {
    Bytes bytes;
    for (uint32_t entry = 0; entry < assetTrigEntries; entry++) {
        const uint32_t word = uint32_t(value(entry));
        bytes.push_back(uint8_t(word));
        bytes.push_back(uint8_t(word >> 8));
    }
    return bytes;
}

}  // namespace

// Every scaled value lies at least 0.0007 away from a rounding tie, so the tables do not depend
// on the last bits of the maths library.
int32_t sineOf(uint32_t entry) { return int32_t(std::lround(std::sin(angleOf(entry)) * 256.0)); }
int32_t cosineOf(uint32_t entry) { return int32_t(std::lround(std::cos(angleOf(entry)) * 256.0)); }

Bytes generateSineTable() { return table(sineOf); }
Bytes generateCosineTable() { return table(cosineOf); }
Bytes generateUnusedBytes() { return Bytes(assetUnusedSize, 0); }
