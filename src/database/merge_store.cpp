// Folding one profile into another when the same shooter was entered twice, and the per-event
// statistics that a player's event rows carry. The user is told that all the merged player's
// data moves, so everything that belongs to the player moves: its sessions, events, game
// progress, game sessions, certificates, Shadow Finals history and favourite opponents; the
// performance memory takes in what the merged player's held, in the same transaction.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/format.h"
#include "core/models/record_fields.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/event_stats.h"

namespace korvex {

using database::debugPrint;

namespace {

// Rows that name the player in a plain column, with the column's name. Their parents (the
// sessions) move in the same transaction, so nothing else has to change in them.
struct PlayerColumn {
    const char* table;
    const char* column;
};
const PlayerColumn kMovedRows[] = {
    {"catch_me_sessions", "playerId"},       {"kx_spread_sessions", "playerId"},
    {"kx_trainer_sessions", "playerId"},     {"kx_trainer_certificates", "playerId"},
    {"shadow_finals_sessions", "playerId"},  {"shot_timeline_analysis", "player_id"},
    {"session_continuous_timeline", "player_id"},
};

const char* const kProgressTables[] = {"catch_me_progress", "kx_spread_progress", "kx_trainer_progress"};

Json parsedMap(const Json& text) {
    if (!text.is_string()) return Json::object();
    auto parsed = json::tryParse(text.get<std::string>());
    return parsed && parsed->is_object() ? *parsed : Json::object();
}

std::int64_t integerOf(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return json::truncateToInt(value.get<double>()).value_or(0);
    return 0;
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// One progress row out of two of the same game and event. The row that has come further (more
// stages unlocked, then more wins; the kept player's on a tie) gives the current stage and
// streak; counts add up; per-stage wins add up, unlock dates take the earlier, best streaks the
// larger with the date that belongs to it.
sql::Row combinedProgress(const sql::Row& kept, const sql::Row& merged, bool hasBestStreak) {
    const Json keptUnlocks = parsedMap(kept.value("stageUnlockDates", Json()));
    const Json mergedUnlocks = parsedMap(merged.value("stageUnlockDates", Json()));
    bool mergedFurther = mergedUnlocks.size() > keptUnlocks.size();
    if (mergedUnlocks.size() == keptUnlocks.size()) {
        mergedFurther = integerOf(merged.value("totalWins", Json())) > integerOf(kept.value("totalWins", Json()));
    }
    const sql::Row& further = mergedFurther ? merged : kept;

    sql::Row out = Json::object();
    out["currentStage"] = further.value("currentStage", Json("beginner"));
    out["currentStreak"] = further.value("currentStreak", Json(0));
    for (const char* count : {"totalSessions", "totalWins", "totalLosses"}) {
        out[count] = integerOf(kept.value(count, Json())) + integerOf(merged.value(count, Json()));
    }

    Json wins = parsedMap(further.value("stageWins", Json()));
    const Json otherWins = parsedMap((mergedFurther ? kept : merged).value("stageWins", Json()));
    for (const auto& item : otherWins.items()) {
        if (!wins.contains(item.key())) {
            wins[item.key()] = item.value();
        } else if (wins[item.key()].is_number() && item.value().is_number()) {
            wins[item.key()] = integerOf(wins[item.key()]) + integerOf(item.value());
        }
    }
    out["stageWins"] = json::dump(wins);

    Json unlocks = keptUnlocks;
    for (const auto& item : mergedUnlocks.items()) {
        if (!unlocks.contains(item.key()) ||
            (item.value().is_string() && textOf(item.value()) < textOf(unlocks[item.key()]))) {
            unlocks[item.key()] = item.value();
        }
    }
    out["stageUnlockDates"] = json::dump(unlocks);

    Json bestStreaks = parsedMap(kept.value("bestStreakPerStage", Json()));
    Json bestDates = parsedMap(kept.value("bestStreakDates", Json()));
    const Json mergedDates = parsedMap(merged.value("bestStreakDates", Json()));
    const Json mergedStreaks = parsedMap(merged.value("bestStreakPerStage", Json()));
    for (const auto& item : mergedStreaks.items()) {
        if (!bestStreaks.contains(item.key()) || integerOf(item.value()) > integerOf(bestStreaks[item.key()])) {
            bestStreaks[item.key()] = item.value();
            if (mergedDates.contains(item.key())) {
                bestDates[item.key()] = mergedDates[item.key()];
            } else {
                bestDates.erase(item.key());
            }
        }
    }
    out["bestStreakPerStage"] = json::dump(bestStreaks);
    out["bestStreakDates"] = json::dump(bestDates);

    if (hasBestStreak) {
        out["bestStreak"] =
            std::max(integerOf(kept.value("bestStreak", Json())), integerOf(merged.value("bestStreak", Json())));
    }
    const std::string keptPlayed = textOf(kept.value("lastPlayed", Json()));
    const std::string mergedPlayed = textOf(merged.value("lastPlayed", Json()));
    out["lastPlayed"] = mergedPlayed > keptPlayed ? mergedPlayed : keptPlayed;
    const std::string keptCreated = textOf(kept.value("createdAt", Json()));
    const std::string mergedCreated = textOf(merged.value("createdAt", Json()));
    out["createdAt"] = !mergedCreated.empty() && mergedCreated < keptCreated ? mergedCreated : keptCreated;
    out["updatedAt"] = Clock::nowLocal().toIso8601String();
    return out;
}

double numberOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return records::parseDecimalText(value.get<std::string>()).value_or(0.0);
    return 0.0;
}

// The kept profile's totals once the merged profile's sessions count as its own: sessions and
// training time add up, the best is the larger, the average is weighted by sessions.
sql::Row combinedTotals(const sql::Row& kept, const sql::Row& merged) {
    const std::int64_t keptSessions = std::max<std::int64_t>(0, integerOf(kept.value("totalSessions", Json())));
    const std::int64_t mergedSessions = std::max<std::int64_t>(0, integerOf(merged.value("totalSessions", Json())));
    const std::int64_t sessions = keptSessions + mergedSessions;
    const double keptAverage = numberOf(kept.value("averageScore", Json()));
    const double mergedAverage = numberOf(merged.value("averageScore", Json()));
    double average = keptAverage;
    if (sessions > 0) {
        // Each average stands for a sum of whole tenths; the merged mean is made from their sum.
        average = static_cast<double>(tenths::sumOfMean(keptAverage, keptSessions) +
                                      tenths::sumOfMean(mergedAverage, mergedSessions)) /
                  (10.0 * static_cast<double>(sessions));
    }
    sql::Row out = Json::object();
    out["totalSessions"] = sessions;
    out["bestScore"] = tenths::snap(
        std::max(numberOf(kept.value("bestScore", Json())), numberOf(merged.value("bestScore", Json()))));
    out["averageScore"] = average;
    out["totalTrainingTime"] =
        integerOf(kept.value("totalTrainingTime", Json())) + integerOf(merged.value("totalTrainingTime", Json()));
    return out;
}

void moveProgress(SQLite::Database& db, const char* table, const std::string& keptId, const std::string& mergedId) {
    const bool hasBestStreak = sql::hasColumn(db, table, "bestStreak");
    const std::string name = sql::quoteIdentifier(table);
    for (const auto& merged : sql::query(db, "SELECT * FROM " + name + " WHERE playerId = ?", {mergedId})) {
        const Json mergedRowId = merged.value("id", Json());
        const auto kept = sql::queryFirst(db, "SELECT * FROM " + name + " WHERE playerId = ? AND eventType = ?",
                                          {keptId, merged.value("eventType", Json())});
        if (!kept) {
            sql::execute(db, "UPDATE " + name + " SET playerId = ? WHERE id = ?", {keptId, mergedRowId});
            continue;
        }
        sql::update(db, table, combinedProgress(*kept, merged, hasBestStreak), "id = ?", {kept->value("id", Json())});
        sql::execute(db, "DELETE FROM " + name + " WHERE id = ?", {mergedRowId});
    }
}

void moveGameAndHistoryRows(SQLite::Database& db, const std::string& keptId, const std::string& mergedId) {
    for (const char* table : kProgressTables) moveProgress(db, table, keptId, mergedId);
    for (const auto& moved : kMovedRows) {
        const std::string column = sql::quoteIdentifier(moved.column);
        sql::execute(db, "UPDATE " + sql::quoteIdentifier(moved.table) + " SET " + column + " = ? WHERE " + column + " = ?",
                     {keptId, mergedId});
    }
    // A favourite both profiles share is kept once.
    sql::execute(db, "UPDATE OR IGNORE favorite_opponents SET player_id = ? WHERE player_id = ?", {keptId, mergedId});
    sql::execute(db, "DELETE FROM favorite_opponents WHERE player_id = ?", {mergedId});
    debugPrint("Moved game progress, game sessions, certificates, Shadow Finals history and favourites from " +
               mergedId + " to " + keptId);
}

}  // namespace

void DatabaseHelper::mergeProfiles(const std::string& keptPlayerId, const std::string& mergedPlayerId) {
    // Merging a profile into itself would end by deleting it with everything it has.
    if (keptPlayerId == mergedPlayerId) throw DatabaseException("Cannot merge a profile into itself", keptPlayerId);
    auto& db = database();
    {
        sql::Transaction transaction(db);
        try {
            std::vector<std::string> movedSessions;
            for (const auto& row : sql::query(db, "SELECT id FROM sessions WHERE playerId = ?", {mergedPlayerId})) {
                const Json id = row.value("id", Json());
                if (id.is_string()) movedSessions.push_back(id.get<std::string>());
                else if (id.is_number_integer()) movedSessions.push_back(id.dump());
            }
            sql::execute(db, "UPDATE sessions SET playerId = ? WHERE playerId = ?", {keptPlayerId, mergedPlayerId});
            debugPrint("Reassigned sessions from " + mergedPlayerId + " to " + keptPlayerId);

            for (const auto& event : sql::query(db, "SELECT * FROM player_events WHERE playerId = ?", {mergedPlayerId})) {
                const Json eventType = event.value("eventType", Json());
                if (sql::queryFirst(db, "SELECT id FROM player_events WHERE playerId = ? AND eventType = ?",
                                    {keptPlayerId, eventType})) {
                    continue;
                }
                auto orDefault = [&](const char* key, Json fallback) {
                    const Json value = event.value(key, Json());
                    return value.is_null() ? fallback : value;
                };
                sql::execute(db,
                             "INSERT INTO player_events (playerId, eventType, isPrimary, bestScore, avgScore, "
                             "totalSessions, addedAt, lastUsedAt) VALUES (?, ?, 0, ?, ?, ?, ?, ?)",
                             {keptPlayerId, eventType, orDefault("bestScore", 0.0), orDefault("avgScore", 0.0),
                              orDefault("totalSessions", 0), orDefault("addedAt", Clock::nowLocal().toIso8601String()),
                              event.value("lastUsedAt", Json())});
            }
            debugPrint("Copied events from " + mergedPlayerId + " to " + keptPlayerId);

            const auto kept = sql::queryFirst(db, "SELECT * FROM players WHERE id = ?", {keptPlayerId});
            const auto merged = sql::queryFirst(db, "SELECT * FROM players WHERE id = ?", {mergedPlayerId});
            if (kept && merged) {
                sql::Row details = Json::object();
                for (const char* column : {"mobile", "email", "dob", "club", "state", "country"}) {
                    const Json keptValue = kept->value(column, Json());
                    const Json mergedValue = merged->value(column, Json());
                    if (keptValue.is_null() && !mergedValue.is_null()) details[column] = mergedValue;
                }
                if (!details.empty()) sql::update(db, "players", details, "id = ?", {keptPlayerId});
                sql::update(db, "players", combinedTotals(*kept, *merged), "id = ?", {keptPlayerId});
            }

            moveGameAndHistoryRows(db, keptPlayerId, mergedPlayerId);

            // The merged player's memory records would stay under a deleted id, and the kept
            // player's would never hold the moved sessions. The memory's step rebuilds them from
            // both players' records here, so that a crash leaves the merge and its memory whole
            // or not begun. Without the step, both go: a later load of a pair without records
            // builds it from the stored sessions.
            if (mergeMemoryStep_) {
                mergeMemoryStep_(keptPlayerId, mergedPlayerId, movedSessions);
            } else {
                sql::execute(db, "DELETE FROM player_performance_rag WHERE player_id = ? OR player_id = ?",
                             {keptPlayerId, mergedPlayerId});
            }

            sql::execute(db, "DELETE FROM player_events WHERE playerId = ?", {mergedPlayerId});
            sql::execute(db, "DELETE FROM players WHERE id = ?", {mergedPlayerId});
            debugPrint("Deleted merged player " + mergedPlayerId);
            transaction.commit();
        } catch (const std::exception& e) {
            debugPrint(std::string("Error merging profiles: ") + e.what());
            throw;
        }
    }
    for (const PlayerEvent& event : getPlayerEvents(keptPlayerId)) updatePlayerEventStats(keptPlayerId, event.eventType);
    debugPrint("Profile merge complete: " + mergedPlayerId + " → " + keptPlayerId);
    emit profilesMerged(QString::fromStdString(keptPlayerId), QString::fromStdString(mergedPlayerId));
}

void DatabaseHelper::updatePlayerEventStats(const std::string& playerId, EventType eventType) {
    try {
        database::recomputeEventStats(database(), playerId, std::string(enumName(eventType)));
    } catch (const std::exception& e) {
        debugPrint(std::string("Error updating player event stats: ") + e.what());
    }
}

database::CompletedEventFigures database::completedEventFigures(SQLite::Database& db, const Json& playerId,
                                                                const Json& event) {
    const auto stats = sql::queryFirst(db,
                                       "SELECT COUNT(*) AS count, MAX(totalDecimalScore) AS best, "
                                       "COUNT(totalDecimalScore) AS counted, "
                                       "SUM(CAST(ROUND(totalDecimalScore * 10) AS INTEGER)) AS tenths "
                                       "FROM sessions WHERE playerId = ? AND eventType = ? AND status = 'complete'",
                                       {playerId, event});
    CompletedEventFigures out;
    if (!stats) return out;
    out.count = integerOf(stats->value("count", Json()));
    const Json bestValue = stats->value("best", Json());
    out.best = bestValue.is_number() ? tenths::snap(bestValue.get<double>()) : 0.0;
    const std::int64_t counted = integerOf(stats->value("counted", Json()));
    const Json sum = stats->value("tenths", Json());
    if (out.count >= 1 && counted >= 1 && sum.is_number_integer())
        out.average = tenths::mean(sum.get<std::int64_t>(), counted, 1);
    return out;
}

void database::recomputeEventStats(SQLite::Database& db, const std::string& playerId, const std::string& event) {
    const auto [count, best, average] = completedEventFigures(db, playerId, event);
    sql::execute(db,
                 "UPDATE player_events SET totalSessions = ?, bestScore = ?, avgScore = ? "
                 "WHERE playerId = ? AND eventType = ?",
                 {count, best, average, playerId, event});
    debugPrint("Updated stats for " + playerId + "/" + event + ": " + std::to_string(count) +
               " sessions, best: " + format::shortest(best));
}

}  // namespace korvex
