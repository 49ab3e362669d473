// Writes the timing fixtures as seed files for the loader fuzzer:
//   write_fuzz_seeds <folder>   (the seeds live in tests/fuzz-seeds/modplayer_fuzz)
#include <cstdio>
#include <string>

#include "tests/modplayer/timing_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds <folder>\n");
        return 2;
    }
    for (const TimingFixture& fixture : timingFixtures()) {
        std::string extension = fixture.name.substr(0, fixture.name.find('_'));
        std::string path = std::string(argv[1]) + "/" + fixture.name + "." + extension;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), file) != fixture.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
