/*
 * Runs AnalysisService against a stored database: sessions are saved through the helper, read back
 * as data points or history, then handed to the static calculations or to the clean-up. The two
 * fixture classes replace the current time with 1 May 2024, 10:00, since the day filters count
 * back from now. StoredHistory checks figures for a small mixed history, and TimeBounds checks
 * which sessions fall inside a range. The clean-up tests open their own database and look
 * afterwards at which rows are left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/analysis_service.h"
#include "analysis_history.h"
#include "core/clock.h"
#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex {
namespace {

using test::analysisSeries;
using test::analysisSession;

class StoredHistory : public ::testing::Test {
protected:
    void SetUp() override {
        test::addPlayer(f.db(), "p1");
        for (const auto& s : test::smallHistory())
            test::save(f.helper(), s);
    }
    const SessionDataPoint& point(const std::vector<SessionDataPoint>& points,
                                  const std::string& id) {
        for (const auto& p : points)
            if (p.sessionId == id)
                return p;
        ADD_FAILURE() << "no point " << id;
        return points.front();
    }

    // The order of these members matters: scoped is built from clock and service from the
    // fixture's helper, and destruction in reverse ends each user before what it was built from.
    test::DatabaseFixture f;
    FakeClock clock{DateTime::local(2024, 5, 1, 10)};
    ScopedClock scoped{clock};
    AnalysisService service{f.helper()};
};

TEST_F(StoredHistory, LoadsDataPointsOldestFirstWithTheirCategories) {
    const auto points = service.loadPlayerSessions("p1", TimeFilter::allTime);
    ASSERT_EQ(points.size(), 4u) << "the shotless session is never admitted";
    EXPECT_EQ(points[0].sessionId, "practice");
    EXPECT_EQ(points[1].sessionId, "m1");
    EXPECT_EQ(points[2].sessionId, "m2");
    EXPECT_EQ(points[3].sessionId, "u1");

    const auto& practice = points[0];
    EXPECT_EQ(practice.category, SessionCategory::practice) << "practice even when complete";
    ASSERT_EQ(practice.series.size(), 3u);
    // The sighting-only series stays in the list but is not counted for display, which is why the
    // status says 2 series while the list holds 3.
    EXPECT_TRUE(practice.series[0].isSightingOnly);
    EXPECT_EQ(practice.series[0].shotCount, 0);
    EXPECT_FALSE(practice.series[1].isSightingOnly);
    EXPECT_EQ(practice.shotCount, 5);
    EXPECT_EQ(practice.innerTens, 1);
    EXPECT_NEAR(practice.decimalTotal, 49.5, 1e-9);
    EXPECT_EQ(practice.statusDisplay(), "○ 2 series");
    EXPECT_EQ(practice.formattedDate(), "Apr 10, 2024");
    // Shots 30 s apart within a series; series 10 min apart count no gap over 300 s.
    EXPECT_NEAR(practice.avgShotInterval, 30.0, 1e-9);
    EXPECT_NEAR(practice.shotIntervalStdDev, 0.0, 1e-9);

    EXPECT_EQ(points[1].category, SessionCategory::completed);  // marked complete
    EXPECT_EQ(points[2].category, SessionCategory::completed);  // 40 of 40 fired
    EXPECT_EQ(points[2].statusDisplay(), "✓ Complete");

    const auto& unfinished = points[3];
    EXPECT_EQ(unfinished.category, SessionCategory::unfinished);
    EXPECT_EQ(unfinished.statusDisplay(), "⚠ 5/60");
    EXPECT_EQ(unfinished.shotCount, 5) << "the miss counts as a shot";
    ASSERT_EQ(unfinished.shots.size(), 5u);
    EXPECT_EQ(unfinished.shots[1].score, 0);
    // The MPI and radius leave the miss (60 mm out) aside.
    EXPECT_LT(unfinished.meanRadius, 10.0);
    ASSERT_TRUE(unfinished.shots[0].focusLevel);
    EXPECT_DOUBLE_EQ(*unfinished.shots[0].focusLevel, 40.0);
}

TEST_F(StoredHistory, SummaryNotableSeriesFatigueAndCounts) {
    const auto points = service.loadPlayerSessions("p1", TimeFilter::allTime);
    const auto summary = AnalysisService::computeSummary(points, true);
    EXPECT_EQ(summary.totalSessions, 4);
    EXPECT_EQ(summary.completedSessions, 2);
    EXPECT_EQ(summary.unfinishedSessions, 1);
    EXPECT_EQ(summary.practiceSessions, 1);
    // Only the two completed matches enter the average: (398.0 + 382.0) / 2. The shots of the
    // other sessions still count in totalShotsFired: 5 + 40 + 40 + 5 = 90.
    EXPECT_NEAR(summary.averageScore, 390.0, 1e-9);
    EXPECT_NEAR(summary.bestScore, 398.0, 1e-9);
    EXPECT_EQ(summary.bestScoreDate, DateTime::local(2024, 4, 15, 10));
    EXPECT_DOUBLE_EQ(summary.innerTenRate, 2.2);  // 2.222 % to one decimal
    EXPECT_EQ(summary.totalShotsFired, 90);
    // Practice is not part of the base, so the rate is 2 of 3 matches and not 2 of 4 sessions.
    EXPECT_NEAR(summary.completionRate, 200.0 / 3, 1e-9);
    // Both totals lie 8 from 390, and dividing by n gives 8.0; dividing by n - 1 would give about
    // 11.3.
    EXPECT_NEAR(summary.scoreStdDev, 8.0, 1e-9);
    EXPECT_EQ(summary.trend, TrendDirection::stable);

    const auto [best, lowest] = AnalysisService::findNotableSeries(points, true);
    ASSERT_TRUE(best && lowest);
    EXPECT_NEAR(best->score, 101.0, 1e-9);
    EXPECT_EQ(best->description(), "Series 1 (40 Shot Match, Apr 15, 2024)");
    // Practice takes part in the search and series are ranked by total, so a short practice series
    // can be the lowest. The sighting-only series before it is counted in its number.
    EXPECT_NEAR(lowest->score, 20.1, 1e-9);
    EXPECT_EQ(lowest->description(), "Series 3 (Practice, Apr 10, 2024)");

    const auto fatigue = AnalysisService::computeFatigueAnalysis(points, true);
    ASSERT_EQ(fatigue.seriesAverages.size(), 4u);
    // The position averages are 99, 98, 97 and 96, which add up to the completed average of 390:
    // practice and unfinished sessions do not enter.
    EXPECT_NEAR(fatigue.seriesAverages.at(0), 99.0, 1e-9);
    EXPECT_NEAR(fatigue.seriesAverages.at(3), 96.0, 1e-9);
    EXPECT_NEAR(fatigue.firstHalfAverage, 98.5, 1e-9);
    EXPECT_NEAR(fatigue.secondHalfAverage, 96.5, 1e-9);
    // The change is relative to the first half, (96.5 - 98.5) / 98.5, so a drop is negative.
    EXPECT_DOUBLE_EQ(fatigue.changePercent, -2.0);  // -2.0305 % to one decimal
    EXPECT_EQ(fatigue.bestPosition, 0);
    EXPECT_EQ(fatigue.lowestPosition, 3);

    const auto rings = AnalysisService::computeRingDistribution(points);
    EXPECT_EQ(rings.total, 90);
    // Rings 0 to 10 each have an entry and the miss stands under 0, so unlike the clock positions
    // below this total keeps all 90 shots.
    EXPECT_EQ(rings.counts.size(), 11u);
    EXPECT_EQ(rings.counts.at(0), 1);
    EXPECT_EQ(rings.innerTens, 2);
    const auto clock = AnalysisService::computeClockPositions(points);
    EXPECT_EQ(clock.total, 89) << "the miss has no direction";
    EXPECT_EQ(clock.counts.size(), 12u);

    const auto map = AnalysisService::practiceVsCompetitionStats(points);
    ASSERT_EQ(map.size(), 6u);
    const char* keys[] = {"practiceAvgRadius",   "competitionAvgRadius",
                          "practiceAvgInterval", "competitionAvgInterval",
                          "practiceAvgPerShot",  "competitionAvgPerShot"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(map[i].first, keys[i]);
    EXPECT_NEAR(map[0].second, points[0].meanRadius, 1e-12);
    EXPECT_NEAR(map[2].second, 30.0, 1e-9);
    EXPECT_NEAR(map[4].second, 9.9, 1e-9);
    // (398.0 + 382.0 + 38.5) / 85 = 9.6294..., to the two decimals it shows.
    EXPECT_EQ(map[5].second, 9.63);
}

// The only match60 session is the unfinished one, so the filter goes by mode and not by category.
TEST_F(StoredHistory, MatchTypeFilterAdmitsItsModeOnly) {
    const struct {
        MatchTypeFilter filter;
        std::size_t count;
    } cases[] = {{MatchTypeFilter::all, 4},
                 {MatchTypeFilter::match40, 2},
                 {MatchTypeFilter::match60, 1},
                 {MatchTypeFilter::practice, 1},
                 {MatchTypeFilter::finals, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(service.loadPlayerSessions("p1", TimeFilter::allTime, {}, {}, c.filter).size(),
                  c.count)
            << label(c.filter);
}

// Stores sessions in pairs one second apart around each limit, so that a < in place of a <=
// changes a result.
class TimeBounds : public ::testing::Test {
protected:
    void SetUp() override {
        test::addPlayer(f.db(), "p1");
        // Each session gets one shot, because loading admits none without. lastDay and dayAfter
        // lie on either side of midnight, to test the whole-day end of a custom range.
        for (const auto& [id, start] : std::vector<std::pair<std::string, DateTime>>{
                 {"at7", DateTime::local(2024, 4, 24, 10)},
                 {"before7", DateTime::local(2024, 4, 24, 9, 59, 59)},
                 {"at30", DateTime::local(2024, 4, 1, 10)},
                 {"before30", DateTime::local(2024, 4, 1, 9, 59, 59)},
                 {"lastDay", DateTime::local(2024, 4, 20, 23, 59, 59)},
                 {"dayAfter", DateTime::local(2024, 4, 21, 0, 0, 0)},
             })
            test::save(f.helper(), analysisSession(id, MatchMode::match60, start,
                                                   {analysisSeries(id, 0, {9.5}, start)}));
    }
    // Keeps the loaded order, so comparing the names also checks the oldest-first sorting.
    std::vector<std::string> ids(const std::vector<SessionDataPoint>& points) {
        std::vector<std::string> out;
        for (const auto& p : points)
            out.push_back(p.sessionId);
        return out;
    }

    test::DatabaseFixture f;
    FakeClock clock{DateTime::local(2024, 5, 1, 10)};
    ScopedClock scoped{clock};
    AnalysisService service{f.helper()};
};

TEST_F(TimeBounds, FiltersAdmitSessionsAtTheirExactBounds) {
    using V = std::vector<std::string>;
    // Seven days before the fixed clock is 24 April, 10:00: at7 lies exactly on it and is in,
    // before7 is one second earlier and is out.
    EXPECT_EQ(ids(service.loadPlayerSessions("p1", TimeFilter::days7)), V({"at7"}));
    // An end passed with another filter has no effect.
    EXPECT_EQ(
        ids(service.loadPlayerSessions("p1", TimeFilter::days7, {}, DateTime::local(2024, 4, 2))),
        V({"at7"}));
    EXPECT_EQ(ids(service.loadPlayerSessions("p1", TimeFilter::days30)),
              V({"at30", "lastDay", "dayAfter", "before7", "at7"}));
    EXPECT_EQ(ids(service.loadPlayerSessions("p1", TimeFilter::allTime)).size(), 6u);
    EXPECT_EQ(ids(service.loadPlayerSessions("p1", TimeFilter::custom)).size(), 6u);
    // A custom range names whole days: its start's time of day and its end's are ignored.
    EXPECT_EQ(
        ids(service.loadPlayerSessions("p1", TimeFilter::custom, DateTime::local(2024, 4, 1, 15),
                                       DateTime::local(2024, 4, 20, 8))),
        V({"before30", "at30", "lastDay"}));
    // The cutoff is the lower bound as a moment, keeping the time of day. An empty one means no
    // bound, and a start passed with allTime does not create one.
    EXPECT_EQ(AnalysisService::cutoffDate(TimeFilter::days7, {}), DateTime::local(2024, 4, 24, 10));
    EXPECT_EQ(AnalysisService::cutoffDate(TimeFilter::allTime, DateTime::local(2024, 1, 1)),
              std::nullopt);
}

TEST(AnalysisCleanUp, DeletesOnlySessionsWithNoShotOfEitherKind) {
    // Over the stored rows, and over what a read of them just found (as the dashboard does).
    for (const bool afterRead : {false, true}) {
        SCOPED_TRACE(afterRead ? "after a read" : "over the stored rows");
        test::DatabaseFixture f;
        test::addPlayer(f.db(), "p1");
        AnalysisService service(f.helper());
        // The first form reads again on each call, so the list handed over matches the rows at
        // that moment; the next test covers a list gone stale.
        const auto clean = [&] {
            return afterRead ? service.cleanupUnfiredSessions("p1", service.loadPlayerHistory("p1"))
                             : service.cleanupUnfiredSessions("p1");
        };
        EXPECT_EQ(clean(), 0) << "nothing stored";

        const DateTime t = DateTime::local(2024, 4, 1, 10);
        test::save(f.helper(), analysisSession("noSeries", MatchMode::match60, t, {}));
        test::save(f.helper(), analysisSession("shotless", MatchMode::match60, t,
                                               {analysisSeries("shotless", 0, {}, t)}));
        // Two sighting shots and no counted ones are enough to keep a session.
        test::save(f.helper(), analysisSession("sighting", MatchMode::match60, t,
                                               {analysisSeries("sighting", 0, {}, t, 2)}));
        test::save(f.helper(), analysisSession("fired", MatchMode::match60, t,
                                               {analysisSeries("fired", 0, {9.1}, t)}));
        EXPECT_EQ(clean(), 2);
        EXPECT_EQ(test::count(f.db(), "sessions"), 2);
        EXPECT_FALSE(f.helper().getSessionById("noSeries"));
        EXPECT_FALSE(f.helper().getSessionById("shotless"));
        EXPECT_TRUE(f.helper().getSessionById("sighting"));
        EXPECT_TRUE(f.helper().getSessionById("fired"));

        // A session whose series the recovery rebuilt has no shots, but they were lost, not
        // unfired.
        test::addSession(f.db(), "recovered", "p1");
        sql::execute(f.db(),
                     "UPDATE sessions SET matchType = 'MatchMode.match60' WHERE id = 'recovered'");
        // Exactly one session must be recovered here, or the zero from the clean-up below would
        // prove nothing about recovered ones.
        ASSERT_EQ(f.helper().findAndRecoverOrphanedSessions().size(), 1u);
        EXPECT_EQ(clean(), 0);
        EXPECT_TRUE(f.helper().getSessionById("recovered"));
        EXPECT_EQ(test::count(f.db(), "sessions"), 3);
    }
}

TEST(AnalysisCleanUp, AReadFoundUnfiredIsCheckedAgainstTheFile) {
    test::DatabaseFixture f;
    test::addPlayer(f.db(), "p1");
    test::addPlayer(f.db(), "p2");
    AnalysisService service(f.helper());
    const DateTime t = DateTime::local(2024, 4, 1, 10);
    test::save(f.helper(), analysisSession("late", MatchMode::match60, t,
                                           {analysisSeries("late", 0, {}, t)}));
    test::save(f.helper(), analysisSession("other", MatchMode::match60, t,
                                           {analysisSeries("other", 0, {}, t)}));
    sql::execute(f.db(), "UPDATE sessions SET playerId = 'p2' WHERE id = 'other'");
    const std::vector<HistorySession> read = service.loadPlayerHistory("p1");
    // The history includes the shotless session, which loadPlayerSessions would leave out; the
    // clean-up needs it there to find what to delete.
    ASSERT_EQ(read.size(), 1u);

    // A shot lands after the read: the session is kept.
    test::save(f.helper(), analysisSession("late", MatchMode::match60, t,
                                           {analysisSeries("late", 0, {9.4}, t)}));
    // The list still shows the session without shots, so the deletion has to look at the stored
    // shots again and not rely on the read.
    EXPECT_EQ(service.cleanupUnfiredSessions("p1", read), 0);
    EXPECT_TRUE(f.helper().getSessionById("late"));
    // Another player's session is never taken for this one's.
    EXPECT_EQ(f.helper().deleteUnfiredSessions("p1", {"other"}), 0);
    EXPECT_TRUE(f.helper().getSessionById("other"));
    // Under its own player the same session is deleted, so the 0 above came from the player check
    // and not from its shots.
    EXPECT_EQ(f.helper().deleteUnfiredSessions("p2", {"other"}), 1);
}

}  // namespace
}  // namespace korvex
