// Sessions with their series, shots and sighting shots. A session is always written whole in one
// exclusive transaction: its row is updated in place (rows that refer to it survive every save),
// its series and shots are deleted and written again.
#include <QTimer>

#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/clock.h"
#include "core/format.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/session_rows.h"

namespace korvex {

using database::debugPrint;
using database::RowReading;
using database::ShotTableReader;

namespace {

std::int64_t wholeSeconds(Duration d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); }

std::string nowText() { return Clock::nowLocal().toIso8601String(); }

std::string storedSeriesId(const Session& session, const Series& series) {
    if (!series.id.empty()) return series.id;
    char index[16];
    std::snprintf(index, sizeof index, "%02d", series.index);
    return session.id + "_" + index;
}

// A shot the tables cannot hold or that cannot be a real hit. A decimal score that is not a
// number would be bound as NULL into a NOT NULL column and fail the whole save, so it is left
// out like the others instead of costing the session.
bool isStorable(const Shot& shot) {
    return !std::isnan(shot.x) && !std::isnan(shot.y) && shot.score >= 0 && !(shot.decimalScore < 0) &&
           !std::isnan(shot.decimalScore);
}

void bindShot(SQLite::Statement& insert, const std::string& seriesId, const Shot& shot) {
    insert.reset();
    insert.bind(1, seriesId);
    insert.bind(2, shot.score);
    insert.bind(3, shot.decimalScore);
    insert.bind(4, shot.isInnerTen ? 1 : 0);
    insert.bind(5, shot.x);
    insert.bind(6, shot.y);
    insert.bind(7, static_cast<std::int64_t>(shot.timestamp.millisecondsSinceEpoch()));
    insert.bind(8, shot.shotIndex);
    if (shot.focusLevel) {
        insert.bind(9, *shot.focusLevel);
    } else {
        insert.bind(9);
    }
    insert.bind(10, shot.eyeBlinkDetected ? 1 : 0);
    insert.exec();
}

const char* shotInsertSql(bool sighting) {
    return sighting ? "INSERT OR REPLACE INTO sighting_shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                      "timestamp, shotIndex, focus_level, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                    : "INSERT OR REPLACE INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                      "timestamp, shotIndex, focus_level, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

// The event a session is saved under: the one it carries (a resumed match keeps the event it
// was started with), else the player's. A player row without an event gets one from its older
// discipline flag, written back.
std::string eventForSave(SQLite::Database& db, const Session& session) {
    std::string event = "airPistol10m";
    if (auto player = sql::queryFirst(db, "SELECT eventType, isAirPistol FROM players WHERE id = ?", {session.playerId})) {
        const Json& stored = (*player)["eventType"];
        if (stored.is_null()) {
            const Json& flag = (*player)["isAirPistol"];
            event = flag.is_number() && flag.get<double>() == 1 ? "airPistol10m" : "airRifle10m";
            sql::execute(db, "UPDATE players SET eventType = ? WHERE id = ?", {event, session.playerId});
            debugPrint("🔧 Fixed NULL eventType for player " + session.playerId + ": " + event);
        } else {
            event = stored.is_string() ? stored.get<std::string>() : json::dump(stored);
        }
    }
    if (session.eventType) event = std::string(enumName(*session.eventType));
    return event;
}

void writeSessionRow(SQLite::Database& db, const Session& session, const std::string& event) {
    const std::string now = nowText();
    const std::string start = session.startTime.toIso8601String();
    sql::execute(db,
                 "INSERT INTO sessions (id, playerId, matchType, targetType, eventType, status, totalScore, "
                 "totalDecimalScore, startTime, duration, remainingTime, shotsRemaining, currentPhase, isPaused, "
                 "lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT(id) DO UPDATE SET playerId = excluded.playerId, matchType = excluded.matchType, "
                 "targetType = excluded.targetType, eventType = excluded.eventType, status = excluded.status, "
                 "totalScore = excluded.totalScore, totalDecimalScore = excluded.totalDecimalScore, "
                 "startTime = excluded.startTime, duration = excluded.duration, "
                 "remainingTime = excluded.remainingTime, shotsRemaining = excluded.shotsRemaining, "
                 "currentPhase = excluded.currentPhase, isPaused = excluded.isPaused, "
                 "lastUpdated = excluded.lastUpdated, createdAt = excluded.createdAt, updatedAt = excluded.updatedAt",
                 {session.id, session.playerId, enumQualified(session.matchType), enumQualified(session.targetType),
                  event, session.status, session.totalScore, session.totalDecimalScore, start,
                  wholeSeconds(session.elapsedTime), wholeSeconds(session.remainingTime), session.shotsRemaining,
                  enumQualified(session.currentPhase), session.isPaused ? 1 : 0, now, start, now});
}

// Reads the series of sessions, one query per table per series through statements prepared
// once, so that a whole history loads without preparing thousands of statements.
class SeriesLoader {
public:
    SeriesLoader(DatabaseHelper& helper, SQLite::Database& db) : db_(db) {
        try {
            helper.ensureSightingShotsTableExists();
        } catch (const std::exception& e) {
            debugPrint(std::string("Error ensuring sighting_shots table: ") + e.what());
        }
        shots_ = prepare("shots", ShotType::match, shotsError_);
        sightingShots_ = prepare("sighting_shots", ShotType::sighting, sightingError_);
    }

    sql::Rows seriesRows(const std::string& sessionId) {
        if (!seriesQuery_) {
            seriesQuery_ = std::make_unique<SQLite::Statement>(
                db_, "SELECT * FROM series WHERE sessionId = ? ORDER BY seriesIndex ASC");
        }
        seriesQuery_->reset();
        seriesQuery_->bind(1, sessionId);
        sql::Rows rows;
        while (seriesQuery_->executeStep()) rows.push_back(sql::readRow(*seriesQuery_));
        return rows;
    }

    std::vector<Series> load(const std::string& sessionId) {
        std::vector<Series> result;
        try {
            const auto rows = seriesRows(sessionId);
            std::size_t shotCount = 0;
            std::size_t sightingCount = 0;
            for (const auto& row : rows) {
                try {
                    result.push_back(build(row, sessionId));
                    shotCount += result.back().shots.size();
                    sightingCount += result.back().sightingShots.size();
                } catch (const std::exception& e) {
                    debugPrint(std::string("Error processing series: ") + e.what());
                    addFallback(result, row, sessionId);
                }
            }
            if (!rows.empty() && result.empty()) {
                debugPrint("WARNING: No valid series were processed. Creating default series.");
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    result.push_back(Series{.id = newUuid(), .sessionId = sessionId, .index = static_cast<int>(i)});
                }
            }
            debugPrint("Loaded " + std::to_string(result.size()) + " series (" + std::to_string(shotCount) +
                       " shots, " + std::to_string(sightingCount) + " sighting shots) for session " + sessionId);
        } catch (const std::exception& e) {
            debugPrint(std::string("Error retrieving series data: ") + e.what());
        }
        return result;
    }

private:
    std::unique_ptr<ShotTableReader> prepare(const char* table, ShotType type, std::string& error) {
        try {
            return std::make_unique<ShotTableReader>(db_, table, type, RowReading::Tolerant);
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
    }

    std::vector<Shot> readShots(ShotTableReader* reader, const std::string& error, const std::string& seriesId,
                                bool sighting) {
        const char* failure = sighting ? "Error retrieving sighting shots for series " : "Error retrieving match shots for series ";
        if (!reader) {
            debugPrint(failure + seriesId + ": " + error);
            return {};
        }
        try {
            return reader->read(seriesId, true,
                                sighting ? "Error processing sighting shot: " : "Error processing match shot: ");
        } catch (const std::exception& e) {
            debugPrint(failure + seriesId + ": " + e.what());
            return {};
        }
    }

    Series build(const sql::Row& row, const std::string& sessionId) {
        Series series;
        series.id = database::seriesText(row.value("id", Json()), "id");
        series.sessionId = sessionId;
        series.index = database::wholeNumber(row.value("seriesIndex", Json()), "seriesIndex", RowReading::Tolerant);
        series.totalScore = database::wholeNumber(row.value("totalScore", Json()), "totalScore", RowReading::Tolerant);
        series.decimalTotalScore =
            database::realNumber(row.value("decimalTotalScore", Json()), "decimalTotalScore", RowReading::Tolerant);
        series.startTime = database::optionalTime(row.value("startTime", Json()), "startTime");
        series.endTime = database::optionalTime(row.value("endTime", Json()), "endTime");
        series.shots = readShots(shots_.get(), shotsError_, series.id, false);
        series.sightingShots = readShots(sightingShots_.get(), sightingError_, series.id, true);
        return series;
    }

    static void addFallback(std::vector<Series>& result, const sql::Row& row, const std::string& sessionId) {
        try {
            Series fallback;
            fallback.id = database::seriesText(row.value("id", Json()), "id");
            fallback.sessionId = sessionId;
            fallback.index = database::wholeNumber(row.value("seriesIndex", Json()), "seriesIndex", RowReading::Tolerant);
            result.push_back(std::move(fallback));
            debugPrint("Added fallback empty series " + result.back().id + " to result list after error");
        } catch (const std::exception& e) {
            debugPrint(std::string("Failed to add fallback series: ") + e.what());
        }
    }

    SQLite::Database& db_;
    std::unique_ptr<SQLite::Statement> seriesQuery_;
    std::unique_ptr<ShotTableReader> shots_;
    std::unique_ptr<ShotTableReader> sightingShots_;
    std::string shotsError_;
    std::string sightingError_;
};

}  // namespace

// ---- Saving ------------------------------------------------------------------------------

PendingOperationPtr DatabaseHelper::saveSession(const Session& session) {
    auto pending = std::make_shared<PendingOperation>();
    const std::uint64_t generation = ++lastSessionSaveGeneration_;
    auto& track = sessionSaves_[session.id];
    track.latest = generation;
    ++track.running;
    runSessionSaveAttempt(std::make_shared<const Session>(session), 1, generation, pending);
    return pending;
}

void DatabaseHelper::runSessionSaveAttempt(std::shared_ptr<const Session> session, int attempt,
                                           std::uint64_t generation, PendingOperationPtr pending) {
    auto finish = [&](std::optional<DatabaseException> error) {
        auto it = sessionSaves_.find(session->id);
        if (it != sessionSaves_.end() && --it->second.running <= 0) sessionSaves_.erase(it);
        pending->finish(std::move(error));
    };

    std::string lastError;
    try {
        saveSessionOnce(*session);
        finish(std::nullopt);
        return;
    } catch (const std::exception& e) {
        lastError = e.what();
    } catch (...) {
        lastError = "unknown error";
    }
    debugPrint("Session save attempt " + std::to_string(attempt) + " failed: " + lastError);

    if (attempt < kSessionSaveAttempts) {
        const int delayMs = attempt * attempt * kSessionSaveRetryBaseDelayMs;
        debugPrint("🔄 Waiting " + std::to_string(delayMs) + "ms before retry...");
        QTimer::singleShot(delayMs, this, [this, session, attempt, generation, pending] {
            auto it = sessionSaves_.find(session->id);
            if (it != sessionSaves_.end() && it->second.latest != generation) {
                // A newer save of this session has started since: writing this older state now
                // could overwrite shots that the newer save has stored.
                debugPrint("Session save retry dropped for " + session->id + ": a newer save of it has started");
                if (--it->second.running <= 0) sessionSaves_.erase(it);
                pending->finish(DatabaseException("Session save superseded by a newer save of the same session",
                                                  session->id));
                return;
            }
            runSessionSaveAttempt(session, attempt + 1, generation, pending);
        });
        return;
    }

    debugPrint("💥 CRITICAL: All session save attempts failed for " + session->id);
    try {
        checkAndFixDatabaseSchema();
    } catch (const std::exception& e) {
        debugPrint(std::string("Database fix also failed: ") + e.what());
    }
    debugPrint("🚨 CRITICAL SESSION SAVE FAILURE - ID: " + session->id + ", Player: " + session->playerId +
               ", Series: " + std::to_string(session->series.size()) + ", Error: " + lastError);
    finish(DatabaseException("CRITICAL: Failed to save session after 3 attempts", lastError));
}

void DatabaseHelper::saveSessionOnce(const Session& session) {
    if (!verifyPlayerExists(session.playerId)) {
        throw DatabaseException("CRITICAL: Player " + session.playerId + " does not exist. Cannot save session.");
    }
    safeTransaction(
        [&](SQLite::Database& db) {
            const std::string event = eventForSave(db, session);
            writeSessionRow(db, session, event);
            saveSeriesAndShotsRobust(db, session);
        },
        "save_session_" + session.id);
}

void DatabaseHelper::saveSeriesAndShotsRobust(SQLite::Database& db, const Session& session) {
    try {
        sql::execute(db, "DELETE FROM shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = ?)", {session.id});
        sql::execute(db, "DELETE FROM sighting_shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = ?)",
                     {session.id});
        sql::execute(db, "DELETE FROM series WHERE sessionId = ?", {session.id});

        SQLite::Statement seriesInsert(db,
                                       "INSERT OR REPLACE INTO series (id, sessionId, seriesIndex, totalScore, "
                                       "decimalTotalScore, isComplete, isSighting) VALUES (?, ?, ?, ?, ?, ?, 0)");
        SQLite::Statement shotInsert(db, shotInsertSql(false));
        SQLite::Statement sightingInsert(db, shotInsertSql(true));
        const std::size_t completeAt = session.matchType == MatchMode::finals ? 5 : 10;

        for (const Series& series : session.series) {
            const std::string seriesId = storedSeriesId(session, series);
            seriesInsert.reset();
            seriesInsert.bind(1, seriesId);
            seriesInsert.bind(2, session.id);
            seriesInsert.bind(3, series.index);
            seriesInsert.bind(4, series.totalScore);
            seriesInsert.bind(5, series.decimalTotalScore);
            seriesInsert.bind(6, series.shots.size() >= completeAt ? 1 : 0);
            seriesInsert.exec();

            for (std::size_t i = 0; i < series.shots.size(); ++i) {
                const Shot& shot = series.shots[i];
                if (!isStorable(shot)) {
                    debugPrint("⚠️  Skipping invalid shot at index " + std::to_string(i) + ": " + json::dump(shot.toJson()));
                    continue;
                }
                bindShot(shotInsert, seriesId, shot);
            }
            for (std::size_t i = 0; i < series.sightingShots.size(); ++i) {
                const Shot& shot = series.sightingShots[i];
                if (!isStorable(shot)) {
                    debugPrint("⚠️  Skipping invalid sighting shot at index " + std::to_string(i) + ": " +
                               json::dump(shot.toJson()));
                    continue;
                }
                bindShot(sightingInsert, seriesId, shot);
            }
        }
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Error in _saveSeriesAndShotsRobust: ") + e.what());
        throw DatabaseException("Failed to save series and shots", e.what());
    }
}

// ---- Reading -----------------------------------------------------------------------------

std::vector<Series> DatabaseHelper::getSeriesForSession(SQLite::Database& db, const std::string& sessionId) {
    SeriesLoader loader(*this, db);
    return loader.load(sessionId);
}

std::vector<Session> DatabaseHelper::getAllPlayerSessions(const std::string& playerId) {
    try {
        auto& db = database();
        const auto rows = sql::query(db, "SELECT * FROM sessions WHERE playerId = ? ORDER BY startTime DESC", {playerId});
        SeriesLoader loader(*this, db);
        std::vector<Session> sessions;
        sessions.reserve(rows.size());
        for (const auto& row : rows) {
            const Json id = row.value("id", Json());
            try {
                auto series = id.is_string() ? loader.load(id.get<std::string>()) : std::vector<Series>{};
                sessions.push_back(Session::fromMap(row, std::move(series)));
            } catch (const std::exception& e) {
                // One damaged row must not hide the rest of the player's history.
                debugPrint("Skipping unreadable session " + json::dump(id) + ": " + e.what());
            }
        }
        return sessions;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting player sessions: ") + e.what());
        return {};
    }
}

std::optional<Session> DatabaseHelper::getSessionById(const std::string& sessionId) {
    ensureDatabaseReady();
    try {
        auto& db = database();
        const auto row = sql::queryFirst(db, "SELECT * FROM sessions WHERE id = ?", {sessionId});
        if (!row) return std::nullopt;
        return Session::fromMap(*row, getSeriesForSession(db, sessionId));
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting session by ID: ") + e.what());
        return std::nullopt;
    }
}

// ---- Completing and deleting ---------------------------------------------------------------

void DatabaseHelper::completeSession(const std::string& sessionId, const std::string& playerId, double score) {
    try {
        auto& db = database();
        sql::execute(db, "UPDATE sessions SET status = ?, lastUpdated = ? WHERE id = ?", {"complete", nowText(), sessionId});
        if (playerId == "practice") {
            debugPrint("Practice session - not updating player stats");
            return;
        }
        const auto player = sql::queryFirst(
            db, "SELECT totalSessions, bestScore, averageScore, totalTrainingTime FROM players WHERE id = ?", {playerId});
        if (!player) {
            debugPrint("Player not found: " + playerId);
            return;
        }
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

        const double newBest = score > best ? score : best;
        const double newAverage = (static_cast<double>(count) * average + score) / static_cast<double>(count + 1);
        const std::string now = nowText();
        sql::execute(db,
                     "UPDATE players SET totalSessions = ?, bestScore = ?, averageScore = ?, totalTrainingTime = ?, "
                     "lastActive = ?, updatedAt = ? WHERE id = ?",
                     {count + 1, newBest, newAverage, minutes + duration / 60, now, now, playerId});
    } catch (const std::exception& e) {
        debugPrint(std::string("Error completing session: ") + e.what());
    }
}

int DatabaseHelper::deleteUnfiredSessions(const std::string& playerId) {
    int deleted = 0;
    try {
        const auto sessions = getAllPlayerSessions(playerId);
        auto& db = database();
        for (const Session& session : sessions) {
            if (session.totalShotsFired() != 0) continue;
            if (wasRebuiltByRecovery(db, session.id))
                continue;
            sql::execute(db, "DELETE FROM sessions WHERE id = ?", {session.id});
            ++deleted;
        }
        if (deleted > 0) {
            debugPrint("🧹 Analysis: Deleted " + std::to_string(deleted) + " unfired sessions for player " + playerId);
        }
        return deleted;
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Analysis: Error deleting unfired sessions: ") + e.what());
        return 0;
    }
}

void DatabaseHelper::deleteSession(const std::string& sessionId) {
    try {
        auto& db = database();
        sql::Transaction transaction(db);
        sql::execute(db, "DELETE FROM sessions WHERE id = ?", {sessionId});
        transaction.commit();
    } catch (const std::exception& e) {
        debugPrint(std::string("Error deleting session: ") + e.what());
        throw;
    }
}

}  // namespace korvex
