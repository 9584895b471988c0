#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/preference_defaults.h"
#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

// An upgraded file must hold what a new file holds. Allowed differences: the shot-correction
// columns that no upgrade adds to sighting_shots, and the undo_records table (with its indexes)
// that files passing through version 16 keep.
void expectSameLayoutAsNewFile(SQLite::Database& upgraded) {
    DatabaseFixture fresh;
    auto& reference = fresh.db();

    auto tables = tableNames(upgraded);
    tables.erase("undo_records");
    EXPECT_EQ(tables, tableNames(reference));

    auto indexes = namedIndexNames(upgraded);
    for (const char* name : {"idx_undo_records_series", "idx_undo_records_session", "idx_undo_records_timestamp"}) {
        indexes.erase(name);
    }
    EXPECT_EQ(indexes, namedIndexNames(reference));
    EXPECT_EQ(triggerNames(upgraded), triggerNames(reference));

    for (const auto& table : tableNames(reference)) {
        auto expected = columnSet(reference, table);
        if (table == "sighting_shots") {
            for (const char* c : {"was_undone", "undo_timestamp", "undo_reason", "original_score"}) expected.erase(c);
            auto actual = columnSet(upgraded, table);
            for (const char* c : {"was_undone", "undo_timestamp", "undo_reason", "original_score"}) actual.erase(c);
            EXPECT_EQ(actual, expected) << table;
        } else {
            EXPECT_EQ(columnSet(upgraded, table), expected) << table;
        }
    }
}

class UpgradeLayoutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UpgradeLayoutTest, OlderFileComesUpToTheCurrentLayout) {
    DatabaseFixture f;
    f.loadFixture(GetParam());
    auto& db = f.db();
    EXPECT_EQ(sql::userVersion(db), 48);
    EXPECT_EQ(sql::queryValue(db, "PRAGMA foreign_keys"), 1);
    // The shot reader makes the sighting-shot table where no upgrade did.
    f.helper().ensureSightingShotsTableExists();
    expectSameLayoutAsNewFile(db);
    EXPECT_TRUE(f.helper().isDatabaseHealthy());
    EXPECT_TRUE(f.helper().verifyDataIntegrity());
    EXPECT_EQ(sql::queryValue(db, "PRAGMA foreign_key_check"), nullptr);
    // Its complete matches ended before their ends were recorded: the start owes them nothing.
    EXPECT_TRUE(f.helper().getOwedMatchEnds().empty());
    const sql::Rows figures = sql::query(db, "SELECT totalSessions, bestScore, averageScore FROM players");
    EXPECT_EQ(f.helper().countOwedMatchEnds(), 0);
    EXPECT_EQ(sql::query(db, "SELECT totalSessions, bestScore, averageScore FROM players"), figures);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UpgradeLayoutTest, ::testing::Values("v1.sql", "v12.sql", "v21.sql", "v28.sql"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(UpgradeTest, Version1GetsEventTypesPinsPreferencesAndLosesOnlyOrphans) {
    DatabaseFixture f;
    f.loadFixture("v1.sql");
    auto& db = f.db();

    const auto players = sql::query(db, "SELECT * FROM players ORDER BY id");
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0]["name"], "Asha");
    EXPECT_EQ(players[0]["eventType"], "airPistol10m");
    EXPECT_EQ(players[1]["eventType"], "airRifle10m");
    EXPECT_EQ(players[0]["pin"], std::string(database::kPlaceholderPinPrefix) + "p1");
    EXPECT_EQ(players[0]["trainingPreferences"], database::kDefaultTrainingPreferencesJson);
    EXPECT_EQ(players[0]["announcementPreferences"], database::kLegacyAnnouncementPreferencesJson);
    EXPECT_EQ(players[0]["isRightHanded"], 1);
    EXPECT_EQ(players[0]["profileVersion"], 0);

    const auto sessions = sql::query(db, "SELECT id, targetType, eventType FROM sessions ORDER BY id");
    ASSERT_EQ(sessions.size(), 2u) << "the session of the deleted player is gone";
    EXPECT_EQ(sessions[0]["targetType"], "TargetType.airPistol");
    EXPECT_EQ(sessions[0]["eventType"], "airPistol10m");
    EXPECT_EQ(sessions[1]["targetType"], "TargetType.airRifle");
    EXPECT_EQ(sessions[1]["eventType"], "airRifle10m");

    EXPECT_EQ(count(db, "series"), 2);
    const auto shots = sql::query(db, "SELECT seriesId, x, y, decimalScore, timestamp, shotIndex FROM shots ORDER BY id");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0]["x"], 0.5);
    EXPECT_EQ(shots[0]["y"], -0.25);
    EXPECT_EQ(shots[0]["decimalScore"], 10.6);
    EXPECT_EQ(shots[0]["timestamp"], 1614938400000LL);
    EXPECT_EQ(shots[0]["shotIndex"], 0);

    const auto events = sql::query(db, "SELECT * FROM player_events ORDER BY playerId");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["eventType"], "airPistol10m");
    EXPECT_EQ(events[0]["isPrimary"], 1);
    EXPECT_EQ(events[0]["addedAt"], "2021-03-01T08:00:00.000");
    EXPECT_EQ(events[0]["totalSessions"], 1);
    EXPECT_EQ(events[0]["bestScore"], 95.5);
    EXPECT_EQ(events[1]["totalSessions"], 0) << "an unfinished session does not count";
}

TEST(UpgradeTest, Version12KeepsShotTrainingRowsThroughTheRebuild) {
    DatabaseFixture f;
    f.loadFixture("v12.sql");
    auto& db = f.db();

    const auto progress = sql::query(db, "SELECT * FROM kx_trainer_progress ORDER BY id");
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0]["currentStage"], "amateur");
    EXPECT_EQ(progress[0]["totalWins"], 3);
    EXPECT_EQ(progress[0]["stageWins"], R"({"beginner":3,"amateur":0,"pro":0,"champion":0})");
    EXPECT_EQ(progress[0]["lastPlayed"], "2022-06-01T09:00:00.000");
    EXPECT_EQ(progress[0]["bestStreakPerStage"], "{}");

    const auto sessions = sql::query(db, "SELECT * FROM kx_trainer_sessions ORDER BY id");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]["shotScores"], "10.1,9.8,8.2");
    EXPECT_EQ(sessions[0]["shotResults"], "true,true,false");
    EXPECT_EQ(sessions[1]["shotScores"], "9.9,7.5");
    EXPECT_EQ(sessions[1]["duration"], 60);
    EXPECT_FALSE(sql::hasColumn(db, "kx_trainer_sessions", "scores"));

    // The player without announcement preferences got the defaults when the file was opened.
    EXPECT_EQ(sql::queryValue(db, "SELECT announcementPreferences FROM players"),
              database::kDefaultAnnouncementPreferencesJson);
}

TEST(UpgradeTest, Version21KeepsSessionsShotsAndResumeRecord) {
    DatabaseFixture f;
    f.loadFixture("v21.sql");
    auto& db = f.db();

    const auto series = sql::queryFirst(db, "SELECT * FROM series WHERE id = 's1_00'");
    ASSERT_TRUE(series);
    EXPECT_EQ((*series)["decimalTotalScore"], 20.9);
    EXPECT_TRUE((*series)["stage_type"].is_null());
    EXPECT_TRUE((*series)["position"].is_null());

    EXPECT_EQ(sql::queryValue(db, "SELECT focus_level FROM shots WHERE shotIndex = 0"), 61.5);
    EXPECT_EQ(count(db, "shots"), 2);
    EXPECT_EQ(count(db, "sighting_shots"), 1);
    EXPECT_EQ(sql::queryValue(db, "SELECT timeRemaining FROM session_metadata WHERE id = 's1_meta'"), 4200);
    EXPECT_EQ(sql::queryValue(db, "SELECT currentStage FROM kx_trainer_progress"), "pro");

    const auto player = sql::queryFirst(db, "SELECT * FROM players");
    EXPECT_EQ((*player)["pin"], "2468");
    EXPECT_EQ((*player)["trainingPreferences"], R"({"followThroughDuration":4})");
    EXPECT_EQ((*player)["announcementPreferences"], database::kDefaultAnnouncementPreferencesJson)
        << "the text \"null\" counts as missing";
    EXPECT_EQ(sql::queryValue(db, "SELECT eventType FROM player_events WHERE playerId = 'p1'"), "airRifle10m");
    EXPECT_EQ(sql::queryValue(db, "SELECT is_default FROM saved_devices"), nullptr) << "table made, still empty";
}

TEST(UpgradeTest, Version28BackFillsPlayerEventStatistics) {
    DatabaseFixture f;
    f.loadFixture("v28.sql");
    auto& db = f.db();

    const auto rifle = sql::queryFirst(db, "SELECT * FROM player_events WHERE playerId = 'pA'");
    ASSERT_TRUE(rifle);
    EXPECT_EQ((*rifle)["eventType"], "airRifle10m");
    EXPECT_EQ((*rifle)["isPrimary"], 1);
    EXPECT_EQ((*rifle)["addedAt"], "2023-01-05T09:00:00.000");
    EXPECT_EQ((*rifle)["totalSessions"], 3);
    EXPECT_EQ((*rifle)["bestScore"], 575.5);
    EXPECT_EQ((*rifle)["avgScore"], 568.5);
    EXPECT_TRUE((*rifle)["lastUsedAt"].is_null());

    const auto pistol = sql::queryFirst(db, "SELECT * FROM player_events WHERE playerId = 'pB'");
    ASSERT_TRUE(pistol);
    EXPECT_EQ((*pistol)["totalSessions"], 0);
    EXPECT_EQ((*pistol)["bestScore"], 0.0);

    EXPECT_EQ(count(db, "sessions"), 5);
    EXPECT_EQ(sql::queryValue(db, "SELECT position FROM series WHERE id = 'a1_00'"), "kneeling");
    EXPECT_EQ(sql::queryValue(db, "SELECT lastPlayed FROM catch_me_progress"), "2023-02-01T12:00:00.000");
    EXPECT_EQ(sql::queryValue(db, "SELECT port FROM saved_devices"), 10901);
}

TEST(UpgradeTest, BackFilledAverageAgreesWithTheOneALaterRecountGives) {
    // 95.0 and 95.1 average to 95.05, which lies just below 95.05 in binary: the mean of whole
    // tenths rounds from the exact quotient, halves going up, to 95.1. The upgrade and the
    // recount after a merge must store the same number.
    DatabaseFixture f;
    runScriptOnFile(f.dbPath(), readFixture("v28.sql") + R"(
INSERT INTO sessions (id, playerId, matchType, status, totalScore, totalDecimalScore, startTime,
                      currentPhase, lastUpdated, createdAt, updatedAt, targetType, eventType)
VALUES
  ('b1', 'pB', 'MatchMode.practice', 'complete', 90, 95.0, '2023-03-01T10:00:00.000', 'MatchPhase.match',
   '2023-03-01T11:00:00.000', '2023-03-01T10:00:00.000', '2023-03-01T11:00:00.000', 'TargetType.airPistol', 'airPistol10m'),
  ('b2', 'pB', 'MatchMode.practice', 'complete', 90, 95.1, '2023-03-02T10:00:00.000', 'MatchPhase.match',
   '2023-03-02T11:00:00.000', '2023-03-02T10:00:00.000', '2023-03-02T11:00:00.000', 'TargetType.airPistol', 'airPistol10m');
)");
    auto average = [&] {
        return sql::queryValue(f.db(), "SELECT avgScore FROM player_events WHERE playerId = 'pB'");
    };
    EXPECT_EQ(average(), 95.1) << "after the upgrade";
    f.helper().updatePlayerEventStats("pB", EventType::airPistol10m);
    EXPECT_EQ(average(), 95.1) << "after a recount";
}

TEST(UpgradeTest, Version42RunsOnlyTheBlocksAfterIt) {
    DatabaseFixture f;
    {
        auto& db = f.db();
        db.exec("ALTER TABLE players DROP COLUMN coachName");
        sql::setUserVersion(db, 42);
    }
    f.reopen();
    DebugCapture capture;
    auto& db = f.db();
    EXPECT_TRUE(sql::hasColumn(db, "players", "coachName"));
    EXPECT_EQ(sql::userVersion(db), 48);
    EXPECT_TRUE(capture.contains("Upgrading database v42 -> v48"));
    EXPECT_TRUE(capture.contains("Database upgrade successful"));
}

// Version 44 gives the save record its note and the mark of simulated shots; the records a
// version-43 file holds stay, read back as real shots without a note.
TEST(UpgradeTest, Version43GetsTheNoteAndSimulatedShotsColumnsAndKeepsItsRecords) {
    DatabaseFixture f;
    {
        auto& db = f.db();
        addPlayer(db, "p1");
        addSession(db, "s1", "p1");
        sql::execute(db,
                     "INSERT INTO session_metadata (id, sessionId, shotsFired, timeRemaining) "
                     "VALUES ('s1_meta', 's1', 12, 900)");
        db.exec("ALTER TABLE session_metadata DROP COLUMN notes");
        db.exec("ALTER TABLE session_metadata DROP COLUMN simulated_shots");
        sql::setUserVersion(db, 43);
    }
    f.reopen();
    DebugCapture capture;
    auto& db = f.db();
    EXPECT_TRUE(capture.contains("Upgrading database v43 -> v48"));
    EXPECT_EQ(sql::userVersion(db), 48);
    expectSameLayoutAsNewFile(db);
    SessionMetadata old = SessionMetadata::fromMap(f.helper().getSessionMetadata("s1"));
    EXPECT_EQ(old.shotsFired, 12);
    EXPECT_EQ(old.timeRemaining, 900);
    EXPECT_FALSE(old.simulatedShots);
    EXPECT_FALSE(old.notes);

    old.simulatedShots = true;
    old.notes = "Wind from the left";
    f.helper().updateSessionMetadata(old);
    f.reopen();
    const SessionMetadata back = SessionMetadata::fromMap(f.helper().getSessionMetadata("s1"));
    EXPECT_TRUE(back.simulatedShots);
    EXPECT_EQ(back.notes, "Wind from the left");
    EXPECT_EQ(back.shotsFired, 12);
}

// A file that comes back to the version-44 block with its columns already there (a block run
// before, or another tool) upgrades without an error.
TEST(UpgradeTest, Version44BlockLeavesColumnsThatAreThere) {
    DatabaseFixture f;
    sql::setUserVersion(f.db(), 43);
    f.reopen();
    DebugCapture capture;
    EXPECT_EQ(sql::userVersion(f.db()), 48);
    EXPECT_FALSE(capture.contains("Error in v44 upgrade"));
    EXPECT_TRUE(sql::hasColumn(f.db(), "session_metadata", "simulated_shots"));
}

// The planner's choice for every SELECT the store runs while `work` runs, from the statements'
// own texts: the tests below judge the queries the program sends, not copies of them.
std::vector<std::string> plansOfReadsDuring(SQLite::Database& db, const std::function<void()>& work) {
    std::vector<std::string> texts;
    sqlite3_trace_v2(
        db.getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (text && std::string_view(text).starts_with("SELECT"))
                static_cast<std::vector<std::string>*>(context)->emplace_back(text);
            return 0;
        },
        &texts);
    work();
    sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr);
    std::vector<std::string> plans;
    for (const auto& text : texts) {
        std::string plan;
        SQLite::Statement explain(db, "EXPLAIN QUERY PLAN " + text);
        while (explain.executeStep()) plan += explain.getColumn(3).getString() + "; ";
        plans.push_back(plan);
    }
    return plans;
}

bool anyPlanUses(const std::vector<std::string>& plans, const std::string& index) {
    return std::any_of(plans.begin(), plans.end(),
                       [&](const std::string& plan) { return plan.find(index) != std::string::npos; });
}

// A new file taken back to `version` by `undo` (what the later upgrades add, taken away) and
// opened again: the upgrade runs from there without an error to the current layout.
SQLite::Database& reopenUpgradedFrom(DatabaseFixture& f, int version,
                                     const std::function<void(SQLite::Database&)>& undo) {
    {
        auto& db = f.db();
        undo(db);
        sql::setUserVersion(db, version);
    }
    f.reopen();
    DebugCapture capture;
    auto& db = f.db();
    EXPECT_TRUE(capture.contains("Upgrading database v" + std::to_string(version) + " -> v" +
                                 std::to_string(DatabaseHelper::kSchemaVersion)));
    EXPECT_FALSE(capture.contains("Error in v" + std::to_string(version + 1) + " upgrade"));
    EXPECT_EQ(sql::userVersion(db), DatabaseHelper::kSchemaVersion);
    expectSameLayoutAsNewFile(db);
    return db;
}

// Version 45 adds the indexes of the games' start-up reads and the focus history's covering
// index; the reads that need them use them, and a file of version 44 gets them.
TEST(UpgradeTest, Version44GetsTheReadIndexesAndTheReadsUseThem) {
    const char* const added[] = {"idx_kx_trainer_sessions_player_event", "idx_kx_trainer_certificates_player_event",
                                 "idx_focus_session_figures"};
    DatabaseFixture f;
    auto& db = reopenUpgradedFrom(f, 44, [&](SQLite::Database& old) {
        for (const char* index : added) old.exec(std::string("DROP INDEX ") + index);
    });

    addPlayer(db, "p1");
    addSession(db, "s1", "p1");
    const struct {
        const char* index;
        std::function<void()> read;
    } cases[] = {
        {"SEARCH kx_trainer_progress USING INDEX",
         [&] { f.helper().getKXTrainerProgress("p1", "airPistol10m"); }},
        {"USING INDEX idx_kx_trainer_sessions_player_event",
         [&] { f.helper().getUnfinishedKXTrainerSession("p1", "airPistol10m"); }},
        {"USING INDEX idx_kx_trainer_certificates_player_event",
         [&] { f.helper().getKXTrainerCertificates("p1", "airPistol10m"); }},
        // The focus history reads the per-session totals, not the samples.
        {"SEARCH t USING PRIMARY KEY (session_id=?)", [&] { f.helper().getFocusHistoryForPlayer("p1"); }},
    };
    for (const auto& c : cases) {
        const auto plans = plansOfReadsDuring(db, c.read);
        ASSERT_FALSE(plans.empty()) << c.index;
        EXPECT_TRUE(anyPlanUses(plans, c.index)) << c.index << ": " << plans.front();
    }
    // No start-up read of the game sorts its rows (the index gives them in order) or walks a
    // whole table.
    for (const auto& plan : plansOfReadsDuring(db, [&] {
             f.helper().getKXTrainerProgress("p1", "airPistol10m");
             f.helper().getUnfinishedKXTrainerSession("p1", "airPistol10m");
             f.helper().getKXTrainerCertificates("p1", "airPistol10m");
         })) {
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
    }
}

// Version 46 fills the focus totals from the samples a file already holds (odd rows included),
// and its triggers keep them from then on.
TEST(UpgradeTest, Version45GetsFocusTotalsOfItsStoredSamples) {
    DatabaseFixture f;
    auto& db = reopenUpgradedFrom(f, 45, [](SQLite::Database& old) {
        addOddFocusSamples(old);
        for (const auto& trigger : triggerNames(old)) old.exec("DROP TRIGGER " + trigger);
        old.exec("DROP TABLE focus_session_totals");
    });
    expectFocusTotalsMatchSamples(db, "back-filled");
    db.exec("INSERT INTO focus_samples (session_id, timestamp, focus, distraction, blink_detected) VALUES ('a', 9, 12, 88, 1)");
    db.exec("DELETE FROM focus_samples WHERE session_id = 'b' AND timestamp = 1");
    expectFocusTotalsMatchSamples(db, "written after the upgrade");
}

// Version 47 adds the index of a player's sessions by start; the lists and the history read
// newest first take their rows from it in order, without sorting them.
TEST(UpgradeTest, Version46GetsTheSessionsByStartIndexAndTheListsUseIt) {
    DatabaseFixture f;
    auto& db = reopenUpgradedFrom(f, 46, [](SQLite::Database& old) { old.exec("DROP INDEX idx_sessions_player_start"); });

    addPlayer(db, "p1");
    addSession(db, "s1", "p1");
    const struct {
        const char* name;
        std::function<void()> read;
    } reads[] = {
        {"profile lines", [&] { f.helper().getSessionListings("p1", std::nullopt, false, SessionListing::profileLine); }},
        {"whole listing", [&] { f.helper().getSessionListings("p1", std::nullopt); }},
        {"history", [&] { f.helper().getPlayerHistory("p1"); }},
    };
    for (const auto& r : reads) {
        const auto plans = plansOfReadsDuring(db, r.read);
        ASSERT_FALSE(plans.empty()) << r.name;
        EXPECT_TRUE(anyPlanUses(plans, "idx_sessions_player_start")) << r.name << ": " << plans.front();
        for (const auto& plan : plans) {
            if (plan.find(" sessions ") != std::string::npos)
                EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << r.name << ": " << plan;
        }
    }
}

// Version 48 adds the record of what each match's end owes. The matches a version-47 file holds
// ended before it (their figures and memory are whatever that version made of them): none owes
// anything, so no start counts them again. A match that ends after the upgrade gets its record.
TEST(UpgradeTest, Version47GetsTheMatchEndRecordAndItsMatchesOweNothing) {
    DatabaseFixture f;
    auto& db = reopenUpgradedFrom(f, 47, [](SQLite::Database& old) {
        addPlayer(old, "p1");
        addSession(old, "old", "p1", "2024-05-01T10:00:00.000", 95.0);
        addSession(old, "running", "p1", "2024-05-02T10:00:00.000", 90.0);
        old.exec("UPDATE sessions SET status = 'in_progress' WHERE id = 'running'");
        old.exec("DROP TABLE match_end_effects");
    });
    EXPECT_TRUE(f.helper().getOwedMatchEnds().empty());
    EXPECT_EQ(f.helper().countOwedMatchEnds(), 0);
    EXPECT_EQ(sql::queryValue(db, "SELECT totalSessions FROM players WHERE id = 'p1'"), 0);

    f.helper().completeSession("running", "p1", 90.0);
    EXPECT_EQ(sql::queryValue(db, "SELECT totalSessions FROM players WHERE id = 'p1'"), 1);
    const auto owed = f.helper().getOwedMatchEnds();
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].sessionId, "running");
    EXPECT_TRUE(owed[0].playerCounted);
    EXPECT_FALSE(owed[0].memoryFolded);
}

// A block that ends the upgrade part-way: nothing of the upgrade stays, the file keeps its
// version and rows, the opening reports the failure, and a later opening tries again.
TEST(UpgradeFailureTest, FailureRollsBackKeepsVersionAndIsReported) {
    DatabaseFixture f;
    f.loadFixture("v1.sql");
    runScriptOnFile(f.dbPath(), "ALTER TABLE players ADD COLUMN pin TEXT");  // the version-3 block will fail

    try {
        f.db();
        FAIL() << "the opening must fail";
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.message(), "Failed to upgrade the database from version 1 to 48; the file was left unchanged");
        ASSERT_TRUE(e.details());
        EXPECT_NE(e.details()->find("duplicate column name: pin"), std::string::npos);
    }
    EXPECT_FALSE(f.helper().isOpen());
    ASSERT_TRUE(f.helper().lastOpenError());
    EXPECT_FALSE(f.helper().isDatabaseHealthy());

    {
        SQLite::Database raw(f.dbPath(), SQLite::OPEN_READWRITE);
        EXPECT_EQ(sql::userVersion(raw), 1);
        EXPECT_FALSE(sql::hasColumn(raw, "players", "photoPath")) << "the version-2 block was rolled back";
        EXPECT_EQ(count(raw, "sessions"), 3);
        EXPECT_EQ(count(raw, "shots"), 4);
        raw.exec("ALTER TABLE players DROP COLUMN pin");
    }
    f.helper().ensureDatabaseReady();  // as Retry does: the failed opening is tried again
    EXPECT_EQ(sql::userVersion(f.db()), 48);
    EXPECT_TRUE(sql::hasColumn(f.db(), "players", "photoPath"));
}

TEST(UpgradeFailureTest, FailureAfterATableRebuildRestoresTheOldTables) {
    DatabaseFixture f;
    f.loadFixture("v12.sql");
    // The version-16 block adds this column without looking first, so it fails after the
    // version-13 rebuild has already replaced both training tables.
    runScriptOnFile(f.dbPath(), "ALTER TABLE shots ADD COLUMN was_undone INTEGER DEFAULT 0");
    DebugCapture capture;
    EXPECT_THROW(f.db(), DatabaseException);
    EXPECT_TRUE(capture.contains("❌ Error in v16 upgrade (Shot Correction System): "));
    EXPECT_TRUE(capture.contains("Error during database upgrade: "));
    EXPECT_FALSE(capture.contains("Database upgrade successful"));

    SQLite::Database raw(f.dbPath(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(sql::userVersion(raw), 12);
    EXPECT_TRUE(sql::hasColumn(raw, "kx_trainer_sessions", "scores"));
    EXPECT_EQ(sql::queryValue(raw, "SELECT scores FROM kx_trainer_sessions WHERE id = 'ks1'"), "10.1,9.8,8.2");
    EXPECT_EQ(count(raw, "kx_trainer_progress"), 2);
}

// A block that tolerates its error prints it and the upgrade goes on.
TEST(UpgradeFailureTest, TolerantBlockErrorIsPrintedAndTheUpgradeGoesOn) {
    DatabaseFixture f;
    f.loadFixture("v28.sql");
    // The version-33 block adds its columns without looking first.
    runScriptOnFile(f.dbPath(), R"(CREATE TABLE kx_spread_sessions (id TEXT PRIMARY KEY, sessionId TEXT NOT NULL,
        playerId TEXT NOT NULL, failedSeriesIndex INTEGER);)");
    DebugCapture capture;
    auto& db = f.db();
    EXPECT_EQ(sql::userVersion(db), 48);
    EXPECT_TRUE(capture.contains("❌ Error in v33 upgrade: duplicate column name: failedSeriesIndex"));
    EXPECT_TRUE(sql::tableExists(db, "shadow_finals_sessions"));
}

}  // namespace
}  // namespace korvex::test
