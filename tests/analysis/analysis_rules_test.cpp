/*
 * Exercises the scoring and statistics rules of AnalysisService on values built in memory, with no
 * database and no state shared between tests. Sessions from sessionOf go through categorizeSession
 * or sessionToDataPoint, while completedPoint skips that conversion and feeds chosen totals, dates
 * and series to the summary, notable-series and fatigue calculations. Some results are followed on
 * into summaryCards and fatigueBoxes to check what is displayed. Many inputs sit exactly on a tie,
 * a limit or a half, where plain double arithmetic could tip the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/analysis_service.h"
#include "analysis/dashboard_content.h"
#include "core/format.h"

namespace korvex {
namespace {

// Free pistol stays on whole points, 3P rifle and air pistol use decimals in finals only, and air
// rifle and rapid fire use them under each filter tried here. The all filter must behave like
// match60, so a mixed selection gets no finals scoring.
TEST(DecimalScoringRule, ByEventAndFinalsFilter) {
    const struct {
        EventType event;
        bool finals, other;
    } cases[] = {
        {EventType::freePistol50m, false, false}, {EventType::rifle3P50m, true, false},
        {EventType::airPistol10m, true, false},   {EventType::airRifle10m, true, true},
        {EventType::rapidFire25m, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(useDecimalScoring(c.event, MatchTypeFilter::finals), c.finals);
        EXPECT_EQ(useDecimalScoring(c.event, MatchTypeFilter::match60), c.other);
        EXPECT_EQ(useDecimalScoring(c.event, MatchTypeFilter::all), c.other);
    }
}

// The counted shots share one position and carry no timestamp, so tests about place or timing ask
// for zero shots and add their own. Sighting shots are stored whatever sightingCounts says; the
// flag only marks whether they count.
Session sessionOf(MatchMode mode, const std::string& status, int shots, bool sightingCounts = false,
                  int sighting = 0) {
    Session s{.matchType = mode, .status = status};
    s.includedSightingTime = sightingCounts;
    Series series{.index = 0};
    for (int i = 0; i < shots; ++i)
        series.shots.push_back(Shot{.x = 0, .y = -5, .score = 10, .decimalScore = 10.2});
    for (int i = 0; i < sighting; ++i)
        series.sightingShots.push_back(Shot{.type = ShotType::sighting});
    s.series.push_back(series);
    return s;
}

// Practice is decided before the status is looked at. Otherwise enough shots make a session
// completed even while it says in_progress: 24 suffice in finals, but 59 in a 60-shot match are
// one short.
TEST(SessionCategories, FirstRuleThatApplies) {
    EXPECT_EQ(AnalysisService::categorizeSession(sessionOf(MatchMode::practice, "complete", 5)),
              SessionCategory::practice);
    EXPECT_EQ(AnalysisService::categorizeSession(sessionOf(MatchMode::finals, "in_progress", 24)),
              SessionCategory::completed);
    EXPECT_EQ(AnalysisService::categorizeSession(sessionOf(MatchMode::match60, "in_progress", 59)),
              SessionCategory::unfinished);
    // Counted sighting shots reach the required count.
    EXPECT_EQ(AnalysisService::categorizeSession(
                  sessionOf(MatchMode::match40, "in_progress", 38, true, 2)),
              SessionCategory::completed);
}

// The y axis points down: (0, -5) is twelve o'clock and (0, 5) is six. The exact centre has no
// direction and is expected at 3. The second gap is 599999 - 299999 = 300000 ms, so a gap of
// exactly 300 s is already left out, as is a gap of zero.
TEST(SessionDataPoints, IntervalsAndClockHours) {
    Session s = sessionOf(MatchMode::match60, "in_progress", 0);
    const auto t0 = DateTime::local(2024, 5, 1, 10);
    const struct {
        double x, y;
        int hour;
        std::int64_t ms;
    } shots[] = {
        {0, -5, 12, 0}, {5, 0, 3, 299999}, {0, 5, 6, 599999}, {-5, 0, 9, 599999}, {0, 0, 3, 900000},
    };
    for (const auto& sh : shots)
        s.series[0].shots.push_back(Shot{.x = sh.x,
                                         .y = sh.y,
                                         .score = 9,
                                         .decimalScore = 9.5,
                                         .timestamp = t0.add(std::chrono::milliseconds(sh.ms))});
    const auto p = AnalysisService::sessionToDataPoint(s);
    ASSERT_EQ(p.shots.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(p.shots[i].clockHour, shots[i].hour) << i;
    // Gaps 299.999 and 300.001 (dropped), 0 (dropped) and 300.001 (dropped).
    EXPECT_NEAR(p.avgShotInterval, 299.999, 1e-9);
    EXPECT_NEAR(p.shotIntervalStdDev, 0, 1e-9);
}

// The point has no shots and keeps the default matchMode, so a test that checks a description sets
// the mode itself. The whole-point total is the decimal one floored: 92.2 gives 92.
SessionDataPoint completedPoint(double score, DateTime date,
                                std::vector<SeriesDataPoint> series = {}) {
    SessionDataPoint p;
    p.category = SessionCategory::completed;
    p.decimalTotal = score;
    p.integerTotal = std::floor(score);
    p.date = date;
    p.series = std::move(series);
    return p;
}

TEST(Summary, TiesGoToTheLaterSessionAndTrendNeedsMoreThanOnePoint) {
    const auto d = [](int day) { return DateTime::local(2024, 5, day); };
    const auto tie =
        AnalysisService::computeSummary({completedPoint(95, d(1)), completedPoint(95, d(2))}, true);
    EXPECT_EQ(tie.bestScoreDate, d(2));

    // Ten sessions: the newest five against the mean of all ten.
    const auto trend = [&](double lift) {
        // The newest five are half of the ten, so the difference compared is half the lift: with
        // 2.2 they average 92.2 against 91.1 overall, 1.1 apart.
        std::vector<SessionDataPoint> points;
        for (int i = 0; i < 10; ++i)
            points.push_back(completedPoint(i < 5 ? 90 : 90 + lift, d(i + 1)));
        return AnalysisService::computeSummary(points, true).trend;
    };
    // Totals are whole tenths, compared exactly: d = 1.0 is no move, whatever the binary
    // noise of summing 92.2 five times.
    EXPECT_EQ(trend(2.0), TrendDirection::stable);      // d = 1.0 exactly
    EXPECT_EQ(trend(-2.0), TrendDirection::stable);
    EXPECT_EQ(trend(2.2), TrendDirection::improving);   // d = 1.1
    EXPECT_EQ(trend(-2.2), TrendDirection::declining);
    EXPECT_EQ(label(TrendDirection::improving), "Improving ↗");
}

// The trend turns just past one point: ten sessions, the older five at 90.0 and the newest five
// as listed, their mean against the mean of all ten, in whole tenths.
TEST(Summary, TrendTurnsJustPastOnePoint) {
    const auto d = [](int day) { return DateTime::local(2024, 5, day); };
    // One tenth on one session separates a move from stable. In the first row the newest sum to
    // 460.1 and all ten to 910.1, giving 92.02 - 91.01 = 1.01; rounding both means to one decimal
    // first would lose the move.
    const struct {
        const char* name;
        std::vector<double> newest;
        TrendDirection trend;
    } cases[] = {
        // 92.02 against 91.01.
        {"1.01 above", {92.0, 92.0, 92.0, 92.0, 92.1}, TrendDirection::improving},
        // 92.0 against 91.0.
        {"1.00 above", {92.0, 92.0, 92.0, 92.0, 92.0}, TrendDirection::stable},
        // 87.98 against 88.99.
        {"1.01 below", {88.0, 88.0, 88.0, 88.0, 87.9}, TrendDirection::declining},
        // 88.0 against 89.0.
        {"1.00 below", {88.0, 88.0, 88.0, 88.0, 88.0}, TrendDirection::stable},
    };
    for (const auto& c : cases) {
        std::vector<SessionDataPoint> points;
        for (int i = 0; i < 5; ++i)
            points.push_back(completedPoint(90.0, d(i + 1)));
        for (std::size_t i = 0; i < c.newest.size(); ++i)
            points.push_back(completedPoint(c.newest[i], d(static_cast<int>(i) + 6)));
        EXPECT_EQ(AnalysisService::computeSummary(points, true).trend, c.trend) << c.name;
    }
}

// The average shows with one decimal (whole points without decimal scoring), rounded half up
// from the exact sum: 95.0 and 95.1 average 95.1, where (95.0 + 95.1) / 2 as a double lies
// just below 95.05.
TEST(Summary, TheAverageRoundsHalfUpFromTheExactSum) {
    const auto d = [](int day) { return DateTime::local(2024, 5, day); };
    const struct {
        std::vector<double> totals;
        bool useDecimal;
        double average;
    } cases[] = {
        {{95.0, 95.1}, true, 95.1},
        {{533.1, 355.0}, true, 444.1},
        {{567, 568}, false, 568},  // whole points: 567.5 goes up
    };
    for (const auto& c : cases) {
        std::vector<SessionDataPoint> points;
        for (std::size_t i = 0; i < c.totals.size(); ++i) {
            points.push_back(completedPoint(c.totals[i], d(static_cast<int>(i) + 1)));
            // Both totals get the table's figure, so a row means the same whichever total the
            // scoring flag selects.
            points.back().integerTotal = c.totals[i];
        }
        const auto summary = AnalysisService::computeSummary(points, c.useDecimal);
        EXPECT_EQ(summary.averageScore, c.average) << c.totals.front();
        const auto cards = summaryCards(summary, static_cast<int>(points.size()), c.useDecimal);
        // The average is the second card. Formatting the already rounded value at the same
        // precision must leave it unchanged.
        EXPECT_EQ(cards.at(1).value, format::fixed(c.average, c.useDecimal ? 1 : 0));
    }
}

// The halves' means stay exact: the dashboard's one decimal and the report's two each round
// half up from them, never one from the other.
TEST(NotableSeriesAndFatigue, HalvesRoundHalfUpFromTheExactMeans) {
    const auto series = [](int index, double total) {
        return SeriesDataPoint{index, total, static_cast<int>(total), 10, false};
    };
    // Position 0 averages 95.05; positions 1 (94.05, over two matches) and 2 (94.3, over one)
    // average 94.175. Both lie just below their halves as doubles.
    const auto a = completedPoint(0, DateTime::local(2024, 5, 1),
                                  {series(0, 95.0), series(1, 94.0), series(2, 94.3)});
    const auto b =
        completedPoint(0, DateTime::local(2024, 5, 2), {series(0, 95.1), series(1, 94.1)});
    // Three positions split into one and two, the odd one going to the second half. A half is the
    // mean of its position means, not of all its series: (94.05 + 94.3) / 2 = 94.175, where
    // pooling 94.0, 94.1 and 94.3 would give about 94.13.
    const FatigueAnalysis f = AnalysisService::computeFatigueAnalysis({a, b}, true);
    EXPECT_EQ(f.firstHalf.rounded(2), 95.05);
    EXPECT_EQ(f.secondHalf.rounded(2), 94.18);
    const auto boxes = fatigueBoxes(f);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].value, "95.1");
    EXPECT_EQ(boxes[1].value, "94.2");
    EXPECT_DOUBLE_EQ(f.firstHalfAverage, 95.05);
    EXPECT_DOUBLE_EQ(f.secondHalfAverage, 94.175);
}

TEST(NotableSeriesAndFatigue, TiesKeepTheEarliestAndHalvesSplitByPosition) {
    const auto series = [](int index, double total, int shots = 10, bool sighting = false) {
        return SeriesDataPoint{index, total, static_cast<int>(total), shots, sighting};
    };
    const auto d1 = DateTime::local(2024, 5, 1);
    const auto d2 = DateTime::local(2024, 5, 2);
    // Series 0 is sighting-only and series 2 holds three misses. Were the sighting series
    // admitted, its 0 would tie with series 2 and win as the earlier one, so the lowest must come
    // out as index 2.
    auto older = completedPoint(200, d1, {series(0, 0, 0, true), series(1, 100), series(2, 0, 3)});
    older.matchMode = MatchMode::match60;
    auto newer = completedPoint(200, d2, {series(0, 100), series(1, 100), series(2, 0, 0)});
    const auto [best, lowest] = AnalysisService::findNotableSeries({older, newer}, true);
    ASSERT_TRUE(best && lowest);
    EXPECT_EQ(best->date, d1);
    EXPECT_EQ(best->seriesIndex, 1);
    EXPECT_EQ(lowest->seriesIndex, 2) << "a series of misses can be the lowest";
    EXPECT_EQ(lowest->date, d1);
    // seriesIndex counts from 0 and the description from 1, so index 1 reads Series 2.
    EXPECT_EQ(best->description(), "Series 2 (60 Shot Match, May 1, 2024)");
    EXPECT_FALSE(AnalysisService::findNotableSeries({}, true).first);

    const auto fatigueOf = [&](int positions) {
        std::vector<SeriesDataPoint> list;
        for (int i = 0; i < positions; ++i)
            list.push_back(series(i, 90 + i));
        return AnalysisService::computeFatigueAnalysis({completedPoint(0, d1, list)}, true);
    };
    // The first half takes n / 2 positions rounded down: with 7 it averages 90, 91 and 92, and the
    // other four give 94.5. A lone position serves as both halves.
    const struct {
        int n;
        double first, second;
    } halves[] = {{1, 90, 90}, {2, 90, 91}, {3, 90, 91.5}, {6, 91, 94}, {7, 91, 94.5}};
    for (const auto& h : halves) {
        const auto f = fatigueOf(h.n);
        EXPECT_DOUBLE_EQ(f.firstHalfAverage, h.first) << h.n;
        EXPECT_DOUBLE_EQ(f.secondHalfAverage, h.second) << h.n;
    }
    // A 60-shot and a 40-shot match: positions 4 and 5 average the longer one only; the
    // sighting-only opening series takes no position.
    std::vector<SeriesDataPoint> six = {series(0, 0, 0, true)};
    // The indices run from 1 to 6 here, yet must land on positions 0 to 5 to line up with the
    // shorter match.
    for (int i = 0; i < 6; ++i)
        six.push_back(series(i + 1, 100));
    std::vector<SeriesDataPoint> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(series(i, 90));
    const auto mixed = AnalysisService::computeFatigueAnalysis(
        {completedPoint(0, d1, six), completedPoint(0, d2, four)}, true);
    // Positions 0 to 3 average 100 and 90. Positions 4 and 5 stay at 100, as the shorter match
    // adds no zero there.
    ASSERT_EQ(mixed.seriesAverages.size(), 6u);
    EXPECT_DOUBLE_EQ(mixed.seriesAverages.at(0), 95);
    EXPECT_DOUBLE_EQ(mixed.seriesAverages.at(5), 100);
    // Positions 4 and 5 tie at 100 and the later wins, the opposite of the rule for notable series
    // above.
    EXPECT_EQ(mixed.bestPosition, 5);
    EXPECT_EQ(mixed.lowestPosition, 3) << "equal averages: the later position wins";
}

TEST(SessionDataPoints, ANonFiniteShotCountsAtTwelveAndStaysOutOfTheGroup) {
    Session s = sessionOf(MatchMode::match60, "in_progress", 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One NaN coordinate is enough to take the middle shot out of the group; left in the sum, it
    // would turn the whole mean into NaN.
    s.series[0].shots = {Shot{.x = 2, .y = 0, .score = 9, .decimalScore = 9.5},
                         Shot{.x = nan, .y = 1, .score = 9, .decimalScore = 9.5},
                         Shot{.x = 4, .y = 0, .score = 9, .decimalScore = 9.5}};
    const auto p = AnalysisService::sessionToDataPoint(s);
    EXPECT_EQ(p.shots[1].clockHour, 12);
    // Only x = 2 and x = 4 remain, so the centre is 3 and both lie 1 away from it.
    EXPECT_DOUBLE_EQ(p.mpiX, 3);
    EXPECT_DOUBLE_EQ(p.meanRadius, 1);
    const auto clock = AnalysisService::computeClockPositions({p});
    // The other two shots point at 3, so this one is the non-finite shot, which still counts in
    // the total.
    EXPECT_EQ(clock.counts.at(12), 1);
    EXPECT_EQ(clock.total, 3);
}

}  // namespace
}  // namespace korvex
