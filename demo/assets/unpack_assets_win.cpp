// unpack_assets_win.cpp -- unpackAssets() on Windows: the Compression API in cabinet.dll
// (Windows 8 and later), or the program's own LZMS decoder where that API is absent (older
// Windows, Wine). Both read the same embedded block.
#include <windows.h>

#include <compressapi.h>

#include "demo/assets/asset_store.h"
#include "demo/assets/content_block.h"

namespace {

using CreateDecompressorFunction = BOOL(WINAPI*)(DWORD, PCOMPRESS_ALLOCATION_ROUTINES, PDECOMPRESSOR_HANDLE);
using DecompressFunction = BOOL(WINAPI*)(DECOMPRESSOR_HANDLE, LPCVOID, SIZE_T, PVOID, SIZE_T, PSIZE_T);
using CloseDecompressorFunction = BOOL(WINAPI*)(DECOMPRESSOR_HANDLE);

enum class SystemUnpack { unpacked, failed, apiMissing };

SystemUnpack unpackWithCompressionApi() {
    HMODULE cabinet = LoadLibraryExA("cabinet.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (cabinet == nullptr) return SystemUnpack::apiMissing;
    auto createDecompressor = reinterpret_cast<CreateDecompressorFunction>(
        reinterpret_cast<void*>(GetProcAddress(cabinet, "CreateDecompressor")));
    auto decompress = reinterpret_cast<DecompressFunction>(
        reinterpret_cast<void*>(GetProcAddress(cabinet, "Decompress")));
    auto closeDecompressor = reinterpret_cast<CloseDecompressorFunction>(
        reinterpret_cast<void*>(GetProcAddress(cabinet, "CloseDecompressor")));
    if (createDecompressor == nullptr || decompress == nullptr || closeDecompressor == nullptr) {
        FreeLibrary(cabinet);
        return SystemUnpack::apiMissing;   // Wine's cabinet.dll, for one, has none of the three
    }
    DECOMPRESSOR_HANDLE decompressor = nullptr;
    if (!createDecompressor(COMPRESS_ALGORITHM_LZMS, nullptr, &decompressor)) {
        FreeLibrary(cabinet);
        return SystemUnpack::failed;
    }
    SIZE_T unpackedSize = 0;
    // A size other than the store's is a failure even when the call reports success.
    const bool unpacked = decompress(decompressor, contentBlock, contentBlockSize, assetStore, assetStoreSize,
                                     &unpackedSize) &&
                          unpackedSize == assetStoreSize;
    closeDecompressor(decompressor);
    FreeLibrary(cabinet);
    return unpacked ? SystemUnpack::unpacked : SystemUnpack::failed;
}

}  // namespace

bool unpackAssets() {
    switch (unpackWithCompressionApi()) {
    case SystemUnpack::unpacked:
        return true;
    case SystemUnpack::failed:
        return false;
    case SystemUnpack::apiMissing:
        break;
    }
    return unpackAssetsWithOwnDecoder(contentBlock, contentBlockSize);
}
