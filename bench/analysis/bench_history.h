/*
 * Builds a repeatable shooting history in a temporary database and reads it back through the plain
 * SQLite C API for comparison. History inserts the player, then saves generated sessions through
 * DatabaseHelper, drawing them in order from one seeded generator. bareRead walks the stored rows
 * and only counts values, while BareDashboardRead turns chosen columns into plain records. Both
 * nest their statements, binding each parent row's id into the child query, and reset a statement
 * before binding it again. A BareDashboardRead should be checked with ready() before read() and
 * must go before its connection closes.
 */
#pragma once

// The stored history the analysis benches measure: one player ("p1") with sessions of six
// series of ten shots (every fifth a practice), 12 hours apart from 1 January 2020, in a temp
// database; and the bare sqlite3 read of the same rows and columns, their baseline.

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "database/database_helper.h"
#include "database/sql.h"

namespace korvex::bench {

// The shots depend on the state of `rng` as well as on n, so sessions have to be made in the same
// order to come out the same.
inline Session makeSession(int n, std::mt19937& rng) {
    std::normal_distribution<double> spread(0, 3.0);
    // n = 3 starts 36 hours in, at noon on 2 January.
    const DateTime start = DateTime::local(2020, 1, 1).add(std::chrono::hours(12 * n));
    Session s{.id = "s" + std::to_string(n),
              .playerId = "p1",
              .matchType = n % 5 == 0 ? MatchMode::practice : MatchMode::match60,
              .status = "complete",
              .startTime = start};
    for (int k = 0; k < 6; ++k) {
        Series series{.id = s.id + "-" + std::to_string(k), .sessionId = s.id, .index = k};
        for (int i = 0; i < 10; ++i) {
            const double x = spread(rng), y = spread(rng);
            // The score falls by 1 for each 2.5 units from the centre: x = 3, y = 4 is 5 away and
            // gives 10.9 - 2 = 8.9. Beyond 27.25 units it would turn negative, so it is held at 0.
            const double d = std::max(0.0, 10.9 - std::hypot(x, y) / 2.5);
            // Both scores are cut, not rounded: d = 8.97 is stored as 8 and 8.9. The inner ten is
            // judged on the uncut d, so 10.35 counts although its decimal score is 10.3. Shots are
            // 40 s apart across the session: k = 2, i = 3 is number 23, at 920 s. Focus stays
            // between 50 and 99.
            series.shots.push_back(
                Shot{.x = x,
                     .y = y,
                     .score = static_cast<int>(d),
                     .decimalScore = std::floor(d * 10) / 10,
                     .isInnerTen = d > 10.3,
                     .timestamp = start.add(std::chrono::seconds(40 * (k * 10 + i))),
                     .shotIndex = i,
                     .focusLevel = 50.0 + (i * 7) % 50});
            // Summed from the stored shot, so the totals agree with the cut scores and not with d.
            series.totalScore += series.shots.back().score;
            series.decimalTotalScore += series.shots.back().decimalScore;
        }
        s.totalScore += series.totalScore;
        s.totalDecimalScore += series.decimalTotalScore;
        s.series.push_back(series);
    }
    return s;
}

// Members are destroyed in reverse order, so the database closes before its folder is removed;
// keep dir declared ahead of db.
struct History {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> db;
    explicit History(int sessions) {
        db = std::make_unique<DatabaseHelper>(dir.path());
        sql::execute(
            db->database(),
            "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES (?, ?, ?, ?, ?)",
            {"p1", "Bench", "2020-01-01T00:00:00.000", "2020-01-01T00:00:00.000", "x"});
        // A fixed seed and one generator for all sessions: a history of 100 holds the same
        // sessions as the first 100 of a longer one.
        std::mt19937 rng(11);
        for (int n = 0; n < sessions; ++n)
            db->saveSessionOnce(makeSession(n, rng));
    }
};

// The same rows and columns through the bare C API.
inline std::size_t bareRead(sqlite3* db) {
    // Kept between calls so that repeated reads don't pay for preparing. They are prepared again
    // when another connection is passed; finalizing the initial nulls does nothing. All callers
    // share this one set, so calls must not overlap.
    static sqlite3_stmt* sessions = nullptr;
    static sqlite3_stmt* series = nullptr;
    static sqlite3_stmt* shots = nullptr;
    static sqlite3_stmt* sighting = nullptr;
    static sqlite3* prepared = nullptr;
    if (prepared != db) {
        for (auto* s : {sessions, series, shots, sighting})
            sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "SELECT * FROM sessions WHERE playerId = ? ORDER BY startTime DESC",
                           -1, &sessions, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT id, seriesIndex, totalScore, decimalTotalScore, startTime, "
                           "endTime FROM series WHERE sessionId = ? ORDER BY seriesIndex ASC",
                           -1, &series, nullptr);
        sqlite3_prepare_v2(db, "SELECT * FROM shots WHERE seriesId = ? ORDER BY shotIndex", -1,
                           &shots, nullptr);
        sqlite3_prepare_v2(db, "SELECT * FROM sighting_shots WHERE seriesId = ? ORDER BY shotIndex",
                           -1, &sighting, nullptr);
        prepared = db;
    }
    // Counts non-empty texts and non-zero numbers; NULLs add nothing. Returning the count gives
    // the fetched values a use.
    std::size_t values = 0;
    const auto readRow = [&](sqlite3_stmt* st) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // Asks for the stored type first, so each value is fetched as it is and SQLite
            // converts nothing.
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_TEXT:
                    values += static_cast<std::size_t>(sqlite3_column_bytes(st, c)) > 0;
                    break;
                case SQLITE_INTEGER:
                    values += sqlite3_column_int64(st, c) != 0;
                    break;
                case SQLITE_FLOAT:
                    values += sqlite3_column_double(st, c) != 0;
                    break;
                default:
                    break;
            }
        }
    };
    // One transaction around all the nested queries; otherwise SQLite would open and close a read
    // transaction around the outermost statement on its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_reset(sessions);
    sqlite3_bind_text(sessions, 1, "p1", -1, SQLITE_STATIC);
    while (sqlite3_step(sessions) == SQLITE_ROW) {
        readRow(sessions);
        // Copied because the column's text is only valid until the statement steps again. Relies
        // on id being the table's first column, as the query selects *.
        const std::string id = reinterpret_cast<const char*>(sqlite3_column_text(sessions, 0));
        sqlite3_reset(series);
        sqlite3_bind_text(series, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(series) == SQLITE_ROW) {
            readRow(series);
            const std::string seriesId =
                reinterpret_cast<const char*>(sqlite3_column_text(series, 0));
            // Both tables are keyed by the series id, so one loop serves match and sighting shots.
            for (auto* st : {shots, sighting}) {
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, seriesId.c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW)
                    readRow(st);
            }
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return values;
}

// The rows and columns the dashboard shows, read bare into plain records: the player's sessions
// newest first, each series in order, its match shots in order and its sighting shots counted;
// statements prepared once, one read transaction.
struct BareShot {
    // BareShot is filled by position in read(), where decimalScore comes before score although the
    // query selects them the other way round. Reordering the fields means reordering that
    // initializer.
    double x, y, decimalScore;
    int score;
    bool isInnerTen;
    std::int64_t timestamp;
    // A NULL in the database reads as 0 here; hasFocus tells it from a stored 0.
    double focus;
    bool hasFocus;
};
struct BareSeries {
    // sightingShots is only a count; the sighting shots themselves are not loaded.
    int index, totalScore, sightingShots;
    double decimalTotalScore;
    std::vector<BareShot> shots;
};
struct BareSession {
    std::string id, matchType, status, startTime;
    double totalScore, totalDecimalScore;
    std::vector<BareSeries> series;
};

// Owns its four statements but only borrows the connection, which must stay open for as long as
// the object lives.
class BareDashboardRead {
public:
    // Result codes are not looked at: a statement that fails to prepare stays null, which is what
    // ready() tests. read() takes columns by number, so a change to a SELECT list must be matched
    // there.
    explicit BareDashboardRead(sqlite3* db) : db_(db) {
        sqlite3_prepare_v2(db,
                           "SELECT id, matchType, status, totalScore, totalDecimalScore, startTime "
                           "FROM sessions WHERE playerId = ? ORDER BY startTime DESC",
                           -1, &sessions_, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT id, seriesIndex, totalScore, decimalTotalScore FROM series WHERE "
                           "sessionId = ? ORDER BY seriesIndex ASC",
                           -1, &series_, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT x, y, score, decimalScore, isInnerTen, timestamp, focus_level FROM "
                           "shots WHERE seriesId = ? ORDER BY shotIndex ASC",
                           -1, &shots_, nullptr);
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sighting_shots WHERE seriesId = ?", -1, &sighting_,
                           nullptr);
    }
    // Every statement prepared (a column the file lacks fails it).
    bool ready() const { return sessions_ && series_ && shots_ && sighting_; }
    ~BareDashboardRead() {
        // Finalizing a null statement does nothing, so a partly prepared object is destroyed
        // correctly too.
        for (auto* st : {sessions_, series_, shots_, sighting_})
            sqlite3_finalize(st);
    }
    // A copy would finalize the same statements a second time.
    BareDashboardRead(const BareDashboardRead&) = delete;
    BareDashboardRead& operator=(const BareDashboardRead&) = delete;

    std::vector<BareSession> read(const char* playerId) {
        // Takes the text before its length, since fetching the text may convert the value and
        // change its size. NULL becomes an empty string.
        const auto text = [](sqlite3_stmt* st, int i) {
            const auto* p = sqlite3_column_text(st, i);
            return p ? std::string(reinterpret_cast<const char*>(p),
                                   static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
                     : std::string();
        };
        std::vector<BareSession> out;
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_reset(sessions_);
        sqlite3_bind_text(sessions_, 1, playerId, -1, SQLITE_TRANSIENT);
        while (sqlite3_step(sessions_) == SQLITE_ROW) {
            // Filled in field order, not column order: startTime is column 5 but comes fourth,
            // ahead of the two totals.
            BareSession s{text(sessions_, 0), text(sessions_, 1), text(sessions_, 2), text(sessions_, 5),
                          sqlite3_column_double(sessions_, 3), sqlite3_column_double(sessions_, 4), {}};
            sqlite3_reset(series_);
            sqlite3_bind_text(series_, 1, s.id.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(series_) == SQLITE_ROW) {
                const std::string seriesId = text(series_, 0);
                // The 0 stands for the sighting count, which is filled in after the shots have
                // been read.
                BareSeries series{sqlite3_column_int(series_, 1), sqlite3_column_int(series_, 2), 0,
                                  sqlite3_column_double(series_, 3), {}};
                sqlite3_reset(shots_);
                sqlite3_bind_text(shots_, 1, seriesId.c_str(), -1, SQLITE_TRANSIENT);
                // Fits the ten shots makeSession gives a series; a longer one only makes the
                // vector grow.
                series.shots.reserve(10);
                while (sqlite3_step(shots_) == SQLITE_ROW) {
                    series.shots.push_back(BareShot{sqlite3_column_double(shots_, 0),
                                                    sqlite3_column_double(shots_, 1),
                                                    sqlite3_column_double(shots_, 3),
                                                    sqlite3_column_int(shots_, 2),
                                                    sqlite3_column_int(shots_, 4) == 1,
                                                    sqlite3_column_int64(shots_, 5),
                                                    sqlite3_column_double(shots_, 6),
                                                    sqlite3_column_type(shots_, 6) != SQLITE_NULL});
                }
                sqlite3_reset(sighting_);
                sqlite3_bind_text(sighting_, 1, seriesId.c_str(), -1, SQLITE_TRANSIENT);
                // COUNT(*) returns a row even when nothing matches, so a series without sighting
                // shots gets 0 from the query itself.
                if (sqlite3_step(sighting_) == SQLITE_ROW)
                    series.sightingShots = sqlite3_column_int(sighting_, 0);
                s.series.push_back(std::move(series));
            }
            out.push_back(std::move(s));
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        return out;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* sessions_ = nullptr;
    sqlite3_stmt* series_ = nullptr;
    sqlite3_stmt* shots_ = nullptr;
    sqlite3_stmt* sighting_ = nullptr;
};

}  // namespace korvex::bench
