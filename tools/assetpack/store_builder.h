// store_builder.h -- lays the manifest's items out into the asset store, checking each one.
#pragma once

#include <string>

#include "tools/assetpack/manifest.h"

// Fills `store` with every item in order. False with a message naming the first item that does
// not start at its offset or has the wrong length, or if the items do not end the store exactly.
bool buildAssetStore(const std::vector<ManifestItem>& items, Bytes& store, std::string& error);
