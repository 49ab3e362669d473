// screen.cpp -- showing and clearing the back buffer, centred pictures and the step clock.
#include "demo/screen/screen.h"

#include "demo/frame/pacing.h"

#include <cstring>

// Frames are built in this buffer and copied whole to the emulated screen, so drawing in progress
// does not show. The step clock turns elapsed demo time into whole steps for the effects.
uint8_t backBuffer[backBufferRows * kVgaWidth];

void showBackBuffer()
{
    std::memcpy(vgaFrame.pixels, backBuffer, kVgaPixelBytes);
}

void clearScreen()
{
    std::memset(vgaFrame.pixels, 0, kVgaPixelBytes);
}

void clearBackBuffer()
{
    std::memset(backBuffer, 0, kVgaPixelBytes);
}

void clearAndShow()
{
    clearBackBuffer();
    showBackBuffer();
    idleSlice();
    waitRetrace();
}

void clearAndShowTwice()
{
    clearBackBuffer();
    showBackBuffer();
    waitRetrace();
    waitRetrace();
}

void presentAndWait()
{
    showBackBuffer();
    idleSlice();
    waitRetrace();
    // Counted after the wait, so the time spent waiting is included.
    screenState.framesElapsed = stepsSince(14);
}

// The picture must fit 320 x 200, as nothing is clipped.
void blitCentred(const uint8_t* picture, uint32_t width, uint32_t height)
{
    clearBackBuffer();
    const uint32_t top = kVgaHeight / 2 - height / 2;
    const uint32_t left = kVgaWidth / 2 - width / 2;
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(backBuffer + (top + row) * kVgaWidth + left, picture + row * width, width);
}

uint32_t stepsSince(uint32_t periodMs)
{
    const uint32_t now = runTimeMs();
    const uint32_t elapsed = now - screenState.stepLast; // unsigned: the clock wraps
    // With 45 ms elapsed and a period of 14, returns 3 and leaves 3 ms for the next call.
    screenState.stepLast = now - elapsed % periodMs;
    return elapsed / periodMs;
}

void resetFrameSteps()
{
    const uint32_t now = runTimeMs();
    screenState.animationLast = now;
    screenState.stepLast = now;
    // fadeStep does nothing at 0, so one pending step lets the first frame show.
    screenState.framesElapsed = 1;
}
