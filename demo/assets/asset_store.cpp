// asset_store.cpp -- the asset store itself and its unpacking with the program's own decoder.
#include "demo/assets/asset_store.h"

#include "demo/assets/compression_container.h"

uint8_t assetStore[assetStoreSize];

bool unpackAssetsWithOwnDecoder(const uint8_t* block, size_t blockSize) {
    size_t decodedSize = 0;
    // The container's own total is checked against the store before anything is written.
    return containerDecode(block, blockSize, assetStore, assetStoreSize, &decodedSize) == ContainerResult::decoded &&
           decodedSize == assetStoreSize;
}
