/*
 * Checks that a start finishes what the end of a match still owed: counting it for the player,
 * folding it into the coach's memory and storing its race. EndedMatches sets up a temporary
 * database, saves a finished match with its effects owed, and can mark some of them as done. The
 * table test then calls finishOwedMatchEnds() on it and compares both the counts it returns and
 * the rows left in the database. A second call on the same database must change nothing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/match_end_recovery.h"
#include "coach/rag_service.h"
#include "core/clock.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "shadow/shadow_finals_recovery.h"
#include "shadow/shadow_test_support.h"
#include "support/test_support.h"

namespace korvex {
namespace {

// The recorded opponent: 10.0 to 10.5 in turn.
FinalsEntry opponent() {
    // 24 scores, four turns of 10.0, 10.1, 10.2, 10.3, 10.4 and 10.5; one turn adds up to 61.5,
    // all four to 246.0.
    std::vector<double> scores;
    for (int i = 0; i < 24; ++i)
        scores.push_back(10.0 + 0.1 * (i % 6));
    return test::recordedFinal(scores);
}

// A database with player p1 (four matches in its figures: best 99, average 90) and "practice",
// and the memory the start's step folds into.
class EndedMatches {
public:
    EndedMatches() {
        // Both players start at 4 sessions, so one counted match shows as 5. The row for
        // "practice" lets a match of no player be stored and shows whether it was counted by
        // mistake.
        for (const char* id : {"p1", "practice"})
            sql::execute(db.database(),
                         "INSERT INTO players (id, name, eventType, totalSessions, bestScore, "
                         "averageScore, createdAt, updatedAt, pin) VALUES (?, ?, 'airRifle10m', 4, "
                         "99.0, 90.0, 't', 't', 'h')",
                         {id, id});
    }

    // A match of `shots` match shots (series of the final's stage sizes for a race, of ten
    // otherwise), 10.1 to 10.4 in turn, stored complete by its end's save.
    Session endMatch(const std::string& id, const std::string& playerId, MatchMode mode, int shots,
                     std::optional<Json> race = std::nullopt) {
        Session s{.id = id,
                  .playerId = playerId,
                  .matchType = mode,
                  .targetType = TargetType::airRifle,
                  .status = "complete",
                  .startTime = DateTime::local(2024, 5, 1, 10),
                  .elapsedTime = std::chrono::minutes(30),
                  .currentPhase = MatchPhase::complete,
                  .eventType = EventType::airRifle10m};
        // 5 + 5 + 7 x 2 = 24 shots for a race, 6 x 10 = 60 otherwise.
        const std::vector<int> sizes = mode == MatchMode::shadowFinals
                                           ? std::vector<int>{5, 5, 2, 2, 2, 2, 2, 2, 2}
                                           : std::vector<int>(6, 10);
        int n = 0;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            Series series{
                .id = id + "-" + std::to_string(k), .sessionId = id, .index = static_cast<int>(k)};
            // `n` counts through the whole match and `i` within the series. With 20 shots of
            // practice, series 0 and 1 get ten each and series 2 to 5 are stored empty.
            for (int i = 0; i < sizes[k] && n < shots; ++i, ++n) {
                const double d = 10.1 + 0.1 * (n % 4);
                series.shots.push_back(
                    Shot{.x = 0.1 * n,
                         .y = -0.1 * n,
                         .score = 10,
                         .decimalScore = d,
                         .isInnerTen = n % 4 == 3,
                         .timestamp = s.startTime.add(std::chrono::seconds(40 * n)),
                         .type = ShotType::match,
                         .shotIndex = i});
                series.decimalTotalScore += d;
                s.totalDecimalScore += d;
                s.totalScore += 10;
            }
            // A match without match shots still gets one sighting shot, so it is a match that was
            // begun and not an empty record.
            if (shots == 0 && k == 0)
                series.sightingShots.push_back(Shot{.score = 10,
                                                    .decimalScore = 10.2,
                                                    .timestamp = s.startTime,
                                                    .type = ShotType::sighting});
            s.series.push_back(series);
        }
        SessionSaveOptions end;
        // This record is what makes the save note the effects as owed; a race is among them only
        // when one is passed.
        end.matchEnd = MatchEndRecord{.race = std::move(race)};
        db.saveSessionOnce(s, end);
        return s;
    }
    // The effects the match's end has done already (the others stay owed).
    void markDone(const std::string& id, bool counted, bool folded, bool raced) {
        // Has to follow endMatch(), which writes the row updated here. A `false` for counted or
        // folded writes 0, so the effect is owed; `raced` set to false leaves the stored race
        // record alone, and set to true removes it.
        sql::execute(db.database(),
                     std::string("UPDATE match_end_effects SET playerCounted = ?, memoryFolded = "
                                 "?") +
                         (raced ? ", raceRecord = NULL" : "") + " WHERE sessionId = ?",
                     {counted ? 1 : 0, folded ? 1 : 0, id});
    }
    // The memory of p1 holds records already (the one-time rebuild is behind it).
    void keepMemory() {
        // An empty memory is enough: with a record present, loading does not rebuild from the
        // stored matches, and a fold can be told from a rebuild.
        db.upsertPlayerRag(coach::PlayerRag::empty("p1", "airRifle10m", "practice").toDbMap());
    }
    long long sessionsOf(const std::string& player) {
        return sql::queryValue(db.database(), "SELECT totalSessions FROM players WHERE id = ?",
                               {player})
            .get<long long>();
    }
    // The sessions the memory's record of a mode has folded (0 without one).
    long long folds(const std::string& mode) {
        // No row, or a row without the figure, gives a value that is no number and so counts as 0.
        const Json n = sql::queryValue(
            db.database(),
            "SELECT json_extract(lifetime_stats, '$.totalSessions') FROM player_performance_rag "
            "WHERE player_id = 'p1' AND match_mode = ?",
            {mode});
        return n.is_number() ? n.get<long long>() : 0;
    }
    long long races() {
        return sql::queryValue(db.database(), "SELECT COUNT(*) FROM shadow_finals_sessions")
            .get<long long>();
    }

    // The order of these members matters. The fake clock is in place before the database is
    // opened, and on the way out the memory goes before the database it uses and the database
    // before its folder.
    FakeClock clock{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped{clock};
    test::TempFolder folder;
    DatabaseHelper db{QString::fromStdString(folder.path())};
    coach::RagService memory{db};
};

Json raceRecord() {
    return shadowFinalsRaceRecord(opponent(),
                                  ShadowFinalsSession{.tier = "World Cup",
                                                      .eventType = EventType::airRifle10m,
                                                      .eventLabel = "10m Air Rifle Finals",
                                                      .userName = "P1",
                                                      .userCountry = "IND"},
                                  "ARW");
}

TEST(MatchEndRecovery, TheStartFinishesEachOwedEffectOnceAndNothingElse) {
    struct Case {
        const char* name;
        const char* mode;  // of the match
        std::function<void(EndedMatches&)> setUp;
        MatchEndRecovery done;
        long long p1Sessions;
        long long modeFolds;  // the record of the match's mode
        long long common;
        long long raceRows;
    };
    using T = EndedMatches;
    // The four numbers that end each case are p1's sessions, the folds of the match's mode, the
    // folds of COMMON and the stored races. Nothing done reads 4, 0, 0, 0.
    const Case cases[] = {
        {"nothing owed",
         "practice",
         [](T& t) {
             t.keepMemory();
             t.endMatch("m", "p1", MatchMode::practice, 20);
             t.markDone("m", true, true, true);
         },
         {},
         4,
         0,
         0,
         0},
        {"the count owed",
         "practice",
         [](T& t) {
             t.endMatch("m", "p1", MatchMode::practice, 20);
             t.markDone("m", false, true, true);
         },
         {.counted = 1},
         5,
         0,
         0,
         0},
        {"the fold owed",
         "practice",
         [](T& t) {
             // One fold reaches two records, the mode's own and COMMON, so both go from 0 to 1
             // while `folded` is 1.
             t.keepMemory();
             t.endMatch("m", "p1", MatchMode::practice, 20);
             t.markDone("m", true, false, true);
         },
         {.folded = 1},
         4,
         1,
         1,
         0},
        // The load rebuilds the memory from the stored matches, this one with them: it is folded
        // there, once.
        {"the fold owed with no memory yet",
         "practice",
         [](T& t) {
             t.endMatch("m", "p1", MatchMode::practice, 20);
             t.markDone("m", true, false, true);
         },
         {.folded = 1},
         4,
         1,
         1,
         0},
        {"the race owed",
         "shadowFinals",
         [](T& t) {
             t.endMatch("m", "p1", MatchMode::shadowFinals, 24, raceRecord());
             t.markDone("m", true, true, false);
         },
         {.races = 1},
         4,
         0,
         0,
         1},
        {"everything owed",
         "shadowFinals",
         [](T& t) {
             t.keepMemory();
             t.endMatch("m", "p1", MatchMode::shadowFinals, 24, raceRecord());
         },
         {.counted = 1, .races = 1, .folded = 1},
         5,
         1,
         1,
         1},
        {"a match of no player",
         "shadowFinals",
         [](T& t) {
             t.keepMemory();
             // Stored with a race and its effects not marked done, yet nothing is done: the
             // sessions of "practice" stay at 4 as well.
             t.endMatch("m", "practice", MatchMode::shadowFinals, 24, raceRecord());
         },
         {},
         4,
         0,
         0,
         0},
        {"a match without match shots",
         "practice",
         [](T& t) {
             t.keepMemory();
             // Counted as a session, but with no match shots there is nothing to fold.
             t.endMatch("m", "p1", MatchMode::practice, 0);
         },
         {.counted = 1},
         5,
         0,
         0,
         0},
        {"a race record that cannot be raced",
         "shadowFinals",
         [](T& t) {
             Json broken = raceRecord();
             // One opponent score fewer than the recorded final had. The race is then neither
             // stored nor kept as owed, so a later start does not try it again.
             broken["opponent"]["scores"].erase(0);
             t.endMatch("m", "p1", MatchMode::shadowFinals, 24, broken);
             t.markDone("m", true, true, false);
         },
         {},
         4,
         0,
         0,
         0},
        {"an unfinished match",
         "shadowFinals",
         [](T& t) {
             t.keepMemory();
             t.endMatch("m", "p1", MatchMode::shadowFinals, 24, raceRecord());
             // Undoes the completion after the save, so the effects are still on record but the
             // match no longer counts as ended.
             sql::execute(t.db.database(), "UPDATE sessions SET status = 'in_progress'");
         },
         {},
         4,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndedMatches t;
        c.setUp(t);
        const std::string mode = c.mode;
        const MatchEndRecovery done = finishOwedMatchEnds(t.db, t.memory);
        EXPECT_EQ(done.counted, c.done.counted);
        EXPECT_EQ(done.races, c.done.races);
        EXPECT_EQ(done.folded, c.done.folded);
        EXPECT_EQ(t.sessionsOf("p1"), c.p1Sessions);
        EXPECT_EQ(t.sessionsOf("practice"), 4);
        EXPECT_EQ(t.folds(mode), c.modeFolds);
        EXPECT_EQ(t.folds("COMMON"), c.common);
        EXPECT_EQ(t.races(), c.raceRows);
        if (c.raceRows == 1) {
            const sql::Row row =
                *sql::queryFirst(t.db.database(), "SELECT * FROM shadow_finals_sessions");
            EXPECT_EQ(row["eventCode"], "ARW");
            EXPECT_EQ(row["playerId"], "p1");
            // The stored match's shots against as many of the opponent's.
            EXPECT_NEAR(row["userTotal"].get<double>(), 6 * (10.1 + 10.2 + 10.3 + 10.4), 1e-9);
            // Four turns of 61.5 make 246.0, and the player's six turns of 41.0 make the same, so
            // this race is level on totals.
            EXPECT_NEAR(row["opponentTotal"].get<double>(), 4 * 61.5, 1e-9);
        }
        // Only an unfinished match is still recorded as owing something (its own end does it).
        EXPECT_TRUE(t.db.getOwedMatchEnds().empty());
        // A second start finds nothing to do.
        const MatchEndRecovery again = finishOwedMatchEnds(t.db, t.memory);
        EXPECT_EQ(again.counted + again.races + again.folded, 0);
        EXPECT_EQ(t.sessionsOf("p1"), c.p1Sessions);
        EXPECT_EQ(t.folds("COMMON"), c.common);
        EXPECT_EQ(t.races(), c.raceRows);
    }
}

}  // namespace
}  // namespace korvex
