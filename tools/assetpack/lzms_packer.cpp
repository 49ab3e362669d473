// lzms_packer.cpp -- the build-time LZMS container writer, on top of wimlib.
#include "tools/assetpack/lzms_packer.h"

#include <wimlib.h>

#include "demo/assets/compression_container.h"

// Writes the header, then walks the data block by block, putting a four-byte length before each
// block's bytes, whether they are compressed or copied as they are. Empty data gives a header
// alone and still succeeds.
bool packLzmsContainer(const uint8_t* data, size_t size, size_t blockSize, Bytes& container) {
    if (blockSize == 0) return false;
    const size_t compressorBlock = blockSize < size ? blockSize : (size > 0 ? size : 1);
    wimlib_compressor* compressor = nullptr;
    if (wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, compressorBlock, 0, &compressor) != 0) return false;

    container.assign(containerHeaderSize, 0);
    containerWriteHeader(container.data(), size, blockSize);
    bool packed = true;
    Bytes scratch;
    for (size_t done = 0; done < size && packed;) {
        const size_t blockOut = blockSize < size - done ? blockSize : size - done;
        size_t stored = blockOut;
        const uint8_t* storedData = data + done;
        if (blockOut > containerStoredBlockLimit) {
            // Room for incompressible data: LZMS adds well under 1% plus a few bytes to it.
            scratch.resize(blockOut + blockOut / 8 + 64);
            stored = wimlib_compress(storedData, blockOut, scratch.data(), scratch.size(), compressor);
            storedData = scratch.data();
            // Zero means the output did not fit; the loop then ends after this pass, so the
            // compressor is still freed.
            packed = stored != 0;
        }
        // Lowest byte first: a length of 300 goes out as 44, 1, 0, 0.
        for (int i = 0; i < 4; i++) container.push_back(uint8_t(stored >> (8 * i)));
        container.insert(container.end(), storedData, storedData + stored);
        done += blockOut;
    }
    wimlib_free_compressor(compressor);
    return packed;
}
