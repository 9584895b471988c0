/*
 * Brings a stored database up to version 48 by running, in ascending order, the blocks numbered
 * above its old version. performDatabaseUpgrade calls runBlocks, which wraps each block either in
 * `ending`, where an error stops the upgrade, or in `tolerant`, where it is printed and the next
 * block runs. Later blocks build on tables and columns of earlier ones, so their order must stay.
 * Some layouts are fixed here as text, others come from the schema module, which is why many
 * blocks test what exists first. Nothing here opens a transaction; the caller is expected to hold
 * one, with foreign keys off.
 */
#include "database/migrations.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/format.h"
#include "database/debug_print.h"
#include "database/event_stats.h"
#include "database/preference_defaults.h"
#include "database/schema.h"
#include "database/sql.h"

namespace korvex::database {

namespace {

// ---- Layouts of older versions that some blocks make --------------------------------------

const char* const kSessionMetadataV5 = R"(CREATE TABLE session_metadata (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  seriesCompleted INTEGER DEFAULT 0,
  shotsFired INTEGER DEFAULT 0,
  timeElapsed INTEGER DEFAULT 0,
  timeRemaining INTEGER DEFAULT 0,
  finals_state TEXT,
  timerState TEXT,
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE
))";

// Has no lastPlayed column: v12 adds it and v13 rebuilds the table with it. Adding it here would
// make v12 fail on a duplicate column and end the upgrade.
const char* const kTrainerProgressV11 = R"(CREATE TABLE IF NOT EXISTS kx_trainer_progress (
  id TEXT PRIMARY KEY,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  currentStage TEXT NOT NULL,
  currentStreak INTEGER NOT NULL DEFAULT 0,
  totalSessions INTEGER NOT NULL DEFAULT 0,
  totalWins INTEGER NOT NULL DEFAULT 0,
  totalLosses INTEGER NOT NULL DEFAULT 0,
  bestStreak INTEGER NOT NULL DEFAULT 0,
  stageWins TEXT NOT NULL DEFAULT '{}',
  stageUnlockDates TEXT NOT NULL DEFAULT '{}',
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE,
  UNIQUE (playerId, eventType)
))";

// The shot values are in a column called scores here; v13 carries them over into shotScores.
const char* const kTrainerSessionsV11 = R"(CREATE TABLE IF NOT EXISTS kx_trainer_sessions (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  stage TEXT NOT NULL,
  isSuccess INTEGER NOT NULL DEFAULT 0,
  totalShots INTEGER NOT NULL DEFAULT 0,
  successfulShots INTEGER NOT NULL DEFAULT 0,
  failedShots INTEGER NOT NULL DEFAULT 0,
  scores TEXT NOT NULL DEFAULT '[]',
  shotResults TEXT NOT NULL DEFAULT '[]',
  startTime TEXT NOT NULL,
  endTime TEXT,
  duration INTEGER NOT NULL DEFAULT 0,
  isPracticeMode INTEGER NOT NULL DEFAULT 0,
  failureReason TEXT,
  metadata TEXT NOT NULL DEFAULT '{}',
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))";

// Made under a temporary name that rebuildKeepingRows later changes to kx_trainer_progress.
// lastPlayed has no default in this layout, so the copy depends on v12 having filled that column.
const char* const kTrainerProgressV13 = R"(CREATE TABLE kx_trainer_progress_v13 (
  id TEXT PRIMARY KEY,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  currentStage TEXT NOT NULL,
  currentStreak INTEGER NOT NULL DEFAULT 0,
  totalSessions INTEGER NOT NULL DEFAULT 0,
  totalWins INTEGER NOT NULL DEFAULT 0,
  totalLosses INTEGER NOT NULL DEFAULT 0,
  bestStreak INTEGER NOT NULL DEFAULT 0,
  stageWins TEXT NOT NULL DEFAULT '{}',
  stageUnlockDates TEXT NOT NULL DEFAULT '{}',
  lastPlayed TEXT NOT NULL,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE,
  UNIQUE (playerId, eventType)
))";

// Rows go with their series or session through the cascades, but shot_id is a plain number without
// a foreign key, so deleting a shot leaves its record here.
const char* const kUndoRecords = R"(CREATE TABLE IF NOT EXISTS undo_records (
  id TEXT PRIMARY KEY,
  series_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  shot_id INTEGER NOT NULL,
  timestamp INTEGER NOT NULL,
  original_score REAL NOT NULL,
  shot_average REAL NOT NULL,
  reason TEXT NOT NULL,
  shot_index INTEGER NOT NULL,
  event_type TEXT NOT NULL,
  FOREIGN KEY (series_id) REFERENCES series (id) ON DELETE CASCADE,
  FOREIGN KEY (session_id) REFERENCES sessions (id) ON DELETE CASCADE
))";

// The UNIQUE pair is what lets the INSERT OR IGNORE in v29 skip a player and event already
// present. lastUsedAt is missing because v30 adds it.
const char* const kPlayerEventsV29 = R"(CREATE TABLE IF NOT EXISTS player_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  isPrimary INTEGER DEFAULT 0,
  bestScore REAL DEFAULT 0.0,
  avgScore REAL DEFAULT 0.0,
  totalSessions INTEGER DEFAULT 0,
  addedAt TEXT NOT NULL,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE,
  UNIQUE (playerId, eventType)
))";

// Lacks failedSeriesIndex and failedAtShot, which v33 adds without testing for them. If they were
// listed here, v33 would fail on a duplicate column.
const char* const kSpreadSessionsV32 = R"(CREATE TABLE IF NOT EXISTS kx_spread_sessions (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  stage TEXT NOT NULL,
  isSuccess INTEGER NOT NULL DEFAULT 0,
  totalShots INTEGER NOT NULL DEFAULT 0,
  seriesPassed INTEGER NOT NULL DEFAULT 0,
  seriesFailed INTEGER NOT NULL DEFAULT 0,
  seriesSpreads TEXT NOT NULL DEFAULT '',
  seriesResults TEXT NOT NULL DEFAULT '',
  shotScores TEXT NOT NULL DEFAULT '',
  spreadThreshold REAL NOT NULL DEFAULT 0.0,
  startTime TEXT NOT NULL,
  endTime TEXT,
  duration INTEGER NOT NULL DEFAULT 0,
  failureReason TEXT,
  metadata TEXT NOT NULL DEFAULT '{}',
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))";

// ---- Helpers --------------------------------------------------------------------------------

void addColumn(SQLite::Database& db, const std::string& table, const std::string& declaration) {
    // SQLite cannot bind names or declarations, so the text is joined into the statement and must
    // come from this code. Adding a column that already exists throws; addColumnIfMissing is the
    // variant that can be repeated.
    db.exec("ALTER TABLE " + table + " ADD COLUMN " + declaration);
}

void addColumnIfMissing(SQLite::Database& db, const std::string& table, const std::string& column,
                        const std::string& type) {
    if (!sql::hasColumn(db, table, column)) addColumn(db, table, column + " " + type);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void execAll(SQLite::Database& db, const std::vector<std::string>& statements) {
    // Stops at the first statement that throws; those before it have taken effect.
    for (const auto& s : statements) db.exec(s);
}

// A text value for a DDL default clause, which cannot take a bound parameter.
std::string textLiteral(const std::string& value) {
    // SQL writes a quote inside a text as two quotes, so O'Neil becomes 'O''Neil'.
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// A block whose error ends only itself: the error is printed and the next block runs. If
// SQLite abandoned the whole transaction (disk full, I/O error), going on would run the later
// blocks outside it, so then the upgrade ends instead.
template <typename Body>
void tolerant(SQLite::Database& db, const std::string& errorLine, Body&& body, const char* followUp = nullptr) {
    try {
        body();
    } catch (const std::exception& e) {
        debugPrint(errorLine + e.what());
        if (followUp) debugPrint(followUp);
        // There is no savepoint, so whatever the block did before its error stays in the
        // transaction. If the second column of v33 fails, for example, the first one remains, and
        // later blocks have to cope with half-done work.
        if (!sql::inTransaction(db)) throw;
    }
}

// A block whose error ends the whole upgrade.
template <typename Body>
void ending(const std::string& errorLine, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        // v2 to v5 pass an empty text and print nothing here; performDatabaseUpgrade prints the
        // error in any case.
        if (!errorLine.empty()) debugPrint(errorLine + e.what());
        throw;
    }
}

// Makes `newTableSql` (a table named `tempName`), copies every row of `table` into it column by
// column by name (`renamed` maps a new column to the old column that feeds it), then puts it in
// the old table's place.
void rebuildKeepingRows(SQLite::Database& db, const std::string& table, const std::string& tempName,
                        const std::string& newTableSql, const std::map<std::string, std::string>& renamed) {
    // The new table must exist before the column lists are compared, since its columns are read
    // back from the database and not from the SQL text.
    db.exec(newTableSql);
    const auto oldColumns = sql::columnNames(db, table);
    std::string targets;
    std::string sources;
    // A column that exists only in the new table is left out of the copy and takes its default, so
    // a NOT NULL column without a default must have a source or the INSERT fails when there are
    // rows. A column that exists only in the old table is dropped with its data unless `renamed`
    // names it as a source.
    for (const auto& column : sql::columnNames(db, tempName)) {
        std::string source;
        // An equal name wins over `renamed`, so a table that already has shotScores is copied from
        // that column even if scores is mapped to it.
        if (contains(oldColumns, column)) {
            source = column;
        } else if (auto it = renamed.find(column); it != renamed.end() && contains(oldColumns, it->second)) {
            source = it->second;
        } else {
            continue;
        }
        // Both lists grow in the same step, so the nth target is always fed by the nth source.
        // With shotScores mapped to scores, the first gets shotScores where the second gets
        // scores.
        if (!targets.empty()) {
            targets += ", ";
            sources += ", ";
        }
        targets += sql::quoteIdentifier(column);
        sources += sql::quoteIdentifier(source);
    }
    db.exec("INSERT INTO " + tempName + " (" + targets + ") SELECT " + sources + " FROM " + table);
    // The old table has to go before its name is free for the rename. Its indexes go with it, and
    // with foreign keys on the drop would also delete the rows that cascade from it.
    db.exec("DROP TABLE " + table);
    db.exec("ALTER TABLE " + tempName + " RENAME TO " + table);
}

void fillSessionEventType(SQLite::Database& db) {
    // TargetType.airRifle gives airRifle10m; every other value, NULL included, falls to the ELSE
    // and gives airPistol10m. Rows that already have an event type are not touched.
    sql::execute(db,
                 "UPDATE sessions SET eventType = CASE targetType WHEN ? THEN ? WHEN ? THEN ? ELSE ? END "
                 "WHERE eventType IS NULL",
                 {"TargetType.airPistol", "airPistol10m", "TargetType.airRifle", "airRifle10m", "airPistol10m"});
}

void addSessionEventTypeIfMissing(SQLite::Database& db) {
    // Used by both v8 and v9, so v9 changes nothing where v8 has added the column. The fill reads
    // targetType, which v6 adds, and runs just after the column is made; an existing column keeps
    // its NULLs.
    if (sql::hasColumn(db, "sessions", "eventType")) return;
    addColumn(db, "sessions", "eventType TEXT");
    fillSessionEventType(db);
}

std::string localNow() { return Clock::nowLocal().toIso8601String(); }

// ---- The blocks that do more than add a column ----------------------------------------------

void upgradeV7(SQLite::Database& db) {
    // `pin` below points into this vector, so the vector must stay alive and unchanged until the
    // last use of the pointer.
    const auto columns = sql::tableInfo(db, "players");
    bool hasTraining = false;
    const sql::ColumnInfo* pin = nullptr;
    for (const auto& c : columns) {
        if (c.name == "trainingPreferences") hasTraining = true;
        if (c.name == "pin") pin = &c;
    }
    if (!hasTraining) {
        addColumn(db, "players", "trainingPreferences TEXT");
        sql::execute(db, "UPDATE players SET trainingPreferences = ? WHERE trainingPreferences IS NULL",
                     {kDefaultTrainingPreferencesJson});
    }
    // The pin column added by v3 allows NULL, and this branch is meant for such a layout; a table
    // that declares the column NOT NULL is left alone.
    if (pin && !pin->notNull) {
        // The id is appended to the prefix, so each player gets a different placeholder: for ids 7
        // and 8 the values end in 7 and 8.
        sql::execute(db, "UPDATE players SET pin = ? || id WHERE pin IS NULL OR pin = ''", {kPlaceholderPinPrefix});
    }
}

void upgradeV8(SQLite::Database& db) {
    // For players the fallback is the rifle: isAirPistol = 1 gives airPistol10m, while 0 or NULL
    // gives airRifle10m. Sessions, filled below from targetType, fall back to the pistol.
    if (!sql::hasColumn(db, "players", "eventType")) {
        addColumn(db, "players", "eventType TEXT");
        sql::execute(db,
                     "UPDATE players SET eventType = CASE WHEN isAirPistol = 1 THEN ? ELSE ? END "
                     "WHERE eventType IS NULL",
                     {"airPistol10m", "airRifle10m"});
    }
    addSessionEventTypeIfMissing(db);
}

void upgradeV13(SQLite::Database& db) {
    // No renames are needed: v12 has already added lastPlayed, the one column of the new layout
    // that v11 did not have, so every column finds its own name in the old table.
    rebuildKeepingRows(db, "kx_trainer_progress", "kx_trainer_progress_v13", kTrainerProgressV13, {});
    // This layout comes from the schema module, under a temporary name, and not from a constant
    // here. The map feeds shotScores from the old scores column, which would otherwise be left
    // behind.
    rebuildKeepingRows(db, "kx_trainer_sessions", "kx_trainer_sessions_v13",
                       schema::createTableSql("kx_trainer_sessions", false, "kx_trainer_sessions_v13"),
                       {{"shotScores", "scores"}});
}

// Requires that none of these columns exists yet, because addColumn throws on a duplicate and
// runBlocks wraps this block in `ending`. Existing rows read 0 where a default is given and NULL
// elsewhere.
void upgradeV16(SQLite::Database& db) {
    addColumn(db, "shots", "was_undone INTEGER DEFAULT 0");
    addColumn(db, "shots", "undo_timestamp INTEGER");
    addColumn(db, "shots", "undo_reason TEXT");
    addColumn(db, "shots", "original_score REAL");
    addColumn(db, "series", "undo_count INTEGER DEFAULT 0");
    addColumn(db, "series", "last_undo_time INTEGER");
    addColumn(db, "players", "undo_system_enabled INTEGER DEFAULT 0");
    addColumn(db, "players", "undo_system_enabled_date INTEGER");
    addColumn(db, "players", "undo_system_reason TEXT");
    addColumn(db, "session_metadata", "undo_system_active INTEGER DEFAULT 0");
    db.exec(kUndoRecords);
    db.exec("CREATE INDEX IF NOT EXISTS idx_undo_records_series ON undo_records(series_id)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_undo_records_session ON undo_records(session_id)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_undo_records_timestamp ON undo_records(timestamp)");
}

// Handles three layouts: shotScores present, which is what v13 leaves when its new layout has that
// column, needs nothing; scores alone leads to a rebuild; neither prints a warning and returns
// normally, so the upgrade goes on with the table unchanged.
void upgradeV19(SQLite::Database& db) {
    const auto columns = sql::columnNames(db, "kx_trainer_sessions");
    if (contains(columns, "shotScores")) {
        debugPrint("ℹ️ shotScores column already exists in kx_trainer_sessions table");
        return;
    }
    if (!contains(columns, "scores")) {
        debugPrint("⚠️ Neither scores nor shotScores column found - table may need recreation");
        return;
    }
    // Same steps as rebuildKeepingRows, but with the columns written out: the two lists match by
    // position, and scores stands where shotScores is filled. A column of the new layout that is
    // not listed takes its default.
    db.exec(schema::createTableSql("kx_trainer_sessions", false, "kx_trainer_sessions_new"));
    db.exec(
        "INSERT INTO kx_trainer_sessions_new (id, sessionId, playerId, eventType, stage, isSuccess, totalShots, "
        "successfulShots, failedShots, shotScores, shotResults, startTime, endTime, duration, isPracticeMode, "
        "failureReason, metadata) "
        "SELECT id, sessionId, playerId, eventType, stage, isSuccess, totalShots, successfulShots, failedShots, "
        "scores, shotResults, startTime, endTime, duration, isPracticeMode, failureReason, metadata "
        "FROM kx_trainer_sessions");
    db.exec("DROP TABLE kx_trainer_sessions");
    db.exec("ALTER TABLE kx_trainer_sessions_new RENAME TO kx_trainer_sessions");
}

void backfillPlayerEventStats(SQLite::Database& db) {
    // Has its own try so that a failure here leaves the columns and player_events rows of v29 in
    // place and counts as a warning. As in `tolerant`, the error is passed on if SQLite has given
    // up the transaction.
    try {
        for (const auto& row : sql::query(db, "SELECT playerId, eventType FROM player_events")) {
            const auto [sessionCount, best, mean] =
                database::completedEventFigures(db, row["playerId"], row["eventType"]);
            // Without a completed session there is no best or mean to store, so the row keeps the
            // zeros it got from the table's defaults.
            if (sessionCount < 1) continue;
            sql::execute(db,
                         "UPDATE player_events SET totalSessions = ?, bestScore = ?, avgScore = ? "
                         "WHERE playerId = ? AND eventType = ?",
                         {sessionCount, best, mean, row["playerId"], row["eventType"]});
        }
    } catch (const std::exception& e) {
        debugPrint(std::string("⚠️ Warning: Stats backfill failed (non-critical): ") + e.what());
        if (!sql::inTransaction(db)) throw;
    }
}

void upgradeV29(SQLite::Database& db) {
    // Read once before the loop; the four names differ, so a column added in one round cannot
    // affect the test of another.
    const auto columns = sql::columnNames(db, "players");
    const std::vector<std::pair<std::string, std::string>> added = {
        {"dob", "TEXT"}, {"mobile", "TEXT"}, {"email", "TEXT"}, {"profileVersion", "INTEGER DEFAULT 0"}};
    for (const auto& [name, type] : added) {
        if (!contains(columns, name)) addColumn(db, "players", name + " " + type);
    }
    // The table must exist before the insert below, which gives each player one primary event: the
    // stored eventType or, if that is NULL, the one derived from isAirPistol. A player with
    // eventType NULL and isAirPistol 1 gets airPistol10m. Pairs already present are ignored.
    db.exec(kPlayerEventsV29);
    // A player without a creation date gets the upgrade's local time, in the same text form as
    // every other date, so that the texts sort together.
    sql::execute(db,
                 "INSERT OR IGNORE INTO player_events (playerId, eventType, isPrimary, addedAt) "
                 "SELECT id, COALESCE(eventType, CASE WHEN isAirPistol = 1 THEN ? ELSE ? END), 1, COALESCE(createdAt, ?) "
                 "FROM players",
                 {"airPistol10m", "airRifle10m", localNow()});
    // Runs after the insert because it walks the rows of player_events; before it, a new table
    // would be empty and nothing would be filled.
    backfillPlayerEventStats(db);
}

void upgradeV36(SQLite::Database& db) {
    // The indexes are made together with the table; a table that already exists keeps the ones it
    // has.
    if (!sql::tableExists(db, "focus_samples")) {
        db.exec(schema::createTableSql("focus_samples"));
        execAll(db, schema::indexSqls("focus_samples"));
    }
    // v17 and v18 add the same columns, but their errors are tolerated, so a file can arrive here
    // without them.
    addColumnIfMissing(db, "shots", "focus_level", "REAL");
    addColumnIfMissing(db, "shots", "eye_blink_detected", "INTEGER");
    addColumnIfMissing(db, "sighting_shots", "focus_level", "REAL");
    addColumnIfMissing(db, "sighting_shots", "eye_blink_detected", "INTEGER");
}

void deleteOrphans(SQLite::Database& db, const std::string& table, const std::string& condition, const std::string& label) {
    // The same condition is used for the count and the delete, so the printed number is the number
    // of rows removed. It has to name the outer table in full, as in sessions.playerId, to tie the
    // subquery to the row under test.
    const auto orphans = sql::queryValue(db, "SELECT COUNT(*) FROM " + table + " WHERE " + condition).get<std::int64_t>();
    if (orphans <= 0) return;
    db.exec("DELETE FROM " + table + " WHERE " + condition);
    debugPrint("  Cleaned " + std::to_string(orphans) + " " + label);
}

void upgradeV38(SQLite::Database& db) {
    // Foreign keys are off during the upgrade, so nothing cascades: each step removes what the
    // step before left without a parent.
    deleteOrphans(db, "sessions", "NOT EXISTS (SELECT 1 FROM players p WHERE p.id = sessions.playerId)", "orphaned sessions");
    // Must follow the sessions step. If a player is missing, the session goes first, then this
    // finds its series without a parent, and the next two steps find the shots of that series. In
    // another order the lower rows would stay.
    deleteOrphans(db, "series", "NOT EXISTS (SELECT 1 FROM sessions s WHERE s.id = series.sessionId)", "orphaned series");
    deleteOrphans(db, "shots", "NOT EXISTS (SELECT 1 FROM series s WHERE s.id = shots.seriesId)", "orphaned shots");
    deleteOrphans(db, "sighting_shots", "NOT EXISTS (SELECT 1 FROM series s WHERE s.id = sighting_shots.seriesId)",
                  "orphaned sighting shots");
    // Each table has its own try, so an error in one does not keep the others from being handled.
    for (const std::string table : {"catch_me_sessions", "kx_spread_sessions", "kx_trainer_sessions"}) {
        try {
            const auto columns = sql::columnNames(db, table);
            std::string column;
            // The player column is spelled in one of two ways depending on the table, so the name
            // is looked up; a table with neither is skipped.
            if (contains(columns, "playerId")) {
                column = "playerId";
            } else if (contains(columns, "player_id")) {
                column = "player_id";
            } else {
                continue;
            }
            db.exec("DELETE FROM " + table + " WHERE NOT EXISTS (SELECT 1 FROM players p WHERE p.id = " + table + "." +
                    column + ")");
        } catch (const std::exception&) {
            // Dropped without a message while the transaction still stands; otherwise it is
            // rethrown, because the remaining deletes would run outside the transaction.
            if (!sql::inTransaction(db)) throw;
        }
    }
}

// The blocks are independent tests and not an else chain, so an old file passes through every
// later one in turn. A new block goes at the end with the next number, since files at the present
// version skip all the earlier ones.
void runBlocks(SQLite::Database& db, int oldVersion) {
    // From version 45, due(45) is false and due(46), due(47) and due(48) are true, so three blocks
    // run.
    auto due = [oldVersion](int version) { return oldVersion < version; };

    if (due(2)) ending("", [&] { addColumn(db, "players", "photoPath TEXT"); });
    if (due(3)) ending("", [&] { addColumn(db, "players", "pin TEXT"); });
    if (due(4)) ending("", [&] { addColumn(db, "shots", "shotIndex INTEGER DEFAULT 0"); });
    if (due(5)) ending("", [&] {
            // This constant has no IF NOT EXISTS, so the test is what keeps an existing table from
            // ending the upgrade.
            if (!sql::tableExists(db, "session_metadata")) db.exec(kSessionMetadataV5);
        });
    if (due(6)) tolerant(db, "Error adding targetType column: ", [&] {
            // The return leaves just the lambda, so runBlocks goes on with the next block. The
            // same holds for the early returns in the blocks below.
            if (sql::hasColumn(db, "sessions", "targetType")) return;
            // The default gives every existing row the pistol; the update then sets the rifle
            // where matchType says so. v8 and v9 derive eventType from this column.
            addColumn(db, "sessions", "targetType TEXT DEFAULT 'TargetType.airPistol'");
            sql::execute(db, "UPDATE sessions SET targetType = CASE WHEN matchType = ? THEN ? ELSE ? END",
                         {"MatchMode.airRifle", "TargetType.airRifle", "TargetType.airPistol"});
        });
    if (due(7)) tolerant(db, "Error in v7 upgrade: ", [&] { upgradeV7(db); });
    if (due(8)) tolerant(db, "Error in v8 upgrade (EventType support): ", [&] { upgradeV8(db); });
    if (due(9)) tolerant(db, "❌ Error in v9 upgrade (Sessions eventType fix): ", [&] { addSessionEventTypeIfMissing(db); });
    if (due(10)) tolerant(db, "❌ Error in v10 upgrade (AnnouncementPreferences): ", [&] {
            // Existing columns are left alone, NULLs included; the older default text is filled in
            // when this block has just added the column.
            if (sql::hasColumn(db, "players", "announcementPreferences")) return;
            addColumn(db, "players", "announcementPreferences TEXT");
            sql::execute(db, "UPDATE players SET announcementPreferences = ? WHERE announcementPreferences IS NULL",
                         {kLegacyAnnouncementPreferencesJson});
        });
    if (due(11)) ending("❌ Error in v11 upgrade (DA Dudavuv tables): ", [&] {
            db.exec(kTrainerProgressV11);
            db.exec(kTrainerSessionsV11);
        });
    if (due(12)) ending("❌ Error in v12 upgrade (lastPlayed column): ", [&] {
            // SQLite accepts a NOT NULL column on a table with rows if it has a constant default
            // that is not NULL, so the time is written in as a literal. Existing rows all get the
            // moment of the upgrade as lastPlayed.
            addColumn(db, "kx_trainer_progress", "lastPlayed TEXT NOT NULL DEFAULT " + textLiteral(localNow()));
        });
    if (due(13)) ending("❌ Error in v13 upgrade (DA Dudavuv data types): ", [&] { upgradeV13(db); });
    if (due(14)) ending("❌ Error in v14 upgrade (DA Dudavuv certificates): ", [&] {
            db.exec(schema::createTableSql("kx_trainer_certificates", true));
        });
    if (due(15)) ending("❌ Error in v15 upgrade (Personal Best tracking): ", [&] {
            // The default '{}' is required for a NOT NULL column and gives existing rows an empty
            // JSON map to read.
            addColumn(db, "kx_trainer_progress", "bestStreakPerStage TEXT NOT NULL DEFAULT '{}'");
            addColumn(db, "kx_trainer_progress", "bestStreakDates TEXT NOT NULL DEFAULT '{}'");
        });
    if (due(16)) ending("❌ Error in v16 upgrade (Shot Correction System): ", [&] { upgradeV16(db); });
    if (due(17)) tolerant(db, "❌ Error in v17 upgrade (Focus tracking): ", [&] {
            addColumnIfMissing(db, "shots", "focus_level", "REAL");
        });
    if (due(18)) tolerant(db, "❌ Error in v18 upgrade (Eye blink tracking): ", [&] {
            addColumnIfMissing(db, "shots", "eye_blink_detected", "INTEGER");
            addColumnIfMissing(db, "sighting_shots", "eye_blink_detected", "INTEGER");
            addColumnIfMissing(db, "sighting_shots", "focus_level", "REAL");
        });
    if (due(19)) ending("❌ Error in v19 upgrade (DA Dudavuv schema fix): ", [&] { upgradeV19(db); });
    if (due(20)) tolerant(
            db, "❌ Error in v20 upgrade (PHASE 5 timeline analysis): ",
            [&] {
                // An existing table is taken as it is: neither its columns nor its indexes are
                // compared with the schema.
                if (sql::tableExists(db, "shot_timeline_analysis")) return;
                db.exec(schema::createTableSql("shot_timeline_analysis"));
                execAll(db, schema::indexSqls("shot_timeline_analysis"));
            },
            "⚠️ PHASE 5 timeline capture will be disabled until database is fixed");
    if (due(21)) tolerant(
            db, "❌ Error in v21 upgrade (PHASE 2 continuous timeline): ",
            [&] {
                if (sql::tableExists(db, "session_continuous_timeline")) return;
                db.exec(schema::createTableSql("session_continuous_timeline"));
                execAll(db, schema::indexSqls("session_continuous_timeline"));
            },
            "⚠️ PHASE 2 continuous timeline recording will be disabled until database is fixed");
    if (due(22)) tolerant(db, "❌ Error in v22 upgrade (25m pistol support): ", [&] {
            // No default is given, so series stored before this read NULL in both columns.
            addColumnIfMissing(db, "series", "stage_type", "TEXT");
            addColumnIfMissing(db, "series", "series_within_stage", "INTEGER");
        });
    if (due(23)) tolerant(db, "❌ Error in v23 upgrade (3P position support): ", [&] {
            addColumnIfMissing(db, "series", "position", "TEXT");
        });
    if (due(24)) tolerant(db, "❌ Error in v24 upgrade (saved_devices table): ", [&] {
            if (sql::tableExists(db, "saved_devices")) return;
            db.exec(schema::createTableSql("saved_devices"));
            execAll(db, schema::indexSqls("saved_devices", true));
        });
    if (due(25)) tolerant(db, "❌ Error in v25 upgrade (is_default column): ", [&] {
            // v24 is tolerated and may have failed, and ALTER TABLE on a missing table would
            // throw. If v24 has just made the table from a schema that includes is_default, the
            // column test finds it and nothing is added.
            if (!sql::tableExists(db, "saved_devices")) return;
            addColumnIfMissing(db, "saved_devices", "is_default", "INTEGER DEFAULT 0");
        });
    if (due(26)) tolerant(db, "❌ Error in v26 upgrade (hardwarePreferences column): ", [&] {
            addColumnIfMissing(db, "players", "hardwarePreferences", "TEXT");
        });
    if (due(27)) tolerant(db, "❌ Error in v27 upgrade (DA Dudavuv bestStreak columns): ", [&] {
            // These are the columns of v15; the test makes this a no-op for tables that have them
            // and repairs those that do not.
            addColumnIfMissing(db, "kx_trainer_progress", "bestStreakPerStage", "TEXT NOT NULL DEFAULT '{}'");
            addColumnIfMissing(db, "kx_trainer_progress", "bestStreakDates", "TEXT NOT NULL DEFAULT '{}'");
        });
    if (due(28)) tolerant(db, "❌ Error in v28 upgrade (Darir Ed tables): ", [&] {
            db.exec(schema::createTableSql("catch_me_progress", true));
            db.exec(schema::createTableSql("catch_me_sessions", true));
        });
    if (due(29)) tolerant(db, "❌ Error in v29 upgrade (Player 2.0): ", [&] { upgradeV29(db); });
    if (due(30)) tolerant(db, "❌ Error in v30 upgrade (lastUsedAt): ", [&] {
            addColumnIfMissing(db, "player_events", "lastUsedAt", "TEXT");
        });
    if (due(31)) tolerant(db, "❌ Error in v31 upgrade (club/state/country): ", [&] {
            for (const char* column : {"club", "state", "country"}) addColumnIfMissing(db, "players", column, "TEXT");
        });
    if (due(32)) tolerant(db, "❌ Error in v32 upgrade (ZA Zevore): ", [&] {
            db.exec(schema::createTableSql("kx_spread_progress", true));
            // Made in its v32 form even though v33 follows at once, so that files coming from
            // version 31 and from version 32 both reach v33 with the same columns.
            db.exec(kSpreadSessionsV32);
        });
    if (due(33)) tolerant(db, "❌ Error in v33 upgrade: ", [&] {
            // Added without a test, so a table that already has the first column throws here and
            // the second is not tried. The error is printed and the upgrade goes on.
            addColumn(db, "kx_spread_sessions", "failedSeriesIndex INTEGER");
            addColumn(db, "kx_spread_sessions", "failedAtShot INTEGER");
        });
    if (due(34)) tolerant(db, "❌ Error in v34 upgrade: ", [&] {
            for (const char* t : {"sessions", "series", "shots", "sighting_shots"}) execAll(db, schema::indexSqls(t, true));
        });
    if (due(35)) tolerant(db, "❌ Error in v35 upgrade (state/country): ", [&] {
            // Two of the three columns of v31 again: a file that has them is unchanged, and one
            // stored at 31 or later without them gets them here.
            for (const char* column : {"state", "country"}) addColumnIfMissing(db, "players", column, "TEXT");
        });
    if (due(36)) tolerant(db, "❌ Error in v36 upgrade (focus_samples): ", [&] { upgradeV36(db); });
    if (due(37)) tolerant(db, "❌ Error in v37 upgrade (isRightHanded): ", [&] {
            // The default of 1 makes every player stored before this read as right-handed.
            addColumnIfMissing(db, "players", "isRightHanded", "INTEGER DEFAULT 1");
        });
    if (due(38)) tolerant(db, "❌ Error in v38 upgrade (orphan cleanup): ", [&] { upgradeV38(db); });
    if (due(39)) tolerant(db, "❌ Error in v39 upgrade (coachName): ", [&] {
            addColumnIfMissing(db, "players", "coachName", "TEXT");
        });
    if (due(40)) tolerant(db, "❌ Error in v40 upgrade: ", [&] {
            // These two steps share one block, so if the table cannot be made its indexes are not
            // tried.
            db.exec(schema::createTableSql("player_performance_rag", true));
            execAll(db, schema::indexSqls("player_performance_rag", true));
        });
    if (due(41)) tolerant(db, "Error in v41 upgrade: ", [&] {
            db.exec(schema::createTableSql("favorite_opponents", true));
            execAll(db, schema::indexSqls("favorite_opponents", true));
        });
    if (due(42)) tolerant(db, "Error in v42 upgrade: ", [&] {
            db.exec(schema::createTableSql("shadow_finals_sessions", true));
            execAll(db, schema::indexSqls("shadow_finals_sessions", true));
        });
    if (due(43)) tolerant(db, "Error in v43 upgrade (coachName recovery): ", [&] {
            // Repeats v39 for files whose stored version is 39 or later but which lack the column.
            addColumnIfMissing(db, "players", "coachName", "TEXT");
        });
    // The session's note and the mark of developer-tool shots: without them simulated shots
    // read back as real ones. Each column only where missing; a file whose save-record table is
    // damaged still opens (the record's writer leaves out columns a table lacks).
    if (due(44)) tolerant(db, "Error in v44 upgrade (session notes): ", [&] {
            addColumnIfMissing(db, "session_metadata", "notes", "TEXT");
            addColumnIfMissing(db, "session_metadata", "simulated_shots", "INTEGER DEFAULT 0");
        });
    // The indexes of the games' start-up reads and the focus history's covering index; a table
    // an older damaged file lacks gets none (its own creation makes them).
    if (due(45)) tolerant(db, "Error in v45 upgrade (read indexes): ", [&] {
            for (const char* t : {"kx_trainer_sessions", "kx_trainer_certificates", "focus_samples"}) {
                // The test matters because creating an index on a missing table throws, which
                // would leave the loop and skip the tables after it.
                if (sql::tableExists(db, t)) execAll(db, schema::indexSqls(t, true));
            }
        });
    // Each session's sample totals, kept by triggers from now on and filled here from the samples
    // already stored (summed as the history summed them before). A failure ends the upgrade: a
    // half-made table would show a wrong history.
    if (due(46)) ending("Error in v46 upgrade (focus session totals): ", [&] {
            // v36 is tolerated, so the samples table can still be missing here, and the fill below
            // reads from it. A failure in this block is not tolerated, so the table is made first
            // if needed.
            if (!sql::tableExists(db, "focus_samples")) {
                db.exec(schema::createTableSql("focus_samples"));
                execAll(db, schema::indexSqls("focus_samples", true));
            }
            db.exec(schema::createTableSql("focus_session_totals", true));
            // Clears rows a table already present may hold, so the fill starts from nothing and
            // cannot add a second set of totals for a session.
            db.exec("DELETE FROM focus_session_totals");
            // A session with focus 0.5 and 0.75 and blink values 1 and NULL gets sample_count 2,
            // focus_sum 1.25 and blink_count 1, as the ELSE counts NULL as no blink. A sum and a
            // count are kept instead of a mean because a new sample can simply be added to them. A
            // session without samples gets no row.
            db.exec("INSERT INTO focus_session_totals (session_id, sample_count, focus_sum, blink_count) "
                    "SELECT session_id, COUNT(*), SUM(focus), SUM(CASE WHEN blink_detected = 1 THEN 1 ELSE 0 END) "
                    "FROM focus_samples GROUP BY session_id");
            execAll(db, schema::triggerSqls("focus_session_totals", true));
        });
    // A player's sessions by start time, for the lists read newest first.
    if (due(47)) tolerant(db, "Error in v47 upgrade (sessions by start): ", [&] {
            if (sql::tableExists(db, "sessions")) execAll(db, schema::indexSqls("sessions", true));
        });
    // The record of what each match's end still owes. Matches that ended before it exist owe
    // nothing: no row is made for them, so nothing old is counted or folded again. A failure
    // ends the upgrade: without the table no match could end.
    if (due(48)) ending("Error in v48 upgrade (match end effects): ", [&] {
            db.exec(schema::createTableSql("match_end_effects", true));
            execAll(db, schema::indexSqls("match_end_effects", true));
        });
}

}  // namespace

// Returning normally means that no `ending` block failed; errors of `tolerant` blocks may have
// been printed on the way. Any error that gets here is printed and rethrown, so the caller must
// not commit or record the new version after an exception.
void performDatabaseUpgrade(SQLite::Database& db, int oldVersion) {
    try {
        runBlocks(db, oldVersion);
        debugPrint("Database upgrade successful");
    } catch (const std::exception& e) {
        debugPrint(std::string("Error during database upgrade: ") + e.what());
        throw;
    }
}

}  // namespace korvex::database
