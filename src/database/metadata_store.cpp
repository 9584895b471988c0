// The per-session save record (session_metadata): the progress counters that every autosave
// rewrites, and the state of a running final kept as JSON so that an interrupted final resumes
// in its phase with its remaining time.
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/session_save_cache.h"

namespace korvex {

using database::debugPrint;

// Checks that the session row exists, then hands the record to writeSessionMetadata. A missing
// session ends in a printed line and a normal return, while an empty id or a database error
// reaches the caller as a DatabaseException, because both are thrown inside the try.
void DatabaseHelper::updateSessionMetadata(const SessionMetadata& metadata) {
    try {
        if (metadata.id.empty()) throw std::invalid_argument("Metadata id cannot be empty");
        auto& db = database();
        // The row is created when missing, so the counters are kept outside finals too; a
        // session that is not stored (its save failed) has nothing to attach them to.
        if (!sql::queryFirst(db, "SELECT id FROM sessions WHERE id = ?", {metadata.sessionId})) {
            debugPrint("Session " + metadata.sessionId + " is not stored; its metadata was not saved");
            return;
        }
        writeSessionMetadata(db, metadata);
    } catch (const std::exception& e) {
        throw DatabaseException("Failed to update session metadata", e.what());
    }
}

// Upserts the record through a statement kept with the session save's, as the autosave writes
// it after every shot.
void DatabaseHelper::writeSessionMetadata(SQLite::Database& db, const SessionMetadata& metadata) {
    // Repeated here for callers that come in without updateSessionMetadata; on this path the
    // exception leaves unwrapped.
    if (metadata.id.empty()) throw std::invalid_argument("Metadata id cannot be empty");
    auto& cache = sessionSaveCache(db);
    // The column list is read once and then reused from the cache. Code that adds a column to
    // session_metadata has to reset it, as saveFinalsState does, or has() keeps answering for the
    // old layout and the new column is left out of the upsert.
    if (!cache.metadataColumns) cache.metadataColumns = sql::columnNames(db, "session_metadata");
    const auto& columns = *cache.metadataColumns;
    auto has = [&](const char* name) { return std::find(columns.begin(), columns.end(), name) != columns.end(); };

    // The order of this list fixes the order of the column names, the question marks and the
    // bindings, so all three are built from it and cannot drift apart.
    std::vector<std::pair<const char*, Json>> values;
    values.emplace_back("id", metadata.id);
    values.emplace_back("sessionId", metadata.sessionId);
    values.emplace_back("seriesCompleted", metadata.seriesCompleted);
    values.emplace_back("shotsFired", metadata.shotsFired);
    values.emplace_back("timeElapsed", metadata.timeElapsed);
    values.emplace_back("timeRemaining", metadata.timeRemaining);
    // Where the table has these columns they are part of every upsert, so what the record carries
    // replaces what is stored. finals_state below differs: it is left out when the record has
    // none.
    if (has("targetSettings")) values.emplace_back("targetSettings", json::orNull(metadata.targetSettings));
    if (has("lastSavedPosition")) values.emplace_back("lastSavedPosition", json::orNull(metadata.lastSavedPosition));
    if (has("notes")) values.emplace_back("notes", json::orNull(metadata.notes));
    if (has("simulated_shots")) values.emplace_back("simulated_shots", metadata.simulatedShots ? 1 : 0);
    // The autosave sends a record without a finals state right after saveFinalsState has
    // stored one; writing NULL here would lose the phase and time a resumed final needs.
    if (has("finals_state") && metadata.finalsState) values.emplace_back("finals_state", json::dump(*metadata.finalsState));
    // timerState is left as it is: no writer but the recovery's mark of a rebuilt session
    // (session_lists.cpp) puts anything there, and an autosave must not wipe that mark.

    std::string names;
    std::string marks;
    std::string updates;
    // For id and sessionId alone, and leaving quoting aside, this gives names "id, sessionId",
    // marks "?, ?" and updates "sessionId = excluded.sessionId". The id is the conflict key, so it
    // is inserted but not updated.
    for (const auto& [name, value] : values) {
        const std::string column = sql::quoteIdentifier(name);
        names += (names.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
        if (std::string_view(name) == "id") continue;
        // The mark of simulated shots is never taken back by a later record without it.
        const std::string assigned = std::string_view(name) == "simulated_shots"
                                         ? "MAX(COALESCE(" + column + ", 0), excluded." + column + ")"
                                         : "excluded." + column;
        // With 1 stored and 0 arriving, MAX(1, 0) keeps 1. The COALESCE is needed because SQLite's
        // two-argument MAX gives NULL as soon as one argument is NULL, which would lose an
        // arriving 1.
        updates += (updates.empty() ? "" : ", ") + column + " = " + assigned;
    }
    const std::string text = "INSERT INTO session_metadata (" + names + ") VALUES (" + marks +
                             ") ON CONFLICT(id) DO UPDATE SET " + updates;
    // The SQL text is the key, since it changes with the table's columns and with the presence of
    // a finals state. Each variant is prepared once and kept in the cache for later saves.
    auto& statement = cache.statements.metadataUpserts[text];
    if (!statement) statement = std::make_unique<SQLite::Statement>(db, text);
    // A reused statement must be reset before it can be bound again. tryReset returns the error of
    // an earlier failed run instead of throwing it, so one failed save does not make the next one
    // fail here.
    statement->tryReset();
    statement->clearBindings();
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
    for (std::size_t i = 0; i < values.size(); ++i) sql::bind(*statement, static_cast<int>(i) + 1, values[i].second);
    statement->exec();
}

// Makes sure the session row and the metadata row exist and stores the state, all in one
// transaction that is committed at the end. Unlike updateSessionMetadata it creates a missing
// session instead of skipping the save.
void DatabaseHelper::saveFinalsState(const std::string& sessionId, const Json& finalsState) {
    debugPrint("Saving finals state for session: " + sessionId);
    try {
        if (sessionId.empty()) throw std::invalid_argument("Session ID cannot be empty");
        auto& db = database();
        if (!sql::hasColumn(db, "session_metadata", "finals_state")) {
            debugPrint("Adding missing finals_state column to session_metadata table");
            db.exec("ALTER TABLE session_metadata ADD COLUMN finals_state TEXT");
            // The cached column list predates the new column; without the reset
            // writeSessionMetadata would go on leaving finals_state out. The cache may not exist
            // yet, hence the check.
            if (sessionSaveCache_) sessionSaveCache_->metadataColumns.reset();
        }
        try {
            sql::Transaction transaction(db);
            // session_metadata.sessionId refers to sessions, so the parent row has to be there
            // before the metadata row is inserted.
            if (!sql::queryFirst(db, "SELECT id FROM sessions WHERE id = ?", {sessionId})) {
                debugPrint("Warning: Session does not exist in sessions table - creating a basic entry");
                const Json* player = json::child(finalsState, "playerId");
                // The type is checked first because get<std::string>() throws on a value that is
                // not a string; a missing or non-string playerId becomes "unknown".
                const std::string playerId = player && player->is_string() ? player->get<std::string>() : "unknown";
                const std::string now = Clock::nowLocal().toIso8601String();
                sql::execute(db,
                             "INSERT INTO sessions (id, playerId, matchType, status, totalScore, totalDecimalScore, "
                             "startTime, duration, remainingTime, shotsRemaining, currentPhase, isPaused, lastUpdated, "
                             "createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {sessionId, playerId, "MatchMode.finals", "in_progress", 0, 0.0, now, 0, 0, 0,
                              "MatchPhase.preparation", 1, now, now, now});
                debugPrint("Created basic session entry for finals: " + sessionId);
            }
            const std::string encoded = json::dump(finalsState);
            debugPrint("Encoded finals state: " + encoded);
            // Looked up by sessionId, not by id: writeSessionMetadata takes its id from the
            // caller, so an existing row need not be called sessionId + "_meta".
            if (!sql::queryFirst(db, "SELECT id FROM session_metadata WHERE sessionId = ?", {sessionId})) {
                debugPrint("Creating new metadata entry");
                sql::execute(db,
                             "INSERT INTO session_metadata (id, sessionId, finals_state, seriesCompleted, shotsFired, "
                             "timeElapsed, timeRemaining) VALUES (?, ?, ?, 0, 0, 0, 0)",
                             {sessionId + "_meta", sessionId, encoded});
            } else {
                debugPrint("Updating existing metadata");
                // Touches this one column, so counters already saved stay as they are.
                sql::execute(db, "UPDATE session_metadata SET finals_state = ? WHERE sessionId = ?", {encoded, sessionId});
            }
            transaction.commit();
        } catch (const std::exception& e) {
            debugPrint(std::string("Transaction failed: ") + e.what());
            throw;
        }
        debugPrint("Finals state saved successfully");
    } catch (const std::exception& e) {
        debugPrint(std::string("Error saving finals state: ") + e.what());
        throw DatabaseException("Failed to save finals state", e.what());
    }
}

// Returns nothing in three cases: no row, no stored state, or an error such as unreadable JSON,
// which is printed and not thrown. Reading also has a side effect, as a missing metadata row is
// inserted with an empty state.
std::optional<Json> DatabaseHelper::loadFinalsState(const std::string& sessionId) {
    try {
        auto& db = database();
        const auto row = sql::queryFirst(db, "SELECT * FROM session_metadata WHERE sessionId = ?", {sessionId});
        if (!row) {
            debugPrint("No metadata found, creating initial entry");
            sql::execute(db, "INSERT INTO session_metadata (id, sessionId, finals_state) VALUES (?, ?, NULL)",
                         {sessionId + "_meta", sessionId});
            return std::nullopt;
        }
        // The default covers a table that has no finals_state column; a NULL in the column fails
        // the is_string() test below in the same way.
        const Json state = row->value("finals_state", Json());
        if (state.is_string() && !state.get_ref<const std::string&>().empty()) {
            debugPrint("Finals state found, decoding...");
            Json decoded = json::parse(state.get<std::string>());
            // Valid JSON can also be an array or a bare number. The throw lands in the catch
            // below, so such a state is treated as absent.
            if (!decoded.is_object()) throw std::invalid_argument("The finals state is not a JSON map");
            return decoded;
        }
        debugPrint("No finals state found");
        return std::nullopt;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error loading finals state: ") + e.what());
        return std::nullopt;
    }
}

// Gives an empty object both when there is no row and when the read fails.
sql::Row DatabaseHelper::getSessionMetadata(const std::string& sessionId) {
    try {
        auto row = sql::queryFirst(database(), "SELECT * FROM session_metadata WHERE sessionId = ?", {sessionId});
        return row ? *row : Json::object();
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting session metadata: ") + e.what());
        return Json::object();
    }
}

}  // namespace korvex
