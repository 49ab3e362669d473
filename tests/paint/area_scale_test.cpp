// area_scale_test.cpp -- the preview's smoothing against the exact mean of the covered area.
#include "render/paint/area_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Sizes {
    uint32_t sourceWidth, sourceHeight, targetWidth, targetHeight;
};

std::vector<uint32_t> randomPicture(uint32_t width, uint32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> picture(size_t(width) * height);
    for (uint32_t& pixel : picture)
        pixel = random(); // the top byte too: it must not leak into the result
    return picture;
}

// How much of source pixel i (in units of 1 / targetLength source pixels) target pixel t covers.
double overlap(uint32_t i, uint32_t t, uint32_t sourceLength, uint32_t targetLength)
{
    const double from = std::fmax(double(i) * targetLength, double(t) * sourceLength);
    const double to = std::fmin(double(i + 1) * targetLength, double(t + 1) * sourceLength);
    return to > from ? to - from : 0.0;
}

// The exact mean of one channel over the area target pixel (x, y) covers.
double exactMean(const std::vector<uint32_t>& source, const Sizes& s, uint32_t x, uint32_t y, int shift)
{
    double sum = 0;
    for (uint32_t j = 0; j < s.sourceHeight; ++j) {
        const double down = overlap(j, y, s.sourceHeight, s.targetHeight);
        if (down == 0)
            continue;
        for (uint32_t i = 0; i < s.sourceWidth; ++i)
            sum += down * overlap(i, x, s.sourceWidth, s.targetWidth) *
                   double((source[size_t(j) * s.sourceWidth + i] >> shift) & 0xFF);
    }
    return sum / (double(s.sourceWidth) * s.sourceHeight);
}

std::vector<uint32_t> scaled(const std::vector<uint32_t>& source, const Sizes& s)
{
    AreaScaler scaler;
    EXPECT_TRUE(prepareAreaScaler(scaler, s.sourceWidth, s.sourceHeight, s.targetWidth, s.targetHeight));
    std::vector<uint32_t> target(size_t(s.targetWidth) * s.targetHeight, 0xDEADBEEF);
    areaScale(scaler, source.data(), target.data());
    return target;
}

const Sizes kSizes[] = {
    {64, 48, 32, 24},  // halving, as a 640 x 480 recording in its 320 x 240 window
    {30, 20, 7, 5},    // shrinking by uneven ratios
    {17, 13, 16, 12},  // barely smaller: most target pixels straddle two source pixels
    {5, 4, 13, 11},    // enlarging
    {9, 7, 4, 14},     // narrower and taller
    {40, 1, 3, 1},     // a single row
    {1, 1, 6, 3},      // one pixel everywhere
};

TEST(AreaScale, EveryPixelIsWithinTwoLevelsOfTheExactMeanOfItsArea)
{
    uint32_t seed = 1;
    for (const Sizes& s : kSizes) {
        SCOPED_TRACE(testing::Message() << s.sourceWidth << "x" << s.sourceHeight << " to " << s.targetWidth << "x"
                                        << s.targetHeight);
        const std::vector<uint32_t> source = randomPicture(s.sourceWidth, s.sourceHeight, seed++);
        const std::vector<uint32_t> target = scaled(source, s);
        for (uint32_t y = 0; y < s.targetHeight; ++y)
            for (uint32_t x = 0; x < s.targetWidth; ++x) {
                const uint32_t pixel = target[size_t(y) * s.targetWidth + x];
                ASSERT_EQ(pixel >> 24, 0u) << "at " << x << "," << y;
                for (int shift : {0, 8, 16})
                    ASSERT_LE(std::fabs(double((pixel >> shift) & 0xFF) - exactMean(source, s, x, y, shift)), 2.0)
                        << "channel at bit " << shift << ", pixel " << x << "," << y;
            }
    }
}

TEST(AreaScale, FlatColoursStayExactAndEqualSizesCopy)
{
    for (const Sizes& s : kSizes) {
        const std::vector<uint32_t> flat(size_t(s.sourceWidth) * s.sourceHeight, 0xFFC07F01);
        for (uint32_t pixel : scaled(flat, s))
            ASSERT_EQ(pixel, 0x00C07F01u);
    }
    const Sizes same = {23, 9, 23, 9};
    const std::vector<uint32_t> source = randomPicture(23, 9, 7);
    const std::vector<uint32_t> target = scaled(source, same);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(target[i], source[i] & 0xFFFFFF) << "pixel " << i;
}

TEST(AreaScale, WholeMultiplesRepeatPixelsAndHalvingAveragesPairs)
{
    const std::vector<uint32_t> two = {0x000000FF, 0x00FF0000};
    EXPECT_EQ(scaled(two, {2, 1, 4, 2}),
              (std::vector<uint32_t>{0xFF, 0xFF, 0xFF0000, 0xFF0000, 0xFF, 0xFF, 0xFF0000, 0xFF0000}));
    // Pairs of columns, then pairs of rows: 10 and 30 make 20; 20 and 40 make 30.
    const std::vector<uint32_t> four = {0x0A0A0A, 0x1E1E1E, 0x141414, 0x282828};
    EXPECT_EQ(scaled(four, {4, 1, 2, 1}), (std::vector<uint32_t>{0x141414, 0x1E1E1E}));
    EXPECT_EQ(scaled(four, {2, 2, 1, 1}), (std::vector<uint32_t>{0x191919})); // (10 + 30 + 20 + 40) / 4
}

TEST(AreaScale, RefusesEmptyAndOversizedPicturesAndTakesNewSizes)
{
    AreaScaler scaler;
    EXPECT_FALSE(prepareAreaScaler(scaler, 0, 10, 10, 10));
    EXPECT_FALSE(prepareAreaScaler(scaler, 10, 10, 10, 0));
    EXPECT_FALSE(prepareAreaScaler(scaler, 16385, 10, 10, 10));
    EXPECT_TRUE(prepareAreaScaler(scaler, 16384, 1, 1, 1));

    // One scaler through two pairs of sizes and back gives what fresh ones give.
    const std::vector<uint32_t> a = randomPicture(30, 20, 11), b = randomPicture(5, 4, 12);
    std::vector<uint32_t> out(13 * 11);
    for (const auto& [source, sizes] : {std::pair{&a, Sizes{30, 20, 7, 5}}, std::pair{&b, Sizes{5, 4, 13, 11}},
                                        std::pair{&a, Sizes{30, 20, 7, 5}}}) {
        ASSERT_TRUE(prepareAreaScaler(scaler, sizes.sourceWidth, sizes.sourceHeight, sizes.targetWidth,
                                      sizes.targetHeight));
        areaScale(scaler, source->data(), out.data());
        const std::vector<uint32_t> fresh = scaled(*source, sizes);
        EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), out.begin()));
    }
}

} // namespace
