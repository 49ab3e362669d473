// fenn-songgen OUT.xm -- writes the production's soundtrack module.
// Exit code 0 on success, 1 if the module could not be made or written, 2 on bad usage.
#include "tools/songgen/soundtrack.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fenn-songgen OUT.xm\n");
        return 2;
    }
    const std::vector<uint8_t> module = composeSoundtrack();
    if (module.empty()) {
        std::fprintf(stderr, "fenn-songgen: the composition does not fit %u bytes\n", soundtrackModuleBytes);
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::fprintf(stderr, "fenn-songgen: cannot create %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(module.data(), 1, module.size(), file) == module.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "fenn-songgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
