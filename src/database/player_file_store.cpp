// Player data files: the strict read of everything a file holds about one player, and the
// import that writes a whole file in one transaction. The import writes its own rows instead of
// calling the session and player stores, which open transactions of their own and cannot run
// inside this one.
#include <chrono>
#include <set>
#include <stdexcept>

#include "core/clock.h"
#include "core/scoring/tenths.h"
#include "core/models/record_fields.h"
#include "core/models/session_event.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/pin_hash.h"
#include "database/session_rows.h"

namespace korvex {

using database::debugPrint;
using database::RowReading;
using database::ShotTableReader;

namespace {

// The cast cuts toward zero, so parts of a second are lost: 90.9 s is stored as 90. The import
// uses this for the duration and remainingTime columns.
std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// Builds the series of one session in seriesIndex order, each with its match and sighting shots.
// The caller prepares the query and the two shot readers once and lends them for each session, so
// nothing is compiled again per session. An exception from a row is not caught here: it ends the
// whole read instead of silently leaving a series out.
std::vector<Series> readSeriesStrictly(SQLite::Database& db, SQLite::Statement& seriesQuery,
                                       ShotTableReader& shots, ShotTableReader& sightingShots,
                                       const std::string& sessionId) {
    std::vector<Series> result;
    // The statement still stands at the end of the previous session's run, and SQLite accepts a
    // new binding only on a statement that has been reset.
    seriesQuery.tryReset();
    seriesQuery.bind(1, sessionId);
    // All rows are fetched before any shot is read, so the series statement has run to its end
    // when the shot readers start their own queries.
    std::vector<sql::Row> rows;
    while (seriesQuery.executeStep())
        rows.push_back(sql::readRow(seriesQuery));
    (void)db;
    for (const auto& row : rows) {
        Series series;
        // The id has to be known before the shots are read, since both readers look them up by it.
        series.id = database::seriesText(row.value("id", Json()), "id");
        series.sessionId = sessionId;
        series.index = database::wholeNumber(row.value("seriesIndex", Json()), "seriesIndex",
                                             RowReading::Tolerant);
        series.totalScore = database::wholeNumber(row.value("totalScore", Json()), "totalScore",
                                                  RowReading::Tolerant);
        series.decimalTotalScore = database::decimalTotal(row.value("decimalTotalScore", Json()),
                                                        "decimalTotalScore", RowReading::Tolerant);
        series.startTime = database::optionalTime(row.value("startTime", Json()), "startTime");
        series.endTime = database::optionalTime(row.value("endTime", Json()), "endTime");
        series.shots = shots.read(series.id, false, "");
        series.sightingShots = sightingShots.read(series.id, false, "");
        result.push_back(std::move(series));
    }
    return result;
}

}  // namespace

// Gathers events, sessions with their series and shots, and session notes under one read
// transaction, so that all parts show the same state of the database even if another connection
// writes meanwhile. Nothing is caught here: an unreadable row fails the call, and the caller never
// takes a partial result for a complete one. A player id without rows gives empty lists.
PlayerFileContents DatabaseHelper::readPlayerFileContents(const std::string& playerId) {
    auto& db = database();
    // Comes before the read transaction opens: the sighting shot reader below needs the table, and
    // creating a table is a write.
    ensureSightingShotsTableExists();
    PlayerFileContents out;
    sql::ReadTransaction read(db);
    // "lastUsedAt IS NULL" is 0 for a used event and 1 for an unused one, so used events come
    // first, newest use leading, and unused ones follow by addedAt. With A used in May, B used in
    // March and C never used, the order is A, B, C.
    for (const auto& row : sql::query(db,
                                      "SELECT * FROM player_events WHERE playerId = ? "
                                      "ORDER BY lastUsedAt IS NULL, lastUsedAt DESC, addedAt DESC",
                                      {playerId})) {
        // Unlike getPlayerEvents, which skips a damaged event, this lets the exception out.
        out.events.push_back(PlayerEvent::fromMap(row));
    }
    SQLite::Statement seriesQuery(
        db,
        "SELECT id, seriesIndex, totalScore, decimalTotalScore, startTime, endTime "
        "FROM series WHERE sessionId = ? ORDER BY seriesIndex ASC");
    ShotTableReader shots(db, "shots", ShotType::match, RowReading::Tolerant);
    ShotTableReader sightingShots(db, "sighting_shots", ShotType::sighting, RowReading::Tolerant);
    const auto rows = sql::query(
        db, "SELECT * FROM sessions WHERE playerId = ? ORDER BY startTime DESC", {playerId});
    out.sessions.reserve(rows.size());
    for (const auto& row : rows) {
        const std::string id = database::seriesText(row.value("id", Json()), "id");
        out.sessions.push_back(
            Session::fromMap(row, readSeriesStrictly(db, seriesQuery, shots, sightingShots, id)));
    }
    // The note and the simulated-shots mark travel with their sessions. A save-record table
    // without these columns (damaged beyond its upgrade) has none to give.
    if (sql::hasColumn(db, "session_metadata", "notes") &&
        sql::hasColumn(db, "session_metadata", "simulated_shots")) {
        // The join reaches the player through the sessions table and leaves out metadata rows
        // whose session does not exist.
        for (const auto& row :
             sql::query(db,
                        "SELECT m.sessionId, m.notes, m.simulated_shots FROM session_metadata m "
                        "JOIN sessions s ON s.id = m.sessionId WHERE s.playerId = ?",
                        {playerId})) {
            SessionNotes notes;
            // A NULL or non-text note leaves the optional unset, which the import later treats as
            // "no note given" and not as an empty note.
            const Json text = row.value("notes", Json());
            if (text.is_string())
                notes.notes = text.get<std::string>();
            notes.simulatedShots = records::isNumberOne(json::child(row, "simulated_shots"));
            const Json sessionId = row.value("sessionId", Json());
            // Sessions with neither a note nor the mark get no entry, so a missing key in
            // sessionNotes means there is nothing to carry over.
            if (!notes.empty() && sessionId.is_string())
                out.sessionNotes[sessionId.get<std::string>()] = std::move(notes);
        }
    }
    return out;
}

// Without a path the column is set to NULL, which removes the photo from the record. An unknown id
// changes no row and is not reported.
void DatabaseHelper::setPlayerPhotoPath(const std::string& playerId,
                                        const std::optional<std::string>& path) {
    sql::execute(database(), "UPDATE players SET photoPath = ? WHERE id = ?",
                 {json::orNull(path), playerId});
}

// Checks the record and hashes the PIN first, then writes in one transaction: the player row, the
// events, and each session with its series, shots and note. A session the player already has under
// the same id gets its contents replaced; stored sessions that the record does not mention stay
// untouched. An id that is already taken elsewhere is exchanged for a new one, and the outcome
// counts those cases.
PlayerImportOutcome DatabaseHelper::importPlayerRecord(const PlayerImportRecord& record) {
    const Player& player = record.player;
    // Both checks stand before the hashing and the transaction, so a refused record has changed
    // nothing.
    if (player.id.empty())
        throw DatabaseException("Player id cannot be empty");
    if (player.name.empty())
        throw DatabaseException("Player name cannot be empty");
    // Hashing is slow on purpose; it is done before the write lock is taken.
    const std::string storedPin = pin::forStorage(player.pin, pinHashIterations_);
    // Taken once, so every row written by this import that needs a current stamp carries the same
    // time.
    const std::string now = Clock::nowLocal().toIso8601String();

    return safeTransaction(
        [&](SQLite::Database& db) {
            PlayerImportOutcome outcome;
            sql::Row row = player.toMap();
            // Replaces whatever PIN text toMap put in the row, so a PIN in clear cannot reach the
            // table.
            row["pin"] = storedPin;
            // A stored player is updated in place, because other rows refer to it. Asking inside
            // the transaction keeps the answer true until the write.
            const bool stored =
                sql::queryValue(db, "SELECT COUNT(*) FROM players WHERE id = ?", {player.id})
                    .get<std::int64_t>() > 0;
            if (stored) {
                sql::update(db, "players", row, "id = ?", {player.id});
                outcome.replaced = true;
            } else {
                row["createdAt"] = now;
                row["lastActive"] = now;
                sql::insert(db, "players", row);
            }

            // The row id from the file is dropped and the owner is set to this player, whatever
            // the file said. With Ignore, an event that collides with a stored one is left out, so
            // importing the same file twice does not overwrite the stored event.
            if (!record.events.empty()) {
                for (const PlayerEvent& event : record.events) {
                    sql::Row e = event.toMap();
                    e.erase("id");
                    e["playerId"] = player.id;
                    sql::insert(db, "player_events", e, sql::Conflict::Ignore);
                }
            } else {
                // A player without any event in the record gets one row for the current event with
                // zeroed statistics; here too a stored row wins over this one.
                sql::Row e = Json::object();
                e["playerId"] = player.id;
                e["eventType"] = std::string(enumName(player.currentEventType()));
                e["isPrimary"] = 0;
                e["bestScore"] = 0.0;
                e["avgScore"] = 0.0;
                e["totalSessions"] = 0;
                e["addedAt"] = now;
                sql::insert(db, "player_events", e, sql::Conflict::Ignore);
            }

            SQLite::Statement sessionOwner(db, "SELECT playerId FROM sessions WHERE id = ?");
            SQLite::Statement seriesOwner(db, "SELECT sessionId FROM series WHERE id = ?");
            // This and the sighting delete find their rows through the series table, so both must
            // run before clearSeries. Once the series are gone the subquery finds nothing and the
            // shots would be left behind.
            SQLite::Statement clearShots(
                db,
                "DELETE FROM shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = ?)");
            SQLite::Statement clearSighting(db,
                                            "DELETE FROM sighting_shots WHERE seriesId IN (SELECT "
                                            "id FROM series WHERE sessionId = ?)");
            SQLite::Statement clearSeries(db, "DELETE FROM series WHERE sessionId = ?");
            // A conflict updates the session row in place instead of deleting and inserting it.
            // playerId and createdAt are missing from the update list on purpose of the rule
            // below: a conflicting id already belongs to this player, and the first creation time
            // is kept.
            SQLite::Statement sessionUpsert(
                db,
                "INSERT INTO sessions (id, playerId, matchType, targetType, eventType, status, "
                "totalScore, "
                "totalDecimalScore, startTime, duration, remainingTime, shotsRemaining, "
                "currentPhase, isPaused, "
                "lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?) "
                "ON CONFLICT(id) DO UPDATE SET matchType = excluded.matchType, targetType = "
                "excluded.targetType, "
                "eventType = excluded.eventType, status = excluded.status, totalScore = "
                "excluded.totalScore, "
                "totalDecimalScore = excluded.totalDecimalScore, startTime = excluded.startTime, "
                "duration = excluded.duration, remainingTime = excluded.remainingTime, "
                "shotsRemaining = excluded.shotsRemaining, currentPhase = excluded.currentPhase, "
                "isPaused = excluded.isPaused, lastUpdated = excluded.lastUpdated, updatedAt = "
                "excluded.updatedAt");
            // A plain insert, so a series id that exists already raises an error; the loop below
            // has to clear or rename ids first. isSighting is fixed at 0 because sighting shots go
            // to their own table.
            SQLite::Statement seriesInsert(
                db,
                "INSERT INTO series (id, sessionId, seriesIndex, totalScore, "
                "decimalTotalScore, isComplete, startTime, endTime, isSighting) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)");
            SQLite::Statement shotInsert(
                db,
                "INSERT INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                "timestamp, shotIndex) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            SQLite::Statement sightingInsert(
                db,
                "INSERT INTO sighting_shots (seriesId, score, decimalScore, isInnerTen, "
                "x, y, timestamp, shotIndex) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            // A note in the file replaces the stored one (a file without one keeps it); the mark
            // is only ever added. A save-record table without their columns takes neither.
            std::optional<SQLite::Statement> notesUpsert;
            // With "old" stored and NULL in the file, COALESCE(NULL, "old") keeps "old"; a file
            // with "new" stores "new". For the mark, MAX(1, 0) leaves a stored 1 standing, so a
            // file without the mark cannot remove it.
            if (sql::hasColumn(db, "session_metadata", "notes") &&
                sql::hasColumn(db, "session_metadata", "simulated_shots"))
                notesUpsert.emplace(
                    db,
                    "INSERT INTO session_metadata (id, sessionId, notes, simulated_shots) "
                    "VALUES (?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                    "notes = COALESCE(excluded.notes, notes), "
                    "simulated_shots = MAX(COALESCE(simulated_shots, 0), "
                    "excluded.simulated_shots)");

            // Returns the parent id found for a row id, or nothing when no such row exists. It
            // serves sessions (parent is the player) and series (parent is the session).
            auto ownerOf = [](SQLite::Statement& query,
                              const std::string& id) -> std::optional<std::string> {
                query.tryReset();
                query.bind(1, id);
                std::optional<std::string> owner;
                if (query.executeStep())
                    owner = query.getColumn(0).getString();
                // The second reset ends the read, so it does not stay open while the same tables
                // are written.
                query.tryReset();
                return owner;
            };
            auto run = [](SQLite::Statement& statement, const std::string& id) {
                statement.tryReset();
                statement.bind(1, id);
                statement.exec();
            };
            // Serves both shot tables, which works only while the two INSERT statements list the
            // same eight columns in the same order.
            auto insertShots = [](SQLite::Statement& insert, const std::string& seriesId,
                                  const std::vector<Shot>& shots) {
                for (const Shot& shot : shots) {
                    insert.tryReset();
                    insert.bind(1, seriesId);
                    insert.bind(2, shot.score);
                    insert.bind(3, shot.decimalScore);
                    insert.bind(4, shot.isInnerTen ? 1 : 0);
                    insert.bind(5, shot.x);
                    insert.bind(6, shot.y);
                    // Shots keep their time as whole milliseconds since the epoch, while sessions
                    // and series keep ISO 8601 text.
                    insert.bind(7, static_cast<int64_t>(shot.timestamp.millisecondsSinceEpoch()));
                    insert.bind(8, shot.shotIndex);
                    insert.exec();
                }
            };

            const EventType playerEvent = player.currentEventType();
            std::set<std::string> sessionIdsUsed;
            for (std::size_t position = 0; position < record.sessions.size(); ++position) {
                const Session& session = record.sessions[position];
                std::string sessionId = session.id;
                bool renewed = false;
                const auto owner = ownerOf(sessionOwner, sessionId);
                // A new id is needed in two cases: the id belongs to another player, whose session
                // must not be touched, or it came up earlier in this record. For two sessions both
                // called "a", the first keeps "a" and the second gets a new id. Without the second
                // test, the branch below would clear the series just written for the first.
                if ((owner && *owner != player.id) || !sessionIdsUsed.insert(sessionId).second) {
                    sessionId = newUuid();
                    sessionIdsUsed.insert(sessionId);
                    renewed = true;
                } else if (owner) {
                    // The session is this player's own, so its old contents make way for the
                    // record's. Clearing also frees the series ids, which the plain insert below
                    // could not reuse otherwise.
                    run(clearShots, sessionId);
                    run(clearSighting, sessionId);
                    run(clearSeries, sessionId);
                }
                sessionUpsert.tryReset();
                sessionUpsert.bind(1, sessionId);
                sessionUpsert.bind(2, player.id);
                sessionUpsert.bind(3, enumQualified(session.matchType));
                sessionUpsert.bind(4, enumQualified(session.targetType));
                // The session's own event, as a save would store it (NULL without one).
                if (const std::optional<EventType> event =
                        eventOnFace(session.targetType, session.eventType, playerEvent))
                    sessionUpsert.bind(5, std::string(enumName(*event)));
                else
                    sessionUpsert.bind(5);
                sessionUpsert.bind(6, session.status);
                sessionUpsert.bind(7, session.totalScore);
                sessionUpsert.bind(8, tenths::snap(session.totalDecimalScore));
                sessionUpsert.bind(9, session.startTime.toIso8601String());
                sessionUpsert.bind(10, static_cast<int64_t>(wholeSeconds(session.elapsedTime)));
                sessionUpsert.bind(11, static_cast<int64_t>(wholeSeconds(session.remainingTime)));
                sessionUpsert.bind(12, session.shotsRemaining);
                sessionUpsert.bind(13, enumQualified(session.currentPhase));
                sessionUpsert.bind(14, session.isPaused ? 1 : 0);
                sessionUpsert.bind(15, session.lastUpdated.toIso8601String());
                // Columns 16 and 17 are createdAt and updatedAt. Both are filled for a new row; on
                // a conflict only updatedAt is taken over.
                sessionUpsert.bind(16, now);
                sessionUpsert.bind(17, now);
                sessionUpsert.exec();

                // A series counts as complete from 5 shots in finals and from 10 otherwise, so one
                // with 7 shots gets isComplete 1 in finals and 0 elsewhere. Sighting shots are not
                // counted.
                const std::size_t completeAt = session.matchType == MatchMode::finals ? 5 : 10;
                // Starts afresh for each session. An id used in an earlier session of the record
                // is still noticed, because that series is by then a stored row with another
                // parent.
                std::set<std::string> seriesIdsUsed;
                for (const Series& series : session.series) {
                    std::string seriesId = series.id;
                    // Asked after the clearing above, so the series of a replaced session are no
                    // longer found and can keep their ids.
                    const auto seriesParent = ownerOf(seriesOwner, seriesId);
                    if ((seriesParent && *seriesParent != sessionId) ||
                        !seriesIdsUsed.insert(seriesId).second || seriesId.empty()) {
                        seriesId = newUuid();
                        seriesIdsUsed.insert(seriesId);
                        // A renamed series marks its session too, so sessionIdsRenewed also counts
                        // a session that kept its own id.
                        renewed = true;
                    }
                    seriesInsert.tryReset();
                    seriesInsert.bind(1, seriesId);
                    seriesInsert.bind(2, sessionId);
                    seriesInsert.bind(3, series.index);
                    seriesInsert.bind(4, series.totalScore);
                    seriesInsert.bind(5, tenths::snap(series.decimalTotalScore));
                    seriesInsert.bind(6, series.shots.size() >= completeAt ? 1 : 0);
                    if (series.startTime) {
                        seriesInsert.bind(7, series.startTime->toIso8601String());
                    } else {
                        // Binding with only an index stores NULL. This cannot be skipped: a reset
                        // keeps earlier bindings, so the time of the previous series would be
                        // written again.
                        seriesInsert.bind(7);
                    }
                    if (series.endTime) {
                        seriesInsert.bind(8, series.endTime->toIso8601String());
                    } else {
                        seriesInsert.bind(8);
                    }
                    seriesInsert.exec();
                    insertShots(shotInsert, seriesId, series.shots);
                    insertShots(sightingInsert, seriesId, series.sightingShots);
                }
                // Notes are matched to sessions by position, not by id, so a note stays with its
                // session even when the id was renewed. A notes list shorter than the session list
                // is accepted.
                if (notesUpsert && position < record.sessionNotes.size() &&
                    !record.sessionNotes[position].empty()) {
                    const SessionNotes& notes = record.sessionNotes[position];
                    notesUpsert->tryReset();
                    // The row id is derived from the session id, and it is this id that the ON
                    // CONFLICT clause meets when the session already has such a row.
                    notesUpsert->bind(1, sessionId + "_meta");
                    notesUpsert->bind(2, sessionId);
                    if (notes.notes) {
                        notesUpsert->bind(3, *notes.notes);
                    } else {
                        notesUpsert->bind(3);
                    }
                    notesUpsert->bind(4, notes.simulatedShots ? 1 : 0);
                    notesUpsert->exec();
                }
                ++outcome.sessionsStored;
                // Counted at most once per session, however many of its series were renamed.
                if (renewed)
                    ++outcome.sessionIdsRenewed;
            }
            return outcome;
        },
        "import_player_" + player.id);
}

}  // namespace korvex
