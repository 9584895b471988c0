// The dashboard reads a player's history as plain rows (getPlayerHistory), not as whole
// sessions. Whatever the store holds, it must show what the whole read shows: the same
// sessions in the same order, the same series and the same shots, with damaged rows left out
// or standing in exactly as the whole read leaves them out.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/analysis_service.h"
#include "analysis_history.h"
#include "core/clock.h"
#include "database/history_rows.h"
#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex {
namespace {

using test::analysisSeries;
using test::analysisSession;

// Compares two reads field by field, with the whole read as the reference. Lengths are asserted
// before anything is indexed, and a failed assertion leaves only this helper, so the calling test
// carries on. Numbers must match exactly, not nearly, since both sides come from the same stored
// rows.
void expectSameHistory(const std::vector<HistorySession>& shaped, const std::vector<HistorySession>& whole) {
    ASSERT_EQ(shaped.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const HistorySession& a = shaped[i];
        const HistorySession& b = whole[i];
        // Names the session in every failure below, since the loops alone would give no clue which
        // one differs.
        SCOPED_TRACE(b.id);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.matchType, b.matchType);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.totalScore, b.totalScore);
        EXPECT_EQ(a.totalDecimalScore, b.totalDecimalScore);
        EXPECT_EQ(a.startTime, b.startTime);
        EXPECT_EQ(a.includedSightingTime, b.includedSightingTime);
        ASSERT_EQ(a.series.size(), b.series.size());
        for (std::size_t k = 0; k < b.series.size(); ++k) {
            const HistorySeries& x = a.series[k];
            const HistorySeries& y = b.series[k];
            EXPECT_EQ(x.index, y.index);
            EXPECT_EQ(x.totalScore, y.totalScore);
            EXPECT_EQ(x.decimalTotalScore, y.decimalTotalScore);
            EXPECT_EQ(x.sightingShots, y.sightingShots);
            ASSERT_EQ(x.shots.size(), y.shots.size()) << "series " << k;
            for (std::size_t n = 0; n < y.shots.size(); ++n) {
                EXPECT_EQ(x.shots[n].x, y.shots[n].x);
                EXPECT_EQ(x.shots[n].y, y.shots[n].y);
                EXPECT_EQ(x.shots[n].score, y.shots[n].score);
                EXPECT_EQ(x.shots[n].decimalScore, y.shots[n].decimalScore);
                EXPECT_EQ(x.shots[n].isInnerTen, y.shots[n].isInnerTen);
                EXPECT_EQ(x.shots[n].timestampMs, y.shots[n].timestampMs);
                EXPECT_EQ(x.shots[n].focusLevel, y.shots[n].focusLevel);
            }
        }
    }
}

// The same comparison one step later, on the points computed from the sessions. Mean radius,
// centre and interval spread are compared exactly, and sums of doubles depend on the order of
// their terms, so this also notices shots that arrive in another order.
void expectSamePoints(const std::vector<SessionDataPoint>& shaped, const std::vector<SessionDataPoint>& whole) {
    ASSERT_EQ(shaped.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const SessionDataPoint& a = shaped[i];
        const SessionDataPoint& b = whole[i];
        SCOPED_TRACE(b.sessionId);
        EXPECT_EQ(a.sessionId, b.sessionId);
        EXPECT_EQ(a.date, b.date);
        EXPECT_EQ(a.matchMode, b.matchMode);
        EXPECT_EQ(a.category, b.category);
        EXPECT_EQ(a.decimalTotal, b.decimalTotal);
        EXPECT_EQ(a.integerTotal, b.integerTotal);
        EXPECT_EQ(a.totalShotsFired, b.totalShotsFired);
        EXPECT_EQ(a.requiredShots, b.requiredShots);
        EXPECT_EQ(a.innerTens, b.innerTens);
        EXPECT_EQ(a.shotCount, b.shotCount);
        EXPECT_EQ(a.meanRadius, b.meanRadius);
        EXPECT_EQ(a.mpiX, b.mpiX);
        EXPECT_EQ(a.mpiY, b.mpiY);
        EXPECT_EQ(a.avgShotInterval, b.avgShotInterval);
        EXPECT_EQ(a.shotIntervalStdDev, b.shotIntervalStdDev);
        EXPECT_EQ(a.statusDisplay(), b.statusDisplay());
        ASSERT_EQ(a.series.size(), b.series.size());
        for (std::size_t k = 0; k < b.series.size(); ++k) {
            EXPECT_EQ(a.series[k].seriesIndex, b.series[k].seriesIndex);
            EXPECT_EQ(a.series[k].decimalTotal, b.series[k].decimalTotal);
            EXPECT_EQ(a.series[k].integerTotal, b.series[k].integerTotal);
            EXPECT_EQ(a.series[k].shotCount, b.series[k].shotCount);
            EXPECT_EQ(a.series[k].isSightingOnly, b.series[k].isSightingOnly);
        }
        ASSERT_EQ(a.shots.size(), b.shots.size());
        for (std::size_t n = 0; n < b.shots.size(); ++n) {
            EXPECT_EQ(a.shots[n].x, b.shots[n].x);
            EXPECT_EQ(a.shots[n].y, b.shots[n].y);
            EXPECT_EQ(a.shots[n].score, b.shots[n].score);
            EXPECT_EQ(a.shots[n].decimalScore, b.shots[n].decimalScore);
            EXPECT_EQ(a.shots[n].isInnerTen, b.shots[n].isInnerTen);
            EXPECT_EQ(a.shots[n].clockHour, b.shots[n].clockHour);
            EXPECT_EQ(a.shots[n].focusLevel, b.shots[n].focusLevel);
        }
    }
}

// Builds the reference: it loads complete sessions and cuts each down to the plain form with
// HistorySession::of. The order is the one the store returns, so the comparison covers the order
// as well as the contents.
std::vector<HistorySession> wholeRead(DatabaseHelper& db, const std::string& playerId) {
    std::vector<HistorySession> out;
    for (const Session& s : db.getAllPlayerSessions(playerId))
        out.push_back(HistorySession::of(s));
    return out;
}

// The small history, and beside it: finals and a 25 m match in progress, a 40-shot match that
// opens with a sighting-only series, a session of another player, and sessions
// whose rows the whole read treats with care: a shot it skips, one whose time is a text, a real
// where a whole number belongs, a series whose row it cannot read (it stands in empty), a
// session whose start cannot be read (left out), a shot with a focus level.
class HistoryRead : public ::testing::Test {
protected:
    void SetUp() override {
        auto& db = f.db();
        test::addPlayer(db, "p1");
        test::addPlayer(db, "p2");
        for (const auto& s : test::smallHistory())
            test::save(f.helper(), s);

        // All the sessions added here start on this day, two days before the fixture's clock, so
        // the day filters have recent sessions to find.
        const DateTime may = DateTime::local(2024, 5, 1, 9);
        // The last argument of analysisSeries is the number of sighting shots: two before the
        // first series here, none before the second.
        Session finals = analysisSession(
            "finals", MatchMode::finals, may,
            {analysisSeries("finals", 0, {10.1, 10.4, 9.8, 10.9, 10.0}, may, 2),
             analysisSeries("finals", 1, {10.2, 9.9}, may.add(std::chrono::minutes(5)))});
        test::save(f.helper(), finals);

        Session rapid = analysisSession(
            "rapid", MatchMode::match60, may.add(std::chrono::hours(2)),
            {analysisSeries("rapid", 0, {9.0, 8.0, 10.0, 7.0, 9.0}, may.add(std::chrono::hours(2)))});
        rapid.eventType = EventType::sportsPistol25m;
        test::save(f.helper(), rapid);

        // The first series has three sighting shots and no scored ones. It must still come back as
        // a series of its own, or the second would move up into its place.
        Session sighted = analysisSession(
            "sighted", MatchMode::match40, may.add(std::chrono::hours(4)),
            {analysisSeries("sighted", 0, {}, may.add(std::chrono::hours(4)), 3),
             analysisSeries("sighted", 1, {9.5, 10.5, 10.2}, may.add(std::chrono::hours(4)), 1)},
            "complete");
        test::save(f.helper(), sighted);

        Session other = analysisSession("other", MatchMode::match60, may,
                                        {analysisSeries("other", 0, {10.0, 10.0}, may)});
        // The session starts at the same moment as the finals but belongs to p2. A read that
        // failed to filter by player would put it into p1's list.
        other.playerId = "p2";
        test::save(f.helper(), other);

        // The session is saved whole first and damaged afterwards through SQL, because the typed
        // fields of a Session cannot hold a text where a number belongs. Each statement below
        // damages a different row or column.
        Session damaged = analysisSession(
            "damaged", MatchMode::match60, may.add(std::chrono::hours(6)),
            {analysisSeries("damaged", 0, {9.1, 9.2, 9.3, 9.4}, may.add(std::chrono::hours(6)), 2),
             analysisSeries("damaged", 1, {8.1, 8.2}, may.add(std::chrono::hours(7))),
             analysisSeries("damaged", 2, {7.1, 7.2}, may.add(std::chrono::hours(8)))});
        test::save(f.helper(), damaged);
        const std::string first = "damaged-s0", second = "damaged-s1", third = "damaged-s2";
        // Costs one shot: the series goes from four to three, and the rest move up. The shot
        // stored at index 3 is therefore found at position 2 when the test looks for its focus
        // level.
        sql::execute(db, "UPDATE shots SET x = 'left' WHERE seriesId = ? AND shotIndex = 1", {first});
        // A time stored as text does not cost the shot; after this the series still has three.
        sql::execute(db, "UPDATE shots SET timestamp = '2024-05-01T15:00:05.000' WHERE seriesId = ? AND shotIndex = 2",
                     {first});
        sql::execute(db, "UPDATE shots SET score = 9.0, focus_level = 71.5 WHERE seriesId = ? AND shotIndex = 3",
                     {first});
        // One of the two sighting shots loses its index, which leaves a count of one.
        sql::execute(db, "UPDATE sighting_shots SET shotIndex = 'one' WHERE seriesId = ? AND shotIndex = 0", {first});
        // Damage in the series row itself takes its shots with it: both shots of the second series
        // are intact, yet the series comes back empty. The third series meets the same end through
        // its start time.
        sql::execute(db, "UPDATE series SET totalScore = 'many' WHERE id = ?", {second});
        sql::execute(db, "UPDATE series SET startTime = 'yesterday' WHERE id = ?", {third});

        Session unreadable = analysisSession(
            "unreadable", MatchMode::match60, may, {analysisSeries("unreadable", 0, {9.0}, may)});
        test::save(f.helper(), unreadable);
        sql::execute(db, "UPDATE sessions SET startTime = 'soon' WHERE id = 'unreadable'");
    }

    // Members are built in this order and destroyed in reverse, and the order matters: the scoped
    // clock refers to the clock above it, and the service uses the helper of the database fixture.
    // The service exists before SetUp fills the store, so it must read the sessions when asked.
    test::DatabaseFixture f;
    // A fixed present, so that the 7 and 30 day filters choose the same sessions on whatever day
    // the tests run.
    FakeClock clock{DateTime::local(2024, 5, 3, 10)};
    ScopedClock scoped{clock};
    AnalysisService service{f.helper()};
};

TEST_F(HistoryRead, TheShapedReadHoldsWhatTheWholeReadHolds) {
    const auto shaped = f.helper().getPlayerHistory("p1");
    const auto whole = wholeRead(f.helper(), "p1");
    // The fixture holds what it should: the unreadable session is left out, the damaged one's
    // skipped shot and stand-in series are there to compare.
    ASSERT_EQ(whole.size(), 9u);
    // The next checks look at the reference alone. If a damaging statement had matched no row,
    // both reads would still agree and the comparison would prove nothing about damaged rows.
    const auto damaged = std::find_if(whole.begin(), whole.end(), [](const auto& s) { return s.id == "damaged"; });
    ASSERT_NE(damaged, whole.end());
    ASSERT_EQ(damaged->series.size(), 3u);
    EXPECT_EQ(damaged->series[0].shots.size(), 3u) << "the shot at x 'left' is skipped";
    EXPECT_EQ(damaged->series[0].sightingShots, 1) << "the sighting shot at index 'one' is skipped";
    EXPECT_TRUE(damaged->series[1].shots.empty()) << "the unreadable series stands in empty";
    EXPECT_TRUE(damaged->series[2].shots.empty());
    EXPECT_EQ(damaged->series[0].shots[2].focusLevel, 71.5);

    expectSameHistory(shaped, whole);
    // The second player has a history of his own, and an unknown player gives an empty list, not
    // an error.
    expectSameHistory(f.helper().getPlayerHistory("p2"), wholeRead(f.helper(), "p2"));
    expectSameHistory(f.helper().getPlayerHistory("nobody"), {});
}

// Sends both reads through the same choice of filters: the service reads the store itself, while
// the reference applies selectDataPoints to the whole read. Any difference then comes from the
// reading.
TEST_F(HistoryRead, TheDashboardShowsWhatTheWholeReadShowsUnderEveryFilter) {
    const auto whole = wholeRead(f.helper(), "p1");
    const struct {
        TimeFilter filter;
        // A start and an end are given for the custom range only. April 2024 ends before the
        // sessions that SetUp adds on 1 May, so those must drop out.
        std::optional<DateTime> start, end;
        MatchTypeFilter mode;
    } cases[] = {
        {TimeFilter::allTime, {}, {}, MatchTypeFilter::all},
        {TimeFilter::days7, {}, {}, MatchTypeFilter::all},
        {TimeFilter::days30, {}, {}, MatchTypeFilter::practice},
        {TimeFilter::custom, DateTime::local(2024, 4, 1), DateTime::local(2024, 4, 30), MatchTypeFilter::all},
        {TimeFilter::allTime, {}, {}, MatchTypeFilter::match40},
        {TimeFilter::allTime, {}, {}, MatchTypeFilter::finals},
    };
    for (const auto& c : cases) {
        // Packs both choices into one number for the failure message: filter 2 with mode 3 would
        // read 203.
        SCOPED_TRACE(static_cast<int>(c.filter) * 100 + static_cast<int>(c.mode));
        const auto shown = service.loadPlayerSessions("p1", c.filter, c.start, c.end, c.mode);
        expectSamePoints(shown, AnalysisService::selectDataPoints(whole, c.filter, c.start, c.end, c.mode));
        // Fixes a real count for the widest choice, because two empty lists would also compare as
        // equal. It is one less than the nine sessions read, since a session without fired shots
        // gives no point.
        if (c.filter == TimeFilter::allTime && c.mode == MatchTypeFilter::all) {
            EXPECT_EQ(shown.size(), 8u) << "every fired session of p1 but the unreadable one";
        }
    }
}

}  // namespace
}  // namespace korvex
