/*
 * Checks how a session's metadata row keeps two things that are written separately: the progress
 * counters and the JSON state of a final. Each test writes through the helper's save or update
 * calls and reads back through loadFinalsState, getSessionMetadata or plain SQL. The two writers
 * share one row per session, so the tests look at what each call leaves of the other's columns.
 * They also cover sessions that are not stored, failed saves and unreadable state.
 */
#include <gtest/gtest.h>

#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

// Starts with a stored finals session "s1" but no metadata row, so the first call of a test is
// what creates it.
class MetadataStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        addPlayer(f.db(), "p1");
        save(f.helper(), storedSession("s1", "p1", MatchMode::finals, 1, 2, 0));
    }

    // Builds the counters for "s1" with a fixed id, so repeated updates address the same row.
    // Without a finals argument the record carries no state, as in the autosave.
    static SessionMetadata record(int shotsFired, std::optional<Json> finals = std::nullopt) {
        return SessionMetadata{.id = "s1_meta",
                               .sessionId = "s1",
                               .seriesCompleted = 1,
                               .shotsFired = shotsFired,
                               .timeElapsed = 300,
                               .timeRemaining = 600,
                               .finalsState = std::move(finals)};
    }

    // The player id matters when the session isn't stored yet: the basic session row takes its
    // player from here.
    const Json state = {{"currentPhase", "FinalsPhase.secondStage"}, {"timeLimit", 42}, {"isComplete", false},
                        {"playerId", "p1"}};
    DatabaseFixture f;
};

TEST_F(MetadataStoreTest, TheAutosaveOrderKeepsTheFinalsStateAResumedFinalNeeds) {
    // The autosave stores the finals state, then the counters from a record that carries none.
    f.helper().saveFinalsState("s1", state);
    // This record has no finals state. If the update wrote that absence as NULL, the state saved
    // just before would be lost and the final could not be resumed.
    f.helper().updateSessionMetadata(record(12));

    EXPECT_EQ(f.helper().loadFinalsState("s1"), state);
    const auto row = f.helper().getSessionMetadata("s1");
    EXPECT_EQ(row["shotsFired"], 12);
    EXPECT_EQ(row["timeRemaining"], 600);
    EXPECT_TRUE(row["timerState"].is_null());
    // The stored column is text, so this also checks that fromMap turns it back into JSON.
    const auto metadata = SessionMetadata::fromMap(row);
    ASSERT_TRUE(metadata.finalsState);
    EXPECT_EQ((*metadata.finalsState)["currentPhase"], "FinalsPhase.secondStage");
}

TEST_F(MetadataStoreTest, ARecordWithAFinalsStateReplacesTheStoredOne) {
    f.helper().saveFinalsState("s1", state);
    Json later = state;
    later["currentPhase"] = "FinalsPhase.completed";
    // A state carried by the record does overwrite the stored one; only an absent state leaves it
    // alone.
    f.helper().updateSessionMetadata(record(24, later));
    EXPECT_EQ((*f.helper().loadFinalsState("s1"))["currentPhase"], "FinalsPhase.completed");
}

TEST_F(MetadataStoreTest, TheCountersAreKeptOutsideFinalsTooTheRowIsCreated) {
    f.helper().updateSessionMetadata(record(7));
    // The first call inserts the row and the second updates it, so the count stays at one with the
    // later number of shots.
    f.helper().updateSessionMetadata(record(8));
    EXPECT_EQ(count(f.db(), "session_metadata"), 1);
    const auto row = f.helper().getSessionMetadata("s1");
    EXPECT_EQ(row["id"], "s1_meta");
    EXPECT_EQ(row["shotsFired"], 8);
    EXPECT_TRUE(row["finals_state"].is_null());
}

// Counters for an unknown session are dropped quietly: no exception, and no metadata row without a
// session to belong to.
TEST_F(MetadataStoreTest, TheCountersOfASessionThatIsNotStoredAreNotWritten) {
    SessionMetadata orphan = record(3);
    orphan.id = "ghost_meta";
    orphan.sessionId = "ghost";
    EXPECT_NO_THROW(f.helper().updateSessionMetadata(orphan));
    EXPECT_EQ(count(f.db(), "session_metadata"), 0);
}

TEST_F(MetadataStoreTest, SavingTheFinalsStateTwiceKeepsOneRowWithTheSecond) {
    f.helper().saveFinalsState("s1", state);
    Json second = state;
    second["timeLimit"] = 7;
    f.helper().saveFinalsState("s1", second);
    EXPECT_EQ(count(f.db(), "session_metadata"), 1);
    EXPECT_EQ((*f.helper().loadFinalsState("s1"))["timeLimit"], 7);
    const auto row = f.helper().getSessionMetadata("s1");
    // The counters start at zero when the finals state is what creates the row.
    EXPECT_EQ(row["seriesCompleted"], 0);
}

TEST_F(MetadataStoreTest, AFinalsStateForAnUnsavedSessionCreatesItsBasicRow) {
    // No session "fresh" exists, so the save first creates one: a paused final in its preparation
    // phase, owned by the player named in the state. The metadata id is the session id followed by
    // "_meta".
    f.helper().saveFinalsState("fresh", state);
    const auto session = sql::queryFirst(f.db(), "SELECT * FROM sessions WHERE id = 'fresh'");
    ASSERT_TRUE(session);
    EXPECT_EQ((*session)["playerId"], "p1");
    EXPECT_EQ((*session)["matchType"], "MatchMode.finals");
    EXPECT_EQ((*session)["currentPhase"], "MatchPhase.preparation");
    EXPECT_EQ((*session)["isPaused"], 1);
    EXPECT_EQ(f.helper().getSessionMetadata("fresh")["id"], "fresh_meta");
}

TEST_F(MetadataStoreTest, AFailedFinalsStateSaveLeavesNothingBehind) {
    Json noPlayer = state;
    // Without a player id the basic row falls back to "unknown", which the foreign key refuses.
    noPlayer.erase("playerId");  // the basic row's player "unknown" does not exist
    try {
        f.helper().saveFinalsState("fresh", noPlayer);
        FAIL() << "expected a failure";
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.message(), "Failed to save finals state");
    }
    // The session row and the state are stored together or not at all.
    EXPECT_FALSE(sql::queryFirst(f.db(), "SELECT id FROM sessions WHERE id = 'fresh'"));

    try {
        // An empty id fails with the same message as any other failed save; the details carry the
        // actual reason.
        f.helper().saveFinalsState("", state);
        FAIL() << "expected a failure";
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.message(), "Failed to save finals state");
        EXPECT_EQ(e.details(), "Session ID cannot be empty");
    }
}

TEST_F(MetadataStoreTest, LoadingWithoutARowCreatesItAndGivesNone) {
    // The first load inserts the missing row and still answers none; the second finds that row,
    // with no state in it, and adds nothing.
    EXPECT_FALSE(f.helper().loadFinalsState("s1"));
    EXPECT_EQ(count(f.db(), "session_metadata"), 1);
    EXPECT_FALSE(f.helper().loadFinalsState("s1"));
    EXPECT_EQ(count(f.db(), "session_metadata"), 1);

    // Text that does not parse counts as no state instead of raising an error. The same holds
    // below for valid JSON that is an array and not an object.
    sql::execute(f.db(), "UPDATE session_metadata SET finals_state = 'not json'");
    EXPECT_FALSE(f.helper().loadFinalsState("s1"));
    sql::execute(f.db(), "UPDATE session_metadata SET finals_state = '[1,2]'");
    EXPECT_FALSE(f.helper().loadFinalsState("s1"));
}

// Unlike loadFinalsState for "s1", an unknown id here simply gives an empty map, so callers can
// test for it with empty().
TEST_F(MetadataStoreTest, AnUnknownSessionHasAnEmptyMap) {
    EXPECT_TRUE(f.helper().getSessionMetadata("nope").empty());
}

}  // namespace
}  // namespace korvex::test
