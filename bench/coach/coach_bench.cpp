// What the performance memory costs beside the bare SQLite work under it, measured in one run:
//  (a) the one-time rebuild of a player with 1,000 completed sessions and 60,000 shots, against a
//      bare read of the same rows (sessions, their series, their shot counts; statements
//      prepared once, one read transaction): within 2x;
//  (b) one end-of-match update (records loaded, 20 recent sessions in the record) against the
//      two upserts alone, with 10 and with 10,000 other rows in the table: the update with
//      10,000 stays within 1.5x of the update with 10.
//
// Run by hand: build/bench/coach/coach_bench. KORVEX_BENCH_SMOKE=1 runs small sizes once and
// judges nothing.
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/bench_smoke.h"
#include "coach/rag_migration.h"
#include "coach/rag_service.h"
#include "coach/rag_updater.h"
#include "database/database_helper.h"
#include "database/sql.h"

using namespace korvex;
using namespace korvex::coach;

namespace {

// Installed as Qt's message handler in main, this drops every Qt log message, so that writing to
// the terminal is not counted in the timings.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

const bool kSmoke = korvex::bench::smoke();

// Takes its own copy, so the caller's figures keep their order. Needs at least one value. The
// result is the element at index size / 2: index 7 of 15 sorted values, and the upper of the two
// middle ones for an even count (index 150 of 300).
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs f once and returns its wall time in milliseconds. The clock is steady, so an adjustment of
// the system time during a run cannot distort the figure. Setup that must not count has to happen
// before the call.
template <class F>
double timeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A database in its own temporary folder. The member order matters: helper is built from
// dir.path(), and since members are destroyed in reverse order, the helper goes before the folder
// is removed.
struct Store {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(dir.path());
    // Lets bareRead open the same database through the C API while the helper still has its own
    // connection. The file name has to match the one the helper uses in its folder.
    std::string path() const { return QDir(dir.path()).filePath("korvex.db").toStdString(); }
};

// fillSessions deals these out in turn with s % 6, so any run of six or more sessions covers all
// six modes. benchRebuild relies on that when it expects seven records.
const char* const kModes[] = {"MatchMode.match60", "MatchMode.practice", "MatchMode.match40",
                              "MatchMode.finals",  "MatchMode.rankMe",   "MatchMode.shadowMatch"};

// Stores completed sessions of player p1, each with 6 series of 10 shots; 1,000 sessions give
// 6,000 series and 60,000 shots. All values follow from the loop counters, so each run measures
// the same data.
void fillSessions(DatabaseHelper& helper, int sessions) {
    SQLite::Database& db = helper.database();
    sql::execute(db,
                 "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('p1', 'Bench', "
                 "'', '', 'x')");
    // One transaction holds all the inserts. Without it SQLite would commit after each row, and
    // filling 1,000 sessions would take about 67,000 commits.
    sql::Transaction tx(db);
    SQLite::Statement session(
        db,
        "INSERT INTO sessions (id, playerId, matchType, eventType, status, totalScore, "
        "totalDecimalScore, startTime, duration, currentPhase, lastUpdated, createdAt, updatedAt) "
        "VALUES (?, 'p1', ?, 'airRifle10m', 'complete', ?, ?, ?, 3000, 'x', '', '', '')");
    SQLite::Statement series(
        db,
        "INSERT INTO series (id, sessionId, seriesIndex, decimalTotalScore) VALUES (?, ?, ?, ?)");
    SQLite::Statement shot(
        db,
        "INSERT INTO shots (seriesId, x, y, score, decimalScore, isInnerTen, timestamp, shotIndex) "
        "VALUES (?, 0.5, -0.5, 10, 10.4, ?, 0, ?)");
    // Starts lie 25 hours apart, so no two sessions share a start and ordering by startTime is
    // unambiguous. Whole scores cycle through 600 to 629: session 31 gets mode index 1, score 601
    // and decimal score 621.5.
    for (int s = 0; s < sessions; ++s) {
        const std::string id = "session-" + std::to_string(s);
        const std::string start =
            DateTime::local(2020, 1, 1, 10).add(std::chrono::hours(25 * s)).toIso8601String();
        // The three statements are compiled once and reused. A statement that has been run must be
        // reset before it can take new values.
        session.reset();
        session.bind(1, id);
        session.bind(2, kModes[s % 6]);
        session.bind(3, 600 + s % 30);
        session.bind(4, 620.5 + s % 30);
        session.bind(5, start);
        session.exec();
        for (int k = 0; k < 6; ++k) {
            const std::string sid = id + "-" + std::to_string(k);
            series.reset();
            series.bind(1, sid);
            series.bind(2, id);
            series.bind(3, k);
            series.bind(4, 103.5);
            series.exec();
            for (int i = 0; i < 10; ++i) {
                shot.reset();
                shot.bind(1, sid);
                // Shots 0, 3, 6 and 9 of a series are inner tens, so each session has 24 of them.
                shot.bind(2, i % 3 == 0 ? 1 : 0);
                shot.bind(3, k * 10 + i);
                shot.exec();
            }
        }
    }
    tx.commit();
}

// The bare read: every completed session of the pair, its series and its shot counts.
double bareRead(const std::string& path) {
    // A separate read-only connection. Opening it and compiling the statements stay outside the
    // timed part, which runs from BEGIN to COMMIT.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *sessions = nullptr, *series = nullptr, *shots = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT id, matchType, startTime, totalScore, decimalTotalScore, totalDecimalScore, "
        "duration "
        "FROM sessions WHERE playerId = ? AND status = ? AND (eventType = ? OR eventType IS NULL) "
        "ORDER BY startTime ASC",
        -1, &sessions, nullptr);
    sqlite3_prepare_v2(
        db, "SELECT id, decimalTotalScore FROM series WHERE sessionId = ? ORDER BY seriesIndex ASC",
        -1, &series, nullptr);
    sqlite3_prepare_v2(
        db,
        "SELECT COUNT(*), SUM(isInnerTen = 1) FROM shots WHERE was_undone = 0 AND seriesId IN "
        "(SELECT id FROM series WHERE sessionId = ?)",
        -1, &shots, nullptr);
    long long sink = 0;
    const double ms = timeMs([&] {
        // The explicit transaction gives all the reads one snapshot. Otherwise each statement
        // would open and close a read transaction of its own, up to three times per session.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(sessions, 1, "p1", -1, SQLITE_STATIC);
        sqlite3_bind_text(sessions, 2, "complete", -1, SQLITE_STATIC);
        sqlite3_bind_text(sessions, 3, "airRifle10m", -1, SQLITE_STATIC);
        while (sqlite3_step(sessions) == SQLITE_ROW) {
            const std::string id = reinterpret_cast<const char*>(sqlite3_column_text(sessions, 0));
            sink += sqlite3_column_int(sessions, 3);
            // The series and shots statements run inside the loop over the sessions, once per
            // session, while the sessions cursor stays open. SQLITE_TRANSIENT makes SQLite copy
            // the id.
            sqlite3_bind_text(series, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(series) == SQLITE_ROW)
                sink += sqlite3_column_bytes(series, 0);
            sqlite3_reset(series);
            sqlite3_bind_text(shots, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(shots) == SQLITE_ROW)
                sink += sqlite3_column_int(shots, 0);
            // The shots query is stepped only once, so it is still active after its row has been
            // read. The reset ends it and allows the next session's id to be bound.
            sqlite3_reset(shots);
        }
        sqlite3_reset(sessions);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_finalize(sessions);
    sqlite3_finalize(series);
    sqlite3_finalize(shots);
    sqlite3_close(db);
    // Using the sum after the timing keeps the values read from being dead results. At most this
    // prints an empty line.
    if (sink == 42)
        std::puts("");
    return ms;
}

// Median times in milliseconds, over the same number of repetitions for both.
struct RebuildFigures {
    double rebuild, bare;
};

// Each repetition times one rebuild and then one bare read of the same file, so both medians come
// from the same stretch of the run and slow drift in the machine's speed touches both.
RebuildFigures benchRebuild(int sessions, int repetitions) {
    Store store;
    fillSessions(*store.helper, sessions);
    std::vector<double> rebuild, bare;
    for (int r = 0; r < repetitions; ++r) {
        // The records of the previous repetition are deleted outside the timing, so every rebuild
        // starts without them.
        store.helper->deletePlayerRags("p1");
        rebuild.push_back(
            timeMs([&] { RagMigration::migratePlayer(*store.helper, "p1", "airRifle10m"); }));
        bare.push_back(bareRead(store.path()));
    }
    // Guards against timing a rebuild that did too little: the six modes give one record each, and
    // the common record makes seven. The check comes after the loop and so sees the result of the
    // last repetition.
    if (store.helper->getPlayerRags("p1", "airRifle10m").size() != 7)
        throw std::runtime_error("the rebuild did not store its seven records");
    return {median(rebuild), median(bare)};
}

struct UpdateFigures {
    double update, upserts;
};

// Times one session update on a table that already holds otherRows records of other players, then
// the bare writes of the two records that update touches. main compares the update times of two
// table sizes.
UpdateFigures benchUpdate(int otherRows, int repetitions) {
    Store store;
    DatabaseHelper& helper = *store.helper;
    {
        // Other players' records, as a table in use holds them.
        PlayerRag filler = PlayerRag::empty("", "airRifle10m", "match60");
        for (int i = 0; i < 20; ++i)
            filler = RagUpdater::updateWithSession(
                filler, RagSessionSummary{.sessionId = "f" + std::to_string(i),
                                          .date = "2025-01-01",
                                          .totalScore = 600.0 + i,
                                          .totalShots = 60});
        sql::Transaction tx(helper.database());
        // The 20-session record is built once, and only the player id changes per row. The rows
        // are thus equally large, and no upsert replaces an earlier one.
        for (int i = 0; i < otherRows; ++i) {
            filler.playerId = "other-" + std::to_string(i);
            helper.upsertPlayerRag(filler.toDbMap());
        }
        tx.commit();
    }
    // The records are loaded before any timing. The 20 untimed updates that follow give the mode
    // record its recent sessions, so the timed updates start from a filled record and not from an
    // empty one.
    RagService service(helper);
    service.loadForPlayer("p1", "airRifle10m");
    auto summary = [](int i) {
        RagSessionSummary s{.sessionId = "s" + std::to_string(i),
                            .date = "2025-03-01",
                            .totalScore = 600.0 + i % 20,
                            .decimalScore = 621.4,
                            .innerTens = 20,
                            .totalShots = 60};
        s.groupSizeMm = 6.5;
        s.mpiX = 0.4;
        s.mpiY = -0.3;
        s.avgIntervalSec = 45;
        s.seriesScores = {103.1, 104.0, 102.9, 103.5, 103.8, 104.1};
        s.durationMin = 55;
        s.expectedWas = 610;
        return s;
    };
    for (int i = 0; i < 20; ++i)
        service.updateAfterSession("match60", summary(i));
    std::vector<double> update, upserts;
    for (int r = 0; r < repetitions; ++r) {
        // Ids start at s100, clear of s0 to s19 from the warm-up, so each timed call brings a
        // session the record has not seen.
        update.push_back(timeMs([&] { service.updateAfterSession("match60", summary(100 + r)); }));
        // Both maps are built before the second timer starts. The upserts figure therefore holds
        // the two writes alone, without the cost of converting the records.
        const Json mode = service.ragForMode("match60")->toDbMap();
        const Json common = service.commonRag()->toDbMap();
        upserts.push_back(timeMs([&] {
            helper.upsertPlayerRag(mode);
            helper.upsertPlayerRag(common);
        }));
    }
    return {median(update), median(upserts)};
}

}  // namespace

// Runs both comparisons and prints their figures. The exit code is 0 in smoke mode or when both
// limits hold, and 1 otherwise, so a script can act on it.
int main() {
    qInstallMessageHandler(quiet);
    const int sessions = kSmoke ? 20 : 1000;
    const int reps = kSmoke ? 1 : 15;
    const RebuildFigures a = benchRebuild(sessions, reps);
    std::printf(
        "(a) rebuild of %d sessions / %d shots: %.2f ms; bare read: %.2f ms; ratio %.2f (limit "
        "2.0)\n",
        sessions, sessions * 60, a.rebuild, a.bare, a.rebuild / a.bare);

    const int updateReps = kSmoke ? 1 : 300;
    const UpdateFigures small = benchUpdate(10, updateReps);
    const UpdateFigures large = benchUpdate(kSmoke ? 20 : 10000, updateReps);
    std::printf("(b) update, 10 other rows: %.3f ms; two upserts alone: %.3f ms; ratio %.2f\n",
                small.update, small.upserts, small.update / small.upserts);
    std::printf("(b) update, %d other rows: %.3f ms; two upserts alone: %.3f ms; ratio %.2f\n",
                kSmoke ? 20 : 10000, large.update, large.upserts, large.update / large.upserts);
    std::printf("(b) update with 10,000 other rows / with 10: %.2f (limit 1.5)\n",
                large.update / small.update);
    if (kSmoke)
        return 0;
    // Both limits are ratios within one run, which makes them independent of how fast the machine
    // is. A bare read of 40 ms allows a rebuild of up to 80 ms, and an update of 0.20 ms with 10
    // rows allows 0.30 ms with 10,000. The times of the upserts alone are printed but not judged.
    const bool ok = a.rebuild <= 2.0 * a.bare && large.update <= 1.5 * small.update;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
