// The per-session save record (session_metadata): the progress counters that every autosave
// rewrites, and the state of a running final kept as JSON so that an interrupted final resumes
// in its phase with its remaining time.
#include <algorithm>
#include <stdexcept>

#include "core/clock.h"
#include "database/database_helper.h"
#include "database/debug_print.h"

namespace korvex {

using database::debugPrint;

void DatabaseHelper::updateSessionMetadata(const SessionMetadata& metadata) {
    try {
        if (metadata.id.empty()) throw std::invalid_argument("Metadata id cannot be empty");
        auto& db = database();
        const auto columns = sql::columnNames(db, "session_metadata");
        auto has = [&](const char* name) { return std::find(columns.begin(), columns.end(), name) != columns.end(); };

        sql::Row values = Json::object();
        values["id"] = metadata.id;
        values["sessionId"] = metadata.sessionId;
        values["seriesCompleted"] = metadata.seriesCompleted;
        values["shotsFired"] = metadata.shotsFired;
        values["timeElapsed"] = metadata.timeElapsed;
        values["timeRemaining"] = metadata.timeRemaining;
        if (has("targetSettings")) values["targetSettings"] = json::orNull(metadata.targetSettings);
        if (has("lastSavedPosition")) values["lastSavedPosition"] = json::orNull(metadata.lastSavedPosition);
        if (has("notes")) values["notes"] = json::orNull(metadata.notes);
        // The autosave sends a record without a finals state right after saveFinalsState has
        // stored one; writing NULL here would lose the phase and time a resumed final needs.
        if (has("finals_state") && metadata.finalsState) values["finals_state"] = json::dump(*metadata.finalsState);
        // timerState is left as it is: no writer but the recovery's mark of a rebuilt session
        // (session_lists.cpp) puts anything there, and an autosave must not wipe that mark.

        // The row is created when missing, so the counters are kept outside finals too; a
        // session that is not stored (its save failed) has nothing to attach them to.
        if (!sql::queryFirst(db, "SELECT id FROM sessions WHERE id = ?", {metadata.sessionId})) {
            debugPrint("Session " + metadata.sessionId + " is not stored; its metadata was not saved");
            return;
        }
        std::string names;
        std::string marks;
        std::string updates;
        sql::Params params;
        for (const auto& item : values.items()) {
            const std::string column = sql::quoteIdentifier(item.key());
            names += (names.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
            if (item.key() != "id") updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
            params.push_back(item.value());
        }
        sql::execute(db,
                     "INSERT INTO session_metadata (" + names + ") VALUES (" + marks + ") ON CONFLICT(id) DO UPDATE SET " +
                         updates,
                     params);
    } catch (const std::exception& e) {
        throw DatabaseException("Failed to update session metadata", e.what());
    }
}

void DatabaseHelper::saveFinalsState(const std::string& sessionId, const Json& finalsState) {
    debugPrint("Saving finals state for session: " + sessionId);
    try {
        if (sessionId.empty()) throw std::invalid_argument("Session ID cannot be empty");
        auto& db = database();
        if (!sql::hasColumn(db, "session_metadata", "finals_state")) {
            debugPrint("Adding missing finals_state column to session_metadata table");
            db.exec("ALTER TABLE session_metadata ADD COLUMN finals_state TEXT");
        }
        try {
            sql::Transaction transaction(db);
            if (!sql::queryFirst(db, "SELECT id FROM sessions WHERE id = ?", {sessionId})) {
                debugPrint("Warning: Session does not exist in sessions table - creating a basic entry");
                const Json* player = json::child(finalsState, "playerId");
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
            if (!sql::queryFirst(db, "SELECT id FROM session_metadata WHERE sessionId = ?", {sessionId})) {
                debugPrint("Creating new metadata entry");
                sql::execute(db,
                             "INSERT INTO session_metadata (id, sessionId, finals_state, seriesCompleted, shotsFired, "
                             "timeElapsed, timeRemaining) VALUES (?, ?, ?, 0, 0, 0, 0)",
                             {sessionId + "_meta", sessionId, encoded});
            } else {
                debugPrint("Updating existing metadata");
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
        const Json state = row->value("finals_state", Json());
        if (state.is_string() && !state.get_ref<const std::string&>().empty()) {
            debugPrint("Finals state found, decoding...");
            Json decoded = json::parse(state.get<std::string>());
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
