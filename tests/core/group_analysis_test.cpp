/*
 * Checks the figures computed from a group of shots: mean point, enclosing circle, group size,
 * mean radius, extents and clock positions. Misses are the recurring theme: the group figures
 * leave them out by default, while the clock histogram counts them. The helpers at the top build
 * scoring shots and misses with real coordinates, so a miss that slips into a figure shifts it
 * visibly. Groups with no scoring shot must give zeros.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/analysis/group_analysis.h"

using namespace korvex;

namespace {

// The default score makes a scoring shot, for tests where just the position matters.
Shot shotAt(double x, double y, int score = 9) {
    return Shot{.x = x, .y = y, .score = score, .decimalScore = static_cast<double>(score)};
}

Shot missAt(double x, double y) {
    return Shot{.x = x, .y = y, .score = 0, .miss = true};
}

}  // namespace

TEST(GroupAnalysisTest, MeanPointOfImpactCountsScoringShotsOnly) {
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        double x, y;
    } cases[] = {
        {"empty", {}, 0, 0},
        {"only misses", {missAt(50, 50), missAt(-20, 10)}, 0, 0},
        {"one", {shotAt(1.5, -2)}, 1.5, -2},
        {"miss left out", {shotAt(0, 0), shotAt(4, 2), missAt(100, 100)}, 2, 1},
        {"score 1 counts", {shotAt(0, 0, 1), shotAt(2, 2, 10)}, 1, 1},
    };
    for (const auto& c : cases) {
        const QPointF mpi = GroupAnalysis::calculateMPI(c.shots);
        EXPECT_DOUBLE_EQ(mpi.x(), c.x) << c.name;
        EXPECT_DOUBLE_EQ(mpi.y(), c.y) << c.name;
    }
}

TEST(GroupAnalysisTest, EnclosingCircleAndGroupSize) {
    const std::vector<Shot> misses = {missAt(0, 0), missAt(6, 8)};
    MECResult c = GroupAnalysis::calculateMEC(misses);
    EXPECT_EQ(c.centerX, 0);
    EXPECT_EQ(c.centerY, 0);
    EXPECT_EQ(c.radius, 0);
    // Passing false keeps the misses in. The circle on (0, 0) and (6, 8) then has centre (3, 4)
    // and radius 5, and the group size is its diameter, 10.
    c = GroupAnalysis::calculateMEC(misses, false);
    EXPECT_DOUBLE_EQ(c.centerX, 3);
    EXPECT_DOUBLE_EQ(c.centerY, 4);
    EXPECT_DOUBLE_EQ(c.radius, 5);
    EXPECT_DOUBLE_EQ(GroupAnalysis::calculateGroupSize(misses, false), 10);
    EXPECT_EQ(GroupAnalysis::calculateGroupSize(misses), 0);

    const std::vector<Shot> pair = {shotAt(0, 0), shotAt(6, 8)};
    EXPECT_DOUBLE_EQ(GroupAnalysis::calculateGroupSize(pair), 10);

    const std::vector<Shot> line = {shotAt(0, 0), shotAt(1, 0), shotAt(5, 0)};
    c = GroupAnalysis::calculateMEC(line);
    EXPECT_DOUBLE_EQ(c.centerX, 2.5);
    EXPECT_DOUBLE_EQ(c.centerY, 0);
    EXPECT_DOUBLE_EQ(c.radius, 2.5);

    // Two shots of which one is a miss: one point remains when filtering.
    const std::vector<Shot> withMiss = {shotAt(1, 1), missAt(40, 40)};
    EXPECT_EQ(GroupAnalysis::calculateGroupSize(withMiss), 0);
    // The two points are 39√2 apart, about 55, so the result passes 50 only if the miss is
    // counted.
    EXPECT_GT(GroupAnalysis::calculateGroupSize(withMiss, false), 50);
    // Fewer than two shots before filtering.
    EXPECT_EQ(GroupAnalysis::calculateGroupSize({shotAt(3, 3)}), 0);
    EXPECT_EQ(GroupAnalysis::calculateGroupSize({}), 0);
}

TEST(GroupAnalysisTest, MeanRadiusAndDimensions) {
    // A square of side 2 round (1, 1) and a miss far away.
    const std::vector<Shot> square = {shotAt(0, 0), shotAt(2, 0), shotAt(2, 2), shotAt(0, 2),
                                      missAt(90, -90)};
    // Distances are taken from the mean point (1, 1), which is √2 from each corner. Counting the
    // miss would move that mean as well as add a long distance.
    EXPECT_DOUBLE_EQ(GroupAnalysis::calculateMeanRadius(square), std::sqrt(2.0));
    GroupDimensions d = GroupAnalysis::calculateGroupDimensions(square);
    EXPECT_DOUBLE_EQ(d.width, 2);
    EXPECT_DOUBLE_EQ(d.height, 2);

    // Width and height come from different pairs of shots: x runs from -3 to 4, y from -6 to 5.
    const std::vector<Shot> spread = {shotAt(-3, 1), shotAt(4, -6), shotAt(1, 5)};
    d = GroupAnalysis::calculateGroupDimensions(spread);
    EXPECT_DOUBLE_EQ(d.width, 7);
    EXPECT_DOUBLE_EQ(d.height, 11);

    for (const auto& none : {std::vector<Shot>{}, std::vector<Shot>{missAt(1, 2)}}) {
        EXPECT_EQ(GroupAnalysis::calculateMeanRadius(none), 0);
        d = GroupAnalysis::calculateGroupDimensions(none);
        EXPECT_EQ(d.width, 0);
        EXPECT_EQ(d.height, 0);
    }
}

TEST(GroupStatisticsTest, FiguresOfAGroup) {
    const GroupStatistics one({shotAt(2, -3)});
    EXPECT_DOUBLE_EQ(one.meanX(), 2);
    EXPECT_DOUBLE_EQ(one.meanY(), -3);
    EXPECT_DOUBLE_EQ(one.mecCenterX(), 2);
    EXPECT_DOUBLE_EQ(one.mecCenterY(), -3);
    EXPECT_EQ(one.meanRadius(), 0);
    EXPECT_EQ(one.mecRadius(), 0);
    EXPECT_EQ(one.groupSize(), 0);
    EXPECT_EQ(one.shots().size(), 1u);

    // A right triangle keeps the two centres apart: the mean is (4/3, 1), while the circle sits on
    // the long side from (4, 0) to (0, 3), with centre (2, 1.5) and radius 2.5.
    const GroupStatistics group({shotAt(0, 0), shotAt(4, 0), shotAt(0, 3), missAt(-50, 0)});
    EXPECT_DOUBLE_EQ(group.meanX(), 4.0 / 3);
    EXPECT_DOUBLE_EQ(group.meanY(), 1);
    EXPECT_DOUBLE_EQ(group.mecCenterX(), 2);
    EXPECT_DOUBLE_EQ(group.mecCenterY(), 1.5);
    EXPECT_DOUBLE_EQ(group.mecRadius(), 2.5);
    EXPECT_DOUBLE_EQ(group.groupSize(), 5);
    // shots() still holds the miss that the figures leave out.
    EXPECT_EQ(group.shots().size(), 4u);

    for (const auto& none : {std::vector<Shot>{}, std::vector<Shot>{missAt(7, 7)}}) {
        const GroupStatistics s(none);
        EXPECT_EQ(s.meanX(), 0);
        EXPECT_EQ(s.meanY(), 0);
        EXPECT_EQ(s.meanRadius(), 0);
        EXPECT_EQ(s.groupSize(), 0);
        EXPECT_EQ(s.mecCenterX(), 0);
        EXPECT_EQ(s.mecRadius(), 0);
    }
}

TEST(ClockPositionTest, HoursAroundTheTarget) {
    // y grows downwards: (0, -10) lies above the centre.
    auto clockwiseFromUp = [](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return ClockPositionAnalyzer::getClockPosition(10 * std::sin(a), -10 * std::cos(a));
    };
    struct Case {
        double x, y;
        int hour;
    } cases[] = {
        {0, -10, 12},      {10, 0, 3},   {0, 10, 6},
        {-10, 0, 9},       {10, -10, 2},  // 45°: 1.5 hours rounds half away from zero
        {-1e-12, -10, 12},                // just left of straight up: 359.99...° is 12
        {0, 0, 3},                        // the centre: atan2(0, 0) is 0
        {NAN, 1, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClockPositionAnalyzer::getClockPosition(c.x, c.y), c.hour) << c.x << "," << c.y;
    // In hours these angles are 1.33, 1.67, 6.67, 11.33 and 11.67, so they test both directions of
    // rounding and the wrap to 12.
    EXPECT_EQ(clockwiseFromUp(40), 1);
    EXPECT_EQ(clockwiseFromUp(50), 2);
    EXPECT_EQ(clockwiseFromUp(200), 7);
    EXPECT_EQ(clockwiseFromUp(340), 11);
    EXPECT_EQ(clockwiseFromUp(350), 12);
}

TEST(ClockPositionTest, HistogramHoldsEveryHourAndCountsMisses) {
    const auto h = ClockPositionAnalyzer::analyzeClockPositions(
        {shotAt(0, -5), shotAt(0, -1), missAt(5, 0), shotAt(-5, 0)});
    // Distance plays no part: both shots straight up count for 12, and the miss at (5, 0) counts
    // for 3.
    ASSERT_EQ(h.size(), 12u);
    EXPECT_EQ(h.begin()->first, 1);
    EXPECT_EQ(h.rbegin()->first, 12);
    EXPECT_EQ(h.at(12), 2);
    EXPECT_EQ(h.at(3), 1);
    EXPECT_EQ(h.at(9), 1);
    // at() throws for a missing key, so this shows that an hour without shots has an entry holding
    // zero.
    EXPECT_EQ(h.at(6), 0);
    EXPECT_EQ(ClockPositionAnalyzer::analyzeClockPositions({}).size(), 12u);
}
