/*
 * Checks the analysis of the time between successive shots: the average gap, quick and slow shots,
 * series totals, a consistency score and the text form of a duration. Shot lists are built from
 * gaps, so each table row states its intervals directly. The average is cut to whole seconds,
 * while single gaps are compared with it at full precision, and several expected values follow
 * from that difference. Shots are taken in list order, so gaps can be negative.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/analysis/shot_timing.h"

using namespace korvex;
using namespace std::chrono_literals;

namespace {

const DateTime kStart = DateTime::local(2024, 5, 1, 10, 0, 0);

// Shots fired after the given gaps, the first at kStart.
std::vector<Shot> shotsWithGaps(std::initializer_list<Duration> gaps) {
    // The list has one shot more than there are gaps; an empty gap list gives the single shot that
    // has no interval yet.
    std::vector<Shot> shots{Shot{.score = 9, .timestamp = kStart}};
    DateTime t = kStart;
    for (Duration gap : gaps) {
        t = t.add(gap);
        // The index is the list size before the push, so the shot after the first gap gets 1.
        shots.push_back(
            Shot{.score = 9, .timestamp = t, .shotIndex = static_cast<int>(shots.size())});
    }
    return shots;
}

}  // namespace

TEST(ShotTimingTest, AverageCutsEachGapToWholeSeconds) {
    // Each gap is cut first, then the mean is cut again: 1.9 s and 2.9 s become 1 s and 2 s, whose
    // mean of 1.5 s reads 1 s. An average of 0 s is a real result and differs from nullopt, which
    // means there was no gap to measure.
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        std::optional<Duration> average;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"one shot", shotsWithGaps({}), std::nullopt},
        {"1.9 s and 2.9 s", shotsWithGaps({1900ms, 2900ms}), 1s},
        {"even", shotsWithGaps({10s, 10s, 10s}), 10s},
        {"remainder dropped", shotsWithGaps({10s, 11s}), 10s},
        {"sub-second", shotsWithGaps({999ms, 500ms}), 0s},
        // Out of order: gaps are not sorted away; -3 s and +7 s make 2 s.
        {"unsorted", shotsWithGaps({-3s, 7s}), 2s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShotTimingAnalyzer::getAverageShotInterval(c.shots), c.average) << c.name;
}

TEST(ShotTimingTest, QuickAndSlowAgainstTheAverage) {
    const Shot first{.timestamp = kStart};
    auto after = [](Duration gap) { return Shot{.timestamp = kStart.add(gap)}; };
    // With an average of 10 s the limits are 5 s and 15 s, and both are strict. Duration counts
    // microseconds, so 15000001 is the smallest gap above the upper limit. A negative gap lies
    // below the lower limit and counts as quick.
    struct Case {
        Duration gap;
        bool quick, slow;
        std::uint32_t colour;
    } cases[] = {
        {4999ms, true, false, ShotTimingAnalyzer::kQuickShotColor},
        {5s, false, false, ShotTimingAnalyzer::kNormalShotColor},   // exactly half: not quick
        {15s, false, false, ShotTimingAnalyzer::kNormalShotColor},  // exactly 1.5×: not slow
        {Duration(15000001), false, true, ShotTimingAnalyzer::kSlowShotColor},
        {-1s, true, false, ShotTimingAnalyzer::kQuickShotColor},
    };
    for (const auto& c : cases) {
        const Shot shot = after(c.gap);
        EXPECT_EQ(ShotTimingAnalyzer::isQuickShot(shot, first, 10s), c.quick) << c.gap.count();
        EXPECT_EQ(ShotTimingAnalyzer::isSlowShot(shot, first, 10s), c.slow) << c.gap.count();
        EXPECT_EQ(ShotTimingAnalyzer::getTimingColor(shot, first, 10s), c.colour) << c.gap.count();
        // Without an average there is nothing to compare with, so a shot is neither quick nor
        // slow, whatever its gap.
        EXPECT_FALSE(ShotTimingAnalyzer::isQuickShot(shot, first, std::nullopt));
        EXPECT_FALSE(ShotTimingAnalyzer::isSlowShot(shot, first, std::nullopt));
    }
}

TEST(ShotTimingTest, SeriesTimingStats) {
    SeriesTimingStats s = ShotTimingAnalyzer::getSeriesTimingStats({});
    EXPECT_EQ(s.fastestInterval, 0s);
    EXPECT_EQ(s.averageInterval, 0s);
    EXPECT_EQ(s.quickShots + s.slowShots + s.normalShots, 0);

    // A single shot has no gap, so it is not counted as a normal shot either.
    s = ShotTimingAnalyzer::getSeriesTimingStats(shotsWithGaps({}));
    EXPECT_EQ(s.slowestInterval, 0s);
    EXPECT_EQ(s.quickShots + s.slowShots + s.normalShots, 0);

    // Both gaps longer than 1.5 × the 1 s average.
    s = ShotTimingAnalyzer::getSeriesTimingStats(shotsWithGaps({1900ms, 2900ms}));
    // The extremes keep their milliseconds, unlike the average. Both gaps exceed 1.5 s, so even
    // the fastest shot of the series counts as slow.
    EXPECT_EQ(s.fastestInterval, 1900ms);
    EXPECT_EQ(s.slowestInterval, 2900ms);
    EXPECT_EQ(s.averageInterval, 1s);
    EXPECT_EQ(s.slowShots, 2);
    EXPECT_EQ(s.quickShots, 0);
    EXPECT_EQ(s.normalShots, 0);

    // Average 20 s: 4 s quick, 20 s and 25 s normal, 31 s slow.
    s = ShotTimingAnalyzer::getSeriesTimingStats(shotsWithGaps({4s, 20s, 25500ms, 31s}));
    // The cut gaps 4, 20, 25 and 31 add up to 80, which gives the 20 s average and limits of 10 s
    // and 30 s.
    EXPECT_EQ(s.fastestInterval, 4s);
    EXPECT_EQ(s.slowestInterval, 31s);
    EXPECT_EQ(s.averageInterval, 20s);
    EXPECT_EQ(s.quickShots, 1);
    EXPECT_EQ(s.normalShots, 2);
    EXPECT_EQ(s.slowShots, 1);
}

TEST(ShotTimingTest, ConsistencyScore) {
    // The score is 100 * (1 - m / 2), where m is the mean distance of the gaps from the average,
    // in units of that average. For 10 s and 20 s the average is 15 s, each gap is 5 s away, m is
    // 1/3 and the score about 83.3. Fewer than two gaps cannot differ and give 100, as do gaps
    // that are all zero, where dividing by the average would be impossible.
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        double score;
    } cases[] = {
        {"no shot", {}, 100},
        {"two shots", shotsWithGaps({7s}), 100},
        {"even", shotsWithGaps({10s, 10s}), 100},
        {"10 s and 20 s", shotsWithGaps({10s, 20s}), 100 * (1 - (1.0 / 3) / 2)},
        // Each gap half the 2 s average away from it: mean 0.5, score 75.
        {"1 s and 3 s", shotsWithGaps({1s, 3s}), 75},
        // Out of order: average 1 s, each gap 11 averages away; held at 0.
        {"unsorted", shotsWithGaps({-10s, 12s}), 0},
        // A whole-second average of 0 measures against the mean gap (400 ms): 200 and 600 ms
        // deviate by half of it each, so 75.
        {"sub-second burst", shotsWithGaps({200ms, 600ms}), 75},
        {"simultaneous", shotsWithGaps({0s, 0s, 0s}), 100},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ShotTimingAnalyzer::getTimingConsistencyScore(c.shots), c.score, 1e-9)
            << c.name;
}

TEST(ShotTimingTest, FormatDuration) {
    // Part seconds are dropped, not rounded. The hour part appears from 3600 s on and makes the
    // minutes two digits wide; hours run past 24 instead of turning into days. A negative duration
    // carries one sign in front of the whole text.
    struct Case {
        Duration d;
        const char* text;
    } cases[] = {
        {0s, "0m 00s"},        {45s, "0m 45s"},         {Duration(45999999), "0m 45s"},
        {725s, "12m 05s"},     {3599s, "59m 59s"},      {3600s, "1h 00m 00s"},
        {3723s, "1h 02m 03s"}, {90061s, "25h 01m 01s"}, {-65s, "-1m 05s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShotTimingAnalyzer::formatDuration(c.d), c.text);
}
