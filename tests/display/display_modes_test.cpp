// display_modes_test.cpp -- the mode list, the dialog's three choice lists and the zoom limits.
#include "app/display_modes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the display mode list, the choices drawn from it and the zoom steps. A list is started
// with a minimum size, given the current mode, then offered the driver's modes one by one;
// collectModeChoices() reads the finished list and narrows it from resolution to depth to refresh
// rate. Several tests share one typical list, so their expected counts and indices depend on the
// order of its entries. The zoom tests need no list.
std::vector<std::string> texts(const ModeChoice* choices, uint32_t count)
{
    std::vector<std::string> result;
    for (uint32_t i = 0; i < count; ++i)
        result.push_back(choices[i].text);
    return result;
}

// A 1920 x 1080, 32-bit, 60 Hz desktop and a typical driver list behind it.
void fillTypicalList(DisplayModeList& list)
{
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(beginDisplayModeList(list, 320, 200));
    addCurrentDisplayMode(list, {1920, 1080, 32, 60});
    const DisplayMode driverModes[] = {
        {320, 200, 8, 70},    // too shallow
        {320, 200, 32, 70},
        {640, 480, 16, 60},
        {640, 480, 32, 60},
        {640, 480, 32, 75},
        {640, 480, 16, 75},
        {320, 180, 32, 60},   // too low
        {1920, 1080, 32, 50},
        {1920, 1080, 32, 60}, // the current mode again
    };
    // Seven of the nine offers are kept, at indices 1 to 7 behind the current mode: 320x200, four
    // of 640x480, then 1920x1080 at 50 and at 60 Hz.
    for (const DisplayMode& mode : driverModes)
        offerDisplayMode(list, mode);
}

TEST(DisplayModeList, TheCurrentModeComesFirstAndIsSelectedWhateverItsSize)
{
    auto list = std::make_unique<DisplayModeList>();
    ASSERT_TRUE(beginDisplayModeList(*list, 320, 200));
    // Below both the minimum size and 16 bits, yet kept: the current mode skips the filter that
    // offered modes pass through.
    addCurrentDisplayMode(*list, {300, 150, 8, 0});
    // True does not mean the mode was stored, as the count of 1 below shows; it means the list can
    // take further offers.
    EXPECT_TRUE(offerDisplayMode(*list, {300, 150, 8, 0})); // the same mode from the driver's list is filtered
    ASSERT_EQ(list->displayModeCount, 1u);
    EXPECT_EQ(list->displayModes[0].width, 300u);
    EXPECT_EQ(list->selectedMode.bitsPerPixel, 8u);
}

TEST(DisplayModeList, KeepsModesOfTheMinimumSizeAndSixteenBitsOrMoreWithRepeats)
{
    auto list = std::make_unique<DisplayModeList>();
    fillTypicalList(*list);
    ASSERT_EQ(list->displayModeCount, 8u);
    EXPECT_EQ(list->displayModes[1].width, 320u);
    EXPECT_EQ(list->displayModes[1].bitsPerPixel, 32u);
    EXPECT_EQ(list->displayModes[7].refreshHz, 60u); // duplicates stay in the list
}

TEST(DisplayModeList, RefusesSizesOfZeroOrAbove4096AndKeepsTheOldList)
{
    auto list = std::make_unique<DisplayModeList>();
    fillTypicalList(*list);
    // One step outside the range 1 to 4096 on either side, for the width and the height in turn.
    const uint32_t bad[][2] = {{0, 200}, {320, 0}, {4097, 200}, {320, 4097}};
    for (const auto& size : bad) {
        EXPECT_FALSE(beginDisplayModeList(*list, size[0], size[1]));
        EXPECT_EQ(list->displayModeCount, 8u);
        EXPECT_EQ(list->minModeWidth, 320u);
    }
    // An accepted start, unlike a refused one, empties the list and clears the selected mode.
    EXPECT_TRUE(beginDisplayModeList(*list, 4096, 4096));
    EXPECT_EQ(list->displayModeCount, 0u);
    EXPECT_EQ(list->selectedMode.width, 0u);
}

TEST(DisplayModeList, StopsAt512ModesCountingTheCurrentOne)
{
    auto list = std::make_unique<DisplayModeList>();
    ASSERT_TRUE(beginDisplayModeList(*list, 320, 200));
    addCurrentDisplayMode(*list, {1024, 768, 32, 60});
    uint32_t offered = 0;
    // Each offer has its own width, so the last entry can be traced to the offer that filled it.
    while (offerDisplayMode(*list, {640 + offered, 480, 32, 60}))
        ++offered;
    // The current mode and 510 offers make 511 entries. The next offer is stored as entry 512 but
    // answers false, because the list is now full; that is why its width, 640 + 510, is found at
    // index 511.
    EXPECT_EQ(offered, 510u); // the 511th offer filled the list
    EXPECT_EQ(list->displayModeCount, kMaxDisplayModes);
    EXPECT_FALSE(offerDisplayMode(*list, {800, 600, 32, 60}));
    EXPECT_EQ(list->displayModeCount, kMaxDisplayModes);
    EXPECT_EQ(list->displayModes[0].width, 1024u);
    EXPECT_EQ(list->displayModes[511].width, 640u + 510u);
}

TEST(ModeChoices, EachResolutionOnceInListOrderWithItsFirstMode)
{
    auto list = std::make_unique<DisplayModeList>();
    fillTypicalList(*list);
    // One slot for each mode a full list can hold, enough even when no two modes share a
    // resolution.
    ModeChoice choices[kMaxDisplayModes];
    const uint32_t count = collectModeChoices(*list, ResolutionChoices, {}, choices);
    EXPECT_EQ(texts(choices, count), (std::vector<std::string>{"1920x1080", "320x200", "640x480"}));
    EXPECT_EQ(choices[0].value, 0u);
    // For resolutions the value is an index into displayModes, here the 16-bit, 60 Hz entry; for
    // depths and rates it is the number itself.
    EXPECT_EQ(choices[2].value, 2u); // the first 640 x 480 entry
}

TEST(ModeChoices, DepthsFollowTheResolutionAndRatesTheDepth)
{
    auto list = std::make_unique<DisplayModeList>();
    fillTypicalList(*list);
    ModeChoice choices[kMaxDisplayModes];
    // Only the width and height narrow the depths; the zeros stand for fields not chosen yet. The
    // four 640x480 entries have depths 16, 32, 32 and 16, which leaves two choices.
    uint32_t count = collectModeChoices(*list, DepthChoices, {640, 480, 0, 0}, choices);
    EXPECT_EQ(texts(choices, count), (std::vector<std::string>{"16 bit", "32 bit"}));
    EXPECT_EQ(choices[1].value, 32u);
    count = collectModeChoices(*list, RateChoices, {640, 480, 32, 0}, choices);
    EXPECT_EQ(texts(choices, count), (std::vector<std::string>{"60 Hz", "75 Hz"}));
    EXPECT_EQ(choices[1].value, 75u);
    count = collectModeChoices(*list, RateChoices, {1920, 1080, 32, 0}, choices);
    // List order, not sorted: the current mode's 60 Hz comes first, and the driver's repeat of it
    // adds nothing.
    EXPECT_EQ(texts(choices, count), (std::vector<std::string>{"60 Hz", "50 Hz"}));
    count = collectModeChoices(*list, DepthChoices, {800, 600, 0, 0}, choices);
    // A resolution that is not in the list gives no choices.
    EXPECT_EQ(count, 0u);
}

TEST(ModeChoices, TextsOfTheSelectedMode)
{
    char text[24];
    const DisplayMode mode = {1920, 1080, 32, 60};
    modeChoiceText(ResolutionChoices, mode, text);
    EXPECT_STREQ(text, "1920x1080");
    modeChoiceText(DepthChoices, mode, text);
    EXPECT_STREQ(text, "32 bit");
    modeChoiceText(RateChoices, mode, text);
    EXPECT_STREQ(text, "60 Hz");
}

TEST(Zoom, LimitsAt1920By1080)
{
    // Page Up ten times: the 320-wide picture fits six times across.
    uint32_t zoomX = 1;
    for (int i = 0; i < 10; ++i)
        zoomX = stepZoom(zoomX, true, 1920, 320);
    // The limit is the whole number of pictures that fit: 1920 / 320 = 6, and the remaining steps
    // stay there.
    EXPECT_EQ(zoomX, 6u);
    // Home ten times at 4:3 (240 rows shown): four times down the screen; 5 without 4:3.
    uint32_t zoomY = 1, zoomYPlain = 1;
    for (int i = 0; i < 10; ++i) {
        zoomY = stepZoom(zoomY, true, 1080, 240);
        zoomYPlain = stepZoom(zoomYPlain, true, 1080, 200);
    }
    // 1080 / 240 = 4.5 and 1080 / 200 = 5.4 are both rounded down, so the picture never outgrows
    // the screen.
    EXPECT_EQ(zoomY, 4u);
    EXPECT_EQ(zoomYPlain, 5u);
    // Page Down and End never go below 1.
    for (int i = 0; i < 10; ++i) {
        zoomX = stepZoom(zoomX, false, 1920, 320);
        zoomY = stepZoom(zoomY, false, 1080, 240);
    }
    EXPECT_EQ(zoomX, 1u);
    EXPECT_EQ(zoomY, 1u);
}

TEST(Zoom, ASmallClientStillAllowsOneAndAShrunkClientLowersTheZoom)
{
    // 200 / 320 rounds down to 0, but the limit is held at 1 or more.
    EXPECT_EQ(stepZoom(1, true, 200, 320), 1u);
    EXPECT_EQ(stepZoom(6, true, 640, 320), 2u);  // zoom kept from a larger display
    // Stepping down from 6 gives 2, not 5, because the result is also held to the new limit, 640 /
    // 320.
    EXPECT_EQ(stepZoom(6, false, 640, 320), 2u);
}

} // namespace
