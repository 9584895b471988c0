#include <gtest/gtest.h>

#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

class SessionListsTest : public ::testing::Test {
protected:
    void SetUp() override { addPlayer(f.db(), "p1"); }

    // A sessions row with nothing beneath it, as an interrupted first save leaves it.
    void bareSession(const std::string& id, const std::string& matchType) {
        addSession(f.db(), id, "p1");
        sql::execute(f.db(), "UPDATE sessions SET matchType = ?, status = 'in_progress' WHERE id = ?", {matchType, id});
    }

    DatabaseFixture f;
};

TEST_F(SessionListsTest, TheListHoldsThePlayersSessionsOfOneModeNewestFirst) {
    save(f.helper(), storedSession("a", "p1", MatchMode::match60, 1, 2, 1, "2024-01-01T09:00:00.000"));
    save(f.helper(), storedSession("b", "p1", MatchMode::match60, 2, 2, 0, "2024-02-01T09:00:00.000"));
    save(f.helper(), storedSession("c", "p1", MatchMode::match40, 1, 2, 0));

    const auto sessions = f.helper().getAllSessionsByMatchType("p1", MatchMode::match60);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].id, "b");
    EXPECT_EQ(sessions[1].id, "a");
    EXPECT_EQ(sessions[1].series[0].shots.size(), 2u);
    EXPECT_EQ(sessions[1].series[0].sightingShots.size(), 1u);
    EXPECT_EQ(sessions[1].series[0].shots[1].timestamp, storedShot(1).timestamp);
    EXPECT_TRUE(f.helper().openTransactionNames().empty());
}

TEST_F(SessionListsTest, ASessionTheStrictReaderRefusesIsLeftOutTheOthersStay) {
    save(f.helper(), storedSession("good", "p1"));
    save(f.helper(), storedSession("bad", "p1"));
    sql::execute(f.db(), "UPDATE series SET totalScore = 95.5 WHERE sessionId = 'bad'");

    const auto sessions = f.helper().getAllSessionsByMatchType("p1", MatchMode::match60);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, "good");
}

TEST_F(SessionListsTest, ShotTimesStoredAsTextKeepTheirTimeInTheList) {
    save(f.helper(), storedSession("s1", "p1", MatchMode::match60, 1, 1, 0));
    sql::execute(f.db(), "UPDATE shots SET timestamp = '2024-05-01T10:00:05.000'");
    const auto sessions = f.helper().getAllSessionsByMatchType("p1", MatchMode::match60);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].series[0].shots[0].timestamp, DateTime::local(2024, 5, 1, 10, 0, 5));
}

struct RebuildCase {
    const char* name;
    const char* matchType;
    std::optional<std::pair<int, int>> metadata;  // seriesCompleted, shotsFired
    int expectedSeries;
    int expectedComplete;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class RecoveryTest : public SessionListsTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(RecoveryTest, ASessionWithoutSeriesGetsItsSeriesBackAndNoMadeUpShots) {
    const RebuildCase& c = GetParam();
    bareSession("s1", c.matchType);
    if (c.metadata) {
        sql::execute(f.db(),
                     "INSERT INTO session_metadata (id, sessionId, seriesCompleted, shotsFired) VALUES ('s1_meta', 's1', ?, ?)",
                     {c.metadata->first, c.metadata->second});
    }

    const auto recovered = f.helper().findAndRecoverOrphanedSessions();
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].id, "s1");
    ASSERT_EQ(static_cast<int>(recovered[0].series.size()), c.expectedSeries);
    for (int i = 0; i < c.expectedSeries; ++i) EXPECT_EQ(recovered[0].series[i].index, i);
    EXPECT_EQ(count(f.db(), "shots"), 0);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT COUNT(*) FROM series WHERE isComplete = 1 AND endTime IS NOT NULL"),
              c.expectedComplete);

    const auto metadata = f.helper().getSessionMetadata("s1");
    ASSERT_FALSE(metadata.empty());
    EXPECT_EQ(metadata["shotsFired"], c.metadata ? c.metadata->second : 0);

    // Rebuilt once: a second run finds it whole and leaves it alone.
    EXPECT_TRUE(f.helper().findAndRecoverOrphanedSessions().empty());
    EXPECT_EQ(count(f.db(), "series"), c.expectedSeries);

    // Without shots it still is no unfired session: the clean-up keeps it.
    EXPECT_EQ(f.helper().deleteUnfiredSessions("p1"), 0);
    EXPECT_TRUE(f.helper().getSessionById("s1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryTest,
    ::testing::Values(RebuildCase{"match60WithoutMetadata", "MatchMode.match60", std::nullopt, 6, 0},
                      RebuildCase{"finalFromMetadata", "MatchMode.finals", std::pair{0, 3}, 9, 0},
                      RebuildCase{"twoSeriesCompleted", "MatchMode.match60", std::pair{2, 25}, 6, 2},
                      RebuildCase{"unknownMode", "MatchMode.bogus", std::nullopt, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionListsTest,
       TheCleanUpKeepsARebuiltSessionThroughLaterAutosavesAndDeletesAnUnfiredOne) {
    bareSession("rebuilt", "MatchMode.match60");
    save(f.helper(), storedSession("unfired", "p1", MatchMode::match60, 2, 0, 0));
    save(f.helper(), storedSession("fired", "p1", MatchMode::match60, 1, 1, 0));
    ASSERT_EQ(f.helper().findAndRecoverOrphanedSessions().size(), 1u);

    // The resumed session autosaves its counters and then its structure, still without a shot.
    f.helper().updateSessionMetadata(
        SessionMetadata{.id = "rebuilt_meta", .sessionId = "rebuilt", .shotsFired = 0});
    save(f.helper(), *f.helper().getSessionById("rebuilt"));
    f.helper().updateSessionMetadata(
        SessionMetadata{.id = "unfired_meta", .sessionId = "unfired", .shotsFired = 0});

    EXPECT_EQ(f.helper().deleteUnfiredSessions("p1"), 1);
    EXPECT_TRUE(f.helper().getSessionById("rebuilt"));
    EXPECT_TRUE(f.helper().getSessionById("fired"));
    EXPECT_FALSE(f.helper().getSessionById("unfired"));
    EXPECT_EQ(count(f.db(), "shots"), 1) << "no shot was made up";
}

TEST_F(SessionListsTest, ASessionWithSeriesButNoShotsIsLeftAsItIs) {
    save(f.helper(), storedSession("empty", "p1", MatchMode::match60, 3, 0, 0));
    save(f.helper(), storedSession("sighting", "p1", MatchMode::match60, 1, 0, 1));
    EXPECT_TRUE(f.helper().findAndRecoverOrphanedSessions().empty());
    EXPECT_EQ(count(f.db(), "shots"), 0);
    EXPECT_EQ(count(f.db(), "series"), 4);
}

TEST_F(SessionListsTest, AnEmptyListRunsTheRecoveryAndReadsAgain) {
    bareSession("s1", "MatchMode.match40");
    // The bare session is listed already (it has no series to fail on); an empty list comes
    // only from another mode.
    EXPECT_TRUE(f.helper().getAllSessionsByMatchTypeWithRecovery("p1", MatchMode::match60).empty());
    EXPECT_EQ(count(f.db(), "series"), 4) << "the recovery ran";
    const auto listed = f.helper().getAllSessionsByMatchTypeWithRecovery("p1", MatchMode::match40);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].series.size(), 4u);
}

}  // namespace
}  // namespace korvex::test
