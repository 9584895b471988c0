// The record of each match's end (match_end_effects) and the count of a match in its player's
// figures. The end's effects (the figures, the performance memory, a race's result) are separate
// commits after the save that stores the match complete; each marks itself done in the record in
// its own transaction, so that a start after a crash can finish exactly what is left.
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/crash_point.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/event_stats.h"

namespace korvex {

using database::debugPrint;

namespace {

std::string nowText() { return Clock::nowLocal().toIso8601String(); }

bool isOne(const Json& v) { return v.is_number() && v.get<double>() == 1.0; }

// A statement about the record whose failure (a damaged file without the table) must not cost
// the write it sits in: printed, and the caller goes on without the record. When SQLite gave up
// the whole transaction, going on would write outside it, so then the failure goes up.
template <typename Body>
bool tolerantly(SQLite::Database& db, const char* what, Body&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        debugPrint(std::string(what) + e.what());
        if (!sql::inTransaction(db)) throw;
        return false;
    }
}

}  // namespace

void DatabaseHelper::recordMatchEnd(SQLite::Database& db, const std::string& sessionId,
                                    const std::optional<Json>& race) {
    tolerantly(db, "Error recording the end of the match: ", [&] {
        sql::execute(db, "INSERT OR IGNORE INTO match_end_effects (sessionId, raceRecord) VALUES (?, ?)",
                     {sessionId, race ? Json(json::dump(*race)) : Json()});
    });
}

bool DatabaseHelper::countMatchEnd(SQLite::Database& db, const std::string& sessionId, const std::string& playerId,
                                   double score, const std::string& activeAt) {
    bool counted = false;
    tolerantly(db, "Error reading the end of the match: ", [&] {
        counted = isOne(sql::queryValue(db, "SELECT playerCounted FROM match_end_effects WHERE sessionId = ?", {sessionId}));
    });
    if (counted) {
        debugPrint("Session " + sessionId + " is counted already - not updating player stats");
        return false;
    }
    bool figures = false;
    if (playerId == "practice") {
        debugPrint("Practice session - not updating player stats");
    } else if (const auto player = sql::queryFirst(
                   db, "SELECT totalSessions, bestScore, averageScore, totalTrainingTime FROM players WHERE id = ?",
                   {playerId});
               !player) {
        debugPrint("Player not found: " + playerId);
    } else {
        figures = true;
        auto real = [](const Json& v) { return v.is_number() ? v.get<double>() : 0.0; };
        auto whole = [](const Json& v) -> std::int64_t {
            if (v.is_number_integer()) return v.get<std::int64_t>();
            if (v.is_number()) return json::truncateToInt(v.get<double>()).value_or(0);
            return 0;
        };
        const double best = real((*player)["bestScore"]);
        const double average = real((*player)["averageScore"]);
        const std::int64_t count = whole((*player)["totalSessions"]);
        const std::int64_t minutes = whole((*player)["totalTrainingTime"]);
        const std::int64_t duration = whole(sql::queryValue(db, "SELECT duration FROM sessions WHERE id = ?", {sessionId}));

        // Decimal totals are whole tenths: the best is kept as the exact tenths and the running
        // mean from the exact sum of tenths, so no figure shown from them rounds the wrong way.
        const double newBest = tenths::snap(score > best ? score : best);
        const double newAverage =
            std::isfinite(score) ? static_cast<double>(tenths::sumOfMean(average, count) + tenths::of(score)) /
                                       (10.0 * static_cast<double>(count + 1))
                                 : (static_cast<double>(count) * average + score) / static_cast<double>(count + 1);
        sql::execute(db,
                     "UPDATE players SET totalSessions = ?, bestScore = ?, averageScore = ?, totalTrainingTime = ?, "
                     "lastActive = ?, updatedAt = ? WHERE id = ?",
                     {count + 1, newBest, newAverage, minutes + duration / 60, activeAt, nowText(), playerId});
        // The event's row counts the same completed sessions, recomputed whole as a merge does,
        // in the commit that marks the match counted: a crash leaves both or neither.
        tolerantly(db, "Error updating player event stats: ", [&] {
            const Json event = sql::queryValue(db, "SELECT eventType FROM sessions WHERE id = ?", {sessionId});
            if (event.is_string()) database::recomputeEventStats(db, playerId, event.get<std::string>());
        });
    }
    tolerantly(db, "Error marking the match counted: ", [&] {
        sql::execute(db, "UPDATE match_end_effects SET playerCounted = 1 WHERE sessionId = ?", {sessionId});
    });
    return figures;
}

std::vector<OwedMatchEnd> DatabaseHelper::getOwedMatchEnds() {
    std::vector<OwedMatchEnd> owed;
    try {
        // Only a complete match owes its end: one that a crash left unfinished resumes, and its
        // own end does the rest.
        const sql::Rows rows = sql::query(
            database(),
            "SELECT e.sessionId, s.playerId, e.playerCounted, e.memoryFolded, e.raceRecord "
            "FROM match_end_effects e JOIN sessions s ON s.id = e.sessionId "
            "WHERE (e.playerCounted = 0 OR e.memoryFolded = 0 OR e.raceRecord IS NOT NULL) AND s.status = ? "
            "ORDER BY s.startTime, e.sessionId",
            {"complete"});
        for (const sql::Row& row : rows) {
            OwedMatchEnd end;
            end.sessionId = row["sessionId"].is_string() ? row["sessionId"].get<std::string>() : json::dump(row["sessionId"]);
            end.playerId = row["playerId"].is_string() ? row["playerId"].get<std::string>() : json::dump(row["playerId"]);
            end.playerCounted = isOne(row["playerCounted"]);
            end.memoryFolded = isOne(row["memoryFolded"]);
            if (row["raceRecord"].is_string()) {
                // An unreadable record is handed on as it is: the race's own step drops it.
                end.race = json::tryParse(row["raceRecord"].get<std::string>()).value_or(Json(row["raceRecord"]));
            }
            owed.push_back(std::move(end));
        }
    } catch (const std::exception& e) {
        debugPrint(std::string("Error reading what the ends of matches owe: ") + e.what());
        return {};
    }
    return owed;
}

int DatabaseHelper::countOwedMatchEnds() {
    int counted = 0;
    for (const OwedMatchEnd& end : getOwedMatchEnds()) {
        if (end.playerCounted) continue;
        try {
            const bool done = safeTransaction(
                [&](SQLite::Database& db) {
                    const auto session = sql::queryFirst(
                        db, "SELECT totalDecimalScore, lastUpdated FROM sessions WHERE id = ?", {end.sessionId});
                    if (!session) return false;
                    const Json& score = (*session)["totalDecimalScore"];
                    const Json& ended = (*session)["lastUpdated"];
                    // The player was last active when the match ended, not at this start.
                    return countMatchEnd(db, end.sessionId, end.playerId, score.is_number() ? score.get<double>() : 0.0,
                                         ended.is_string() ? ended.get<std::string>() : nowText());
                },
                "count_match_end_" + end.sessionId);
            if (done) {
                ++counted;
                debugPrint("Counted the interrupted end of session " + end.sessionId);
            }
            crash_point::reach("match_end.counted");
        } catch (const std::exception& e) {
            debugPrint("Error counting the end of session " + end.sessionId + ": " + e.what());
        }
    }
    return counted;
}

bool DatabaseHelper::isMemoryFolded(const std::string& sessionId) {
    try {
        return isOne(sql::queryValue(database(), "SELECT memoryFolded FROM match_end_effects WHERE sessionId = ?",
                                     {sessionId}));
    } catch (const std::exception& e) {
        debugPrint(std::string("Error reading the end of the match: ") + e.what());
        return false;
    }
}

void DatabaseHelper::markMemoryFolded(const std::vector<std::string>& sessionIds) {
    if (sessionIds.empty()) return;
    SQLite::Statement mark(database(), "UPDATE match_end_effects SET memoryFolded = 1 WHERE sessionId = ?");
    for (const std::string& id : sessionIds) {
        mark.reset();
        mark.bind(1, id);
        mark.exec();
    }
}

bool DatabaseHelper::storeShadowFinalsResult(const ShadowFinalsSessionInput& result) {
    return safeTransaction(
        [&](SQLite::Database& db) {
            // One result per match, whoever stores it first.
            const bool stored =
                sql::queryFirst(db, "SELECT id FROM shadow_finals_sessions WHERE sessionId = ?", {result.sessionId})
                    .has_value();
            if (!stored) insertShadowFinalsSession(result);
            tolerantly(db, "Error marking the race stored: ", [&] {
                sql::execute(db, "UPDATE match_end_effects SET raceRecord = NULL WHERE sessionId = ?",
                             {result.sessionId});
            });
            return !stored;
        },
        "shadow_finals_result_" + result.sessionId);
}

void DatabaseHelper::dropOwedRace(const std::string& sessionId) {
    sql::execute(database(), "UPDATE match_end_effects SET raceRecord = NULL WHERE sessionId = ?", {sessionId});
}

}  // namespace korvex
