/*
 * Exercises mergeProfiles, which folds one player's stored data into another's and removes the
 * emptied profile. Each test seeds rows for the kept and the merged player through raw SQL or the
 * helper, runs the merge and reads the tables back. The first two tests follow which rows move,
 * combine or get recomputed, and the next two follow the performance memory with and without an
 * installed step. The last two check that a merge which fails or is refused leaves the stored rows
 * as they were. The expected numbers depend on the seeded ones, so both have to change together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

class MergeTest : public ::testing::Test {
protected:
    // Both profiles must exist before a test adds rows, since sessions refer to their player by
    // foreign key. No test creates "ghost", which lets one of them use it as a missing target.
    void SetUp() override {
        addPlayer(f.db(), "keep");
        addPlayer(f.db(), "merge");
    }

    // Seeds a row whose figures are deliberately stale: nine sessions and a best score that no
    // stored session backs. A merge that copied or added these figures instead of recomputing them
    // would show up at once. Every seeded row is also primary, so a cleared flag can only come
    // from the merge.
    void event(const std::string& player, const std::string& eventType, double best) {
        sql::execute(f.db(),
                     "INSERT INTO player_events (playerId, eventType, isPrimary, bestScore, totalSessions, addedAt) "
                     "VALUES (?, ?, 1, ?, 9, '2024-01-01T00:00:00.000')",
                     {player, eventType, best});
    }

    // Derives a whole progress row from the number of wins, so two rows differ predictably. With 4
    // wins the stage is "pro", the streak 4, the sessions 5, and both lastPlayed and createdAt
    // fall on 2024-04-01. The wins also serve as the month digit, so they must stay between 1 and
    // 9. The unlocks and streaks are JSON objects passed as text.
    sql::Row progress(const std::string& table, const std::string& id, const std::string& player, int wins,
                      const std::string& unlocks, const std::string& streaks) {
        sql::Row row = {{"id", id},
                        {"playerId", player},
                        {"eventType", "airPistol10m"},
                        {"currentStage", wins > 3 ? "pro" : "beginner"},
                        {"currentStreak", wins},
                        {"totalSessions", wins + 1},
                        {"totalWins", wins},
                        {"totalLosses", 1},
                        {"stageWins", R"({"beginner":)" + std::to_string(wins) + "}"},
                        {"stageUnlockDates", unlocks},
                        {"lastPlayed", "2024-0" + std::to_string(wins) + "-01T00:00:00.000"},
                        {"createdAt", "2024-0" + std::to_string(wins) + "-01T00:00:00.000"},
                        {"updatedAt", "2024-01-01T00:00:00.000"},
                        {"bestStreakPerStage", streaks},
                        {"bestStreakDates", "{}"}};
        sql::insert(f.db(), table, row);
        return row;
    }

    // Only the key columns are filled, because the tests ask whose memory rows remain and not what
    // they hold.
    void memory(const std::string& player, const std::string& mode) {
        sql::execute(f.db(),
                     "INSERT INTO player_performance_rag (player_id, event_type, match_mode) VALUES (?, ?, ?)",
                     {player, "airPistol10m", mode});
    }
    // DISTINCT gives one entry for each player however many modes are stored, and the ordering
    // lets the result be compared with a literal list.
    std::vector<std::string> memoryOwners() {
        std::vector<std::string> out;
        for (const sql::Row& row : sql::query(f.db(), "SELECT DISTINCT player_id FROM player_performance_rag "
                                                      "ORDER BY player_id"))
            out.push_back(row.at("player_id").get<std::string>());
        return out;
    }

    DatabaseFixture f;
};

TEST_F(MergeTest, SessionsEventsAndMissingDetailsMoveToTheKeptPlayer) {
    // Only k1 and m1 end up as completed air pistol sessions. The scores are picked so that their
    // average, (99.0 + 98.44) / 2 = 98.72, also shows the rounding to one decimal.
    addSession(f.db(), "k1", "keep", "2024-01-01T10:00:00.000", 99.0);
    addSession(f.db(), "m1", "merge", "2024-02-01T10:00:00.000", 98.44);
    addSession(f.db(), "m2", "merge", "2024-03-01T10:00:00.000", 100.0);
    // This unfinished session has a higher score than k1 and m1, so counting it by mistake would
    // raise the pistol best from 99.0 to 100.0.
    sql::execute(f.db(), "UPDATE sessions SET status = 'in_progress' WHERE id = 'm2'");
    addSession(f.db(), "m3", "merge", "2024-04-01T10:00:00.000", 101.0);
    sql::execute(f.db(), "UPDATE sessions SET eventType = 'airRifle10m' WHERE id = 'm3'");
    save(f.helper(), storedSession("m4", "merge"));  // with series and shots
    // The four rows cover three cases: an event both players have, one only the merged player has,
    // and one only the kept player has and never completed a session in.
    event("keep", "airPistol10m", 50.0);
    event("keep", "standardPistol25m", 500.0);
    event("merge", "airPistol10m", 60.0);
    event("merge", "airRifle10m", 70.0);
    // The email is empty and the club is NULL, to tell the two apart: only a NULL detail may be
    // filled from the merged profile.
    sql::execute(f.db(), "UPDATE players SET email = '', club = NULL WHERE id = 'keep'");
    sql::execute(f.db(),
                 "UPDATE players SET email = 'm@example.org', club = 'Riverside', dob = '2001-02-03T00:00:00.000' "
                 "WHERE id = 'merge'");

    f.helper().mergeProfiles("keep", "merge");

    // k1 and the four moved sessions make five; the unfinished ones move as well, although they
    // don't count towards an event's figures.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT COUNT(*) FROM sessions WHERE playerId = 'keep'"), 5);
    EXPECT_EQ(count(f.db(), "shots"), 6) << "moved sessions keep their shots";
    EXPECT_FALSE(sql::queryFirst(f.db(), "SELECT id FROM players WHERE id = 'merge'"));

    const auto kept = *sql::queryFirst(f.db(), "SELECT * FROM players WHERE id = 'keep'");
    EXPECT_EQ(kept["email"], "") << "an empty text is a value";
    EXPECT_EQ(kept["club"], "Riverside");
    EXPECT_EQ(kept["dob"], "2001-02-03T00:00:00.000");

    const auto pistol = *sql::queryFirst(f.db(), "SELECT * FROM player_events WHERE playerId = 'keep' AND eventType = 'airPistol10m'");
    // Two comes from k1 and m1. Adding up the seeded totals would have given 18.
    EXPECT_EQ(pistol["totalSessions"], 2);
    EXPECT_EQ(pistol["bestScore"], 99.0);
    EXPECT_EQ(pistol["avgScore"], 98.7);
    const auto rifle = *sql::queryFirst(f.db(), "SELECT * FROM player_events WHERE playerId = 'keep' AND eventType = 'airRifle10m'");
    // The moved row was primary for the merged player and loses that flag, so the kept player's
    // own primary choice stands.
    EXPECT_EQ(rifle["isPrimary"], 0);
    EXPECT_EQ(rifle["totalSessions"], 1);
    EXPECT_EQ(rifle["bestScore"], 101.0);
    // The kept player's row is recomputed even though nothing moved into it: with no completed
    // session, its seeded best of 500 and total of 9 both fall to zero.
    const auto unused = *sql::queryFirst(f.db(), "SELECT * FROM player_events WHERE eventType = 'standardPistol25m'");
    EXPECT_EQ(unused["totalSessions"], 0);
    EXPECT_EQ(unused["bestScore"], 0.0);
    EXPECT_EQ(unused["avgScore"], 0.0);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT COUNT(*) FROM player_events WHERE playerId = 'merge'"), 0);
}

TEST_F(MergeTest, GameProgressCertificatesShadowHistoryAndFavouritesMoveToo) {
    addSession(f.db(), "m1", "merge");
    // Only the merged player played Catch Me: its row moves as it is.
    progress("catch_me_progress", "cm", "merge", 2, "{}", "{}");
    // Both trained: one row remains, the further one's stage, the counts added up.
    progress("kx_trainer_progress", "tk", "keep", 1, R"({"beginner":"2024-01-01"})", R"({"beginner":2})");
    // The merged player is ahead here, with 4 wins against 1, so the surviving row has to take its
    // stage from the row that goes away. The beginner unlock dates and streaks differ too, to show
    // which side wins for each.
    progress("kx_trainer_progress", "tm", "merge", 4, R"({"beginner":"2023-06-01","pro":"2024-02-01"})",
             R"({"beginner":5,"pro":1})");
    sql::execute(f.db(),
                 "INSERT INTO catch_me_sessions (id, sessionId, playerId, eventType, stage, startTime) "
                 "VALUES ('g1', 'm1', 'merge', 'airPistol10m', 'beginner', '2024-05-01T10:00:00.000')");
    sql::execute(f.db(),
                 "INSERT INTO kx_trainer_certificates (id, playerId, eventType, certificateType, stage, currentStreak, "
                 "requiredStreak, totalShots, korvex, threshold, sessionDurationSeconds, achievementDate) "
                 "VALUES ('c1', 'merge', 'airPistol10m', 'stage', 'pro', 5, 5, 60, 50, 10.0, 900, '2024-05-01')");
    ShadowFinalsSessionInput shadow;
    shadow.sessionId = "m1";
    shadow.playerId = "merge";
    shadow.eventType = "airPistol10m";
    shadow.competitionTier = "world";
    f.helper().insertShadowFinalsSession(shadow);
    f.helper().addFavoriteOpponent("merge", "Rival", "APM", "easy");
    f.helper().addFavoriteOpponent("merge", "Shared", "APM", "easy");
    // Both players now hold "Shared" with the same team and difficulty, which must come out as a
    // single favourite.
    f.helper().addFavoriteOpponent("keep", "Shared", "APM", "easy");

    f.helper().mergeProfiles("keep", "merge");

    // With no row of the kept player to combine with, the row keeps its own id and only changes
    // owner.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT playerId FROM catch_me_progress WHERE id = 'cm'"), "keep");
    EXPECT_EQ(count(f.db(), "kx_trainer_progress"), 1);
    const auto trainer = *sql::queryFirst(f.db(), "SELECT * FROM kx_trainer_progress");
    // The kept player's row is the one that survives, so its id stays while its contents are
    // combined.
    EXPECT_EQ(trainer["id"], "tk");
    EXPECT_EQ(trainer["playerId"], "keep");
    EXPECT_EQ(trainer["currentStage"], "pro");
    EXPECT_EQ(trainer["totalWins"], 5);
    // The counts are sums: 2 + 5 sessions here, and 1 + 4 wins above.
    EXPECT_EQ(trainer["totalSessions"], 7);
    // Wins within a stage are added, 1 + 4 = 5, while the earlier of two unlock dates is kept.
    EXPECT_EQ(json::parse(trainer["stageWins"].get<std::string>())["beginner"], 5);
    EXPECT_EQ(json::parse(trainer["stageUnlockDates"].get<std::string>())["beginner"], "2023-06-01");
    // A best streak is the larger of the two, 5 against 2. Adding them would give 7.
    EXPECT_EQ(json::parse(trainer["bestStreakPerStage"].get<std::string>())["beginner"], 5);
    // The combined row spans both histories: the later lastPlayed, from the 4-win row, and the
    // earlier createdAt, from the 1-win row.
    EXPECT_EQ(trainer["lastPlayed"], "2024-04-01T00:00:00.000");
    EXPECT_EQ(trainer["createdAt"], "2024-01-01T00:00:00.000");

    EXPECT_EQ(sql::queryValue(f.db(), "SELECT playerId FROM catch_me_sessions"), "keep");
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT playerId FROM kx_trainer_certificates"), "keep");
    EXPECT_EQ(f.helper().getShadowFinalsSessionsForPlayer("keep").size(), 1u);
    const auto favourites = f.helper().getFavoriteOpponents("keep", "APM", "easy");
    EXPECT_EQ(favourites.size(), 2u);
    // Counting the whole table also proves that no favourite is left under the merged player:
    // "Rival" and one "Shared" remain.
    EXPECT_EQ(count(f.db(), "favorite_opponents"), 2);
}

// Without the memory's own step (a helper the program has not composed with its memory), the
// merged player's memory would stay under a deleted id and the kept player's would never hold the
// moved sessions: both go in the merge's own transaction, and a later load builds the kept
// player's from its sessions.
TEST_F(MergeTest, WithoutAMemoryStepBothPlayersMemoryGoesWithTheMerge) {
    // A third player shows that the deletion is limited to the two profiles being merged.
    addPlayer(f.db(), "other");
    addSession(f.db(), "m1", "merge");
    memory("keep", "match60");
    memory("keep", "COMMON");
    memory("merge", "match60");
    memory("other", "match60");
    std::vector<std::pair<QString, QString>> merged;
    // Without a receiver object the lambda is called directly when the signal is emitted, so the
    // list can be checked as soon as the merge returns.
    QObject::connect(&f.helper(), &DatabaseHelper::profilesMerged,
                     [&](const QString& kept, const QString& gone) { merged.emplace_back(kept, gone); });

    f.helper().mergeProfiles("keep", "merge");

    EXPECT_EQ(memoryOwners(), std::vector<std::string>{"other"});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], std::pair(QStringLiteral("keep"), QStringLiteral("merge")));
}

// The memory's step runs inside the merge's transaction, once the sessions have moved and while
// the merged profile still stands, and is told which sessions moved; what it throws undoes the
// whole merge.
TEST_F(MergeTest, TheMemoryStepRunsInsideTheMergesTransaction) {
    addSession(f.db(), "m1", "merge");
    addSession(f.db(), "m2", "merge");
    addSession(f.db(), "k1", "keep");
    memory("keep", "match60");
    memory("merge", "match60");
    // Holds what the step saw while it ran. A rollback would hide the state inside the
    // transaction, so it is read there and checked afterwards.
    struct Seen {
        std::string kept, merged;
        std::vector<std::string> moved;
        bool inTransaction = false;
        Json m1Owner, mergedProfiles;
    };
    std::vector<Seen> seen;
    bool fail = true;
    // The step captures by reference, so clearing fail later changes the installed step without
    // setting it again.
    f.helper().setMergeMemoryStep([&](const std::string& kept, const std::string& merged,
                                      const std::vector<std::string>& moved) {
        // The order of the moved ids is not part of what is tested, so a sorted copy is compared.
        std::vector<std::string> sorted = moved;
        std::sort(sorted.begin(), sorted.end());
        seen.push_back({kept, merged, sorted, sql::inTransaction(f.db()),
                        sql::queryValue(f.db(), "SELECT playerId FROM sessions WHERE id = 'm1'"),
                        sql::queryValue(f.db(), "SELECT COUNT(*) FROM players WHERE id = 'merge'")});
        // Throws after recording, so the failed run leaves an entry in seen too.
        if (fail) throw std::runtime_error("memory failed");
        // Removes the merged player's rows only. The kept player's rows surviving the second merge
        // shows that an installed step replaces the default removal of both.
        sql::execute(f.db(), "DELETE FROM player_performance_rag WHERE player_id = ?", {merged});
    });

    EXPECT_ANY_THROW(f.helper().mergeProfiles("keep", "merge"));
    // The step had already seen m1 under "keep", so finding it under "merge" again proves the move
    // was undone.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT playerId FROM sessions WHERE id = 'm1'"), "merge");
    EXPECT_EQ(count(f.db(), "players"), 2);
    EXPECT_EQ(memoryOwners(), (std::vector<std::string>{"keep", "merge"}));

    fail = false;
    f.helper().mergeProfiles("keep", "merge");
    // One entry for the failed merge and one for the successful one. Both must match, because the
    // rollback restored the same starting point; k1 is never listed, as it already belonged to the
    // kept player.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.kept, "keep");
        EXPECT_EQ(s.merged, "merge");
        EXPECT_EQ(s.moved, (std::vector<std::string>{"m1", "m2"}));
        EXPECT_TRUE(s.inTransaction);
        EXPECT_EQ(s.m1Owner, "keep");
        EXPECT_EQ(s.mergedProfiles, 1);
    }
    // What the step left is what the merge stored.
    EXPECT_EQ(memoryOwners(), std::vector<std::string>{"keep"});
    EXPECT_EQ(count(f.db(), "players"), 1);
}

TEST_F(MergeTest, AFailedMergeChangesNothing) {
    addSession(f.db(), "m1", "merge");
    event("merge", "airRifle10m", 70.0);
    memory("merge", "match60");
    memory("keep", "match60");
    // The signal announces a stored merge, so a listener must hear nothing when the merge is
    // rolled back.
    bool told = false;
    QObject::connect(&f.helper(), &DatabaseHelper::profilesMerged, [&] { told = true; });
    // The kept profile does not exist: moving the sessions to it breaks their foreign key.
    EXPECT_ANY_THROW(f.helper().mergeProfiles("ghost", "merge"));
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT playerId FROM sessions WHERE id = 'm1'"), "merge");
    EXPECT_EQ(count(f.db(), "player_events"), 1);
    EXPECT_EQ(count(f.db(), "players"), 2);
    EXPECT_EQ(memoryOwners(), (std::vector<std::string>{"keep", "merge"}));
    EXPECT_FALSE(told);
}

// The merged profile is deleted at the end of a merge, so with equal ids the player to keep would
// be the one removed. The call is refused with a DatabaseException and both the profile and its
// session stay.
TEST_F(MergeTest, AProfileIsNeverMergedIntoItself) {
    addSession(f.db(), "k1", "keep");
    EXPECT_THROW(f.helper().mergeProfiles("keep", "keep"), DatabaseException);
    EXPECT_EQ(count(f.db(), "players"), 2);
    EXPECT_EQ(count(f.db(), "sessions"), 1);
}

}  // namespace
}  // namespace korvex::test
