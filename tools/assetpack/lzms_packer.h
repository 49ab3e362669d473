// lzms_packer.h -- compresses data with wimlib's LZMS compressor into the Compression API's
// buffered container (demo/assets/compression_container.h). Build-time and test code only.
#pragma once

#include <cstddef>

#include "tools/assetpack/manifest.h"

// Splits data into blocks of blockSize (the last one shorter), stores blocks of 8 bytes or
// fewer and LZMS-compresses the others. Deterministic: the same input gives the same bytes.
// False if wimlib refuses (no memory, block size above 1 GiB).
bool packLzmsContainer(const uint8_t* data, size_t size, size_t blockSize, Bytes& container);
