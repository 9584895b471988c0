// The coach's per-player performance memory and the headband's focus samples.
#include "core/clock.h"
#include "core/crash_point.h"
#include "database/database_helper.h"
#include "database/database_exception.h"
#include "database/debug_print.h"

namespace korvex {

using database::debugPrint;

// Writes one row per player, event type and match mode in a single statement, so callers need not
// look for an existing row first. A column missing from `rag`, or a `rag` that is not an object,
// is bound as a null Json. An update therefore replaces the stored value with that null rather
// than leaving it alone: pass the full row, not just the changed fields.
void DatabaseHelper::upsertPlayerRag(const sql::Row& rag) {
    static const char* const kColumns[] = {"player_id",      "event_type",     "match_mode",      "universal_stats",
                                           "mode_stats",     "recent_sessions", "lifetime_stats", "expected_target",
                                           "milestones",     "version",         "updated_at"};
    // Values are bound by position: kColumns must keep the order of the first eleven names in the
    // INSERT, and created_at has to be pushed last as the twelfth.
    sql::Params params;
    for (const char* column : kColumns) params.push_back(rag.is_object() && rag.contains(column) ? rag.at(column) : Json());
    // The creation time is written by us in the local ISO form of every other time column; an
    // existing row keeps its own.
    params.push_back(Clock::nowLocal().toIso8601String());
    // ON CONFLICT needs a unique index or primary key over exactly these three columns, or SQLite
    // refuses the statement. A new column has to be added to kColumns, the column list, the
    // placeholders and the SET list, or updates will miss it.
    sql::execute(database(),
                 "INSERT INTO player_performance_rag (player_id, event_type, match_mode, universal_stats, mode_stats, "
                 "recent_sessions, lifetime_stats, expected_target, milestones, version, updated_at, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (player_id, event_type, match_mode) DO UPDATE SET "
                 "universal_stats = excluded.universal_stats, mode_stats = excluded.mode_stats, "
                 "recent_sessions = excluded.recent_sessions, lifetime_stats = excluded.lifetime_stats, "
                 "expected_target = excluded.expected_target, milestones = excluded.milestones, "
                 "version = excluded.version, updated_at = excluded.updated_at",
                 params);
}

// Gives up to one row per match mode, in no promised order since the query has no ORDER BY. Errors
// reach the caller here, unlike in the focus queries below that return an empty list.
sql::Rows DatabaseHelper::getPlayerRags(const std::string& playerId, const std::string& eventType) {
    return sql::query(database(), "SELECT * FROM player_performance_rag WHERE player_id = ? AND event_type = ?",
                      {playerId, eventType});
}

// Removes the player's rows for all event types and match modes at once; a player with no rows is
// not an error.
void DatabaseHelper::deletePlayerRags(const std::string& playerId) {
    sql::execute(database(), "DELETE FROM player_performance_rag WHERE player_id = ?", {playerId});
}

// Commits only after the last sample is inserted; an exception on the way skips the commit and
// comes back as false, so the caller can tell the batch was not stored. An empty batch counts as
// success and never opens the database.
bool DatabaseHelper::insertFocusSamplesBatch(const sql::Rows& samples) {
    if (samples.empty()) return true;
    try {
        auto& db = database();
        sql::Transaction transaction(db);
        sql::BatchInserter inserter(db, "focus_samples", sql::Conflict::Replace);
        std::size_t written = 0;
        for (const auto& sample : samples) {
            inserter.insert(sample);
            // Reached inside the open transaction, before the commit. Five samples reach it after
            // the second insert (5 / 2 is 2); a batch of one never does, because 1 / 2 is 0 and
            // `written` is already 1.
            if (++written == samples.size() / 2) crash_point::reach("focus.batch_half");
        }
        transaction.commit();
        debugPrint("💾 Lumivo: Flushed " + std::to_string(samples.size()) + " focus samples to DB");
        return true;
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Lumivo: Error inserting focus samples batch: ") + e.what());
        return false;
    }
}

// A failed query also gives an empty list, so the result alone cannot tell an error from a session
// without samples. Use readFocusSamplesForSession where that difference matters.
sql::Rows DatabaseHelper::getFocusSamplesForSession(const std::string& sessionId) {
    try {
        return sql::query(database(), "SELECT * FROM focus_samples WHERE session_id = ? ORDER BY timestamp ASC",
                          {sessionId});
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Lumivo: Error querying focus samples for session: ") + e.what());
        return {};
    }
}

// Steps through the result itself and fills typed rows, with no Json in between. Any failure is
// thrown as a DatabaseException, and one bad sample discards the whole read, so a caller never
// works on part of a session.
std::vector<DatabaseHelper::FocusSampleRow> DatabaseHelper::readFocusSamplesForSession(
    const std::string& sessionId) {
    std::vector<FocusSampleRow> rows;
    try {
        SQLite::Statement query(database(),
                                "SELECT series_id, timestamp, focus, distraction, blink_detected FROM focus_samples "
                                "WHERE session_id = ? ORDER BY timestamp ASC");
        query.bind(1, sessionId);
        while (query.executeStep()) {
            // SQLite types belong to each value, and its getters convert quietly: text such as
            // 'abc' would read as 0. Integers pass as well as floats, so both 87 and 87.5 are
            // accepted.
            const auto number = [](const SQLite::Column& c) {
                return c.isInteger() || c.isFloat();
            };
            // A time that is not a whole number of milliseconds, or a focus or distraction that is
            // not a number, is not a sample this program wrote; the blink flag is only ever 1 or not.
            if (!query.getColumn(1).isInteger() || !number(query.getColumn(2)) || !number(query.getColumn(3)))
                throw DatabaseException("focus sample of the wrong kind in session " + sessionId);
            FocusSampleRow row;
            if (!query.getColumn(0).isNull())
                row.seriesId = query.getColumn(0).getString();
            row.timestamp = query.getColumn(1).getInt64();
            row.focus = query.getColumn(2).getDouble();
            // NULL, 0, 2 or a text '1' all read as no blink and do not reject the sample.
            row.blinkDetected = query.getColumn(4).isInteger() && query.getColumn(4).getInt64() == 1;
            rows.push_back(std::move(row));
        }
    } catch (const DatabaseException&) {
        // Passed on unchanged, so the message naming the session does not get the general prefix
        // added below.
        throw;
    } catch (const std::exception& e) {
        throw DatabaseException(std::string("reading focus samples: ") + e.what());
    }
    return rows;
}

// EXISTS lists a session once however many samples it has, where a plain join would repeat it for
// each sample. Errors give an empty list.
sql::Rows DatabaseHelper::getSessionsWithFocusData(const std::string& playerId) {
    try {
        return sql::query(database(),
                          "SELECT s.id, s.startTime, s.totalScore, s.totalDecimalScore AS decimalTotalScore, "
                          "s.eventType, s.matchType FROM sessions s WHERE s.playerId = ? "
                          "AND EXISTS (SELECT 1 FROM focus_samples f WHERE f.session_id = s.id) "
                          "ORDER BY s.startTime ASC",
                          {playerId});
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Lumivo: Error getting sessions with focus data: ") + e.what());
        return {};
    }
}

// The inner join leaves out sessions that have no totals row. The average is worked out on
// reading: a focus_sum of 241.5 over 3 samples gives 80.5, and a count of 0 would give NULL, not
// an error. Errors are printed and give an empty list.
sql::Rows DatabaseHelper::getFocusHistoryForPlayer(const std::string& playerId) {
    try {
        // One totals row per session (kept by the samples' triggers): the history costs the
        // same whether a session holds a hundred samples or a hundred thousand.
        return sql::query(database(),
                          "SELECT t.session_id, t.focus_sum / t.sample_count AS avg_focus, t.sample_count, "
                          "t.blink_count AS total_blinks, s.startTime, s.totalScore, "
                          "s.totalDecimalScore AS decimalTotalScore, s.eventType, s.targetType, s.matchType "
                          "FROM sessions s JOIN focus_session_totals t ON t.session_id = s.id "
                          "WHERE s.playerId = ? ORDER BY s.startTime ASC",
                          {playerId});
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Lumivo: Error getting focus history: ") + e.what());
        return {};
    }
}

}  // namespace korvex
