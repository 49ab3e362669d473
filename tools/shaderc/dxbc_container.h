// dxbc_container.h -- the DXBC container Direct3D shader bytecode travels in: its checksum and
// the chunk name Microsoft's compiler gives shader model 5 code.
//
// A container is "DXBC", a 16-byte checksum, the version 1, the total size, the chunk count and
// one offset per chunk; each chunk is a four-letter name, a size and its data. Microsoft's
// compiler names the code chunk "SHDR" up to shader model 4.1 and "SHEX" from shader model 5
// on. The checksum is MD5 run over everything after the checksum field, with the message
// length placed differently in the last blocks, as Direct3D's compiler does it; Windows checks
// it before it accepts bytecode.
//
// Platform-free: used by the shader build tool and by the tests of the embedded bytecode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The checksum of container (size bytes, at least 20), as the four words stored at bytes 4-19.
void dxbcChecksum(const uint8_t* container, size_t size, uint32_t checksum[4]);

// True when container is well formed: magic, version 1, the size field equal to size, and every
// chunk inside it.
bool dxbcWellFormed(const uint8_t* container, size_t size);

// The data of the first chunk named name (four letters), or null; *chunkSize receives its size.
const uint8_t* dxbcFindChunk(const uint8_t* container, size_t size, const char* name, uint32_t* chunkSize);

// Gives container the form Microsoft's compiler writes: a shader model 5 code chunk named
// "SHEX" and the checksum recomputed. False, leaving container as it was, when it is not well
// formed or holds no code chunk.
bool dxbcToMicrosoftForm(std::vector<uint8_t>& container);
