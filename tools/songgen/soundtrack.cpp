// soundtrack.cpp -- puts notes and instruments together into the module of exact size.
#include "tools/songgen/soundtrack.h"

#include "tools/songgen/composition.h"
#include "tools/songgen/instruments.h"
#include "tools/songgen/xm_module.h"

namespace {

XmModule assembleModule() {
    SongScore score = composeSongScore();
    XmModule module;
    module.name = "Carbon Lantern";
    module.trackerName = "nIMB songgen";
    module.channelCount = songChannelCount;
    module.speed = songSpeed;
    module.bpm = songBpm;
    module.orders = std::move(score.orders);
    module.patterns = std::move(score.patterns);
    // Same order as SongInstrument.
    module.instruments = {
        makeKickDrum(), makeSnareDrum(), makeClosedHiHat(), makeOpenHiHat(), makeCrashCymbal(0),
        makeBass(),     makePad(), makeLead(), makePluck(), makeStab(),
    };
    return module;
}

} // namespace

std::vector<uint8_t> composeSoundtrack() {
    // The pad stores 16-bit frames and the crash 8-bit ones: the pad takes whole pairs of the
    // bytes left over, the crash the odd one.
    XmModule module = assembleModule();
    const uint64_t unpaddedBytes = xmModuleSize(module);
    if (unpaddedBytes > soundtrackModuleBytes) return {};
    const uint32_t spareBytes = static_cast<uint32_t>(soundtrackModuleBytes - unpaddedBytes);
    soundLeadIn(module.instruments[songPad - 1].sample, spareBytes / 2);
    module.instruments[songCrash - 1] = makeCrashCymbal(spareBytes % 2);
    if (!xmModuleIsValid(module) || xmModuleSize(module) != soundtrackModuleBytes) return {};
    return xmWriteModule(module);
}
