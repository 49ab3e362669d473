// manifest.h -- every item of the asset store, in store order, with the generator that makes it.
//
// The packer (assetpack_main.cpp) lays the items out one after the other and refuses to pack,
// naming the item, if a generator's output has the wrong length or an item does not start where
// the layout (demo/assets/asset_layout.h) says.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ManifestItem {
    const char* name;          // as reported in errors
    uint32_t offset;           // where the engine expects it
    uint32_t size;             // exact length
    Bytes (*generate)();       // builds the content
};

const std::vector<ManifestItem>& assetManifest();

// ---- Generators (one file per kind of content) -------------------------------------------------

// trig_tables.cpp: final content.
Bytes generateSineTable();
Bytes generateCosineTable();
Bytes generateUnusedBytes();
// The table value of sin(entry / 1024 of a turn) scaled by 256, for the other generators.
int32_t sineOf(uint32_t entry);
int32_t cosineOf(uint32_t entry);
