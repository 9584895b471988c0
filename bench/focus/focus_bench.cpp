// The focus samples' costs, each beside the bare SQLite work in the same run:
//  (a) one 2 s flush (20 samples) through the focus service with 0 and with 4.5 million samples
//      already stored: within 1.5x of each other;
//  (b) one 75-minute session (45,000 samples, 60 shots): what the analysis page computes when it
//      opens (load, group by series, figures, insights, correlation, each series' timeline and the
//      trimmed window of every shot by binary search), against a bare read of the same rows:
//      within 2x;
//  (c) the history of 100 such sessions against the bare history query: within 1.5x or 1 ms, and
//      at most 600 ms (the query that summed the samples, before the sessions' totals were kept,
//      is timed beside it for reference).
// Run by hand: build/bench/focus/focus_bench (KORVEX_BENCH_SMOKE=1: a little work, no verdict).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "database/database_helper.h"
#include "focus/focus_history.h"
#include "focus/lumivo_analysis_figures.h"
#include "focus/lumivo_service.h"
#include "support/bench_smoke.h"
#include "support/fake_headband_link.h"

using namespace korvex;
using Clk = std::chrono::steady_clock;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

double msSince(Clk::time_point start) {
    return std::chrono::duration<double, std::milli>(Clk::now() - start).count();
}

// The best of `runs` timings of `work`, in ms.
double best(int runs, const std::function<void()>& work) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clk::now();
        work();
        b = std::min(b, msSince(t));
    }
    return b;
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

// Fills focus_samples with `sessions` sessions of `perSession` samples (and their session rows,
// all of `player`).
void fill(sqlite3* db, const std::string& prefix, int sessions, int perSession, std::int64_t t0,
          const char* player = "p1") {
    exec(db, "BEGIN");
    sqlite3_stmt* sample = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO focus_samples (session_id, series_id, timestamp, focus, distraction, "
                       "blink_detected) VALUES (?,?,?,?,?,?)",
                       -1, &sample, nullptr);
    sqlite3_stmt* session = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO sessions (id, playerId, startTime, totalScore, totalDecimalScore, "
                       "eventType, matchType, status, currentPhase, lastUpdated, createdAt, updatedAt) "
                       "VALUES (?,?,?,?,?,?,?,'completed','match',?3,?3,?3)",
                       -1, &session, nullptr);
    for (int s = 0; s < sessions; ++s) {
        const std::string id = prefix + std::to_string(s);
        if (session) {
            sqlite3_bind_text(session, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(session, 2, player, -1, SQLITE_STATIC);
            const std::string start = "2024-05-" + std::to_string(1 + s % 28) + "T10:00:00.000";
            sqlite3_bind_text(session, 3, start.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(session, 4, 580);
            sqlite3_bind_double(session, 5, 610.5);
            sqlite3_bind_text(session, 6, "airRifle10m", -1, SQLITE_STATIC);
            sqlite3_bind_text(session, 7, "match60", -1, SQLITE_STATIC);
            if (sqlite3_step(session) != SQLITE_DONE) {
                std::fprintf(stderr, "session row: %s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            sqlite3_reset(session);
        }
        for (int i = 0; i < perSession; ++i) {
            const std::string series = id + "-" + std::to_string(i * 6 / perSession);
            sqlite3_bind_text(sample, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(sample, 2, series.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(sample, 3, t0 + s * 10'000'000LL + i * 100LL);
            sqlite3_bind_double(sample, 4, 40 + (i * 37 % 60));
            sqlite3_bind_double(sample, 5, 60 - (i * 37 % 60));
            sqlite3_bind_int(sample, 6, i % 97 == 0);
            sqlite3_step(sample);
            sqlite3_reset(sample);
        }
    }
    sqlite3_finalize(sample);
    sqlite3_finalize(session);
    exec(db, "COMMIT");
    // The bulk rows go from the write-ahead log into the file now, not inside a measured flush.
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// One flush of 20 samples through the service.
double flushCost(DatabaseHelper& helper, int runs) {
    test::FakeHeadbandLink link;
    LumivoService service({.link = &link,
                           .writeSamples = [&](const sql::Rows& r) { return helper.insertFocusSamplesBatch(r); },
                           .beep = {}});
    service.startScan();
    link.find("X", "LumiBand-X");
    service.connectToDevice(service.foundDevices().front());
    link.accept("LumiBand-X", 50);
    service.startRecording("flush-session");
    // One flush outside the timing: the first write of a connection after a bulk load pays for
    // the file's growth and the page cache, once.
    for (int i = 0; i < 20; ++i)
        link.send(50, 50);
    service.flushBuffer();
    return best(runs, [&] {
        for (int i = 0; i < 20; ++i)
            link.send(50 + i, 50 - i, i == 3);
        service.flushBuffer();
    });
}

// The session the long samples belong to as the review hands it over: six series of ten shots,
// spread over each series' samples, with focus levels.
std::vector<Series> longSession(int perSession, std::int64_t t0) {
    std::vector<Series> series;
    int k = 0;
    for (int s = 0; s < 6; ++s) {
        Series one{.id = "long-0-" + std::to_string(s), .index = s};
        for (int i = 0; i < 10; ++i) {
            const std::int64_t sample = (static_cast<std::int64_t>(s) * perSession + perSession * i / 10) / 6;
            const double decimal = 10.0 + (k % 9) / 10.0;
            one.shots.push_back(Shot{.score = 10,
                                     .decimalScore = decimal,
                                     .timestamp = DateTime::fromMillisecondsSinceEpoch(t0 + sample * 100),
                                     .focusLevel = 40.0 + (k * 7 % 50)});
            ++k;
        }
        series.push_back(std::move(one));
    }
    return series;
}

// What the analysis page works out when it opens: the load with its figures, insights and
// correlation, and for every series its timeline and the trimmed window of every shot.
std::size_t analyse(DatabaseHelper& helper, const std::vector<Series>& series) {
    const LumivoAnalysisLoad load = loadLumivoAnalysis(helper, "long-0", series, std::string("p-long"));
    std::size_t n = load.figures.insights.size() + load.figures.scatterPoints.size();
    for (const Series& s : series) {
        const auto found = load.samplesBySeries.find(s.id);
        if (found == load.samplesBySeries.end())
            continue;
        n += lumivo_analysis::timeline(s, found->second, 10).shotMarkers.size();
        for (const lumivo_analysis::TrimmedShot& shot : lumivo_analysis::trimmedShots(s, found->second))
            n += shot.samples.size();
    }
    return n;
}

std::size_t history_check(DatabaseHelper& helper) {
    qInstallMessageHandler(nullptr);
    const std::size_t n = helper.getFocusHistoryForPlayer("p1").size();
    qInstallMessageHandler(quiet);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const bool smoke = bench::smoke();
    int stored = bench::workload(4'500'000, 20'000);
    const int perSession = bench::workload(45'000, 2'000);
    int historySessions = bench::workload(100, 5);
    // --stored N and --history N scale (a) and (c) down where the disk cannot hold 4.5 million rows.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--stored")
            stored = std::max(perSession, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--history")
            historySessions = std::max(1, std::atoi(argv[i + 1]));
    }
    const int runs = bench::workload(20, 2);

    QTemporaryDir dir;
    DatabaseHelper helper(dir.path());
    helper.getAllPlayers();  // opens and migrates
    sqlite3* bare = nullptr;
    const std::string path = (dir.path() + "/korvex.db").toStdString();
    if (sqlite3_open(path.c_str(), &bare) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    exec(bare, "PRAGMA journal_mode=WAL");
    // The bulk fill's rows each run the sessions' totals trigger, whose statement journal would
    // otherwise go through temporary files (minutes for 4.5 million rows); only the fill uses this
    // connection's writes.
    exec(bare, "PRAGMA temp_store=MEMORY");

    // (a)
    const double flushEmpty = flushCost(helper, runs);
    // Another player's: the history in (c) is the 100 sessions of its own player.
    fill(bare, "bulk-", stored / perSession, perSession, 1'600'000'000'000, "p-bulk");
    const double flushFull = flushCost(helper, runs);
    std::printf("(a) flush of 20 samples: %.3f ms empty, %.3f ms with %d stored (x%.2f)\n", flushEmpty,
                flushFull, stored, flushFull / flushEmpty);

    // (b)
    fill(bare, "long-", 1, perSession, 1'700'000'000'000, "p-long");
    std::size_t sink = 0;
    const double bareRead = best(runs, [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare, "SELECT * FROM focus_samples WHERE session_id = ? ORDER BY timestamp ASC", -1, &st,
                           nullptr);
        sqlite3_bind_text(st, 1, "long-0", -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW)
            sink += static_cast<std::size_t>(sqlite3_column_int64(st, 3) & 1);
        sqlite3_finalize(st);
    });
    const std::vector<Series> series = longSession(perSession, 1'700'000'000'000);
    if (analyse(helper, series) <= static_cast<std::size_t>(perSession) / 10) {
        std::fprintf(stderr, "the trimmed windows found no samples\n");
        return 1;
    }
    const double screen = best(runs, [&] { sink += analyse(helper, series); });
    std::printf("(b) one session of %d samples: %.2f ms bare read, %.2f ms load and figures (x%.2f)\n",
                perSession, bareRead, screen, screen / bareRead);

    // (c)
    fill(bare, "hist-", historySessions, perSession, 1'800'000'000'000);
    if (history_check(helper) != static_cast<std::size_t>(historySessions)) {
        std::fprintf(stderr, "the history has not one row per session\n");
        return 1;
    }
    // The service's query (the sessions' kept totals), and for reference the one that summed
    // every sample of the player's sessions each time the history opened.
    const char* historySql =
        "SELECT t.session_id, t.focus_sum / t.sample_count AS avg_focus, t.sample_count, t.blink_count AS total_blinks, "
        "s.startTime, s.totalScore, s.totalDecimalScore AS decimalTotalScore, s.eventType, s.matchType "
        "FROM sessions s JOIN focus_session_totals t ON t.session_id = s.id WHERE s.playerId = ? "
        "ORDER BY s.startTime ASC";
    const char* formerSql =
        "SELECT f.session_id, f.avg_focus, f.sample_count, f.total_blinks, s.startTime, s.totalScore, "
        "s.totalDecimalScore AS decimalTotalScore, s.eventType, s.matchType FROM (SELECT session_id, "
        "AVG(focus) AS avg_focus, COUNT(*) AS sample_count, SUM(CASE WHEN blink_detected = 1 THEN 1 ELSE 0 END) "
        "AS total_blinks FROM focus_samples WHERE session_id IN (SELECT id FROM sessions WHERE playerId = ?) "
        "GROUP BY session_id) f JOIN sessions s ON s.id = f.session_id ORDER BY s.startTime ASC";
    const auto bareQuery = [&](const char* text) {
        return best(std::max(1, runs / 4), [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(bare, text, -1, &st, nullptr);
            sqlite3_bind_text(st, 1, "p1", -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW)
                ++sink;
            sqlite3_finalize(st);
        });
    };
    const double bareHistory = bareQuery(historySql);
    const double formerHistory = bareQuery(formerSql);
    FocusHistoryService history(helper);
    const double ours = best(std::max(1, runs / 4), [&] {
        const auto points = history.getPlayerFocusHistory("p1", EventType::airRifle10m);
        sink += points.size() + FocusHistoryService::computeTrend(points).message.size();
    });
    std::printf("(c) history of %d sessions: %.2f ms bare, %.2f ms service (x%.2f); summing the samples %.2f ms\n",
                historySessions, bareHistory, ours, ours / bareHistory, formerHistory);
    sqlite3_close(bare);
    if (sink == 0)
        return 1;
    if (smoke)
        return 0;
    // The history reads a row per session: where the bare read takes a tenth of a millisecond the
    // rows' fixed conversion outweighs it, so a service within a millisecond of it also passes.
    const bool historyOk = ours <= 600 && (ours / bareHistory <= 1.5 || ours - bareHistory <= 1.0);
    const bool ok = flushFull / flushEmpty <= 1.5 && screen / bareRead <= 2.0 && historyOk;
    std::printf("%s\n", ok ? "within bounds" : "OUT OF BOUNDS");
    return 0;
}
