// content_block.h -- the compressed content as embedded in Fenn.exe (Windows build only).
//
// The native build's tools/assetpack writes the block (a Compression API buffered LZMS
// container that unpacks to the asset store) and the windows build links it in verbatim
// through the fenn_content_block library.
#pragma once

#include <cstdint>

extern "C" {
extern const unsigned char contentBlock[];
extern const uint32_t contentBlockSize;
}
