// asset_store.h -- the unpacked content of the production and the engine's pristine state.
//
// USAGE
//   Start-up (user interface thread, before the demo thread exists):
//     if (!unpackAssets()) { show "Unable to decompress embedded assets. ..." and exit 1 }
//   Every start of a run, with no wait in between:
//     restoreAssetStoreForRun();                 // region 0, the store, with its palettes brightened
//     snapshotOrRestore(&engineParameterBlock, engineParameterBlockSize, 1) ... regions 1 to 3
//   Shutdown (after the demo thread has ended): releaseAssetSnapshots();
//
// THE STORE
//   assetStore holds 2,410,756 bytes laid out as asset_layout.h says. unpackAssets() fills it
//   once; afterwards only the demo thread writes it (restores and palette adjustments).
//
// SNAPSHOTS
//   Four regions (0 the store, 1 to 3 the engine regions of engine_regions.h) are copied on the
//   first start of the demo thread and copied back on every later start, so each run of the
//   production starts from identical data.
//
// ERRORS
//   Every function that can fail returns false and leaves what it had not yet touched as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo/assets/asset_layout.h"

extern uint8_t assetStore[assetStoreSize];

// Unpacks the embedded content block into assetStore: through the Windows Compression API
// where it exists, with the program's own LZMS decoder where it does not (Windows only).
bool unpackAssets();

// Unpacks a content block with the program's own decoder. True only if the block is a valid
// LZMS container that decodes to exactly assetStoreSize bytes.
bool unpackAssetsWithOwnDecoder(const uint8_t* block, size_t blockSize);

constexpr uint32_t snapshotRegionCount = 4;

// First call for an index: keeps a heap copy of the region (the snapshot). Later calls: copies
// the snapshot back over the region (the restore). False for an index above 3, when the copy
// cannot be allocated, or when a restore names a size other than the snapshot's.
bool snapshotOrRestore(void* start, uint32_t size, uint32_t index);

// Frees the four snapshots; the next snapshotOrRestore takes fresh ones. Safe to call twice.
void releaseAssetSnapshots();

// Brightens the asset palettes for a run through the two curves below (every component c,
// 0 to 63, becomes curve[c]). Run once per run, right after the restores.
void adjustPalettesForRun();

// The store as every run has it after its start: restored from its snapshot (taken on the first
// call) and brightened, in one step. A run played in another run's waits starts this way too, so
// the store must never be seen restored but not yet brightened. False when the snapshot fails.
bool restoreAssetStoreForRun();

constexpr uint32_t paletteCurveSize = 64;
extern const uint8_t paletteCurveA[paletteCurveSize];
extern const uint8_t paletteCurveB[paletteCurveSize];
