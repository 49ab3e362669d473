// libFuzzer target over the MOD, S3M and XM loaders: any input is either refused or loaded;
// a loaded module is replayed for a few hundred ticks so that the replay sees what the loaders
// let through.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/modplayer/module_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 24)) return 0;
    ModulePlayer* player = modulePlayerCreate();
    if (!player) return 0;
    char errorText[modulePlayerErrorTextSize];
    if (modulePlayerLoad(player, data, uint32_t(size), errorText) == ModulePlayerResult::ok &&
        modulePlayerStart(player, 8000, true) == ModulePlayerResult::ok) {
        std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(8000)));
        for (int tick = 0; tick < 300; ++tick) modulePlayerMixTick(player, mix.data(), 0);
    }
    modulePlayerFree(player);
    return 0;
}
