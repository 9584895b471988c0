#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/clock.h"
#include "core/crash_point.h"
#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

// Player p1 has four matches in its figures (best 99, average 90).
class MatchEndStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        addPlayer(f.db(), "p1");
        sql::execute(f.db(),
                     "UPDATE players SET totalSessions = 4, bestScore = 99.0, averageScore = 90.0, "
                     "totalTrainingTime = 100 WHERE id = 'p1'");
    }
    void TearDown() override { crash_point::setHandler({}); }

    // The match stored complete by its end's save, as the live match stores it.
    void saveEnd(const std::string& id, const std::string& playerId = "p1",
                 std::optional<Json> race = std::nullopt) {
        Session s = storedSession(id, playerId);
        s.status = "complete";
        s.currentPhase = MatchPhase::complete;
        s.elapsedTime = std::chrono::seconds(600);
        f.helper().saveSessionOnce(s, endOfMatch(std::move(race)));
    }
    static SessionSaveOptions endOfMatch(std::optional<Json> race = std::nullopt) {
        SessionSaveOptions options;
        options.matchEnd = MatchEndRecord{.race = std::move(race)};
        return options;
    }
    sql::Row player() { return *sql::queryFirst(f.db(), "SELECT * FROM players WHERE id = 'p1'"); }
    std::optional<sql::Row> record(const std::string& id) {
        return sql::queryFirst(f.db(), "SELECT * FROM match_end_effects WHERE sessionId = ?", {id});
    }

    FakeClock clock{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped{clock};
    DatabaseFixture f;
};

TEST_F(MatchEndStoreTest, TheEndsSaveRecordsWhatItOwesOnceAndOnlyForAMatchEnd) {
    saveEnd("s1", "p1", Json{{"race", 1}});
    auto r = record("s1");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["playerCounted"], 0);
    EXPECT_EQ((*r)["memoryFolded"], 0);
    EXPECT_EQ((*r)["raceRecord"], R"({"race":1})");

    // A later save of the complete match keeps what the first recorded.
    sql::execute(f.db(), "UPDATE match_end_effects SET playerCounted = 1, raceRecord = NULL");
    saveEnd("s1", "p1", Json{{"race", 2}});
    r = record("s1");
    EXPECT_EQ((*r)["playerCounted"], 1);
    EXPECT_TRUE((*r)["raceRecord"].is_null());

    // Any other save records no end: an unfinished match, a complete one saved as a plain session.
    Session running = storedSession("s2", "p1");
    f.helper().saveSessionOnce(running, endOfMatch());
    Session plain = storedSession("s3", "p1");
    plain.status = "complete";
    f.helper().saveSessionOnce(plain);
    EXPECT_FALSE(record("s2"));
    EXPECT_FALSE(record("s3"));
}

TEST_F(MatchEndStoreTest, CompletingCountsTheMatchOnceInTheSameCommit) {
    save(f.helper(), storedSession("s1", "p1"));
    f.helper().completeSession("s1", "p1", 95.0);
    f.helper().completeSession("s1", "p1", 95.0);  // a second end of the same match
    EXPECT_EQ(player()["totalSessions"], 5);
    EXPECT_EQ(player()["bestScore"], 99.0);
    EXPECT_DOUBLE_EQ(player()["averageScore"].get<double>(), 91.0);
    EXPECT_EQ((*record("s1"))["playerCounted"], 1);
    EXPECT_EQ((*record("s1"))["memoryFolded"], 0) << "the memory folds it itself";

    // Stopped between the complete row and the figures: neither is stored.
    save(f.helper(), storedSession("s2", "p1"));
    crash_point::setHandler([](std::string_view name) {
        if (name == "match.status_written") throw std::runtime_error("stopped");
    });
    f.helper().completeSession("s2", "p1", 80.0);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT status FROM sessions WHERE id = 's2'"), "in_progress");
    EXPECT_EQ(player()["totalSessions"], 5);
    EXPECT_FALSE(record("s2"));

    // A match whose save never stored it is not counted: the save that stores it owes the count.
    crash_point::setHandler({});
    f.helper().completeSession("never-stored", "p1", 80.0);
    EXPECT_EQ(player()["totalSessions"], 5);
}

// What the next start counts: each complete match whose end still owes its count, once, as its
// end would have counted it (its stored total, its duration, the player active when it ended).
TEST_F(MatchEndStoreTest, TheStartCountsWhatTheEndsStillOwe) {
    addPlayer(f.db(), "practice");
    struct Case {
        const char* name;
        std::function<void()> setUp;
        long long sessions;  // the player's count afterwards
        int counted;         // what the step answers
    };
    const Case cases[] = {
        {"nothing stored", [] {}, 4, 0},
        {"count owed",
         [&] {
             saveEnd("s1");
             sql::execute(f.db(), "UPDATE sessions SET lastUpdated = '2024-05-01T10:45:00.000'");
         },
         5, 1},
        {"counted before",
         [&] {
             saveEnd("s1");
             sql::execute(f.db(), "UPDATE match_end_effects SET playerCounted = 1");
         },
         4, 0},
        {"only the fold owed",
         [&] {
             saveEnd("s1");
             sql::execute(f.db(), "UPDATE match_end_effects SET playerCounted = 1, memoryFolded = 0");
         },
         4, 0},
        {"unfinished match",
         [&] {
             saveEnd("s1");
             sql::execute(f.db(), "UPDATE sessions SET status = 'in_progress'");
         },
         4, 0},
        {"complete without a record (an older version's)",
         [&] {
             Session s = storedSession("s1", "p1");
             s.status = "complete";
             save(f.helper(), s);
         },
         4, 0},
        {"practice", [&] { saveEnd("s1", "practice"); }, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql::execute(f.db(), "DELETE FROM sessions");
        sql::execute(f.db(),
                     "UPDATE players SET totalSessions = 4, bestScore = 99.0, averageScore = 90.0, "
                     "totalTrainingTime = 100, lastActive = NULL WHERE id = 'p1'");
        c.setUp();
        EXPECT_EQ(f.helper().countOwedMatchEnds(), c.counted);
        EXPECT_EQ(player()["totalSessions"], c.sessions);
        if (c.counted == 1) {
            EXPECT_DOUBLE_EQ(player()["averageScore"].get<double>(), (4 * 90.0 + 58.9) / 5);
            EXPECT_EQ(player()["bestScore"], 99.0);
            EXPECT_EQ(player()["totalTrainingTime"], 110);
            EXPECT_EQ(player()["lastActive"], "2024-05-01T10:45:00.000");
        }
        // Whatever it found, nothing is left for the next start to count.
        EXPECT_EQ(f.helper().countOwedMatchEnds(), 0);
        for (const OwedMatchEnd& e : f.helper().getOwedMatchEnds()) EXPECT_TRUE(e.playerCounted) << e.sessionId;
        EXPECT_EQ(player()["totalSessions"], c.sessions);
    }
}

// The event's row holds the player's completed sessions of that event, as a merge recomputes it:
// the end that counts a match (live or at the next start) recomputes it in the same commit.
TEST_F(MatchEndStoreTest, TheEndThatCountsAMatchRecomputesItsEventsRow) {
    sql::execute(f.db(),
                 "INSERT INTO player_events (playerId, eventType, isPrimary, bestScore, avgScore, totalSessions, "
                 "addedAt) VALUES ('p1', 'airRifle10m', 1, 0, 0, 0, '2024-01-01T00:00:00.000'), "
                 "('p1', 'airPistol10m', 0, 0, 0, 0, '2024-01-01T00:00:00.000')");
    auto eventRow = [&](const char* event) {
        return *sql::queryFirst(f.db(),
                                "SELECT totalSessions, bestScore, avgScore FROM player_events "
                                "WHERE playerId = 'p1' AND eventType = ?",
                                {event});
    };
    auto match = [&](const std::string& id, double total) {
        Session s = storedSession(id, "p1");
        s.targetType = TargetType::airRifle;
        s.eventType = EventType::airRifle10m;
        s.totalDecimalScore = total;
        return s;
    };

    // Live: the end's own completion.
    save(f.helper(), match("s1", 98.4));
    f.helper().completeSession("s1", "p1", 98.4);
    EXPECT_EQ(eventRow("airRifle10m")["totalSessions"], 1);
    EXPECT_EQ(eventRow("airRifle10m")["bestScore"], 98.4);

    // Killed after the end's save stored it complete, before the count: the next start does it.
    Session second = match("s2", 99.0);
    second.status = "complete";
    second.currentPhase = MatchPhase::complete;
    f.helper().saveSessionOnce(second, endOfMatch());
    EXPECT_EQ(eventRow("airRifle10m")["totalSessions"], 1);
    EXPECT_EQ(f.helper().countOwedMatchEnds(), 1);
    const sql::Row row = eventRow("airRifle10m");
    EXPECT_EQ(row["totalSessions"], 2);
    EXPECT_EQ(row["bestScore"], 99.0);
    EXPECT_EQ(row["avgScore"], 98.7);
    // Counted once: a second start, or a second end of the same match, changes nothing.
    EXPECT_EQ(f.helper().countOwedMatchEnds(), 0);
    f.helper().completeSession("s2", "p1", 99.0);
    EXPECT_EQ(eventRow("airRifle10m"), row);

    // Killed inside the counting commit: neither the figures nor the event's row moved.
    save(f.helper(), match("s3", 90.0));
    crash_point::setHandler([](std::string_view name) {
        if (name == "match.status_written") throw std::runtime_error("stopped");
    });
    f.helper().completeSession("s3", "p1", 90.0);
    EXPECT_EQ(eventRow("airRifle10m"), row);
    EXPECT_EQ(player()["totalSessions"], 6);
    crash_point::setHandler({});

    // The other event is left as it was.
    EXPECT_EQ(eventRow("airPistol10m")["totalSessions"], 0);
}

TEST_F(MatchEndStoreTest, ARaceResultIsStoredOnceAndTakesTheRaceOffWhatIsOwed) {
    saveEnd("s1", "p1", Json{{"race", 1}});
    ShadowFinalsSessionInput row{.sessionId = "s1", .playerId = "p1", .eventType = "airRifle10m",
                                 .opponentName = "O", .opponentNation = "N", .competitionName = "C",
                                 .competitionTier = "T", .userTotal = 250.5};
    ASSERT_EQ(f.helper().getOwedMatchEnds().size(), 1u);
    ASSERT_TRUE(f.helper().getOwedMatchEnds()[0].race);
    EXPECT_TRUE(f.helper().storeShadowFinalsResult(row));
    EXPECT_FALSE(f.helper().storeShadowFinalsResult(row));
    EXPECT_EQ(count(f.db(), "shadow_finals_sessions"), 1);
    EXPECT_FALSE(f.helper().getOwedMatchEnds()[0].race);

    // A failed insert leaves the race owed.
    saveEnd("s2", "p1", Json{{"race", 1}});
    row.sessionId = "s2";
    row.playerId = "nobody";  // refused by the player's foreign key
    EXPECT_THROW(f.helper().storeShadowFinalsResult(row), std::exception);
    const auto owed = f.helper().getOwedMatchEnds();
    ASSERT_EQ(owed.size(), 2u);
    EXPECT_TRUE(owed[1].race);
}

TEST_F(MatchEndStoreTest, DeletingAMatchTakesItsRecord) {
    saveEnd("s1");
    f.helper().deleteSession("s1");
    EXPECT_EQ(count(f.db(), "match_end_effects"), 0);
}

}  // namespace
}  // namespace korvex::test
