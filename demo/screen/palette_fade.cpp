// palette_fade.cpp -- loading 6-bit palettes into the emulated DAC and fading between them.
//
// The DAC holds 8-bit levels (6-bit level times 4, as the VGA's digital-to-analogue converter
// scales them); the bitmap's colour table follows it so the next hand-off shows the change.
#include "demo/screen/screen.h"

namespace {

void loadDacComponent(uint32_t component, uint8_t level6)
{
    vgaFrame.dac[component / 3][component % 3] = uint8_t(level6 * 4);
}

// The fade's current state into the DAC: each component's integer part, its high byte.
void loadDacFromFade()
{
    for (uint32_t j = 0; j < paletteBytes; ++j)
        loadDacComponent(j, uint8_t(uint16_t(screenState.fadeCurrent[j]) >> 8));
    refreshVgaColours(0, 256);
}

void fadeStep(uint32_t unitsPerStep)
{
    ScreenState& s = screenState;
    if (s.framesElapsed == 0 || s.fadeSteps == 0)
        return;
    // Shown before the steps are added: the caller sees the state the previous call reached.
    loadDacFromFade();
    const uint32_t steps = s.framesElapsed < s.fadeSteps ? s.framesElapsed : s.fadeSteps;
    const uint32_t units = steps * unitsPerStep;
    for (uint32_t j = 0; j < paletteBytes; ++j)
        s.fadeCurrent[j] = int16_t(uint16_t(s.fadeCurrent[j]) + uint16_t(units * uint16_t(s.fadeDelta[j])));
    s.fadeSteps = uint8_t(s.fadeSteps - steps);
}

} // namespace

void setPalette6(const uint8_t* palette)
{
    for (uint32_t j = 0; j < paletteBytes; ++j)
        loadDacComponent(j, palette[j]);
    refreshVgaColours(0, 256);
}

void fadeSetup(const uint8_t* from, const uint8_t* to)
{
    for (uint32_t j = 0; j < paletteBytes; ++j) {
        const int8_t difference = int8_t(uint8_t(to[j] - from[j]));
        screenState.fadeCurrent[j] = int16_t(from[j] * 256);
        screenState.fadeDelta[j] = int16_t(4 * difference);
    }
}

void fadeStep1() { fadeStep(1); }
void fadeStep2() { fadeStep(2); }
void fadeStep4() { fadeStep(4); }
