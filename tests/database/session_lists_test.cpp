/*
 * Covers how stored sessions are listed, how a session that lost its series is rebuilt, and which
 * sessions the clean-up may delete. Tests save sound sessions through the helper or plant damaged
 * rows with SQL, then compare what the lists return with what the tables hold. Recovery, listing
 * and clean-up work on the same rows, so several tests run them in turn to see that one does not
 * undo another. The last part holds the short listings to the rows and values of the whole read,
 * also for odd values and older table layouts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

class SessionListsTest : public ::testing::Test {
protected:
    // Sessions refer to their player by a foreign key, so the player has to be there before a test
    // adds one.
    void SetUp() override { addPlayer(f.db(), "p1"); }

    // A sessions row with nothing beneath it, as an interrupted first save leaves it.
    void bareSession(const std::string& id, const std::string& matchType) {
        addSession(f.db(), id, "p1");
        // Writes the mode as raw text, which lets a test store one that no MatchMode value stands
        // for.
        sql::execute(f.db(), "UPDATE sessions SET matchType = ?, status = 'in_progress' WHERE id = ?", {matchType, id});
    }

    DatabaseFixture f;
};

// The numbers after the mode are the series, the shots in each series and the sighting shots in
// each series: session "a" has 1, 2 and 1. "b" started a month later and so comes first, and "c"
// is left out for its mode.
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
    // Reading the list must not leave a transaction open behind it.
    EXPECT_TRUE(f.helper().openTransactionNames().empty());
}

TEST_F(SessionListsTest, ASessionTheStrictReaderRefusesIsLeftOutTheOthersStay) {
    save(f.helper(), storedSession("good", "p1"));
    save(f.helper(), storedSession("bad", "p1"));
    // A fractional series total is enough for the reader to refuse the whole session. The list
    // must then drop that session and go on, not fail altogether.
    sql::execute(f.db(), "UPDATE series SET totalScore = 95.5 WHERE sessionId = 'bad'");

    const auto sessions = f.helper().getAllSessionsByMatchType("p1", MatchMode::match60);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, "good");
}

TEST_F(SessionListsTest, ShotTimesStoredAsTextKeepTheirTimeInTheList) {
    save(f.helper(), storedSession("s1", "p1", MatchMode::match60, 1, 1, 0));
    // No WHERE is needed, since the session saved above has a single shot. The text must be read
    // as a local date and time, not dropped or replaced.
    sql::execute(f.db(), "UPDATE shots SET timestamp = '2024-05-01T10:00:05.000'");
    const auto sessions = f.helper().getAllSessionsByMatchType("p1", MatchMode::match60);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].series[0].shots[0].timestamp, DateTime::local(2024, 5, 1, 10, 0, 5));
}

// One damaged session: its mode, the counters that survived, if any, and how many series the
// rebuild must create and mark complete.
struct RebuildCase {
    const char* name;
    const char* matchType;
    std::optional<std::pair<int, int>> metadata;  // seriesCompleted, shotsFired
    int expectedSeries;
    int expectedComplete;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class RecoveryTest : public SessionListsTest, public ::testing::WithParamInterface<RebuildCase> {};

// The series are rebuilt from the mode and the counters, while shots that are lost stay lost: the
// shots table remains empty even where the counters speak of 25.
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
    // Indexes must run from 0 without a gap, in the order of the list.
    for (int i = 0; i < c.expectedSeries; ++i) EXPECT_EQ(recovered[0].series[i].index, i);
    EXPECT_EQ(count(f.db(), "shots"), 0);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT COUNT(*) FROM series WHERE isComplete = 1 AND endTime IS NOT NULL"),
              c.expectedComplete);

    const auto metadata = f.helper().getSessionMetadata("s1");
    ASSERT_FALSE(metadata.empty());
    // A metadata row exists after the recovery even if there was none before, then with a count of
    // 0. A count that was already stored is kept and not reset to match the empty shots table.
    EXPECT_EQ(metadata["shotsFired"], c.metadata ? c.metadata->second : 0);

    // Rebuilt once: a second run finds it whole and leaves it alone.
    EXPECT_TRUE(f.helper().findAndRecoverOrphanedSessions().empty());
    EXPECT_EQ(count(f.db(), "series"), c.expectedSeries);

    // Without shots it still is no unfired session: the clean-up keeps it.
    EXPECT_EQ(f.helper().deleteUnfiredSessions("p1"), 0);
    EXPECT_TRUE(f.helper().getSessionById("s1"));
}

// The mode decides how many series there are: 6 for match60, 9 for finals, and 1 for a mode that
// is not known. The metadata decides how many are complete, so {2, 25} gives 6 series with 2 of
// them closed, and {0, 3} gives 9 open ones.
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
    // Just "rebuilt" counts as orphaned: "unfired" has no shots either, but it does have its two
    // series.
    ASSERT_EQ(f.helper().findAndRecoverOrphanedSessions().size(), 1u);

    // The resumed session autosaves its counters and then its structure, still without a shot.
    f.helper().updateSessionMetadata(
        SessionMetadata{.id = "rebuilt_meta", .sessionId = "rebuilt", .shotsFired = 0});
    // After these writes both sessions have series, no shots and a counter of 0, so a zero counter
    // alone cannot decide what to delete. Whatever tells a rebuilt session apart must survive an
    // autosave of the counters and of the whole session.
    save(f.helper(), *f.helper().getSessionById("rebuilt"));
    f.helper().updateSessionMetadata(
        SessionMetadata{.id = "unfired_meta", .sessionId = "unfired", .shotsFired = 0});

    EXPECT_EQ(f.helper().deleteUnfiredSessions("p1"), 1);
    EXPECT_TRUE(f.helper().getSessionById("rebuilt"));
    EXPECT_TRUE(f.helper().getSessionById("fired"));
    EXPECT_FALSE(f.helper().getSessionById("unfired"));
    EXPECT_EQ(count(f.db(), "shots"), 1) << "no shot was made up";
}

// Recovery is for sessions without series. Three empty series and one with just a sighting shot
// make the expected four, so nothing was added or removed.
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

// ---- The lists that read a few columns list the rows the whole read lists ----

// One stored value of an odd kind, and whether the whole read lists its row.
struct OddRow {
    const char* name;
    // Pasted into the UPDATE statement as it stands, because a column name cannot be bound as a
    // parameter.
    const char* assignment;  // SQL "column = value"
    bool listed;
};

// Each entry spoils one column of an otherwise sound row. Broken times, durations and counters
// cost the row its place in the list, whereas odd values for status, mode, event, target or total
// scores do not. A NULL in shotsRemaining is allowed, but a number too large for an int is not.
const OddRow kOddRows[] = {
    {"plain", "status = 'complete'", true},
    {"durationText", "duration = 'abc'", false},
    {"remainingTimeFraction", "remainingTime = 2.5", false},
    {"shotsRemainingBeyondInt", "shotsRemaining = 99999999999", false},
    {"shotsRemainingNull", "shotsRemaining = NULL", true},
    {"lastUpdatedNotADate", "lastUpdated = 'yesterday'", false},
    {"lastUpdatedBlob", "lastUpdated = x'00'", false},
    {"lastUpdatedBeyondTheRangeOfDates", "lastUpdated = '404800-03-05T09:00:00'", false},
    {"lastUpdatedSixDigitYear", "lastUpdated = '100000-01-01T00:00:00'", true},
    {"lastUpdatedOffsetOutOfRange", "lastUpdated = '2024-05-01T10:00:00+24:00'", false},
    {"startTimeNotADate", "startTime = 'soon'", false},
    {"statusBlob", "status = x'41'", true},
    {"totalScoreWords", "totalScore = 'lots'", true},
    {"totalDecimalScoreBlob", "totalDecimalScore = x'3537'", true},
    {"unknownMode", "matchType = 'MatchMode.nonsense'", true},
    {"unknownEvent", "eventType = 7", true},
    {"targetTypeBlob", "targetType = x'00'", true},
    {"isPausedWord", "isPaused = 'yes'", true},
    {"idBlob", "id = x'6964'", true},
};

// The fields each list shows (and the id that names the row) agree with the whole read.
void expectSameLines(const Session& whole, const Session& line, SessionListing listing) {
    EXPECT_EQ(line.id, whole.id);
    EXPECT_EQ(line.matchType, whole.matchType);
    EXPECT_EQ(line.status, whole.status);
    EXPECT_EQ(line.isComplete(), whole.isComplete());
    EXPECT_EQ(line.totalScore, whole.totalScore);
    EXPECT_EQ(line.startTime, whole.startTime);
    // A profile line is compared no further: the fields below belong to the resume card, and the
    // shorter listing need not fill them.
    if (listing != SessionListing::resumeCard) return;
    EXPECT_EQ(line.targetType, whole.targetType);
    EXPECT_EQ(line.eventType, whole.eventType);
    EXPECT_EQ(line.totalDecimalScore, whole.totalDecimalScore);
    EXPECT_EQ(line.remainingTime, whole.remainingTime);
    EXPECT_EQ(line.shotsRemaining, whole.shotsRemaining);
}

// Takes the whole read as the measure: first its ids must be the expected ones, then both short
// listings must match it row by row.
void expectListingsAgree(DatabaseHelper& helper, const std::vector<std::string>& expectedIds) {
    const auto whole = helper.getSessionListings("p1", std::nullopt);
    std::vector<std::string> ids;
    for (const Session& s : whole) ids.push_back(s.id);
    // Sorting applies to the copied ids alone. The comparison below goes by position in the
    // unsorted lists, so the short listings must also keep the order of the whole read.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, expectedIds);
    for (SessionListing listing : {SessionListing::resumeCard, SessionListing::profileLine}) {
        SCOPED_TRACE(listing == SessionListing::resumeCard ? "resume card" : "profile line");
        const auto lines = helper.getSessionListings("p1", std::nullopt, false, listing);
        // Stops here on a difference in length, since the loop indexes both lists with one
        // counter.
        ASSERT_EQ(lines.size(), whole.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(whole[i].id);
            expectSameLines(whole[i], lines[i], listing);
        }
    }
}

// Puts all the odd rows into one table, so a refused row must also leave its neighbours listed.
TEST_F(SessionListsTest, TheShortListingsTakeAndLeaveOutExactlyTheRowsTheWholeReadDoes) {
    std::vector<std::string> listed;
    int day = 1;
    for (const OddRow& row : kOddRows) {
        const std::string id = row.name;
        // Gives each row a day of its own in May, which makes the order definite; the zero keeps
        // the date valid, as day 9 becomes "09". The scheme has room for 31 rows.
        addSession(f.db(), id, "p1", "2024-05-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T10:00:00.000",
                   570.5);
        ++day;
        // Sound values go in first, so that a refusal can be traced to the single odd assignment
        // that follows.
        sql::execute(f.db(), "UPDATE sessions SET remainingTime = 65, shotsRemaining = 12, eventType = 'airRifle10m', "
                             "targetType = 'TargetType.airRifle' WHERE id = ?", {id});
        sql::execute(f.db(), std::string("UPDATE sessions SET ") + row.assignment + " WHERE id = ?", {id});
        // The idBlob entry overwrites its own id, so that row is expected under the new id and not
        // under the name of the case.
        if (row.listed) listed.push_back(id == "idBlob" ? "id" : id);
    }
    std::sort(listed.begin(), listed.end());
    expectListingsAgree(f.helper(), listed);
}

// Files of older versions: a column missing, or spelt in another case (read as missing, as the
// whole read has always read it).
struct OlderFileCase {
    const char* name;
    const char* change;
};

// Runs the comparison on a sessions table whose layout is changed after the rows are in.
class SessionListingsOfOlderFiles : public SessionListsTest, public ::testing::WithParamInterface<OlderFileCase> {};

void PrintTo(const OlderFileCase& c, std::ostream* os) { *os << c.name; }

// Row "b" holds a date that would keep it out of the list in the present layout. Once the column
// is gone or spelt differently, the value counts as missing, and both rows must be listed.
TEST_P(SessionListingsOfOlderFiles, StillListEveryRow) {
    addSession(f.db(), "a", "p1", "2024-05-01T10:00:00.000", 571.0);
    addSession(f.db(), "b", "p1", "2024-05-02T10:00:00.000", 0.0);
    sql::execute(f.db(), "UPDATE sessions SET lastUpdated = 'not a date' WHERE id = 'b'");
    // Comes after the UPDATE above, which still needs the column under its present name.
    f.db().exec(GetParam().change);
    expectListingsAgree(f.helper(), {"a", "b"});
    const auto lines = f.helper().getSessionListings("p1", std::nullopt, false, SessionListing::resumeCard);
    ASSERT_EQ(lines.size(), 2u);
    // The newer "b" comes first, so index 1 is "a" with its 571.0.
    EXPECT_EQ(lines[1].totalScore, 571.0);
}

// SQLite matches column names without regard to case, so SQL that asks for lastUpdated would still
// find the renamed column. The short listings must nevertheless treat it as missing, or they would
// refuse row "b" where the whole read keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionListingsOfOlderFiles,
    ::testing::Values(OlderFileCase{"withoutLastUpdated", "ALTER TABLE sessions DROP COLUMN lastUpdated"},
                      OlderFileCase{"lastUpdatedSpeltOtherwise",
                                    "ALTER TABLE sessions RENAME COLUMN lastUpdated TO LastUpdated"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
