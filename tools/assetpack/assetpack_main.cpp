// assetpack_main.cpp -- the content pipeline: builds the asset store from the manifest, packs it
// into the LZMS content block, proves that the block decodes back to the store (with the
// program's own decoder and with wimlib's), and writes into the given folder:
//   content.lzms          the block that the windows build embeds in Fenn.exe
//   content_digest.h      the store's fingerprint, for programs that check an unpacked store
// Any failure prints the reason and exits with 1, which fails the build.
#include <wimlib.h>

#include <cstdio>
#include <string>

#include "demo/assets/asset_layout.h"
#include "demo/assets/compression_container.h"
#include "tools/assetpack/lzms_packer.h"
#include "tools/assetpack/store_builder.h"
#include "tools/assetpack/store_digest.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "assetpack: %s\n", message.c_str());
    return 1;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// wimlib decodes the single raw block of the container; a second opinion on the format.
bool wimlibDecodesTo(const Bytes& container, const Bytes& store) {
    wimlib_decompressor* decompressor = nullptr;
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, store.size(), &decompressor) != 0) return false;
    const size_t rawStart = containerHeaderSize + 4;
    Bytes decoded(store.size());
    const bool same = container.size() > rawStart &&
                      wimlib_decompress(container.data() + rawStart, container.size() - rawStart, decoded.data(),
                                        decoded.size(), decompressor) == 0 &&
                      decoded == store;
    wimlib_free_decompressor(decompressor);
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: assetpack OUTPUT_FOLDER");
    const std::string folder = argv[1];

    Bytes store;
    std::string error;
    if (!buildAssetStore(assetManifest(), store, error)) return fail(error);

    // One block for the whole store, as the Compression API's LZMS compressor makes it.
    Bytes container;
    if (!packLzmsContainer(store.data(), store.size(), store.size(), container))
        return fail("wimlib could not compress the store");

    Bytes decoded(store.size());
    size_t decodedSize = 0;
    if (containerDecode(container.data(), container.size(), decoded.data(), decoded.size(), &decodedSize) !=
            ContainerResult::decoded ||
        decodedSize != store.size() || decoded != store)
        return fail("the content block does not decode back to the store with the program's decoder");
    if (!wimlibDecodesTo(container, store)) return fail("the content block does not decode back to the store with wimlib");

    char digest[256];
    std::snprintf(digest, sizeof digest,
                  "// Written by tools/assetpack: fingerprint of the unpacked asset store.\n"
                  "#pragma once\n#include <cstdint>\nconstexpr uint64_t contentStoreDigest = 0x%016llXull;\n",
                  static_cast<unsigned long long>(storeDigest(store.data(), store.size())));
    if (!writeFile(folder + "/content.lzms", container.data(), container.size()) ||
        !writeFile(folder + "/content_digest.h", digest, std::string(digest).size()))
        return fail("cannot write into " + folder);

    std::printf("assetpack: %u-byte store packed into %zu bytes (%zu items)\n", assetStoreSize,
                container.size(), assetManifest().size());
    return 0;
}
