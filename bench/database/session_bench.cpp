// The autosave writes the whole session after every shot, so its cost over the bare SQLite work
// (the same rows in one exclusive transaction through the C API) is what the store adds: that
// ratio should stay under 2. The second pair loads a player's whole history.
//
// Run by hand: build/bench/database/database_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/models/session.h"
#include "database/database_helper.h"
#include "database/sql.h"

using namespace korvex;

namespace {

// The console lines of the database layer would measure the terminal, not the store.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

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
    Session session{.id = id, .playerId = "p1", .matchType = MatchMode::match60, .startTime = DateTime::parse(start)};
    session.currentPhase = MatchPhase::match;
    for (int s = 0; s < 6; ++s) {
        Series series{.id = id + "-" + std::to_string(s), .sessionId = id, .index = s};
        for (int i = 0; i < 10; ++i) series.shots.push_back(benchShot(s * 10 + i));
        series.totalScore = 95;
        series.decimalTotalScore = 99.5;
        session.series.push_back(series);
    }
    return session;
}

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;

    Store() : helper(std::make_unique<DatabaseHelper>(dir.path())) {
        sql::execute(helper->database(),
                     "INSERT INTO players (id, name, eventType, createdAt, updatedAt, pin) VALUES (?, ?, ?, ?, ?, ?)",
                     {"p1", "Bench", "airPistol10m", "2024-01-01T00:00:00.000", "2024-01-01T00:00:00.000", "x"});
    }
    std::string path() const { return QDir(dir.path()).filePath("korvex.db").toStdString(); }
};

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_SaveSession(benchmark::State& state) {
    qInstallMessageHandler(quiet);
    Store store;
    const Session session = benchSession("s1");
    for (auto _ : state) store.helper->saveSessionOnce(session);
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMicrosecond);

// The same statements and rows through the C API on an equally opened file: the floor.
void BM_SaveSessionBareSqlite(benchmark::State& state) {
    Store store;
    store.helper->close();
    sqlite3* db = nullptr;
    check(sqlite3_open(store.path().c_str(), &db), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), db);
    const Session session = benchSession("s1");
    const std::string now = "2024-05-01T10:05:00.000";

    for (auto _ : state) {
        check(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO sessions (id, playerId, matchType, targetType, eventType, status, "
                                 "totalScore, totalDecimalScore, startTime, duration, remainingTime, shotsRemaining, "
                                 "currentPhase, isPaused, lastUpdated, createdAt, updatedAt) VALUES (?, ?, "
                                 "'MatchMode.match60', 'TargetType.airPistol', 'airPistol10m', 'in_progress', 570.0, "
                                 "597.0, ?, 0, 0, 0, 'MatchPhase.match', 0, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                                 "status = excluded.status, lastUpdated = excluded.lastUpdated",
                                 -1, &st, nullptr),
              db);
        sqlite3_bind_text(st, 1, session.id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, session.playerId.c_str(), -1, SQLITE_STATIC);
        for (int i = 3; i <= 6; ++i) sqlite3_bind_text(st, i, now.c_str(), -1, SQLITE_STATIC);
        check(sqlite3_step(st), db);
        sqlite3_finalize(st);
        for (const char* del : {"DELETE FROM shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = 's1')",
                                "DELETE FROM sighting_shots WHERE seriesId IN (SELECT id FROM series WHERE sessionId = 's1')",
                                "DELETE FROM series WHERE sessionId = 's1'"}) {
            check(sqlite3_exec(db, del, nullptr, nullptr, nullptr), db);
        }
        sqlite3_stmt* seriesInsert = nullptr;
        sqlite3_stmt* shotInsert = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT OR REPLACE INTO series (id, sessionId, seriesIndex, totalScore, "
                                 "decimalTotalScore, isComplete, isSighting) VALUES (?, ?, ?, ?, ?, ?, 0)",
                                 -1, &seriesInsert, nullptr),
              db);
        check(sqlite3_prepare_v2(db,
                                 "INSERT OR REPLACE INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, "
                                 "timestamp, shotIndex, focus_level, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &shotInsert, nullptr),
              db);
        for (const Series& series : session.series) {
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
        sqlite3_finalize(seriesInsert);
        sqlite3_finalize(shotInsert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_SaveSessionBareSqlite)->Unit(benchmark::kMicrosecond);

// A player with 1,000 stored 60-shot sessions (60,000 shots), written once outside the timing.
class History : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        if (store_) return;
        qInstallMessageHandler(quiet);
        store_ = std::make_unique<Store>();
        auto& db = store_->helper->database();
        db.exec("BEGIN");
        for (int i = 0; i < 1000; ++i) {
            char start[32];
            std::snprintf(start, sizeof start, "2021-%02d-%02dT10:00:00.000", 1 + i % 12, 1 + i % 28);
            const Session session = benchSession("s" + std::to_string(i), start);
            sql::execute(db,
                         "INSERT INTO sessions (id, playerId, matchType, eventType, status, startTime, currentPhase, "
                         "lastUpdated, createdAt, updatedAt) VALUES (?, 'p1', 'MatchMode.match60', 'airPistol10m', "
                         "'complete', ?, 'MatchPhase.complete', ?, ?, ?)",
                         {session.id, start, start, start, start});
            for (const Series& series : session.series) {
                sql::execute(db,
                             "INSERT INTO series (id, sessionId, seriesIndex, totalScore, decimalTotalScore) "
                             "VALUES (?, ?, ?, 95, 99.5)",
                             {series.id, session.id, series.index});
                for (const Shot& shot : series.shots) {
                    sql::execute(db,
                                 "INSERT INTO shots (seriesId, score, decimalScore, isInnerTen, x, y, timestamp, "
                                 "shotIndex, eye_blink_detected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
                                 {series.id, shot.score, shot.decimalScore, shot.isInnerTen ? 1 : 0, shot.x, shot.y,
                                  shot.timestamp.millisecondsSinceEpoch(), shot.shotIndex});
                }
            }
        }
        db.exec("COMMIT");
    }

protected:
    static std::unique_ptr<Store> store_;
};
std::unique_ptr<Store> History::store_;

BENCHMARK_DEFINE_F(History, LoadAllPlayerSessions)(benchmark::State& state) {
    for (auto _ : state) {
        auto sessions = store_->helper->getAllPlayerSessions("p1");
        if (sessions.size() != 1000) state.SkipWithError("expected 1000 sessions");
        benchmark::DoNotOptimize(sessions);
    }
    state.SetItemsProcessed(state.iterations() * 60000);
}
BENCHMARK_REGISTER_F(History, LoadAllPlayerSessions)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(History, LoadSessionsOfOneMode)(benchmark::State& state) {
    for (auto _ : state) {
        auto sessions = store_->helper->getAllSessionsByMatchType("p1", MatchMode::match60);
        if (sessions.size() != 1000) state.SkipWithError("expected 1000 sessions");
        benchmark::DoNotOptimize(sessions);
    }
    state.SetItemsProcessed(state.iterations() * 60000);
}
BENCHMARK_REGISTER_F(History, LoadSessionsOfOneMode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
