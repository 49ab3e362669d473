// store_digest.h -- a 64-bit fingerprint (FNV-1a) of the unpacked store, written by the packer
// beside the content block so that a program unpacking the block can check what it got.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint64_t storeDigest(const uint8_t* data, size_t size) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 0x100000001B3ull;
    return hash;
}
