// The finished soundtrack: its bytes, what libxmp makes of it, and measurements of one
// 44,100 Hz render shared by all tests of a process (levels, stereo, accents, sections, the
// ending). The render is made on first use, so the byte tests do not pay for it.
#include "tools/songgen/soundtrack.h"

#include "tools/songgen/composition.h"
#include "tools/songgen/song_render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int renderRate = 44100;

class Soundtrack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module_ = new std::vector<uint8_t>(composeSoundtrack()); }
    static bool rendered() {
        if (!render_) {
            render_ = new SongRender;
            std::string error;
            rendered_ = songRenderWithXmp(*module_, renderRate, *render_, error);
        }
        return rendered_;
    }
    static void TearDownTestSuite() {
        delete module_;
        delete render_;
    }

    // First frame of (order, row), or -1 if the row was never played.
    static int64_t rowFrame(int order, int row) {
        for (const SongRowStart& start : render_->rows) {
            if (start.order == order && start.row == row) return int64_t(start.frame);
        }
        return -1;
    }
    // Root mean square of both channels over [from, from + frames).
    static double rms(int64_t from, int64_t frames) {
        const auto& pcm = render_->pcm;
        double sum = 0;
        for (int64_t i = from * 2; i < (from + frames) * 2; ++i) sum += double(pcm[i]) * pcm[i];
        return std::sqrt(sum / double(frames * 2));
    }
    // Frames of a whole order: from its first row to the next order's.
    static int64_t orderFrames(int order) { return rowFrame(order + 1, 0) - rowFrame(order, 0); }
    // How sharply a row starts: the level of its first 30 ms over the level of the 30 ms before.
    static double onset(int order, int row) {
        const int64_t start = rowFrame(order, row);
        return rms(start, onsetWindow) / (rms(start - onsetWindow, onsetWindow) + 1.0);
    }
    static constexpr int64_t levelWindow = renderRate / 20;
    static constexpr int64_t onsetWindow = renderRate * 3 / 100;

    static std::vector<uint8_t>* module_;
    static SongRender* render_;
    static bool rendered_;
};

std::vector<uint8_t>* Soundtrack::module_ = nullptr;
SongRender* Soundtrack::render_ = nullptr;
bool Soundtrack::rendered_ = false;

TEST_F(Soundtrack, IsExactlyTheAssetStoreItemSize) {
    EXPECT_EQ(module_->size(), 281484u);
    EXPECT_EQ(std::string(module_->begin(), module_->begin() + 17), "Extended Module: ");
    EXPECT_EQ((*module_)[58] | ((*module_)[59] << 8), 0x0104);
}

TEST_F(Soundtrack, SameCodeGivesTheSameBytes) { EXPECT_EQ(composeSoundtrack(), *module_); }

TEST_F(Soundtrack, LibxmpLoadsItAsXm104WithThePatternsOfTheComposition) {
    ASSERT_TRUE(rendered());
    const std::string& format = render_->formatName;
    ASSERT_GE(format.size(), 7u);
    EXPECT_EQ(format.substr(format.size() - 7), "XM 1.04") << format;
    const SongScore score = composeSongScore();
    ASSERT_EQ(render_->orderCount, int(score.orders.size()));
    EXPECT_EQ(render_->orderCount, int(songOrderCount));
    ASSERT_EQ(render_->orderPatterns.size(), score.orders.size());
    std::vector<int> expectedOrders, expectedRows; // of every row the whole song plays, in turn
    for (size_t order = 0; order < score.orders.size(); ++order) {
        const int pattern = render_->orderPatterns[order];
        EXPECT_EQ(pattern, score.orders[order]);
        const int rows = score.patterns[score.orders[order]].rowCount;
        EXPECT_EQ(render_->patternRowCounts[pattern], rows) << "order " << order;
        for (int row = 0; row < rows; ++row) {
            expectedOrders.push_back(int(order));
            expectedRows.push_back(row);
        }
    }
    // The opening order is half a pattern long, so the first title follows the opening
    // animation (which ends on its row 31) at once; the others are whole.
    EXPECT_EQ(score.patterns[score.orders[0]].rowCount, 32);
    for (size_t order = 1; order < score.orders.size(); ++order) {
        EXPECT_EQ(score.patterns[score.orders[order]].rowCount, 64) << "order " << order;
    }
    // Every order is played, in sequence, every row of it once.
    ASSERT_EQ(render_->rows.size(), expectedRows.size());
    for (size_t i = 0; i < render_->rows.size(); ++i) {
        EXPECT_EQ(render_->rows[i].order, expectedOrders[i]) << "row played " << i;
        EXPECT_EQ(render_->rows[i].row, expectedRows[i]) << "row played " << i;
    }
}

TEST_F(Soundtrack, LastsBetweenThreeAndFourMinutes) {
    ASSERT_TRUE(rendered());
    const double seconds = double(render_->pcm.size() / 2) / renderRate;
    EXPECT_GE(seconds, 180.0);
    EXPECT_LE(seconds, 240.0);
    EXPECT_NEAR(render_->durationMs / 1000.0, seconds, 0.5);
}

TEST_F(Soundtrack, PeakStaysWellBelowFullScaleWithoutDcOffset) {
    ASSERT_TRUE(rendered());
    int peak = 0;
    double sumLeft = 0, sumRight = 0;
    for (size_t i = 0; i < render_->pcm.size(); i += 2) {
        peak = std::max({peak, std::abs(int(render_->pcm[i])), std::abs(int(render_->pcm[i + 1]))});
        sumLeft += render_->pcm[i];
        sumRight += render_->pcm[i + 1];
    }
    const double frames = double(render_->pcm.size() / 2);
    // 10 % of headroom: other players mix a few percent louder than libxmp.
    EXPECT_LT(peak, 29491);
    EXPECT_GT(peak, 16384) << "the song is mixed far too quietly";
    EXPECT_LT(std::fabs(sumLeft / frames), 0.001 * 32768);
    EXPECT_LT(std::fabs(sumRight / frames), 0.001 * 32768);
}

TEST_F(Soundtrack, IsStereo) {
    ASSERT_TRUE(rendered());
    double side = 0, mid = 0;
    for (size_t i = 0; i < render_->pcm.size(); i += 2) {
        const double left = render_->pcm[i], right = render_->pcm[i + 1];
        side += (left - right) * (left - right);
        mid += (left + right) * (left + right);
    }
    // The side signal is clearly present, yet well below the centre (a mix, not two songs).
    EXPECT_GT(side / mid, 0.02);
    EXPECT_LT(side / mid, 0.5);
}

// The intro's accent rows start louder than the rows around them, both in level (the first
// 50 ms of the row) and as an onset.
TEST_F(Soundtrack, IntroAccentRowsStandOutFromTheirNeighbours) {
    ASSERT_TRUE(rendered());
    auto level = [&](int order, int row) { return rms(rowFrame(order, row), levelWindow); };
    for (int order = 0; order < 4; ++order) {
        const int rows = render_->patternRowCounts[render_->orderPatterns[order]];
        for (int row : {8, 14, 20, 26, 31, 40, 46, 52, 58, 63}) {
            if (row >= rows) continue;
            double neighbourLevel = 0, neighbourOnset = 0;
            for (int neighbour : {row - 1, row + 1}) {
                if (neighbour >= rows) continue;
                neighbourLevel = std::max(neighbourLevel, level(order, neighbour));
                neighbourOnset = std::max(neighbourOnset, onset(order, neighbour));
            }
            EXPECT_GT(level(order, row), 1.15 * neighbourLevel) << "order " << order << " row " << row;
            EXPECT_GT(onset(order, row), 1.4 * neighbourOnset) << "order " << order << " row " << row;
        }
    }
}

// Every row of the strobe runs of the build-up, and the flash and credit-card rows of order 14,
// starts a hit of its own: a clear onset, louder than the order's groove around rows 16 to 31.
TEST_F(Soundtrack, StrobeAndFlashRowsHit) {
    ASSERT_TRUE(rendered());
    struct Hits {
        int order;
        std::vector<int> rows;
    };
    const Hits runs[] = {{4, {54, 55, 56, 57}}, {5, {59, 60, 61, 62}}, {6, {59, 60, 61, 62}}, {14, {55, 56, 57, 59}}};
    for (const Hits& run : runs) {
        const int64_t middle = rowFrame(run.order, 16);
        const double background = rms(middle, rowFrame(run.order, 32) - middle);
        for (int row : run.rows) {
            EXPECT_GT(onset(run.order, row), 1.3) << "order " << run.order << " row " << row;
            EXPECT_GT(rms(rowFrame(run.order, row), levelWindow), background) << "order " << run.order << " row " << row;
        }
    }
}

// Sections differ in weight: the intro is quieter than the flights, the calm sections lie between.
TEST_F(Soundtrack, SectionsHaveTheirOwnLevels) {
    ASSERT_TRUE(rendered());
    auto orderLevel = [&](int order) { return rms(rowFrame(order, 0), orderFrames(order)); };
    const double intro = orderLevel(0), firstFlight = orderLevel(8), cloud = orderLevel(12);
    const double secondFlight = orderLevel(15), spin = orderLevel(17), lastFlight = orderLevel(20);
    EXPECT_GT(firstFlight, 1.6 * intro);
    EXPECT_GT(firstFlight, 1.15 * cloud);
    EXPECT_GT(secondFlight, 1.15 * spin);
    EXPECT_GT(lastFlight, 1.15 * spin);
    EXPECT_GT(cloud, 1.3 * intro);
}

// The ending carries the closing picture: still sounding five seconds after order 23 starts,
// then dying away to near silence before the song ends.
TEST_F(Soundtrack, EndingRingsForSecondsThenResolvesToSilence) {
    ASSERT_TRUE(rendered());
    const int64_t start = rowFrame(23, 0);
    const int64_t second = renderRate;
    const double opening = rms(start, second);
    EXPECT_GT(opening, 1500.0);
    EXPECT_GT(rms(start + 5 * second, second / 2), opening / 30);
    const int64_t end = int64_t(render_->pcm.size() / 2);
    EXPECT_LT(rms(end - second, second), 50.0);
}

} // namespace
