// The resume screen's lists of one player's sessions of one match mode, and the recovery of
// sessions whose series were never written (or were lost), so that an interrupted match can
// still be found and reopened. Recovery rebuilds structure only: it never makes up shots.
//
// A rebuilt session is marked as such in its metadata row's timerState, a text column that
// nothing else reads or writes: {"recoveredAt":"<time of the rebuild>"}. Without made-up shots
// it would otherwise look unfired, and the unfired-session clean-up would delete the very
// session the recovery kept. Older versions ignore the column, so the file stays theirs too.
#include <optional>
#include <stdexcept>

#include "core/clock.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/session_rows.h"

namespace korvex {

using database::debugPrint;
using database::RowReading;

namespace {

const char* const kRecovery = "[DATABASE RECOVERY] ";
using database::kRecoveredAtKey;

void markRecovered(SQLite::Database& db, const std::string& sessionId) {
    const Json mark = {{kRecoveredAtKey, Clock::nowLocal().toIso8601String()}};
    sql::execute(db, "UPDATE session_metadata SET timerState = ? WHERE sessionId = ?",
                 {json::dump(mark), sessionId});
}

int seriesCountFor(MatchMode mode) {
    switch (mode) {
    case MatchMode::practice:
        return 1;
    case MatchMode::match40:
        return 4;
    case MatchMode::finals:
    case MatchMode::kxFinalsComp:
    case MatchMode::shadowFinals:
        return 9;
    case MatchMode::match60:
    case MatchMode::kxAcademy:
    case MatchMode::catchMe:
    case MatchMode::kxSpread:
    case MatchMode::shadowMatch:
    case MatchMode::championshipSim:
    case MatchMode::rankMe:
        return 6;
    }
    return 1;
}

// A matchType text that names no mode counts as practice.
int seriesCountFor(const sql::Row& session) {
    const Json type = session.value("matchType", Json());
    MatchMode mode = MatchMode::practice;
    if (type.is_string()) mode = enumFromQualified<MatchMode>(type.get<std::string>()).value_or(MatchMode::practice);
    return seriesCountFor(mode);
}

std::string idText(const Json& id) { return id.is_string() ? id.get<std::string>() : json::dump(id); }

int countOrZero(const Json& value) {
    if (value.is_number_integer()) return static_cast<int>(value.get<std::int64_t>());
    if (value.is_number()) return static_cast<int>(json::truncateToInt(value.get<double>()).value_or(0));
    return 0;
}

void insertRecoverySeries(SQLite::Database& db, const std::string& sessionId, int index, bool complete) {
    const std::string now = Clock::nowLocal().toIso8601String();
    sql::execute(db,
                 "INSERT INTO series (id, sessionId, seriesIndex, totalScore, decimalTotalScore, isComplete, startTime, "
                 "endTime, isSighting) VALUES (?, ?, ?, 0, 0.0, ?, ?, ?, 0)",
                 {newUuid(), sessionId, index, complete ? 1 : 0, now, complete ? Json(now) : Json(nullptr)});
}

// The strict reader of the lists: a session whose rows break it is left out whole. Its
// statements are prepared once per read of many sessions.
struct StrictSessionReader {
    explicit StrictSessionReader(SQLite::Database& db)
        : shots(db, "shots", ShotType::match, RowReading::Strict),
          sightingShots(db, "sighting_shots", ShotType::sighting, RowReading::Strict),
          seriesQuery(db,
                      "SELECT id, seriesIndex, totalScore, decimalTotalScore FROM series "
                      "WHERE sessionId = ? ORDER BY seriesIndex ASC") {}
    Session read(const database::SessionRowReader& row);

    database::ShotTableReader shots;
    database::ShotTableReader sightingShots;
    SQLite::Statement seriesQuery;
};

Session StrictSessionReader::read(const database::SessionRowReader& row) {
    const std::optional<std::string> id = row.id();
    if (!id) throw std::invalid_argument("\"id\" must be a text");
    seriesQuery.tryReset();
    seriesQuery.bind(1, *id);
    std::vector<database::SeriesCells> seriesRows;
    while (seriesQuery.executeStep()) seriesRows.push_back(database::readSeriesCells(seriesQuery));
    seriesQuery.tryReset();
    std::vector<Series> series;
    series.reserve(seriesRows.size());
    for (const auto& seriesRow : seriesRows) {
        Series s;
        s.id = database::seriesText(seriesRow.id, "id");
        s.sessionId = *id;
        s.index = database::wholeNumber(seriesRow.seriesIndex, "seriesIndex", RowReading::Strict);
        s.totalScore = database::wholeNumber(seriesRow.totalScore, "totalScore", RowReading::Strict);
        s.decimalTotalScore = database::decimalTotal(seriesRow.decimalTotalScore, "decimalTotalScore",
                                                   RowReading::Strict);
        s.shots = shots.read(s.id, false, "");
        s.sightingShots = sightingShots.read(s.id, false, "");
        series.push_back(std::move(s));
    }
    return row.read(std::move(series));
}

}  // namespace

std::vector<Session> DatabaseHelper::getAllSessionsByMatchType(const std::string& playerId, MatchMode matchType) {
    ensureDatabaseReady();
    const std::string mode = enumQualified(matchType);
    debugPrint("Getting all sessions for player " + playerId + " with match type " + mode);
    try {
        auto& db = database();
        if (!sql::tableExists(db, "sessions")) {
            debugPrint("Sessions table does not exist yet");
            return {};
        }
        try {
            ensureSightingShotsTableExists();
        } catch (const std::exception&) {
            // Printed by the check; the read below reports what it means for the sessions.
        }
        // A read: one read transaction, so that every row comes from one state of the file,
        // without the write lock that would stop (and wait for) a save.
        StrictSessionReader reader(db);
        sql::ReadTransaction read(db);
        database::SessionRowReader row(db, "WHERE playerId = ? AND matchType = ? ORDER BY startTime DESC",
                                       {playerId, mode});
        std::vector<Session> sessions;
        while (row.next()) {
            try {
                sessions.push_back(reader.read(row));
            } catch (const std::exception& e) {
                debugPrint(std::string("Error loading session: ") + e.what());
            }
        }
        return sessions;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting sessions: ") + e.what());
        return {};
    }
}

namespace {

database::SessionRowReader::Fields fieldsShownBy(SessionListing listing) {
    using R = database::SessionRowReader;
    switch (listing) {
    case SessionListing::resumeCard:
        return R::field(R::kMatchType) | R::field(R::kTargetType) | R::field(R::kEventType) |
               R::field(R::kTotalScore) | R::field(R::kTotalDecimalScore);
    case SessionListing::profileLine:
        return R::field(R::kMatchType) | R::field(R::kTotalScore);
    case SessionListing::whole:
        break;
    }
    return R::kAllFields;
}

}  // namespace

std::vector<Session> DatabaseHelper::getSessionListings(const std::string& playerId, std::optional<MatchMode> matchType,
                                                      bool onlyWithoutShots, SessionListing listing) {
    ensureDatabaseReady();
    auto& db = database();
    if (onlyWithoutShots) {
        try {
            ensureSightingShotsTableExists();
        } catch (const std::exception&) {
            // Printed by the check; the listing fails below with what it means.
        }
    }
    std::string text = "WHERE playerId = ?";
    std::vector<std::string> params{playerId};
    if (matchType) {
        text += " AND matchType = ?";
        params.push_back(enumQualified(*matchType));
    }
    if (onlyWithoutShots) {
        text += " AND NOT EXISTS (SELECT 1 FROM series se JOIN shots sh ON sh.seriesId = se.id WHERE se.sessionId = sessions.id)"
                " AND NOT EXISTS (SELECT 1 FROM series se JOIN sighting_shots ss ON ss.seriesId = se.id"
                " WHERE se.sessionId = sessions.id)";
    }
    text += " ORDER BY startTime DESC";
    std::optional<database::SessionRowReader> reader;
    try {
        reader.emplace(db, text, params, fieldsShownBy(listing));
    } catch (const std::exception&) {
        // A file that has no sessions yet lists none (looked at only when the read fails: a
        // question to the schema on every listing costs a tenth of a short one).
        if (!sql::tableExists(db, "sessions")) return {};
        throw;
    }
    database::SessionRowReader& row = *reader;
    std::vector<Session> sessions;
    while (row.next()) {
        try {
            sessions.push_back(row.read({}));
        } catch (const std::exception& e) {
            debugPrint(std::string("Error loading session: ") + e.what());
        }
    }
    return sessions;
}

std::optional<Session> DatabaseHelper::getSessionToResume(const std::string& sessionId) {
    ensureDatabaseReady();
    auto& db = database();
    try {
        ensureSightingShotsTableExists();
    } catch (const std::exception&) {
        // Printed by the check; the read below fails with what it means.
    }
    StrictSessionReader reader(db);
    sql::ReadTransaction read(db);
    database::SessionRowReader row(db, "WHERE id = ?", {sessionId});
    if (!row.next()) return std::nullopt;
    return reader.read(row);
}

std::vector<Session> DatabaseHelper::getAllSessionsByMatchTypeWithRecovery(const std::string& playerId,
                                                                           MatchMode matchType) {
    auto sessions = getAllSessionsByMatchType(playerId, matchType);
    if (!sessions.empty()) return sessions;
    findAndRecoverOrphanedSessions();
    return getAllSessionsByMatchType(playerId, matchType);
}

std::vector<Session> DatabaseHelper::findAndRecoverOrphanedSessions() {
    debugPrint(std::string(kRecovery) + "Searching for orphaned or corrupted sessions");
    sql::Rows sessions;
    try {
        ensureDatabaseReady();
        sessions = sql::query(database(), "SELECT * FROM sessions");
        debugPrint(std::string(kRecovery) + "Found " + std::to_string(sessions.size()) + " total sessions");
    } catch (const std::exception& e) {
        debugPrint(std::string(kRecovery) + "Error in recovery process: " + e.what());
        return {};
    }

    std::vector<Session> recovered;
    for (const auto& session : sessions) {
        const std::string id = idText(session.value("id", Json()));
        try {
            debugPrint(std::string(kRecovery) + "Checking session: " + id);
            auto& db = database();
            if (!sql::queryFirst(db, "SELECT id FROM series WHERE sessionId = ?", {id})) {
                debugPrint(std::string(kRecovery) + "Found session without series: " + id);
                const auto metadata = sql::queryFirst(db, "SELECT * FROM session_metadata WHERE sessionId = ?", {id});
                if (!metadata) {
                    debugPrint(std::string(kRecovery) + "No metadata found for session: " + id);
                    createRecoverySeriesForSession(db, id, session);
                } else {
                    recoverSessionFromMetadata(db, id, session, *metadata);
                }
                markRecovered(db, id);
                if (auto reread = getSessionById(id)) {
                    recovered.push_back(std::move(*reread));
                    debugPrint(std::string(kRecovery) + "Successfully recovered session: " + id);
                }
                continue;
            }
            const bool hasShots =
                sql::queryValue(db,
                                "SELECT EXISTS (SELECT 1 FROM shots WHERE seriesId IN "
                                "(SELECT id FROM series WHERE sessionId = ?)) OR EXISTS (SELECT 1 FROM sighting_shots "
                                "WHERE seriesId IN (SELECT id FROM series WHERE sessionId = ?))",
                                {id, id}) == 1;
            if (!hasShots) {
                // Its structure is whole; the shots it lacks were never stored and cannot be
                // made up. It stays as it is and shows as a session with no shots fired.
                debugPrint(std::string(kRecovery) + "Session has series but no shots: " + id + " (left as it is)");
            }
        } catch (const std::exception& e) {
            debugPrint(std::string(kRecovery) + "Error checking session: " + e.what());
        }
    }
    return recovered;
}

bool DatabaseHelper::wasRebuiltByRecovery(SQLite::Database& db, const std::string& sessionId) {
    for (const auto& row : sql::query(
             db, "SELECT timerState FROM session_metadata WHERE sessionId = ?", {sessionId})) {
        const Json text = row.value("timerState", Json());
        if (!text.is_string())
            continue;
        try {
            const Json mark = json::parse(text.get<std::string>());
            if (mark.is_object() && mark.contains(kRecoveredAtKey))
                return true;
        } catch (const std::exception&) {
            // Not our mark.
        }
    }
    return false;
}

void DatabaseHelper::recoverSessionFromMetadata(SQLite::Database& db, const std::string& sessionId,
                                                const sql::Row& session, const sql::Row& metadata) {
    try {
        debugPrint(std::string(kRecovery) + "Recovering session from metadata: " + sessionId);
        const int completed = countOrZero(metadata.value("seriesCompleted", Json()));
        const int count = seriesCountFor(session);
        for (int i = 0; i < count; ++i) insertRecoverySeries(db, sessionId, i, i < completed);
        debugPrint(std::string(kRecovery) + "Successfully recovered session structure from metadata");
    } catch (const std::exception& e) {
        debugPrint(std::string(kRecovery) + "Error recovering from metadata: " + e.what());
        throw;
    }
}

void DatabaseHelper::createRecoverySeriesForSession(SQLite::Database& db, const std::string& sessionId,
                                                    const sql::Row& session) {
    try {
        debugPrint(std::string(kRecovery) + "Creating recovery series for session: " + sessionId);
        const int count = seriesCountFor(session);
        for (int i = 0; i < count; ++i) insertRecoverySeries(db, sessionId, i, false);
        if (!sql::queryFirst(db, "SELECT id FROM session_metadata WHERE sessionId = ?", {sessionId})) {
            sql::execute(db,
                         "INSERT INTO session_metadata (id, sessionId, seriesCompleted, shotsFired, timeElapsed, "
                         "timeRemaining) VALUES (?, ?, 0, 0, 0, 0)",
                         {sessionId + "_meta", sessionId});
        }
        debugPrint(std::string(kRecovery) + "Successfully created " + std::to_string(count) + " series for recovery");
    } catch (const std::exception& e) {
        debugPrint(std::string(kRecovery) + "Error creating recovery series: " + e.what());
        throw;
    }
}

}  // namespace korvex
