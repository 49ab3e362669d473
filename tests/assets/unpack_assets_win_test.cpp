// unpack_assets_win_test.cpp -- Windows program: unpackAssets() as Fenn.exe calls it must fill the
// asset store with exactly what the native packer put into the content block. Exit 0 on success.
// Under Wine this exercises the fallback decoder (Wine's cabinet.dll has no Compression API).
#include <cstdio>

#include "content_digest.h"
#include "demo/assets/asset_store.h"
#include "tools/assetpack/store_digest.h"

int main() {
    if (!unpackAssets()) {
        std::printf("unpackAssets failed\n");
        return 1;
    }
    const uint64_t digest = storeDigest(assetStore, assetStoreSize);
    if (digest != contentStoreDigest) {
        std::printf("store digest %016llX, packer wrote %016llX\n", static_cast<unsigned long long>(digest),
                    static_cast<unsigned long long>(contentStoreDigest));
        return 1;
    }
    std::printf("asset store unpacked: %u bytes match the packer's\n", assetStoreSize);
    return 0;
}
