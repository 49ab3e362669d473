// crt_settings.cpp -- the settings record and what the renderer derives from it.
#include "render/settings/crt_settings.h"

CrtSettings crtSettings;

void applyCrtSettings()
{
    // A scanline peak above full brightness would clip; trim the amplitude, not the average.
    const uint32_t headroom = 1000 - crtSettings.ScanlineBrightnessPermille;
    if (crtSettings.ScanlineContrastPermille > headroom)
        crtSettings.ScanlineContrastPermille = headroom;
}
