// Start-up checks and repairs of an opened database, the health and integrity checks, and the
// reset that replaces the file with a new empty database.
#include <QFile>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/preference_defaults.h"
#include "database/schema.h"

namespace korvex {

using database::debugPrint;

// True means that no player lacks preferences any more, whether rows were updated or none needed
// it. A failure is printed and returned as false, not thrown.
bool DatabaseHelper::ensureAnnouncementPreferencesForAllPlayers() {
    try {
        auto& db = database();
        // One condition serves both the count and the update, so the number printed describes the
        // rows that get the default. The text 'null' is included because a JSON null written out
        // as text is neither SQL NULL nor usable preferences.
        const std::string missing =
            "announcementPreferences IS NULL OR announcementPreferences = '' OR announcementPreferences = 'null'";
        const auto count = sql::queryValue(db, "SELECT COUNT(*) FROM players WHERE " + missing).get<std::int64_t>();
        if (count == 0) return true;
        debugPrint("Fixing announcement preferences for " + std::to_string(count) + " players");
        sql::execute(db, "UPDATE players SET announcementPreferences = ? WHERE " + missing,
                     {database::kDefaultAnnouncementPreferencesJson});
        return true;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error during announcement preferences fix: ") + e.what());
        return false;
    }
}

// The result is not passed on: a failed fix has already been printed, and the caller carries on
// either way.
void DatabaseHelper::initializeAnnouncementPreferences() {
    try {
        ensureAnnouncementPreferencesForAllPlayers();
    } catch (const std::exception& e) {
        debugPrint(std::string("Error during announcement preferences initialization: ") + e.what());
    }
}

// Adds the columns that an older file lacks. Columns already present are skipped, so running it
// again changes nothing. An exception is printed and ends the routine; columns added before it
// stay, as there is no rollback here.
void DatabaseHelper::checkAndFixDatabaseSchema() {
    try {
        auto& db = database();
        // Read once, before the first ALTER. That is enough because no column name is tested twice
        // below.
        const auto sessionColumns = sql::columnNames(db, "sessions");
        auto missing = [&](const std::string& name) {
            return std::find(sessionColumns.begin(), sessionColumns.end(), name) == sessionColumns.end();
        };
        // A column added is a repair: the integrity check runs again at the next read.
        if (missing("targetType")) {
            integrityChecked_ = false;
            // With a DEFAULT in ADD COLUMN, SQLite gives the rows already stored this value too.
            db.exec("ALTER TABLE sessions ADD COLUMN targetType TEXT DEFAULT 'TargetType.airPistol'");
        }
        // These are added without a default, so in sessions stored earlier they read as NULL, and
        // readers have to accept that.
        const std::vector<std::pair<std::string, std::string>> required = {
            {"startTime", "TEXT"},      {"totalDecimalScore", "REAL"}, {"duration", "INTEGER"},
            {"remainingTime", "INTEGER"}, {"shotsRemaining", "INTEGER"}, {"currentPhase", "TEXT"},
            {"isPaused", "INTEGER"},    {"lastUpdated", "TEXT"}};
        for (const auto& [name, type] : required) {
            if (missing(name)) {
                integrityChecked_ = false;
                db.exec("ALTER TABLE sessions ADD COLUMN " + name + " " + type);
            }
        }
        // Series stored before the column existed read as 0, that is, as not sighting.
        if (!sql::hasColumn(db, "series", "isSighting")) {
            integrityChecked_ = false;
            db.exec("ALTER TABLE series ADD COLUMN isSighting INTEGER DEFAULT 0");
        }
    } catch (const std::exception& e) {
        debugPrint(std::string("Error checking/fixing database schema: ") + e.what());
    }
}

// Creates the table, then its indexes. Unlike the schema repair above, a failure here is printed
// and also thrown again, so the caller can't go on as if the table were there.
void DatabaseHelper::ensureSightingShotsTableExists() {
    try {
        auto& db = database();
        // An existing table is left as it is; neither its columns nor its indexes are looked at.
        if (sql::tableExists(db, "sighting_shots")) return;
        debugPrint("sighting_shots table does not exist, creating it now");
        db.exec(database::schema::createTableSql("sighting_shots", true));
        // Files that never had the table also missed its index.
        for (const auto& statement : database::schema::indexSqls("sighting_shots", true)) db.exec(statement);
        debugPrint("Successfully created sighting_shots table");
    } catch (const std::exception& e) {
        debugPrint(std::string("Failed to create sighting_shots table: ") + e.what());
        throw;
    }
}

// Opens the database if need be and runs the checks that are due. A failed opening is printed and
// ends the routine without an exception, so a normal return does not prove that the database is
// open.
void DatabaseHelper::ensureDatabaseReady() {
    openFailure_ = nullptr;  // this routine is where a failed opening is tried again
    try {
        database();
    } catch (const std::exception& e) {
        debugPrint(std::string("Error ensuring database is ready: ") + e.what());
        return;
    }
    // The whole file is read by the integrity check: once per opening is enough (a repair or a
    // reset asks for it again), not once per read.
    if (integrityChecked_) return;
    // Columns are repaired before the diagnostics, so the integrity check covers the altered file
    // and then sets the flag that a repair has cleared.
    checkAndFixDatabaseSchema();
    runDatabaseDiagnostics();
    checkSessionSaving();
}

// The count itself is discarded. What matters is whether the query on sessions throws, and that is
// only printed. Nothing is written.
void DatabaseHelper::checkSessionSaving() {
    try {
        sql::queryValue(database(), "SELECT COUNT(*) FROM sessions");
    } catch (const std::exception& e) {
        debugPrint(std::string("Error checking session saving functionality: ") + e.what());
    }
}

// Checks the file first and repairs the timestamp columns after that. No failure leaves this
// routine as an exception; the outcome of the check is kept in lastIntegrityProblem_.
void DatabaseHelper::runDatabaseDiagnostics() {
    try {
        auto& db = database();
        try {
            const Json result = sql::queryValue(db, "PRAGMA integrity_check");
            // SQLite reports a sound file with the text "ok". Any other kind of value is dumped to
            // text, so that it can be compared and printed too.
            const std::string text = result.is_string() ? result.get<std::string>() : json::dump(result);
            if (text != "ok") {
                debugPrint("DB integrity check FAILED: " + text);
                lastIntegrityProblem_ = text;
            } else {
                lastIntegrityProblem_.reset();
            }
            // Set even when problems were found: it means that the check ran to its end, not that
            // it passed. A damaged file is therefore not read whole again at each call.
            integrityChecked_ = true;
        } catch (const std::exception& e) {
            // A file damaged badly enough makes the check itself fail.
            lastIntegrityProblem_ = e.what();
            // Going up from here skips both the flag and the timestamp repair, so the flag isn't
            // set by a check that failed and no table is rebuilt in a file that can't even be
            // checked.
            throw;
        }
        // Has to follow the setting of the flag: a successful rebuild clears it, and setting it
        // afterwards would cancel the new check that the rebuild asks for.
        fixShotsTimestampColumnType();
    } catch (const std::exception& e) {
        debugPrint(std::string("Error during database diagnostics: ") + e.what());
    }
}

namespace {

// What differs between the rebuilds of the two shot tables: the messages, and whether an
// unreadable time is printed. Several texts end or begin with a space because a number or an error
// is joined to them.
struct TimestampRebuildTexts {
    const char* fixing;
    const char* retrievedSuffix;
    const char* rowError;
    const char* summary;
    const char* completed;
    const char* failed;
    const char* restoring;
    bool reportUnparsable;
};

// Filled by position. The first seven fields share one type, so two swapped texts would still
// compile.
const TimestampRebuildTexts kShotTexts{"Fixing timestamp column type in shots table...",
                                       " shot records to migrate",
                                       "Error migrating shot: ",
                                       "Data migration complete. Migrated: ",
                                       "Timestamp column type fix completed",
                                       "Error during shots table migration: ",
                                       "Restoring original shots table...",
                                       true};
// The last value keeps unreadable times quiet for sighting shots; they still become the current
// time.
const TimestampRebuildTexts kSightingTexts{"Fixing timestamp column type in sighting_shots table...",
                                           " sighting shot records to migrate",
                                           "Error migrating sighting shot: ",
                                           "Sighting shots data migration complete. Migrated: ",
                                           "Sighting_shots timestamp column type fix completed",
                                           "Error during sighting_shots table migration: ",
                                           "Restoring original sighting_shots table...",
                                           false};

// Gives the type as written in the table's definition, which in SQLite need not be the type of the
// values stored. An empty result means that the column was not found.
std::optional<std::string> declaredType(SQLite::Database& db, const std::string& table, const std::string& column) {
    for (const auto& c : sql::tableInfo(db, table)) {
        if (c.name == column) return c.type;
    }
    return std::nullopt;
}

// Accepts an optional minus and then 1 to 18 digits. "-1500" passes with four digits, while "-"
// alone, "+5" and "12.5" do not.
bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    std::size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    // The largest 64-bit integer has 19 digits, so any number of 18 digits fits and std::stoll
    // can't overflow on a text accepted here.
    return text.size() - start <= 18;
}

// A stored time as whole milliseconds: an integer is kept, an ISO-8601 text is parsed, a text
// of digits is a millisecond count written as text (a TEXT column turns stored integers into
// such texts); anything else becomes the current time.
std::int64_t toMilliseconds(const Json& value, bool reportUnparsable) {
    // Whole numbers only. A fractional number or a null matches neither branch and ends as the
    // current time, without a message.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // The date parser goes first, so a digit text that it accepts is read as a date; only what
        // it refuses is tried as a millisecond count.
        if (auto parsed = DateTime::tryParse(text)) return parsed->millisecondsSinceEpoch();
        if (allDigits(text)) return std::stoll(text);
        if (reportUnparsable) debugPrint("Could not parse timestamp: " + text + ", using current time");
    }
    return Clock::nowLocal().millisecondsSinceEpoch();
}

}  // namespace

// Rebuilds one shot table with an INTEGER time column. All or nothing: when any row cannot be
// copied, or any step fails, the rebuild is rolled back and the original table stays as it was,
// every row in it.
bool DatabaseHelper::rebuildShotTableTimestamps(const std::string& table, bool isSighting) {
    const auto& texts = isSighting ? kSightingTexts : kShotTexts;
    // For shots this gives shots_old, and the savepoint below is named fix_shots_timestamp.
    const std::string oldTable = table + "_old";
    auto& db = database();
    debugPrint(texts.fixing);
    const std::string savepoint = "fix_" + table + "_timestamp";
    // A savepoint works inside a transaction that is already open and starts one when there is
    // none; a plain BEGIN would fail in the first case.
    db.exec("SAVEPOINT " + savepoint);
    try {
        // All rows are held in memory before the table is renamed, so the copying below does not
        // read from a table while it is being replaced.
        const auto rows = sql::query(db, "SELECT * FROM " + table);
        debugPrint("Retrieved " + std::to_string(rows.size()) + texts.retrievedSuffix);
        // Renaming frees the name for the new table while the original rows stay in the file until
        // the copy has succeeded.
        db.exec("ALTER TABLE " + table + " RENAME TO " + oldTable);
        db.exec(database::schema::createTableSql(table));
        // The new table decides what is carried over: a column found only in the old one is
        // dropped in the loop.
        const auto newColumns = sql::columnNames(db, table);
        sql::BatchInserter inserter(db, table, sql::Conflict::None);
        int migrated = 0;
        int errors = 0;
        for (const auto& row : rows) {
            // Caught row by row, so that one run prints every row that can't be copied instead of
            // stopping at the first.
            try {
                sql::Row copy = Json::object();
                for (const auto& item : row.items()) {
                    // The id is left for the new table to fill in; a row's old id is not carried
                    // over.
                    if (item.key() == "id") continue;
                    if (std::find(newColumns.begin(), newColumns.end(), item.key()) == newColumns.end()) continue;
                    copy[item.key()] = item.value();
                }
                // Must come after the loop, which has just copied the old value under the same
                // key. A row without a time passes a null and gets the current time.
                copy["timestamp"] = toMilliseconds(row.value("timestamp", Json()), texts.reportUnparsable);
                // An absent or null index becomes 0, so several rows of a series can end up with
                // the same index.
                if (!copy.contains("shotIndex") || copy["shotIndex"].is_null()) copy["shotIndex"] = 0;
                inserter.insert(copy);
                ++migrated;
            } catch (const std::exception& e) {
                ++errors;
                debugPrint(std::string(texts.rowError) + e.what());
            }
        }
        debugPrint(std::string(texts.summary) + std::to_string(migrated) + ", Errors: " + std::to_string(errors));
        // One failed row out of 500 is enough to give up. Throwing before the old table is dropped
        // takes the same way back as a failed statement.
        if (errors > 0) {
            throw DatabaseException(std::to_string(errors) + " of " + std::to_string(rows.size()) +
                                    " rows could not be copied; the original " + table + " table is kept");
        }
        // The drop must precede the indexes: in SQLite the renamed table keeps its indexes and
        // their names, and an index name can be used only once in a database.
        db.exec("DROP TABLE " + oldTable);
        // The table's indexes went with the renamed old table.
        for (const auto& statement : database::schema::indexSqls(table, true)) db.exec(statement);
        // Releasing the outermost savepoint commits; inside another transaction, the rebuild is
        // still undone if that one rolls back.
        db.exec("RELEASE " + savepoint);
        integrityChecked_ = false;  // a repaired file is checked again at the next read
        debugPrint("New timestamp column type: " + declaredType(db, table, "timestamp").value_or(""));
        debugPrint(texts.completed);
        return true;
    } catch (const std::exception& e) {
        debugPrint(std::string(texts.failed) + e.what());
        debugPrint(texts.restoring);
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be
            // released as well, or the transaction would stay open.
            db.exec("ROLLBACK TO " + savepoint);
            db.exec("RELEASE " + savepoint);
        } catch (const std::exception& recovery) {
            debugPrint(std::string("Error during recovery: ") + recovery.what());
        }
        return false;
    }
}

// Rebuilds a shot table only when its time column is not declared INTEGER. The results are not
// looked at, so a failed rebuild of shots does not keep sighting_shots from being tried.
void DatabaseHelper::fixShotsTimestampColumnType() {
    try {
        auto& db = database();
        const auto shotsType = declaredType(db, "shots", "timestamp");
        // Without this column the routine ends before sighting_shots is examined. For
        // sighting_shots itself, a missing column is passed over silently.
        if (!shotsType) {
            debugPrint("Error: timestamp column not found in shots table");
            return;
        }
        // The declared text is compared exactly, so BIGINT leads to a rebuild just as TEXT does.
        if (*shotsType != "INTEGER") rebuildShotTableTimestamps("shots", false);
        const auto sightingType = declaredType(db, "sighting_shots", "timestamp");
        if (sightingType && *sightingType != "INTEGER") rebuildShotTableTimestamps("sighting_shots", true);
    } catch (const std::exception& e) {
        debugPrint(std::string("Error fixing timestamp column: ") + e.what());
    }
}

// Healthy means that the file opens, the required tables exist with columns, and all player rows
// can be read. Any exception on the way counts as unhealthy and is printed, not thrown.
bool DatabaseHelper::isDatabaseHealthy() {
    try {
        SQLite::Database* db = nullptr;
        try {
            db = &database();
        } catch (const std::exception& e) {
            debugPrint(std::string("Database health check failed: ") + e.what());
            return false;
        }
        // sighting_shots is not in this list, so its absence alone does not make the database
        // unhealthy.
        for (const char* table : {"players", "sessions", "series", "shots", "session_metadata"}) {
            if (!sql::tableExists(*db, table)) {
                debugPrint(std::string("Missing required table: ") + table);
                return false;
            }
            if (sql::tableInfo(*db, table).empty()) return false;
        }
        try {
            // Every stored player must still be readable.
            sql::query(*db, "SELECT * FROM players");
        } catch (const std::exception& e) {
            debugPrint(std::string("Data integrity check failed: ") + e.what());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        debugPrint(std::string("Database health check failed: ") + e.what());
        return false;
    }
}

// Looks for rows whose parent is gone: series without a session and shots without a series. False
// also stands for a failed query, so it does not by itself prove that there are orphans; the
// printed error tells the two apart.
bool DatabaseHelper::verifyDataIntegrity() {
    try {
        auto& db = database();
        // A series with a NULL sessionId is counted too, since a comparison with NULL is not true
        // and so no session matches.
        const auto orphanSeries = sql::queryValue(
            db, "SELECT COUNT(*) FROM series WHERE NOT EXISTS (SELECT 1 FROM sessions s WHERE s.id = series.sessionId)");
        const auto orphanShots = sql::queryValue(
            db, "SELECT COUNT(*) FROM shots WHERE NOT EXISTS (SELECT 1 FROM series s WHERE s.id = shots.seriesId)");
        return orphanSeries.get<std::int64_t>() == 0 && orphanShots.get<std::int64_t>() == 0;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error checking data integrity: ") + e.what());
        return false;
    }
}

// Deletes the stored data for good and opens an empty database in its place. A failure is thrown
// to the caller, and if it comes after the closing, the old connection is already gone.
void DatabaseHelper::resetDatabase() {
    try {
        debugPrint("Attempting to reset database...");
        // The connection has to go first: an open file can't be deleted on some systems, and on
        // others the connection would keep using the deleted one.
        close();
        const std::string path = getDatabasePath();
        debugPrint("Database path: " + path);
        const QString file = QString::fromStdString(path);
        if (QFile::exists(file)) {
            debugPrint("Deleting existing database file");
            // The write-ahead log and its index belong to the old file; left behind they would be
            // replayed into the new one.
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
                const QString part = file + suffix;
                // QFile::remove reports failure by its result, so it is turned into an exception
                // here. That stops the reset before a new database is opened beside leftover
                // parts.
                if (QFile::exists(part) && !QFile::remove(part)) {
                    throw DatabaseException("Could not delete " + part.toStdString());
                }
            }
        }
        debugPrint("Reinitializing database");
        db_ = initDB();
        // The old error texts are cleared only once the new database is open; after a failed reset
        // they are still there to be shown.
        lastOpenError_.reset();
        lastIntegrityProblem_.reset();
        debugPrint("Database reset successfully");
    } catch (const std::exception& e) {
        debugPrint(std::string("Error resetting database: ") + e.what());
        // Wraps whatever went wrong in one exception type, with the original text as its detail.
        throw DatabaseException("Failed to reset database", e.what());
    }
}

}  // namespace korvex
