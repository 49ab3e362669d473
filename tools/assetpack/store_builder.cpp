// store_builder.cpp -- laying out and checking the asset store.
#include "tools/assetpack/store_builder.h"

#include "demo/assets/asset_layout.h"

// Appends each item's bytes to the store, whose growing size doubles as the offset the next item
// must have. After a failure the store keeps the items appended so far.
bool buildAssetStore(const std::vector<ManifestItem>& items, Bytes& store, std::string& error) {
    store.clear();
    for (const ManifestItem& item : items) {
        // Checked before generating, so a misplaced item costs no work; the first item must be at
        // 0.
        if (item.offset != store.size()) {
            error = std::string(item.name) + " belongs at offset " + std::to_string(item.offset) +
                    " but the items before it end at " + std::to_string(store.size());
            return false;
        }
        const Bytes content = item.generate();
        if (content.size() != item.size) {
            error = std::string(item.name) + " must be " + std::to_string(item.size) + " bytes but its generator made " +
                    std::to_string(content.size());
            return false;
        }
        store.insert(store.end(), content.begin(), content.end());
    }
    // Catches a list that ends too early, which no item's own check would notice.
    if (store.size() != assetStoreSize) {
        error = "the items end at " + std::to_string(store.size()) + ", not at the store's end " +
                std::to_string(assetStoreSize);
        return false;
    }
    return true;
}
