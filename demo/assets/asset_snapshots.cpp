// asset_snapshots.cpp -- pristine copies of the four state regions, taken once, restored per run.
#include <cstdlib>
#include <cstring>

#include "demo/assets/asset_store.h"

namespace {

struct Snapshot {
    void* copy;       // heap copy of the region, or null before the first start
    uint32_t size;    // bytes captured
};

Snapshot snapshots[snapshotRegionCount];

}  // namespace

bool snapshotOrRestore(void* start, uint32_t size, uint32_t index) {
    if (index >= snapshotRegionCount) return false;
    Snapshot& snapshot = snapshots[index];
    if (snapshot.copy == nullptr) {
        // At least one byte, so that an empty region still marks its snapshot as taken.
        snapshot.copy = std::malloc(size != 0 ? size : 1);
        if (snapshot.copy == nullptr) return false;
        snapshot.size = size;
        std::memcpy(snapshot.copy, start, size);
        return true;
    }
    // A restore of another size would read past the copy or leave the region half restored.
    if (size != snapshot.size) return false;
    std::memcpy(start, snapshot.copy, size);
    return true;
}

void releaseAssetSnapshots() {
    for (Snapshot& snapshot : snapshots) {
        std::free(snapshot.copy);
        snapshot.copy = nullptr;
        snapshot.size = 0;
    }
}
