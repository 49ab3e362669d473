// lzms_x86_filter.h -- the x86 address translation that LZMS applies after decoding.
//
// Before compressing, LZMS turns the 32-bit relative addresses of likely x86 instructions
// (call, RIP-relative lea/mov, indirect call, lock add) into absolute ones, which repeat more
// often; after decoding, the same walk turns them back. The walk decides what is code by
// itself: an instruction counts as evidence when another one referred to the same target
// (low 16 bits) within the last 65,535 bytes, and translation stays on for up to 1,023 bytes
// (511 for calls) after the last evidence. The first byte and the last 16 are never opcodes.
#pragma once

#include <cstddef>
#include <cstdint>

// Working memory of the walk: the last position that used each 16-bit target.
struct LzmsX86Workspace {
    int32_t lastTargetUse[65536];
};

// Undoes the translation in place over data[0, size).
void lzmsUndoX86Translation(uint8_t* data, size_t size, LzmsX86Workspace& workspace);
