// Sessions with their series, shots and sighting shots. A save is one exclusive transaction:
// the session row is updated in place (rows that refer to it survive every save); then either
// only the series rows that changed and the shots added since the last save of the session are
// written, or, when what is stored cannot be trusted to be that last save, its series and shots
// are deleted and written again whole.
#include <QTimer>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "core/clock.h"
#include "core/scoring/tenths.h"
#include "core/crash_point.h"
#include "core/format.h"
#include "core/models/session_event.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/session_rows.h"
#include "database/session_save_cache.h"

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

const char* shotInsertSql(bool sighting) {
    return sighting ? "INSERT OR REPLACE INTO sighting_shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                      "timestamp, shotIndex, focus_level, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                    : "INSERT OR REPLACE INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                      "timestamp, shotIndex, focus_level, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

// The statements kept between saves are rewound with tryReset(): reset() would throw again the
// error of their last run, failing every save after a failed one.

std::int64_t totalChanges(SQLite::Database& db) { return sqlite3_total_changes64(db.getHandle()); }

std::int64_t dataVersion(SQLite::Statement& query) {
    query.tryReset();
    const std::int64_t version = query.executeStep() ? query.getColumn(0).getInt64() : -1;
    query.tryReset();
    return version;
}

// The player's current event, read at the first save of a session as Player::currentEventType
// reads it from the stored player: the event used most recently (the one picked when the player
// was selected), else the row's event, else one made from its older discipline flag (written
// back). The live match and the reviews decide the session's event from the same one.
std::string readPlayerEvent(database::SessionSaveStatements& st, const std::string& playerId) {
    auto& query = st.playerEvent;
    query.tryReset();
    query.bind(1, playerId);
    if (!query.executeStep()) {
        query.tryReset();
        throw DatabaseException("CRITICAL: Player " + playerId + " does not exist. Cannot save session.");
    }
    const Json stored = sql::columnValue(query.getColumn(0));
    const Json flag = sql::columnValue(query.getColumn(1));
    const Json recent = sql::columnValue(query.getColumn(2));
    query.tryReset();
    std::string event;
    if (!stored.is_null()) {
        event = stored.is_string() ? stored.get<std::string>() : json::dump(stored);
    } else {
        event = flag.is_number() && flag.get<double>() == 1 ? "airPistol10m" : "airRifle10m";
        sql::execute(st.db, "UPDATE players SET eventType = ? WHERE id = ?", {event, playerId});
        debugPrint("🔧 Fixed NULL eventType for player " + playerId + ": " + event);
    }
    if (recent.is_null()) return event;
    // An event row names its event as the player's reader takes it (an unknown name: air pistol).
    const std::optional<EventType> used =
        recent.is_string() ? enumFromName<EventType>(recent.get<std::string>()) : std::nullopt;
    return std::string(enumName(used.value_or(EventType::airPistol10m)));
}

// The row's event is the session's own (eventOnFace): the one it carries, else the player's, each
// only when shot on the session's face; none is stored as NULL, so no event's figures count it.
void writeSessionRow(database::SessionSaveStatements& st, const Session& session, std::optional<EventType> event) {
    const std::string now = nowText();
    const std::string start = session.startTime.toIso8601String();
    auto& upsert = st.sessionUpsert;
    upsert.tryReset();
    upsert.bind(1, session.id);
    upsert.bind(2, session.playerId);
    upsert.bind(3, enumQualified(session.matchType));
    upsert.bind(4, enumQualified(session.targetType));
    if (event)
        upsert.bind(5, std::string(enumName(*event)));
    else
        upsert.bind(5);
    upsert.bind(6, session.status);
    upsert.bind(7, session.totalScore);
    upsert.bind(8, tenths::snap(session.totalDecimalScore));
    upsert.bind(9, start);
    upsert.bind(10, wholeSeconds(session.elapsedTime));
    upsert.bind(11, wholeSeconds(session.remainingTime));
    upsert.bind(12, session.shotsRemaining);
    upsert.bind(13, enumQualified(session.currentPhase));
    upsert.bind(14, session.isPaused ? 1 : 0);
    upsert.bind(15, now);
    upsert.bind(16, start);
    upsert.bind(17, now);
    upsert.exec();
}

// Writes the series and shots of one session through the kept statements, and answers what
// the rows hold afterwards.
class SeriesWriter {
public:
    SeriesWriter(database::SessionSaveStatements& st, const Session& session)
        : st_(st), session_(session), completeAt_(session.matchType == MatchMode::finals ? 5 : 10) {
        rows_.reserve(session.series.size());
        for (const Series& series : session.series) {
            database::StoredSeries row;
            row.id = storedSeriesId(session, series);
            row.index = series.index;
            row.totalScore = series.totalScore;
            row.decimalTotalScore = tenths::snap(series.decimalTotalScore);
            row.isComplete = series.shots.size() >= completeAt_;
            rows_.push_back(std::move(row));
        }
        // Two series under one id share one row; what that stores is only known by writing it
        // whole, so such a session is never saved in part.
        std::unordered_set<std::string_view> ids;
        ids.reserve(rows_.size());
        for (const auto& row : rows_) {
            if (!ids.insert(row.id).second) trackable_ = false;
        }
    }

    // False when two series share a stored id: such a session is always written whole.
    bool trackable() const { return trackable_; }

    // Writes what the session holds beyond `stored` and adds it there. Answers false, having
    // written nothing, when the session is not `stored` with rows added; also false when a
    // series row it names is gone, the caller then writes the session whole.
    bool appendTo(database::StoredSession& stored) {
        if (!trackable_ || !extends(stored)) return false;
        const std::size_t storedSeries = stored.series.size();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const Series& series = session_.series[i];
            if (i < storedSeries) {
                auto& row = stored.series[i];
                if (!rows_[i].sameRow(row)) {
                    if (!updateSeriesRow(rows_[i])) return false;
                    copyRowColumns(row, rows_[i]);
                }
                insertShots(row.id, series.shots, row.shots, false);
                insertShots(row.id, series.sightingShots, row.sightingShots, true);
            } else {
                stored.series.push_back(insertSeries(i));
            }
        }
        return true;
    }

    database::StoredSession rewrite() {
        for (auto* statement : {&st_.deleteShots, &st_.deleteSightingShots, &st_.deleteSeries}) {
            statement->tryReset();
            statement->bind(1, session_.id);
            statement->exec();
        }
        database::StoredSession next;
        next.series.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) next.series.push_back(insertSeries(i));
        return next;
    }

private:
    static void copyRowColumns(database::StoredSeries& to, const database::StoredSeries& from) {
        to.index = from.index;
        to.totalScore = from.totalScore;
        to.decimalTotalScore = from.decimalTotalScore;
        to.isComplete = from.isComplete;
    }

    static bool startsWith(const std::vector<Shot>& shots, const std::vector<database::StoredShot>& stored) {
        if (shots.size() < stored.size()) return false;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (!database::StoredShot::of(shots[i], isStorable(shots[i])).sameRow(stored[i])) return false;
        }
        return true;
    }

    bool extends(const database::StoredSession& previous) const {
        if (rows_.size() < previous.series.size()) return false;
        for (std::size_t i = 0; i < previous.series.size(); ++i) {
            const auto& stored = previous.series[i];
            if (rows_[i].id != stored.id) return false;
            if (!startsWith(session_.series[i].shots, stored.shots)) return false;
            if (!startsWith(session_.series[i].sightingShots, stored.sightingShots)) return false;
        }
        return true;
    }

    bool updateSeriesRow(const database::StoredSeries& row) {
        auto& update = st_.seriesUpdate;
        update.tryReset();
        update.bind(1, row.index);
        update.bind(2, row.totalScore);
        update.bind(3, row.decimalTotalScore);
        update.bind(4, row.isComplete ? 1 : 0);
        update.bind(5, row.id);
        update.bind(6, session_.id);
        return update.exec() == 1;
    }

    database::StoredSeries insertSeries(std::size_t i) {
        database::StoredSeries row = rows_[i];
        auto& insert = st_.seriesInsert;
        insert.tryReset();
        insert.bind(1, row.id);
        insert.bind(2, session_.id);
        insert.bind(3, row.index);
        insert.bind(4, row.totalScore);
        insert.bind(5, row.decimalTotalScore);
        insert.bind(6, row.isComplete ? 1 : 0);
        insert.exec();
        const Series& series = session_.series[i];
        row.shots.reserve(series.shots.size());
        row.sightingShots.reserve(series.sightingShots.size());
        insertShots(row.id, series.shots, row.shots, false);
        insertShots(row.id, series.sightingShots, row.sightingShots, true);
        return row;
    }

    // Inserts the shots past those already in `stored`, and adds them to it.
    void insertShots(const std::string& seriesId, const std::vector<Shot>& shots,
                     std::vector<database::StoredShot>& stored, bool sighting) {
        auto& insert = sighting ? st_.sightingShotInsert : st_.shotInsert;
        for (std::size_t i = stored.size(); i < shots.size(); ++i) {
            const Shot& shot = shots[i];
            const bool storable = isStorable(shot);
            stored.push_back(database::StoredShot::of(shot, storable));
            if (!storable) {
                debugPrint(std::string(sighting ? "⚠️  Skipping invalid sighting shot at index "
                                                : "⚠️  Skipping invalid shot at index ") +
                           std::to_string(i) + ": " + json::dump(shot.toJson()));
                continue;
            }
            const auto& row = stored.back();
            insert.tryReset();
            insert.bind(1, seriesId);
            insert.bind(2, row.score);
            insert.bind(3, row.decimalScore);
            insert.bind(4, row.isInnerTen ? 1 : 0);
            insert.bind(5, row.x);
            insert.bind(6, row.y);
            insert.bind(7, row.timestamp);
            insert.bind(8, row.shotIndex);
            if (row.focusLevel) {
                insert.bind(9, *row.focusLevel);
            } else {
                insert.bind(9);
            }
            insert.bind(10, row.eyeBlinkDetected ? 1 : 0);
            insert.exec();
        }
    }

    database::SessionSaveStatements& st_;
    const Session& session_;
    const std::size_t completeAt_;
    std::vector<database::StoredSeries> rows_;  // without shots
    bool trackable_ = true;
};

// Reads the series of sessions, one query per table per series through statements prepared
// once, so that a whole history loads without preparing thousands of statements.
class SeriesLoader {
public:
    // `reportEachSession`: print a line per session read (not for a whole history: a thousand
    // lines per read would cost more than the read).
    SeriesLoader(DatabaseHelper& helper, SQLite::Database& db, bool reportEachSession = true)
        : db_(db), reportEachSession_(reportEachSession) {
        try {
            helper.ensureSightingShotsTableExists();
        } catch (const std::exception& e) {
            debugPrint(std::string("Error ensuring sighting_shots table: ") + e.what());
        }
        shots_ = prepare("shots", ShotType::match, shotsError_);
        sightingShots_ = prepare("sighting_shots", ShotType::sighting, sightingError_);
    }

    std::vector<database::SeriesCells> seriesRows(const std::string& sessionId) {
        if (!seriesQuery_) {
            seriesQuery_ = std::make_unique<SQLite::Statement>(
                db_,
                "SELECT id, seriesIndex, totalScore, decimalTotalScore, startTime, endTime FROM series "
                "WHERE sessionId = ? ORDER BY seriesIndex ASC");
        }
        seriesQuery_->tryReset();
        seriesQuery_->bind(1, sessionId);
        std::vector<database::SeriesCells> rows;
        while (seriesQuery_->executeStep()) rows.push_back(database::readSeriesCells(*seriesQuery_));
        return rows;
    }

    std::vector<Series> load(const std::string& sessionId) { return loadAs<Series>(sessionId); }
    // The same series, read and checked the same way, as the history's plain rows.
    std::vector<HistorySeries> loadHistory(const std::string& sessionId) { return loadAs<HistorySeries>(sessionId); }

private:
    template <class Out>
    std::vector<Out> loadAs(const std::string& sessionId) {
        std::vector<Out> result;
        try {
            const auto rows = seriesRows(sessionId);
            result.reserve(rows.size());
            std::size_t shotCount = 0;
            std::size_t sightingCount = 0;
            for (const auto& row : rows) {
                try {
                    result.push_back(build(row, sessionId, static_cast<Out*>(nullptr)));
                    shotCount += result.back().shots.size();
                    sightingCount += sightingCountOf(result.back());
                } catch (const std::exception& e) {
                    debugPrint(std::string("Error processing series: ") + e.what());
                    addFallback(result, row, sessionId);
                }
            }
            if (!rows.empty() && result.empty()) {
                debugPrint("WARNING: No valid series were processed. Creating default series.");
                for (std::size_t i = 0; i < rows.size(); ++i) result.push_back(blank<Out>(sessionId, static_cast<int>(i)));
            }
            if (reportEachSession_) {
                debugPrint("Loaded " + std::to_string(result.size()) + " series (" + std::to_string(shotCount) +
                           " shots, " + std::to_string(sightingCount) + " sighting shots) for session " + sessionId);
            }
        } catch (const std::exception& e) {
            debugPrint(std::string("Error retrieving series data: ") + e.what());
        }
        return result;
    }

    static std::size_t sightingCountOf(const Series& series) { return series.sightingShots.size(); }
    static std::size_t sightingCountOf(const HistorySeries& series) { return static_cast<std::size_t>(series.sightingShots); }

    template <class Out>
    static Out blank(const std::string& sessionId, int index) {
        if constexpr (std::is_same_v<Out, Series>) {
            return Series{.id = newUuid(), .sessionId = sessionId, .index = index};
        } else {
            return HistorySeries{.index = index};
        }
    }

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

    Series build(const database::SeriesCells& row, const std::string& sessionId, Series*) {
        Series series;
        series.id = database::seriesText(row.id, "id");
        series.sessionId = sessionId;
        series.index = database::wholeNumber(row.seriesIndex, "seriesIndex", RowReading::Tolerant);
        series.totalScore = database::wholeNumber(row.totalScore, "totalScore", RowReading::Tolerant);
        series.decimalTotalScore =
            database::decimalTotal(row.decimalTotalScore, "decimalTotalScore", RowReading::Tolerant);
        series.startTime = database::optionalTime(row.startTime, "startTime");
        series.endTime = database::optionalTime(row.endTime, "endTime");
        series.shots = readShots(shots_.get(), shotsError_, series.id, false);
        series.sightingShots = readShots(sightingShots_.get(), sightingError_, series.id, true);
        return series;
    }

    HistorySeries build(const database::SeriesCells& row, const std::string& sessionId, HistorySeries*) {
        HistorySeries series;
        const std::string id = database::seriesText(row.id, "id");
        series.index = database::wholeNumber(row.seriesIndex, "seriesIndex", RowReading::Tolerant);
        series.totalScore = database::wholeNumber(row.totalScore, "totalScore", RowReading::Tolerant);
        series.decimalTotalScore =
            database::decimalTotal(row.decimalTotalScore, "decimalTotalScore", RowReading::Tolerant);
        // Not shown, but a series whose times cannot be read is shown as the whole read shows it.
        (void)database::optionalTime(row.startTime, "startTime");
        (void)database::optionalTime(row.endTime, "endTime");
        if (!shots_) {
            debugPrint("Error retrieving match shots for series " + id + ": " + shotsError_);
        } else {
            try {
                series.shots = shots_->readCompact(id, true, "Error processing match shot: ");
            } catch (const std::exception& e) {
                debugPrint("Error retrieving match shots for series " + id + ": " + e.what());
            }
        }
        if (!sightingShots_) {
            debugPrint("Error retrieving sighting shots for series " + id + ": " + sightingError_);
        } else {
            try {
                series.sightingShots = sightingShots_->countReadable(id, true, "Error processing sighting shot: ");
            } catch (const std::exception& e) {
                debugPrint("Error retrieving sighting shots for series " + id + ": " + e.what());
            }
        }
        (void)sessionId;
        return series;
    }

    static void addFallback(std::vector<HistorySeries>& result, const database::SeriesCells& row, const std::string& sessionId) {
        try {
            (void)database::seriesText(row.id, "id");
            result.push_back(HistorySeries{
                .index = database::wholeNumber(row.seriesIndex, "seriesIndex", RowReading::Tolerant)});
        } catch (const std::exception& e) {
            debugPrint(std::string("Failed to add fallback series: ") + e.what());
        }
        (void)sessionId;
    }

    static void addFallback(std::vector<Series>& result, const database::SeriesCells& row, const std::string& sessionId) {
        try {
            Series fallback;
            fallback.id = database::seriesText(row.id, "id");
            fallback.sessionId = sessionId;
            fallback.index = database::wholeNumber(row.seriesIndex, "seriesIndex", RowReading::Tolerant);
            result.push_back(std::move(fallback));
            debugPrint("Added fallback empty series " + result.back().id + " to result list after error");
        } catch (const std::exception& e) {
            debugPrint(std::string("Failed to add fallback series: ") + e.what());
        }
    }

    SQLite::Database& db_;
    bool reportEachSession_;
    std::unique_ptr<SQLite::Statement> seriesQuery_;
    std::unique_ptr<ShotTableReader> shots_;
    std::unique_ptr<ShotTableReader> sightingShots_;
    std::string shotsError_;
    std::string sightingError_;
};

}  // namespace

// ---- Saving ------------------------------------------------------------------------------

namespace database {

StoredShot StoredShot::of(const Shot& shot, bool storable) {
    StoredShot row;
    row.stored = storable;
    if (!storable) return row;
    row.score = shot.score;
    row.decimalScore = shot.decimalScore;
    row.isInnerTen = shot.isInnerTen;
    row.x = shot.x;
    row.y = shot.y;
    row.timestamp = shot.timestamp.millisecondsSinceEpoch();
    row.shotIndex = shot.shotIndex;
    row.focusLevel = shot.focusLevel;
    row.eyeBlinkDetected = shot.eyeBlinkDetected;
    return row;
}

namespace {
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

bool StoredShot::sameRow(const StoredShot& o) const {
    if (stored != o.stored) return false;
    if (!stored) return true;  // neither has a row
    return score == o.score && sameBits(decimalScore, o.decimalScore) && isInnerTen == o.isInnerTen &&
           sameBits(x, o.x) && sameBits(y, o.y) && timestamp == o.timestamp && shotIndex == o.shotIndex &&
           focusLevel.has_value() == o.focusLevel.has_value() &&
           (!focusLevel || sameBits(*focusLevel, *o.focusLevel)) && eyeBlinkDetected == o.eyeBlinkDetected;
}

bool StoredSeries::sameRow(const StoredSeries& o) const {
    return id == o.id && index == o.index && totalScore == o.totalScore &&
           sameBits(decimalTotalScore, o.decimalTotalScore) && isComplete == o.isComplete;
}

SessionSaveStatements::SessionSaveStatements(SQLite::Database& database)
    : db(database),
      playerEvent(db,
                  "SELECT eventType, isAirPistol, (SELECT e.eventType FROM player_events e WHERE e.playerId = players.id "
                  "ORDER BY e.lastUsedAt IS NULL, e.lastUsedAt DESC, e.addedAt DESC LIMIT 1) "
                  "FROM players WHERE id = ?"),
      sessionUpsert(db,
                    "INSERT INTO sessions (id, playerId, matchType, targetType, eventType, status, totalScore, "
                    "totalDecimalScore, startTime, duration, remainingTime, shotsRemaining, currentPhase, isPaused, "
                    "lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                    "ON CONFLICT(id) DO UPDATE SET playerId = excluded.playerId, matchType = excluded.matchType, "
                    "targetType = excluded.targetType, eventType = excluded.eventType, status = excluded.status, "
                    "totalScore = excluded.totalScore, totalDecimalScore = excluded.totalDecimalScore, "
                    "startTime = excluded.startTime, duration = excluded.duration, "
                    "remainingTime = excluded.remainingTime, shotsRemaining = excluded.shotsRemaining, "
                    "currentPhase = excluded.currentPhase, isPaused = excluded.isPaused, "
                    "lastUpdated = excluded.lastUpdated, createdAt = excluded.createdAt, updatedAt = excluded.updatedAt"),
      deleteShots(db, "DELETE FROM shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = ?)"),
      deleteSightingShots(db, "DELETE FROM sighting_shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = ?)"),
      deleteSeries(db, "DELETE FROM series WHERE sessionId = ?"),
      seriesInsert(db,
                   "INSERT OR REPLACE INTO series (id, sessionId, seriesIndex, totalScore, decimalTotalScore, "
                   "isComplete, isSighting) VALUES (?, ?, ?, ?, ?, ?, 0)"),
      seriesUpdate(db,
                   "UPDATE series SET seriesIndex = ?, totalScore = ?, decimalTotalScore = ?, isComplete = ? "
                   "WHERE id = ? AND sessionId = ?"),
      shotInsert(db, shotInsertSql(false)),
      sightingShotInsert(db, shotInsertSql(true)),
      dataVersion(db, "PRAGMA data_version") {}

}  // namespace database

database::SessionSaveCache& DatabaseHelper::sessionSaveCache(SQLite::Database& db) {
    if (!sessionSaveCache_ || &sessionSaveCache_->statements.db != &db) {
        sessionSaveCache_.reset();
        sessionSaveCache_ = std::make_unique<database::SessionSaveCache>(db);
    }
    return *sessionSaveCache_;
}

PendingOperationPtr DatabaseHelper::saveSession(const Session& session, SessionSaveOptions options) {
    auto pending = std::make_shared<PendingOperation>();
    const std::uint64_t generation = ++lastSessionSaveGeneration_;
    auto& track = sessionSaves_[session.id];
    track.latest = generation;
    ++track.running;
    runSessionSaveAttempt(session, options, 1, generation, pending, nullptr);
    return pending;
}

void DatabaseHelper::runSessionSaveAttempt(const Session& session, const SessionSaveOptions& options, int attempt,
                                           std::uint64_t generation, PendingOperationPtr pending, SavedCopy copy) {
    auto finish = [&](std::optional<DatabaseException> error) {
        auto it = sessionSaves_.find(session.id);
        if (it != sessionSaves_.end() && --it->second.running <= 0) sessionSaves_.erase(it);
        pending->finish(std::move(error));
    };

    std::string lastError;
    try {
        saveSessionOnce(session, options);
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
        // The caller's session is copied only now, for the retry: a save that succeeds at once
        // (nearly all of them) copies nothing.
        if (!copy) copy = std::make_shared<const std::pair<Session, SessionSaveOptions>>(session, options);
        QTimer::singleShot(delayMs, this, [this, save = std::move(copy), attempt, generation, pending] {
            const std::string& id = save->first.id;
            auto it = sessionSaves_.find(id);
            if (it != sessionSaves_.end() && it->second.latest != generation) {
                // A newer save of this session has started since: writing this older state now
                // could overwrite shots that the newer save has stored.
                debugPrint("Session save retry dropped for " + id + ": a newer save of it has started");
                if (--it->second.running <= 0) sessionSaves_.erase(it);
                if (sessionSaveCache_) sessionSaveCache_->sessions.erase(id);
                pending->finish(DatabaseException("Session save superseded by a newer save of the same session", id));
                return;
            }
            runSessionSaveAttempt(save->first, save->second, attempt + 1, generation, pending, save);
        });
        return;
    }

    debugPrint("💥 CRITICAL: All session save attempts failed for " + session.id);
    try {
        checkAndFixDatabaseSchema();
    } catch (const std::exception& e) {
        debugPrint(std::string("Database fix also failed: ") + e.what());
    }
    debugPrint("🚨 CRITICAL SESSION SAVE FAILURE - ID: " + session.id + ", Player: " + session.playerId +
               ", Series: " + std::to_string(session.series.size()) + ", Error: " + lastError);
    finish(DatabaseException("CRITICAL: Failed to save session after 3 attempts", lastError));
}

void DatabaseHelper::saveSessionOnce(const Session& session, const SessionSaveOptions& options) {
    std::optional<database::StoredSession> rewritten;
    bool trackable = false;
    std::int64_t version = -1;
    try {
        safeTransaction(
            [&](SQLite::Database& db) {
                auto& cache = sessionSaveCache(db);
                auto& st = cache.statements;
                version = dataVersion(st.dataVersion);
                if (totalChanges(db) != cache.totalChanges || version != cache.dataVersion) {
                    // Something else wrote since the last save: no record is known to be what
                    // its session's rows hold now.
                    cache.sessions.clear();
                }
                const auto found = cache.sessions.find(session.id);
                database::StoredSession* previous = found == cache.sessions.end() ? nullptr : &found->second;
                const std::string playerEvent = previous ? previous->playerEvent : readPlayerEvent(st, session.playerId);
                // A resumed match keeps the event it was started with.
                writeSessionRow(st, session,
                                eventOnFace(session.targetType, session.eventType, enumFromName<EventType>(playerEvent)));
                try {
                    SeriesWriter writer(st, session);
                    // The record is brought up to date in place; a failure below drops it.
                    if (!previous || options.forceFullRewrite || !writer.appendTo(*previous)) {
                        rewritten = writer.rewrite();
                        rewritten->playerEvent = playerEvent;
                    }
                    trackable = writer.trackable();
                } catch (const std::exception& e) {
                    debugPrint(std::string("❌ Error saving series and shots: ") + e.what());
                    throw DatabaseException("Failed to save series and shots", e.what());
                }
                if (options.metadata) {
                    try {
                        writeSessionMetadata(db, *options.metadata);
                    } catch (const std::exception& e) {
                        throw DatabaseException("Failed to update session metadata", e.what());
                    }
                }
                if (options.matchEnd && session.status == "complete") {
                    recordMatchEnd(db, session.id, options.matchEnd->race);
                }
            },
            "save_session_" + session.id);
    } catch (...) {
        if (sessionSaveCache_) sessionSaveCache_->sessions.erase(session.id);
        throw;
    }
    auto& cache = *sessionSaveCache_;
    cache.totalChanges = totalChanges(cache.statements.db);
    cache.dataVersion = version;
    if (!trackable) {
        cache.sessions.erase(session.id);
    } else if (rewritten) {
        cache.sessions[session.id] = std::move(*rewritten);
    }
}

// ---- Reading -----------------------------------------------------------------------------

std::vector<Series> DatabaseHelper::getSeriesForSession(SQLite::Database& db, const std::string& sessionId) {
    SeriesLoader loader(*this, db);
    return loader.load(sessionId);
}

namespace {

// The player's sessions newest first, each made by `make(row, id, loader)`; a row that cannot be
// read is left out (and printed), and a failing read answers none.
// `only`: just the sessions with these ids, in this order (one read each).
template <class Out, class Make>
std::vector<Out> readPlayerSessions(DatabaseHelper& helper, const std::string& playerId, Make make,
                                    const std::vector<std::string>* only = nullptr) {
    try {
        auto& db = helper.database();
        SeriesLoader loader(helper, db, false);
        sql::ReadTransaction read(db);
        std::vector<Out> sessions;
        const auto readRows = [&](database::SessionRowReader& row) {
            while (row.next()) {
                const std::optional<std::string> id = row.id();
                try {
                    sessions.push_back(make(row, id, loader));
                } catch (const std::exception& e) {
                    // One damaged row must not hide the rest of the player's history.
                    debugPrint("Skipping unreadable session " + id.value_or("(no id)") + ": " + e.what());
                }
            }
        };
        if (!only) {
            database::SessionRowReader row(db, "WHERE playerId = ? ORDER BY startTime DESC", {playerId});
            readRows(row);
        }
        for (std::size_t i = 0; only && i < only->size(); ++i) {
            database::SessionRowReader row(db, "WHERE playerId = ? AND id = ?", {playerId, (*only)[i]});
            readRows(row);
        }
        return sessions;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting player sessions: ") + e.what());
        return {};
    }
}

}  // namespace

std::vector<Session> DatabaseHelper::getAllPlayerSessions(const std::string& playerId) {
    return readPlayerSessions<Session>(
        *this, playerId,
        [](const database::SessionRowReader& row, const std::optional<std::string>& id, SeriesLoader& loader) {
            return row.read(id ? loader.load(*id) : std::vector<Series>{});
        });
}

std::vector<Session> DatabaseHelper::getPlayerSessions(const std::string& playerId,
                                                       const std::vector<std::string>& ids) {
    return readPlayerSessions<Session>(
        *this, playerId,
        [](const database::SessionRowReader& row, const std::optional<std::string>& id, SeriesLoader& loader) {
            return row.read(id ? loader.load(*id) : std::vector<Series>{});
        },
        &ids);
}

std::vector<HistorySession> DatabaseHelper::getPlayerHistory(const std::string& playerId) {
    // The session columns are read as the whole read reads them: a row is left out exactly when
    // the whole read leaves it out.
    return readPlayerSessions<HistorySession>(
        *this, playerId,
        [](const database::SessionRowReader& row, const std::optional<std::string>& id, SeriesLoader& loader) {
            auto series = id ? loader.loadHistory(*id) : std::vector<HistorySeries>{};
            Session head = row.read({});
            return HistorySession{.id = std::move(head.id),
                                  .matchType = head.matchType,
                                  .status = std::move(head.status),
                                  .totalScore = head.totalScore,
                                  .totalDecimalScore = head.totalDecimalScore,
                                  .startTime = head.startTime,
                                  .includedSightingTime = head.includedSightingTime,
                                  .series = std::move(series)};
        });
}

std::optional<Session> DatabaseHelper::getSessionById(const std::string& sessionId) {
    ensureDatabaseReady();
    try {
        auto& db = database();
        SeriesLoader loader(*this, db);
        sql::ReadTransaction read(db);
        const auto row = sql::queryFirst(db, "SELECT * FROM sessions WHERE id = ?", {sessionId});
        if (!row) return std::nullopt;
        return Session::fromMap(*row, loader.load(sessionId));
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting session by ID: ") + e.what());
        return std::nullopt;
    }
}

// ---- Completing and deleting ---------------------------------------------------------------

void DatabaseHelper::completeSession(const std::string& sessionId, const std::string& playerId, double score) {
    try {
        // The complete row and the player's figures in one commit: a crash leaves both or
        // neither (and then the match's end is still owed to the next start).
        safeTransaction(
            [&](SQLite::Database& db) {
                const int stored = sql::execute(db, "UPDATE sessions SET status = ?, lastUpdated = ? WHERE id = ?",
                                                {"complete", nowText(), sessionId});
                if (stored == 0) {
                    debugPrint("Session " + sessionId + " is not stored - not updating player stats");
                    return;
                }
                recordMatchEnd(db, sessionId, std::nullopt);
                crash_point::reach("match.status_written");
                countMatchEnd(db, sessionId, playerId, score, nowText());
            },
            "complete_session_" + sessionId);
    } catch (const std::exception& e) {
        debugPrint(std::string("Error completing session: ") + e.what());
    }
}

namespace {

// A session of the player goes only when none of its series holds a match or a sighting shot (a
// sighting-only session is a real session even though no column records that its sighting time
// counted), and never when the recovery rebuilt it (its shots were lost, not never fired). Asked
// of the stored rows, so that it holds whatever a read made of them.
constexpr const char* kDeleteUnfired =
    "DELETE FROM sessions WHERE playerId = ?1"
    " AND NOT EXISTS (SELECT 1 FROM series se JOIN shots sh ON sh.seriesId = se.id"
    "                 WHERE se.sessionId = sessions.id)"
    " AND NOT EXISTS (SELECT 1 FROM series se JOIN sighting_shots ss ON ss.seriesId = se.id"
    "                 WHERE se.sessionId = sessions.id)"
    " AND NOT EXISTS (SELECT 1 FROM session_metadata m WHERE m.sessionId = sessions.id"
    "                 AND json_valid(m.timerState)"
    "                 AND json_type(m.timerState, '$.' || ?2) IS NOT NULL)";

void reportUnfiredDeleted(int deleted, const std::string& playerId) {
    if (deleted > 0) {
        debugPrint("🧹 Analysis: Deleted " + std::to_string(deleted) + " unfired sessions for player " + playerId);
    }
}

}  // namespace

int DatabaseHelper::deleteUnfiredSessions(const std::string& playerId) {
    try {
        // One statement over the stored rows: reading whole sessions to decide is what made
        // this slow on a long history.
        const int deleted =
            sql::execute(database(), kDeleteUnfired, {playerId, std::string(database::kRecoveredAtKey)});
        reportUnfiredDeleted(deleted, playerId);
        return deleted;
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Analysis: Error deleting unfired sessions: ") + e.what());
        return 0;
    }
}

int DatabaseHelper::deleteUnfiredSessions(const std::string& playerId, const std::vector<std::string>& candidates) {
    if (candidates.empty()) return 0;
    try {
        auto& db = database();
        sql::Transaction transaction(db);
        SQLite::Statement remove(db, std::string(kDeleteUnfired) + " AND id = ?3");
        int deleted = 0;
        for (const std::string& id : candidates) {
            remove.reset();
            remove.bind(1, playerId);
            remove.bind(2, std::string(database::kRecoveredAtKey));
            remove.bind(3, id);
            deleted += remove.exec();
        }
        transaction.commit();
        reportUnfiredDeleted(deleted, playerId);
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
