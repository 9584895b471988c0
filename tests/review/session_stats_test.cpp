/*
 * Checks the figures that SessionStats derives from a list of series, a decimal-scoring flag and
 * an elapsed time. Shots are hand-placed through shotAt, whose timestamps count from one fixed
 * start, so durations come out as plain second differences. Match shots and sighting shots sit in
 * separate lists of a series, and the cases show which figures read which list.
 */
#include <gtest/gtest.h>

#include "review/session_stats.h"

namespace korvex {
namespace {

Shot shotAt(double x, double y, int score, double decimal, bool innerTen, int secondsFromStart) {
    return Shot{
        .x = x,
        .y = y,
        .score = score,
        .decimalScore = decimal,
        .isInnerTen = innerTen,
        .timestamp = DateTime::local(2025, 3, 5, 9, 5).add(std::chrono::seconds(secondsFromStart))};
}

// The y axis grows downwards, so (0, -50) is straight up and reads 12. The exact centre has no
// direction and lands on hour 3, the same as a point straight to the right.
TEST(SessionStats, ClockHourFollowsTheDialWithHalvesToTheLaterHour) {
    struct Case {
        double x, y;
        int hour;
    } cases[] = {{0, -50, 12},
                 {50, 0, 3},
                 {0, 50, 6},
                 {-50, 0, 9},
                 {0, 0, 3},
                 // 45 degrees right of straight up lies on the 1.5 line: hour 2.
                 {10, -10, 2},
                 // 11.5 o'clock turns to 12.
                 {-10 * 0.2588190451, -10 * 0.9659258263, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(SessionStats::clockHour(c.x, c.y), c.hour) << c.x << "," << c.y;
}

TEST(SessionStats, SightingShotsEnterNoCountAndNoDuration) {
    Series s{.id = "a"};
    s.shots = {shotAt(0, -5, 10, 10.6, true, 10), shotAt(5, 0, 9, 9.4, false, 70)};
    s.sightingShots = {shotAt(-5, 0, 10, 10.9, true, 0), shotAt(0, 5, 3, 3.0, false, 500)};
    s.totalScore = 19;
    s.decimalTotalScore = 20.0;
    // The match shots stand at 10 s and 70 s, giving 60 s. Counting the sighting shots at 0 s and
    // 500 s would give 500 s, and the 20 minutes go unused because match shots exist.
    const SessionStats stats({s}, true, std::chrono::minutes(20));
    EXPECT_EQ(stats.matchShotCount(), 2);
    EXPECT_EQ(stats.innerTenCount(), 1);
    EXPECT_EQ(stats.countOf(10), 1);
    EXPECT_EQ(stats.countOf(3), 0);
    EXPECT_EQ(stats.countAtHour(12), 1);
    EXPECT_EQ(stats.countAtHour(3), 1);
    EXPECT_EQ(stats.countAtHour(9), 0);
    EXPECT_EQ(stats.countAtHour(6), 0);
    EXPECT_EQ(stats.actualDuration(), std::chrono::seconds(60));
    EXPECT_DOUBLE_EQ(stats.sharePercent(1), 50.0);
}

TEST(SessionStats, EmptySessionFallsBackToElapsedAndHasNoBestSeries) {
    const SessionStats none({}, true, std::chrono::seconds(42));
    EXPECT_EQ(none.actualDuration(), std::chrono::seconds(42));
    EXPECT_FALSE(none.bestSeriesTotal());
    EXPECT_DOUBLE_EQ(none.averageScore(100, 104.3), 0.0);
    EXPECT_DOUBLE_EQ(none.sharePercent(0), 0.0);

    // Series without match shots still take part in best and lowest.
    Series empty{.id = "e", .totalScore = 0, .decimalTotalScore = 0.0};
    Series full{.id = "f"};
    full.shots = {shotAt(0, -1, 10, 10.5, true, 0)};
    full.totalScore = 10;
    full.decimalTotalScore = 10.5;
    const SessionStats whole({empty, full}, false, std::chrono::seconds(7));
    EXPECT_EQ(whole.bestSeriesTotal(), 10.0);
    EXPECT_EQ(whole.lowestSeriesTotal(), 0.0);
    // A single match shot is both first and last, so the duration is 0 s and not the 7 s passed
    // in.
    EXPECT_EQ(whole.actualDuration(), std::chrono::seconds(0));
    const SessionStats decimal({empty, full}, true, std::chrono::seconds(7));
    EXPECT_EQ(decimal.bestSeriesTotal(), 10.5);
    // The flag picks which of the two totals is divided by the match shot count, here one.
    EXPECT_DOUBLE_EQ(decimal.averageScore(10, 10.5), 10.5);
    EXPECT_DOUBLE_EQ(whole.averageScore(10, 10.5), 10.0);
}

TEST(SessionStats, FocusDataOnlyFromMatchShots) {
    Series s{.id = "a"};
    s.sightingShots = {shotAt(0, 1, 9, 9.0, false, 0)};
    s.sightingShots[0].focusLevel = 80.0;
    s.shots = {shotAt(0, 1, 9, 9.0, false, 0)};
    EXPECT_FALSE(SessionStats({s}, true, {}).hasFocusData());
    s.shots[0].focusLevel = 55.0;
    EXPECT_TRUE(SessionStats({s}, true, {}).hasFocusData());
}

}  // namespace
}  // namespace korvex
