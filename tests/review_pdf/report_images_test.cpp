#include <gtest/gtest.h>

#include <cmath>

#include "review/pdf/report_images.h"

namespace korvex {
namespace {

using namespace pdf;

Shot scored(double decimal, double x = 0, double y = -5) {
    return Shot{
        .x = x, .y = y, .score = static_cast<int>(std::floor(decimal)), .decimalScore = decimal};
}

Series seriesOf(std::vector<Shot> shots) {
    Series s;
    s.shots = std::move(shots);
    return s;
}

bool near(QColor a, QRgb b, int tolerance = 40) {
    return std::abs(a.red() - qRed(b)) <= tolerance &&
           std::abs(a.green() - qGreen(b)) <= tolerance &&
           std::abs(a.blue() - qBlue(b)) <= tolerance;
}

// Whether any pixel of the rectangle is close to the colour.
bool anyNear(const QImage& image, QRect rect, QRgb colour, int tolerance = 40) {
    rect = rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (near(image.pixelColor(x, y), colour, tolerance))
                return true;
    return false;
}

double plotY(double fraction) {
    return kPlotBottom - (kPlotBottom - kPlotTop) * fraction;
}

TEST(ScoreGraphBand, PadsTheRangeAndGivesEqualScoresOneRingInside0To10_9) {
    const struct {
        std::vector<double> scores;
        double bottom;
        double top;
    } cases[] = {
        {{9.0, 10.9}, 8.715, 10.9},  // pad 0.285
        {{10.4}, 9.9, 10.9},         // one shot: one ring around it
        {{10.4, 10.4, 10.4}, 9.9, 10.9},
        {{10.9, 10.9}, 9.9, 10.9},  // at the top: the ring stays below 10.9
        {{0.0, 0.0}, 0.0, 1.0},     // at the bottom: the ring stays above 0
        {{12.0, 12.0}, 9.9, 10.9},  // stored above 10.9: clamped
    };
    for (const auto& c : cases) {
        std::vector<Shot> shots;
        for (double s : c.scores)
            shots.push_back(scored(s));
        const ScoreBand band = scoreGraphBand(shots);
        EXPECT_NEAR(band.bottom, c.bottom, 1e-9) << c.scores.front();
        EXPECT_NEAR(band.top, c.top, 1e-9) << c.scores.front();
        EXPECT_GT(band.top - band.bottom, 0.5);
    }
}

TEST(ProgressionGraphs, NoShotsGiveNoImage) {
    EXPECT_TRUE(renderScoreProgressionGraph({}, {}).isNull());
    EXPECT_TRUE(renderClockProgressionGraph({}, {}).isNull());
    EXPECT_TRUE(renderHeatmapImage({}, TargetType::airRifle, std::nullopt).isNull());
    EXPECT_TRUE(renderClockRadarImage({}, 0).isNull());
}

TEST(ProgressionGraphs, OneShotIsADotOnTheAxisInsideTheBandWithTheMeanLabelInside) {
    const std::vector<Shot> shots = {scored(10.4)};
    const QImage image = renderScoreProgressionGraph(shots, {seriesOf(shots)});
    ASSERT_EQ(image.size(), QSize(kGraphWidth, kGraphHeight));
    // Band 9.9..10.9: 10.4 sits half-way up the plot, on the y axis.
    const int y = static_cast<int>(std::lround(plotY(0.5)));
    EXPECT_TRUE(anyNear(image, QRect(kPlotLeft + 1, y - 1, 2, 3), 0x3B82F6));
    // The "Avg 10.4" label lies inside the image, right-aligned at the plot's end above the line.
    EXPECT_TRUE(anyNear(image, QRect(kPlotRight - 60, y - 13, 58, 9), 0x3B82F6, 60));
    EXPECT_FALSE(anyNear(
        image, QRect(kPlotRight + 1, 0, kGraphWidth - kPlotRight - 1, kGraphHeight), 0x3B82F6, 60));
}

// The line and its "Avg" label stand at the review's average: one decimal, halves up from the
// exact sum (621.0 over 60 shots is 10.35, whose double lies just below).
TEST(ProgressionGraphs, TheAverageRoundsHalfUpFromTheExactSum) {
    const struct {
        std::vector<std::pair<int, double>> runs;  // shots, decimal score
        double average;
    } cases[] = {
        {{{30, 10.3}, {30, 10.4}}, 10.4},
        {{{1, 9.4}, {1, 9.5}}, 9.5},
        {{{3, 10.9}}, 10.9},
        {{}, 0.0},
    };
    for (const auto& c : cases) {
        std::vector<Shot> shots;
        for (const auto& [count, decimal] : c.runs)
            for (int i = 0; i < count; ++i)
                shots.push_back(scored(decimal));
        EXPECT_EQ(scoreGraphAverage(shots), c.average) << shots.size();
    }
}

TEST(ProgressionGraphs, ScoresOutsideTheScaleAreDrawnAtTheEdgesOfThePlot) {
    const std::vector<Shot> shots = {scored(9.0), scored(13.5), scored(-2.0), scored(10.0)};
    const QImage image = renderScoreProgressionGraph(shots, {seriesOf(shots)});
    ASSERT_FALSE(image.isNull());
    // Second shot (t = 1/3) clamped to the top of the plot, third (t = 2/3) to the bottom.
    const int x1 = static_cast<int>(kPlotLeft + (kPlotRight - kPlotLeft) / 3.0);
    const int x2 = static_cast<int>(kPlotLeft + (kPlotRight - kPlotLeft) * 2.0 / 3.0);
    EXPECT_TRUE(anyNear(image, QRect(x1 - 2, static_cast<int>(kPlotTop) - 2, 5, 5), 0x3B82F6));
    EXPECT_TRUE(anyNear(image, QRect(x2 - 2, static_cast<int>(kPlotBottom) - 3, 5, 5), 0x3B82F6));
}

TEST(ProgressionGraphs, ClockGraphMarksSeriesBoundariesAndPlotsHours) {
    // Two series of 10 shots, all at 3 o'clock: the series line at t = 10/20, the dots on the
    // hour-3 gridline.
    std::vector<Shot> first(10, scored(10.0, 5, 0));
    std::vector<Shot> second(10, scored(10.0, 5, 0));
    std::vector<Shot> all = first;
    all.insert(all.end(), second.begin(), second.end());
    const QImage image = renderClockProgressionGraph(all, {seriesOf(first), seriesOf(second)});
    ASSERT_EQ(image.size(), QSize(kGraphWidth, kGraphHeight));
    const int seriesX = static_cast<int>(kPlotLeft + (kPlotRight - kPlotLeft) * 0.5);
    // A light grey line (antialiased on white), and nothing away from it at that height.
    auto greyish = [&](int x) {
        const QColor c = image.pixelColor(x, 27);
        return c.red() < 245 && std::abs(c.red() - c.blue()) < 12;
    };
    EXPECT_TRUE(greyish(seriesX) || greyish(seriesX - 1) || greyish(seriesX + 1));
    EXPECT_FALSE(greyish(seriesX - 100));
    const int hour3 = static_cast<int>(std::lround(plotY(3.0 / 12)));
    EXPECT_TRUE(anyNear(image, QRect(static_cast<int>(kPlotRight) - 2, hour3 - 1, 3, 3), 0x0F766E));
    EXPECT_FALSE(anyNear(image, QRect(400, plotY(6.0 / 12) - 2, 5, 5), 0x0F766E));
}

TEST(ClockRadar, AllShotsAtThreeDrawALineToTheRightWithDotsAtTheCentre) {
    std::array<int, 13> counts{};
    counts[3] = 7;
    const QImage image = renderClockRadarImage(counts, 7);
    ASSERT_EQ(image.size(), QSize(500, 500));
    EXPECT_TRUE(anyNear(image, QRect(468, 248, 4, 4), 0x3B82F6));  // hour 3 at radius 220
    EXPECT_TRUE(anyNear(image, QRect(248, 248, 4, 4), 0x3B82F6));  // the other hours at the centre
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);                // no background
}

TEST(Heatmap, DrawsTheFaceWithRedDotsOverIt) {
    const std::vector<Shot> shots = {scored(10.0, 0.5, 0.5), scored(10.0, -0.5, 0.2)};
    const QImage image = renderHeatmapImage(shots, TargetType::airRifle, std::nullopt);
    ASSERT_EQ(image.size(), QSize(500, 500));
    const QColor centre = image.pixelColor(250, 250);
    EXPECT_GT(centre.red(), centre.blue() + 60);  // red over the black centre
}

}  // namespace
}  // namespace korvex
