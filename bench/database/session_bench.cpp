// What the session store adds over the bare SQLite work it does, each measured beside that bare
// work (the C API, statements prepared once, an equally opened file) in the same run:
//  - the whole rewrite of a 60-shot match (BM_SaveSession against BM_SaveSessionBareSqlite);
//  - the autosave of a 999-shot practice session after every shot (BM_AutosaveEveryShot): each
//    save should stay within 2x of a bare transaction writing the same new rows, and the saves
//    of shots 900-999 within 1.5x of those of shots 1-100;
//  - loading a player's whole history of 1,000 sessions, 60,000 shots and 5,000 sighting shots
//    (the list calls) against a bare read of the same rows and columns: within 1.5x;
//  - the resume screen's list and the profile page's sessions of that history, each against a
//    bare read of the columns they show: within 1.5x.
//
// Run by hand: build/bench/database/database_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/logging/app_logger.h"
#include "core/models/session.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "players/profile_state.h"
#include "platform/heap_reuse.h"
#include "players/session_resume_model.h"
#include "support/google_bench_main.h"

using namespace korvex;

namespace {

// The console lines of the database layer would measure the terminal, not the store.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Every field follows from the index, so the store and the bare code write equal values. Index 7
// gives x 1.95, y -2.15, score 10, decimal score 9.5, an inner ten, and a time 7 seconds after the
// base.
Shot benchShot(int index) {
    return Shot{.x = 1.25 + index * 0.1,
                .y = -2.5 + index * 0.05,
                .score = 9 + index % 2,
                .decimalScore = 9.4 + 0.1 * (index % 6),
                .isInnerTen = index % 2 == 1,
                .timestamp = DateTime::fromMillisecondsSinceEpoch(1714557600000 + 1000LL * index),
                .shotIndex = index};
}

// 6 series of 10 match shots: a full 60-shot match.
Session benchSession(const std::string& id, const std::string& start = "2024-05-01T10:00:00.000") {
    // The id and the start are the caller's, so the same match can be stored many times under
    // different ids.
    Session session{.id = id,
                    .playerId = "p1",
                    .matchType = MatchMode::match60,
                    .startTime = DateTime::parse(start)};
    session.currentPhase = MatchPhase::match;
    for (int s = 0; s < 6; ++s) {
        // Series ids are built from the session id, as in s1-0 to s1-5, so they stay unique when
        // many sessions are stored in one file.
        Series series{.id = id + "-" + std::to_string(s), .sessionId = id, .index = s};
        for (int i = 0; i < 10; ++i)
            series.shots.push_back(benchShot(s * 10 + i));
        // The totals are fixed and not summed from the shots. Over six series they come to 570 and
        // 597, the session totals that the bare insert in BM_SaveSessionBareSqlite writes as
        // literals. Change them together.
        series.totalScore = 95;
        series.decimalTotalScore = 99.5;
        session.series.push_back(series);
    }
    return session;
}

// A fresh database in a temporary folder, holding the one player p1 to whom all sessions here
// belong. helper is declared after dir, so it is destroyed first and the folder is removed only
// after that.
struct Store {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;

    Store() : helper(std::make_unique<DatabaseHelper>(dir.path())) {
        sql::execute(helper->database(),
                     "INSERT INTO players (id, name, eventType, createdAt, updatedAt, pin) VALUES "
                     "(?, ?, ?, ?, ?, ?)",
                     {"p1", "Bench", "airPistol10m", "2024-01-01T00:00:00.000",
                      "2024-01-01T00:00:00.000", "x"});
    }
    std::string path() const { return QDir(dir.path()).filePath("korvex.db").toStdString(); }
};

// Turns a failed SQLite call into an exception with SQLite's own message. DONE and ROW pass as
// well as OK, so the result of sqlite3_step can be given to it directly. db must be the connection
// the call was made on, since the message is read from there.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Saves the same session again and again with a forced full rewrite. From the second iteration on,
// its rows already exist and have to be replaced, as in the bare counterpart. Items are shots, 60
// per save.
void BM_SaveSession(benchmark::State& state) {
    qInstallMessageHandler(quiet);
    Store store;
    const Session session = benchSession("s1");
    for (auto _ : state)
        store.helper->saveSessionOnce(session, {.forceFullRewrite = true});
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMicrosecond);

// The same statements and rows through the C API on an equally opened file: the floor.
void BM_SaveSessionBareSqlite(benchmark::State& state) {
    // The store is opened only to create the tables and the player, then closed so that the bare
    // connection has the file to itself.
    Store store;
    store.helper->close();
    sqlite3* db = nullptr;
    check(sqlite3_open(store.path().c_str(), &db), db);
    // WAL mode is recorded in the file, but foreign_keys and synchronous belong to a connection
    // and start from defaults on a new one. Without setting them here, the bare side could do less
    // checking and syncing than intended.
    check(sqlite3_exec(
              db, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL",
              nullptr, nullptr, nullptr),
          db);
    // Session and time text live outside the loop. They are bound with SQLITE_STATIC, which makes
    // no copy, so they must stay alive and unchanged until the statements have run.
    const Session session = benchSession("s1");
    const std::string now = "2024-05-01T10:05:00.000";

    for (auto _ : state) {
        // Everything up to COMMIT is one transaction, so one save is committed once and not per
        // row. EXCLUSIVE takes the write lock at the start instead of at the first write.
        check(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), db);
        // The statements are compiled anew in each iteration, so a save carries that cost once.
        // Within the save the series insert is then reused 6 times and the shot insert 60 times.
        // ON CONFLICT updates the session row in place, where REPLACE would delete it and insert a
        // new one.
        sqlite3_stmt* st = nullptr;
        check(
            sqlite3_prepare_v2(
                db,
                "INSERT INTO sessions (id, playerId, matchType, targetType, eventType, status, "
                "totalScore, totalDecimalScore, startTime, duration, remainingTime, "
                "shotsRemaining, "
                "currentPhase, isPaused, lastUpdated, createdAt, updatedAt) VALUES (?, ?, "
                "'MatchMode.match60', 'TargetType.airPistol', 'airPistol10m', 'in_progress', "
                "570.0, "
                "597.0, ?, 0, 0, 0, 'MatchPhase.match', 0, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                "status = excluded.status, lastUpdated = excluded.lastUpdated",
                -1, &st, nullptr),
            db);
        sqlite3_bind_text(st, 1, session.id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, session.playerId.c_str(), -1, SQLITE_STATIC);
        // Parameters 3 to 6 are startTime, lastUpdated, createdAt and updatedAt, which all get the
        // same text.
        for (int i = 3; i <= 6; ++i)
            sqlite3_bind_text(st, i, now.c_str(), -1, SQLITE_STATIC);
        check(sqlite3_step(st), db);
        sqlite3_finalize(st);
        // The order counts. Both shot tables find their rows through the series table, so deleting
        // the series first would leave the subqueries empty and match no shots.
        for (const char* del :
             {"DELETE FROM shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = 's1')",
              "DELETE FROM sighting_shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId "
              "= 's1')",
              "DELETE FROM series WHERE sessionId = 's1'"}) {
            check(sqlite3_exec(db, del, nullptr, nullptr, nullptr), db);
        }
        sqlite3_stmt* seriesInsert = nullptr;
        sqlite3_stmt* shotInsert = nullptr;
        check(sqlite3_prepare_v2(
                  db,
                  "INSERT OR REPLACE INTO series (id, sessionId, seriesIndex, totalScore, "
                  "decimalTotalScore, isComplete, isSighting) VALUES (?, ?, ?, ?, ?, ?, 0)",
                  -1, &seriesInsert, nullptr),
              db);
        check(sqlite3_prepare_v2(
                  db,
                  "INSERT OR REPLACE INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                  "timestamp, shotIndex, focus_level, eye_blink_detected) VALUES (?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?)",
                  -1, &shotInsert, nullptr),
              db);
        for (const Series& series : session.series) {
            // A statement that has been stepped must be reset before its parameters can be bound
            // again; otherwise the bind calls fail and the old values stay.
            sqlite3_reset(seriesInsert);
            sqlite3_bind_text(seriesInsert, 1, series.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(seriesInsert, 2, session.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(seriesInsert, 3, series.index);
            sqlite3_bind_int(seriesInsert, 4, series.totalScore);
            sqlite3_bind_double(seriesInsert, 5, series.decimalTotalScore);
            sqlite3_bind_int(seriesInsert, 6, 1);
            check(sqlite3_step(seriesInsert), db);
            for (const Shot& shot : series.shots) {
                sqlite3_reset(shotInsert);
                sqlite3_bind_text(shotInsert, 1, series.id.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int(shotInsert, 2, shot.score);
                sqlite3_bind_double(shotInsert, 3, shot.decimalScore);
                sqlite3_bind_int(shotInsert, 4, shot.isInnerTen ? 1 : 0);
                sqlite3_bind_double(shotInsert, 5, shot.x);
                sqlite3_bind_double(shotInsert, 6, shot.y);
                sqlite3_bind_int64(shotInsert, 7, shot.timestamp.millisecondsSinceEpoch());
                sqlite3_bind_int(shotInsert, 8, shot.shotIndex);
                sqlite3_bind_null(shotInsert, 9);
                sqlite3_bind_int(shotInsert, 10, 0);
                check(sqlite3_step(shotInsert), db);
            }
        }
        // The prepared statements are released before COMMIT, so nothing from this iteration is
        // still open when the next one begins.
        sqlite3_finalize(seriesInsert);
        sqlite3_finalize(shotInsert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_SaveSessionBareSqlite)->Unit(benchmark::kMicrosecond);

// ---- The autosave after every shot of a 999-shot practice session --------------------------

struct Timing {
    // Wall time includes waiting for the disk, which a commit with synchronous = FULL does. CPU
    // time leaves that waiting out and shows the computing alone. Both are in microseconds.
    double wallUs = 0;
    double cpuUs = 0;
};

template <typename Work>
Timing timed(Work&& work) {
    // Measures one call of work with both clocks. The CPU readings enclose the wall readings, so
    // the wall time does not contain the calls that read the CPU clock. Only the calling thread's
    // CPU time is counted, so work done on another thread would appear in the wall time alone.
    timespec cpu0{};
    timespec cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const auto wall0 = std::chrono::steady_clock::now();
    work();
    const auto wall1 = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    // The nanosecond difference may be negative when a second boundary is crossed, and the seconds
    // make up for it. From 1 s 999,999,000 ns to 2 s 1,000 ns gives 1,000,000 - 999,998 = 2 us.
    return {std::chrono::duration<double, std::micro>(wall1 - wall0).count(),
            (cpu1.tv_sec - cpu0.tv_sec) * 1e6 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e3};
}

// Sorts its own copy and returns the element at size / 2, which for 100 values is index 50, the
// upper middle one. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The bare work of one autosave through the C API: in one exclusive transaction the session
// row, the series row (new, or its new totals) and the new shot. Same journal mode, synchronous
// setting and foreign keys as the store's connection; statements prepared once.
class BareAutosave {
public:
    // The file must already contain the tables, because preparing a statement checks its table and
    // column names against the schema. The connection settings come first, so they hold for every
    // later save.
    explicit BareAutosave(const std::string& path) {
        check(sqlite3_open(path.c_str(), &db_), db_);
        check(sqlite3_exec(
                  db_,
                  "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL",
                  nullptr, nullptr, nullptr),
              db_);
        // The first save of a session inserts the row, and each later one takes the conflict
        // branch and overwrites all columns but the id. One statement thus serves every save.
        prepare(&session_,
                "INSERT INTO sessions (id, playerId, matchType, targetType, eventType, status, "
                "totalScore, "
                "totalDecimalScore, startTime, duration, remainingTime, shotsRemaining, "
                "currentPhase, isPaused, "
                "lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?) "
                "ON CONFLICT(id) DO UPDATE SET playerId = excluded.playerId, matchType = "
                "excluded.matchType, "
                "targetType = excluded.targetType, eventType = excluded.eventType, status = "
                "excluded.status, "
                "totalScore = excluded.totalScore, totalDecimalScore = excluded.totalDecimalScore, "
                "startTime = excluded.startTime, duration = excluded.duration, "
                "remainingTime = excluded.remainingTime, shotsRemaining = excluded.shotsRemaining, "
                "currentPhase = excluded.currentPhase, isPaused = excluded.isPaused, "
                "lastUpdated = excluded.lastUpdated, createdAt = excluded.createdAt, updatedAt = "
                "excluded.updatedAt");
        prepare(&seriesInsert_,
                "INSERT OR REPLACE INTO series (id, sessionId, seriesIndex, totalScore, "
                "decimalTotalScore, "
                "isComplete, isSighting) VALUES (?, ?, ?, ?, ?, ?, 0)");
        // The parameter order differs from the insert: the new values come first and the two ids
        // last, as 5 and 6. save binds each statement by its own numbering.
        prepare(&seriesUpdate_,
                "UPDATE series SET seriesIndex = ?, totalScore = ?, decimalTotalScore = ?, "
                "isComplete = ? "
                "WHERE id = ? AND sessionId = ?");
        prepare(&shot_,
                "INSERT OR REPLACE INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                "timestamp, shotIndex, "
                "focus_level, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    // All statements have to be finalized before the close, since sqlite3_close refuses a
    // connection that still has some. Finalizing a null statement does nothing.
    ~BareAutosave() {
        for (sqlite3_stmt* st : {session_, seriesInsert_, seriesUpdate_, shot_})
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    // Writes only what the latest shot changed: the session row, the last series and its last
    // shot. The work is therefore the same for shot 5 and shot 995, which makes it the yardstick
    // for the store's late saves. The session needs at least one series, and its last series at
    // least one shot. newSeries must be true for the first shot of a series and false afterwards.
    void save(const Session& session, bool newSeries) {
        const std::string now = "2024-05-01T10:05:00.000";
        const std::string start = "2024-05-01T10:00:00.000";
        check(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), db_);
        // now and start end with this call while the statement keeps pointers to them, since
        // SQLITE_STATIC copies nothing. That holds up because each save binds all parameters again
        // before it steps. Keep it so when adding a column.
        sqlite3_reset(session_);
        sqlite3_bind_text(session_, 1, session.id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(session_, 2, session.playerId.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(session_, 3, "MatchMode.practice", -1, SQLITE_STATIC);
        sqlite3_bind_text(session_, 4, "TargetType.airPistol", -1, SQLITE_STATIC);
        sqlite3_bind_text(session_, 5, "airPistol10m", -1, SQLITE_STATIC);
        sqlite3_bind_text(session_, 6, session.status.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(session_, 7, session.totalScore);
        sqlite3_bind_double(session_, 8, session.totalDecimalScore);
        sqlite3_bind_text(session_, 9, start.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(session_, 10, 0);
        sqlite3_bind_int64(session_, 11, 0);
        sqlite3_bind_int(session_, 12, session.shotsRemaining);
        sqlite3_bind_text(session_, 13, "MatchPhase.match", -1, SQLITE_STATIC);
        sqlite3_bind_int(session_, 14, 0);
        sqlite3_bind_text(session_, 15, now.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(session_, 16, start.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(session_, 17, now.c_str(), -1, SQLITE_STATIC);
        check(sqlite3_step(session_), db_);

        const Series& series = session.series.back();
        // The first shot of a series inserts its row, and the other nine update it. An update for
        // a series that is not stored would change no row and report no error, so a wrong
        // newSeries would not show here.
        sqlite3_stmt* st = newSeries ? seriesInsert_ : seriesUpdate_;
        sqlite3_reset(st);
        if (newSeries) {
            sqlite3_bind_text(st, 1, series.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, session.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 3, series.index);
            sqlite3_bind_int(st, 4, series.totalScore);
            sqlite3_bind_double(st, 5, series.decimalTotalScore);
            sqlite3_bind_int(st, 6, series.shots.size() >= 10 ? 1 : 0);
        } else {
            sqlite3_bind_int(st, 1, series.index);
            sqlite3_bind_int(st, 2, series.totalScore);
            sqlite3_bind_double(st, 3, series.decimalTotalScore);
            // The flag turns to 1 with the tenth shot. The insert branch applies the same rule,
            // but a new series has one shot at that point and stores 0.
            sqlite3_bind_int(st, 4, series.shots.size() >= 10 ? 1 : 0);
            sqlite3_bind_text(st, 5, series.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, session.id.c_str(), -1, SQLITE_STATIC);
        }
        check(sqlite3_step(st), db_);

        // The earlier shots of the series were written by earlier saves and are not touched again.
        const Shot& shot = series.shots.back();
        sqlite3_reset(shot_);
        sqlite3_bind_text(shot_, 1, series.id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(shot_, 2, shot.score);
        sqlite3_bind_double(shot_, 3, shot.decimalScore);
        sqlite3_bind_int(shot_, 4, shot.isInnerTen ? 1 : 0);
        sqlite3_bind_double(shot_, 5, shot.x);
        sqlite3_bind_double(shot_, 6, shot.y);
        sqlite3_bind_int64(shot_, 7, shot.timestamp.millisecondsSinceEpoch());
        sqlite3_bind_int(shot_, 8, shot.shotIndex);
        sqlite3_bind_null(shot_, 9);
        sqlite3_bind_int(shot_, 10, 0);
        check(sqlite3_step(shot_), db_);
        check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_);
    }

private:
    void prepare(sqlite3_stmt** st, const char* text) {
        // The length -1 lets SQLite read the text up to its terminating zero. A misspelt column or
        // a missing table fails here, before any save is timed.
        check(sqlite3_prepare_v2(db_, text, -1, st, nullptr), db_);
    }

    // The pointers start as null, so the destructor can hand each one to SQLite whether or not it
    // was prepared.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* session_ = nullptr;
    sqlite3_stmt* seriesInsert_ = nullptr;
    sqlite3_stmt* seriesUpdate_ = nullptr;
    sqlite3_stmt* shot_ = nullptr;
};

// Shot k of a practice session in series of ten, saved by the store's autosave (saveSession)
// and, interleaved, by the bare transaction into a second file. Counters are the medians of
// the saves of shots 1-100 ("early") and 900-999 ("late"), wall and thread CPU time, in us.
void BM_AutosaveEveryShot(benchmark::State& state) {
    qInstallMessageHandler(quiet);
    // The full run takes 999 shots, and smoke mode 60.
    const int kShots = bench::workload(999, 60);
    for (auto _ : state) {
        // Store and bare code write to separate files, so neither meets the other's locks, rows or
        // write-ahead log.
        Store store;
        Store bareFile;
        bareFile.helper->close();
        // Declared after bareFile and so destroyed before it: the connection is closed before its
        // folder is removed. The helper was closed just above because save opens exclusive
        // transactions on this file.
        BareAutosave bare(bareFile.path());

        // A first session, untimed, brings both write-ahead logs to their working size: the
        // saves that grow the file cost several times those that reuse it.
        std::vector<Timing> storeTimes(kShots);
        // Indexed by shot, like storeTimes: entry k of both lists belongs to the same shot of the
        // same session.
        std::vector<Timing> bareTimes(kShots);
        // Both sessions pass through the same loop. The first stays in the files under its own id,
        // so the second adds to tables that already hold rows.
        for (const char* id : {"warm-up", "practice-1"}) {
            Session session{.id = id,
                            .playerId = "p1",
                            .matchType = MatchMode::practice,
                            .startTime = DateTime::parse("2024-05-01T10:00:00.000")};
            session.currentPhase = MatchPhase::match;
            const int shots = std::string(id) == "warm-up" ? bench::workload(400, 20) : kShots;
            for (int k = 0; k < shots; ++k) {
                // True at k = 0, 10, 20 and so on. With 999 shots the last series has index 99 and
                // only 9 shots, so it is never marked complete.
                const bool newSeries = k % 10 == 0;
                if (newSeries) {
                    session.series.push_back(Series{.id = session.id + "-" + std::to_string(k / 10),
                                                    .sessionId = session.id,
                                                    .index = k / 10});
                }
                // Taken after the push_back above, which may move the whole vector and would leave
                // an earlier reference dangling.
                Series& series = session.series.back();
                Shot shot = benchShot(k);
                // The index restarts at 0 in each series, where benchShot gave the number within
                // the whole session.
                shot.shotIndex = static_cast<int>(series.shots.size());
                series.shots.push_back(shot);
                // The totals of series and session are kept up shot by shot, so each save stores
                // new values in both rows, as it would while someone is shooting.
                series.totalScore += shot.score;
                series.decimalTotalScore += shot.decimalScore;
                session.totalScore += shot.score;
                session.totalDecimalScore += shot.decimalScore;
                // Counts down to 0 at the last timed shot. The warm-up uses the same formula and
                // stops earlier: after 400 shots in a full run it stands at 599.
                session.shotsRemaining = kShots - k - 1;

                // Asking for the outcome is part of the timed work. SkipWithError marks the
                // benchmark as failed but does not leave the loop, so the remaining shots are
                // still saved.
                auto storeSave = [&] {
                    auto pending = store.helper->saveSession(session);
                    if (!pending->succeeded())
                        state.SkipWithError("a save failed");
                };
                auto bareSave = [&] { bare.save(session, newSeries); };
                // Alternate which goes first, so neither always meets a warmer cache.
                const bool timedRun = shots == kShots;
                Timing s;
                Timing b;
                if (k % 2 == 0) {
                    s = timed(storeSave);
                    b = timed(bareSave);
                } else {
                    b = timed(bareSave);
                    s = timed(storeSave);
                }
                if (timedRun) {
                    storeTimes[k] = s;
                    bareTimes[k] = b;
                }
            }
        }

        // Median of one field over the entries from (included) to to (excluded). The member
        // pointer chooses wall or CPU time, so one helper serves all eight figures.
        auto window = [](const std::vector<Timing>& times, int from, int to,
                         double Timing::*field) {
            std::vector<double> values;
            for (int i = from; i < to; ++i)
                values.push_back(times[i].*field);
            return median(values);
        };
        // Shots 1-100 and 900-999 (fewer in smoke mode).
        const int w = std::min(100, kShots / 2);
        // With 999 shots w is 100 and late is 899, so the late window covers indices 899 to 998,
        // which are shots 900 to 999. With 60 shots w is 30, and the windows 0-29 and 30-59 meet
        // without overlapping.
        const int late = kShots - w;
        const double storeEarly = window(storeTimes, 0, w, &Timing::wallUs);
        const double storeLate = window(storeTimes, late, kShots, &Timing::wallUs);
        const double bareEarly = window(bareTimes, 0, w, &Timing::wallUs);
        const double bareLate = window(bareTimes, late, kShots, &Timing::wallUs);
        const double storeEarlyCpu = window(storeTimes, 0, w, &Timing::cpuUs);
        const double storeLateCpu = window(storeTimes, late, kShots, &Timing::cpuUs);
        const double bareEarlyCpu = window(bareTimes, 0, w, &Timing::cpuUs);
        const double bareLateCpu = window(bareTimes, late, kShots, &Timing::cpuUs);
        state.counters["store_early_us"] = storeEarly;
        state.counters["store_late_us"] = storeLate;
        state.counters["bare_early_us"] = bareEarly;
        state.counters["bare_late_us"] = bareLate;
        // The two wall ratios that belong to the limits given at the top: at most 1.5 for late
        // against early, and at most 2 for the store against the bare transaction. They are only
        // reported, and nothing here fails when they are exceeded. A store median of 400 us early
        // and 500 us late gives 1.25.
        state.counters["late/early"] = storeLate / storeEarly;
        state.counters["store/bare_late"] = storeLate / bareLate;
        state.counters["cpu_store_early_us"] = storeEarlyCpu;
        state.counters["cpu_store_late_us"] = storeLateCpu;
        state.counters["cpu_bare_early_us"] = bareEarlyCpu;
        state.counters["cpu_bare_late_us"] = bareLateCpu;
        // The same two ratios from CPU time, which are steadier when disk waits dominate the wall
        // time.
        state.counters["cpu_late/early"] = storeLateCpu / storeEarlyCpu;
        state.counters["cpu_store/bare_late"] = storeLateCpu / bareLateCpu;
    }
}
// A single iteration already contains all the saves of both files. The time the framework prints
// covers setup, warm-up and both sides together, so the counters are the figures to read.
BENCHMARK(BM_AutosaveEveryShot)->Iterations(1)->Unit(benchmark::kMillisecond);

// A player with 1,000 stored 60-shot sessions (60,000 shots and 5,000 sighting shots; 50 sessions
// in smoke mode), written once outside the timing. A third of them are in progress.
const int kHistorySessions = bench::workload(1000, 50);
const int kSightingShots = 5;

// Shared by all the reading benchmarks below, which only query the stored history. Each of them
// gets its own fixture object, so the store is static and the costly fill happens once per
// process.
class History : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        // The framework calls SetUp again for each benchmark and for each trial run while it looks
        // for an iteration count. The later calls find the store and return at once.
        if (store_)
            return;
        qInstallMessageHandler(quiet);
        store_ = std::make_unique<Store>();
        // The resume list's log lines go to the store's folder, not the user's documents.
        AppLogger::setDocumentsFolder(store_->dir.filePath("documents"));
        auto& db = store_->helper->database();
        // One transaction for all the rows, which is 1,000 sessions, 6,000 series, 60,000 shots
        // and 5,000 sighting shots in a full run. Committing each row by itself would make the
        // setup very slow.
        db.exec("BEGIN");
        for (int i = 0; i < kHistorySessions; ++i) {
            char start[32];
            // Days stop at 28, so the date is valid in every month. Session 30 starts on
            // 2021-07-03. Month and day repeat together every 84 sessions, so many sessions share
            // a start, and their order among themselves is left open when sorting by startTime
            // alone.
            std::snprintf(start, sizeof start, "2021-%02d-%02dT10:00:00.000", 1 + i % 12,
                          1 + i % 28);
            const Session session = benchSession("s" + std::to_string(i), start);
            // Every third session, beginning with the first, is in progress with 1200 of time and
            // 20 shots left; the others are complete with 0 for both. That makes 334 of 1,000 in
            // progress.
            sql::execute(db,
                         "INSERT INTO sessions (id, playerId, matchType, eventType, status, "
                         "startTime, currentPhase, "
                         "lastUpdated, createdAt, updatedAt, remainingTime, shotsRemaining) VALUES (?, 'p1', "
                         "'MatchMode.match60', 'airPistol10m', ?, ?, 'MatchPhase.complete', ?, ?, ?, ?, ?)",
                         {session.id, i % 3 == 0 ? "in_progress" : "complete", start, start, start, start,
                          i % 3 == 0 ? 1200 : 0, i % 3 == 0 ? 20 : 0});
            // The parent rows go in before their children: the session, then each series, then its
            // shots.
            for (const Series& series : session.series) {
                sql::execute(db,
                             "INSERT INTO series (id, sessionId, seriesIndex, totalScore, "
                             "decimalTotalScore) "
                             "VALUES (?, ?, ?, 95, 99.5)",
                             {series.id, session.id, series.index});
                for (const Shot& shot : series.shots) {
                    sql::execute(
                        db,
                        "INSERT INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                        "timestamp, "
                        "shotIndex, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
                        {series.id, shot.score, shot.decimalScore, shot.isInnerTen ? 1 : 0, shot.x,
                         shot.y, shot.timestamp.millisecondsSinceEpoch(), shot.shotIndex});
                }
                // Five sighting shots before the first series.
                for (int k = 0; series.index == 0 && k < kSightingShots; ++k) {
                    // The same values as the first five match shots, but in the table of sighting
                    // shots. They hang on the first series only, so a session has 65 shots in all.
                    const Shot shot = benchShot(k);
                    sql::execute(
                        db,
                        "INSERT INTO sighting_shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                        "timestamp, shotIndex, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
                        {series.id, shot.score, shot.decimalScore, shot.isInnerTen ? 1 : 0, shot.x,
                         shot.y, shot.timestamp.millisecondsSinceEpoch(), k});
                }
            }
        }
        db.exec("COMMIT");
    }

protected:
    // Kept after the last benchmark and released when the program ends, since no TearDown frees
    // it.
    static std::unique_ptr<Store> store_;
};
std::unique_ptr<Store> History::store_;

BENCHMARK_DEFINE_F(History, LoadAllPlayerSessions)(benchmark::State& state) {
    for (auto _ : state) {
        // The result is built and destroyed inside the loop, so freeing all those sessions is part
        // of the time. The bare read below does the same with its records.
        auto sessions = store_->helper->getAllPlayerSessions("p1");
        // A load that returned fewer sessions would look fast, so the count is checked in every
        // iteration. The shots within the sessions are not counted here.
        if (sessions.size() != static_cast<std::size_t>(kHistorySessions))
            state.SkipWithError("a session was not read");
        benchmark::DoNotOptimize(sessions);
    }
    // Items are shots, 65 per session, so the rate can be compared directly with that of the bare
    // read.
    state.SetItemsProcessed(state.iterations() * kHistorySessions * (60 + kSightingShots));
}
BENCHMARK_REGISTER_F(History, LoadAllPlayerSessions)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(History, LoadSessionsOfOneMode)(benchmark::State& state) {
    for (auto _ : state) {
        // All stored sessions are match60, so this filter must return the full history. The bare
        // read of all sessions therefore measures the same rows for this benchmark too.
        auto sessions = store_->helper->getAllSessionsByMatchType("p1", MatchMode::match60);
        if (sessions.size() != static_cast<std::size_t>(kHistorySessions))
            state.SkipWithError("a session was not read");
        benchmark::DoNotOptimize(sessions);
    }
    state.SetItemsProcessed(state.iterations() * kHistorySessions * (60 + kSightingShots));
}
BENCHMARK_REGISTER_F(History, LoadSessionsOfOneMode)->Unit(benchmark::kMillisecond);

// The same rows read bare through the C API, into plain records: the sessions of the player
// newest first, for each its series in order, for each series its match and sighting shots in
// order; statements prepared once, one read transaction.
struct BareShot {
    double x, y, decimalScore;
    int score, shotIndex;
    bool isInnerTen, eyeBlink;
    std::int64_t timestamp;
    // Empty when the column is NULL, so that a missing value differs from a stored 0.
    std::optional<double> focus;
};
struct BareSeries {
    // Text columns that are NULL become empty strings here, by way of text().
    std::string id, startTime, endTime;
    int index, totalScore;
    double decimalTotalScore;
    std::vector<BareShot> shots, sightingShots;
};
struct BareSession {
    std::string id, playerId, matchType, targetType, eventType, status, startTime, currentPhase,
        lastUpdated;
    double totalScore, totalDecimalScore;
    std::int64_t duration, remainingTime, shotsRemaining, isPaused;
    std::vector<BareSeries> series;
};

// Copies a text column, with NULL read as an empty string. The text is fetched before its length:
// sqlite3_column_text may convert the value, and sqlite3_column_bytes then gives the length of the
// converted text. The pointer is valid only until the next step or reset, hence the copy.
std::string text(sqlite3_stmt* st, int i) {
    const auto* p = sqlite3_column_text(st, i);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st, i))
             : std::string();
}

BENCHMARK_DEFINE_F(History, LoadAllPlayerSessionsBareSqlite)(benchmark::State& state) {
    sqlite3* db = nullptr;
    // A second, read-only connection next to the store's own, which stays open. It is opened once,
    // and the statements are compiled once, before the timed loop.
    check(sqlite3_open_v2(store_->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    sqlite3_stmt* sessions = nullptr;
    sqlite3_stmt* series = nullptr;
    sqlite3_stmt* shots = nullptr;
    sqlite3_stmt* sighting = nullptr;
    check(
        sqlite3_prepare_v2(
            db,
            "SELECT id, playerId, matchType, targetType, eventType, status, totalScore, "
            "totalDecimalScore, startTime, duration, remainingTime, shotsRemaining, currentPhase, "
            "isPaused, lastUpdated FROM sessions WHERE playerId = ? ORDER BY startTime DESC",
            -1, &sessions, nullptr),
        db);
    check(
        sqlite3_prepare_v2(
            db,
            "SELECT id, seriesIndex, totalScore, decimalTotalScore, startTime, endTime FROM series "
            "WHERE sessionId = ? ORDER BY seriesIndex ASC",
            -1, &series, nullptr),
        db);
    // A table name cannot be a bound parameter, so it is put into the text. Both tables are read
    // with the same columns in the same order, which lets readShots serve them both by column
    // number.
    const char* shotSql =
        "SELECT x, y, score, decimalScore, isInnerTen, timestamp, shotIndex, focus_level, "
        "eye_blink_detected FROM %s WHERE seriesId = ? ORDER BY shotIndex ASC";
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, shotSql, "shots");
    check(sqlite3_prepare_v2(db, buffer, -1, &shots, nullptr), db);
    // The buffer can be reused, because SQLite keeps its own copy of a prepared statement's text.
    // With the longer table name the text still fits well within 256 characters.
    std::snprintf(buffer, sizeof buffer, shotSql, "sighting_shots");
    check(sqlite3_prepare_v2(db, buffer, -1, &sighting, nullptr), db);

    // Runs one of the two shot statements for a series and appends the rows to out. The series id
    // must stay alive during the call, since it is bound without a copy.
    auto readShots = [&](sqlite3_stmt* st, const std::string& seriesId,
                         std::vector<BareShot>& out) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, seriesId.c_str(), -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The fields are listed in the order the struct declares them, as designated
            // initializers require, so the column numbers jump: decimalScore is column 3 and score
            // is column 2.
            BareShot shot{.x = sqlite3_column_double(st, 0),
                          .y = sqlite3_column_double(st, 1),
                          .decimalScore = sqlite3_column_double(st, 3),
                          .score = sqlite3_column_int(st, 2),
                          .shotIndex = sqlite3_column_int(st, 6),
                          .isInnerTen = sqlite3_column_int(st, 4) == 1,
                          .eyeBlink = sqlite3_column_int(st, 8) == 1,
                          .timestamp = sqlite3_column_int64(st, 5)};
            // Reading a NULL column as a double gives 0.0, so the type has to be checked before
            // the value is taken.
            if (sqlite3_column_type(st, 7) != SQLITE_NULL)
                shot.focus = sqlite3_column_double(st, 7);
            out.push_back(shot);
        }
    };

    for (auto _ : state) {
        // All reads of an iteration share one transaction. Without it, each of the many inner
        // queries could see a different state, and with no statement active each would start a
        // read of its own.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        std::vector<BareSession> result;
        sqlite3_reset(sessions);
        sqlite3_bind_text(sessions, 1, "p1", -1, SQLITE_STATIC);
        // Three levels of cursors: the sessions statement stays open while the series statement
        // runs for each session, and that one stays open while the two shot statements run for
        // each series. This works because every level has its own statement.
        while (sqlite3_step(sessions) == SQLITE_ROW) {
            BareSession s{.id = text(sessions, 0),
                          .playerId = text(sessions, 1),
                          .matchType = text(sessions, 2),
                          .targetType = text(sessions, 3),
                          .eventType = text(sessions, 4),
                          .status = text(sessions, 5),
                          .startTime = text(sessions, 8),
                          .currentPhase = text(sessions, 12),
                          .lastUpdated = text(sessions, 14),
                          .totalScore = sqlite3_column_double(sessions, 6),
                          .totalDecimalScore = sqlite3_column_double(sessions, 7),
                          .duration = sqlite3_column_int64(sessions, 9),
                          .remainingTime = sqlite3_column_int64(sessions, 10),
                          .shotsRemaining = sqlite3_column_int64(sessions, 11),
                          .isPaused = sqlite3_column_int64(sessions, 13)};
            sqlite3_reset(series);
            // The id is bound without a copy, so s must not be moved while the series are being
            // read. It goes into result only after that loop has ended.
            sqlite3_bind_text(series, 1, s.id.c_str(), -1, SQLITE_STATIC);
            while (sqlite3_step(series) == SQLITE_ROW) {
                BareSeries r{.id = text(series, 0),
                             .startTime = text(series, 4),
                             .endTime = text(series, 5),
                             .index = sqlite3_column_int(series, 1),
                             .totalScore = sqlite3_column_int(series, 2),
                             .decimalTotalScore = sqlite3_column_double(series, 3)};
                // The shots are read before r is moved into the session, because r.id is the text
                // bound to both statements.
                readShots(shots, r.id, r.shots);
                readShots(sighting, r.id, r.sightingShots);
                s.series.push_back(std::move(r));
            }
            result.push_back(std::move(s));
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        if (result.size() != static_cast<std::size_t>(kHistorySessions))
            state.SkipWithError("a session was not read");
        benchmark::DoNotOptimize(result);
    }
    // As long as a statement is open, sqlite3_close would refuse, so all four are finalized first.
    for (sqlite3_stmt* st : {sessions, series, shots, sighting})
        sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kHistorySessions * (60 + kSightingShots));
}
BENCHMARK_REGISTER_F(History, LoadAllPlayerSessionsBareSqlite)->Unit(benchmark::kMillisecond);

// The resume screen's list and the profile page's sessions: a line per session each.
BENCHMARK_DEFINE_F(History, ResumeList)(benchmark::State& state) {
    // The model is built once, outside the timing, and load() is repeated on it. Each load has to
    // replace the previous list: if it appended, the count check would fail in the second
    // iteration.
    SessionResumeModel model(*store_->helper, Player{.id = "p1", .name = "Bench"}, MatchMode::match60);
    for (auto _ : state) {
        model.load();
        // The list must hold the completed sessions as well as those in progress, since the
        // expected number is the whole history.
        if (model.sessions().size() != static_cast<std::size_t>(kHistorySessions))
            state.SkipWithError("a session was not listed");
        benchmark::DoNotOptimize(model.sessions().data());
    }
    state.SetItemsProcessed(state.iterations() * kHistorySessions);
}
BENCHMARK_REGISTER_F(History, ResumeList)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(History, ProfileSessions)(benchmark::State& state) {
    // Like the resume model, the profile is made once, and only loading and grouping are timed.
    ProfileState profile(*store_->helper, Player{.id = "p1", .name = "Bench"});
    for (auto _ : state) {
        profile.loadSessions();
        const auto groups = profile.orderedGroupLists();
        // The stored sessions share one mode and one event, and they must come back as a single
        // group that holds all of them. A second group or a shorter list fails the benchmark.
        if (groups.size() != 1 || groups.front().second->size() != static_cast<std::size_t>(kHistorySessions))
            state.SkipWithError("a session was not listed");
        benchmark::DoNotOptimize(groups.data());
    }
    state.SetItemsProcessed(state.iterations() * kHistorySessions);
}
BENCHMARK_REGISTER_F(History, ProfileSessions)->Unit(benchmark::kMillisecond);

// What the two lists show, read bare into plain records (one read transaction, the statement
// prepared once): the resume card's id, mode, face, event, status, totals, start, time and shots
// remaining; the profile line's mode, status, score and start.
struct BareListing {
    // One record type for both lists. The profile query fills only matchType, status, totalScore
    // and startTime.
    std::string id, matchType, targetType, eventType, status, startTime;
    double totalScore, totalDecimalScore;
    std::int64_t remainingTime, shotsRemaining;
};

// Runs the query once per iteration and collects its rows. resume says which of the two queries it
// is, and so decides both the parameters and the column numbers. A changed select list needs the
// matching change below.
void bareListing(benchmark::State& state, const std::string& path, const char* query, bool resume) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, query, -1, &st, nullptr), db);
    for (auto _ : state) {
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        std::vector<BareListing> rows;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, "p1", -1, SQLITE_STATIC);
        // The resume query has a second parameter for the mode, while the profile query has only
        // the player.
        if (resume)
            sqlite3_bind_text(st, 2, "MatchMode.match60", -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The braces set all numbers to 0, so the fields the profile query does not read hold
            // a defined value.
            BareListing row{};
            if (resume) {
                row = BareListing{.id = text(st, 0),
                                  .matchType = text(st, 1),
                                  .targetType = text(st, 2),
                                  .eventType = text(st, 3),
                                  .status = text(st, 4),
                                  .startTime = text(st, 7),
                                  .totalScore = sqlite3_column_double(st, 5),
                                  .totalDecimalScore = sqlite3_column_double(st, 6),
                                  .remainingTime = sqlite3_column_int64(st, 8),
                                  .shotsRemaining = sqlite3_column_int64(st, 9)};
            } else {
                row.matchType = text(st, 0);
                row.status = text(st, 1);
                row.totalScore = sqlite3_column_double(st, 2);
                row.startTime = text(st, 3);
            }
            rows.push_back(std::move(row));
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        // Both queries must return every stored session: the history has one player and one mode,
        // so neither condition filters anything out.
        if (rows.size() != static_cast<std::size_t>(kHistorySessions))
            state.SkipWithError("a session was not read");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kHistorySessions);
}

BENCHMARK_DEFINE_F(History, ResumeListBareSqlite)(benchmark::State& state) {
    // Columns 0 to 9 here are read by number in the resume branch of bareListing. They come from
    // the sessions table alone, so no series or shots are touched.
    bareListing(state, store_->path(),
                "SELECT id, matchType, targetType, eventType, status, totalScore, totalDecimalScore, startTime, "
                "remainingTime, shotsRemaining FROM sessions WHERE playerId = ? AND matchType = ? "
                "ORDER BY startTime DESC",
                true);
}
BENCHMARK_REGISTER_F(History, ResumeListBareSqlite)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(History, ProfileSessionsBareSqlite)(benchmark::State& state) {
    // Four columns, read by number in the other branch of bareListing. The final argument false
    // selects that branch and leaves the mode unbound.
    bareListing(state, store_->path(),
                "SELECT matchType, status, totalScore, startTime FROM sessions WHERE playerId = ? "
                "ORDER BY startTime DESC",
                false);
}
BENCHMARK_REGISTER_F(History, ProfileSessionsBareSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // As the program runs (its main does the same first).
    korvex::keepFreedMemoryForReuse();
    return korvex::bench::runGoogleBenchmarks(argc, argv);
}
