// The Shadow Finals history page's load for 1,000 and 10,000 stored races of one shooter: the
// track record and rows read (ShadowFinalsHistory::load), the filters, and the page's first
// paint, each beside a bare sqlite3 read of the same rows from the same file in the same run.
// Checks when measuring: the read within 3x of the bare read, growth no worse than linear (10x
// the races in at most 15x the time), and a first paint that paints only the tiles in view.
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QApplication>
#include <QListView>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "database/database_helper.h"
#include "shadow/shadow_finals_history.h"
#include "shadow/ui/shadow_finals_history_screen.h"
#include "support/bench_smoke.h"

using namespace korvex;
using Steady = std::chrono::steady_clock;

namespace {

double ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr const char* kStages =
    R"([{"stageIndex":0,"shotCount":5,"userScore":51.8,"opponentScore":52.3},)"
    R"({"stageIndex":1,"shotCount":5,"userScore":52.0,"opponentScore":51.1},)"
    R"({"stageIndex":2,"shotCount":2,"userScore":20.4,"opponentScore":20.9},)"
    R"({"stageIndex":3,"shotCount":2,"userScore":21.0,"opponentScore":20.2},)"
    R"({"stageIndex":4,"shotCount":2,"userScore":20.6,"opponentScore":20.6},)"
    R"({"stageIndex":5,"shotCount":2,"userScore":19.8,"opponentScore":20.1},)"
    R"({"stageIndex":6,"shotCount":2,"userScore":20.7,"opponentScore":20.3},)"
    R"({"stageIndex":7,"shotCount":2,"userScore":20.9,"opponentScore":21.0},)"
    R"({"stageIndex":8,"shotCount":2,"userScore":20.5,"opponentScore":20.4}])";

// Stores races `from` to `to` - 1 of the shooter "p1" (and one of another shooter per ten,
// which the reads must skip), in one transaction, as the scoring screen stores them.
void storeRaces(DatabaseHelper& db, int from, int to) {
    SQLite::Database& d = db.database();
    d.exec("PRAGMA foreign_keys = OFF");  // the races only, without their sessions
    SQLite::Transaction tx(d);
    for (int i = from; i < to; ++i) {
        ShadowFinalsSessionInput in;
        in.sessionId = "s" + std::to_string(i);
        in.playerId = i % 10 == 9 ? "p2" : "p1";
        in.eventType = "airRifle10m";
        in.eventCode = i % 3 == 0 ? "ARM" : "ARW";
        in.opponentName = "Opponent Number " + std::to_string(i % 97);
        in.opponentNation = "NOR";
        in.competitionName = "ISSF World Cup Rifle/Pistol " + std::to_string(2000 + i % 25);
        in.competitionCity = "Lima";
        in.competitionCountry = "PER";
        in.competitionDate = "2024-04-12";
        in.competitionTier = "international";
        in.userTotal = 248.0 + (i % 50) / 10.0;
        in.opponentTotal = 250.0;
        in.margin = in.userTotal - in.opponentTotal;
        in.isTied = std::abs(in.margin) < 0.05;
        in.isWin = !in.isTied && in.margin > 0;
        in.closestMargin = 0.1;
        in.stageResultsJson = kStages;
        db.insertShadowFinalsSession(in);
    }
    tx.commit();
}

// The same rows as the page reads, straight from sqlite3: every column of every row stepped
// through and taken as its type.
long long bareRead(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM shadow_finals_sessions WHERE playerId = ? ORDER BY "
                       "createdAt DESC",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "p1", -1, SQLITE_STATIC);
    long long rows = 0;
    std::vector<std::string> texts;
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_TEXT:
                    texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                       static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
                    break;
                case SQLITE_INTEGER:
                    sum += static_cast<double>(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT:
                    sum += sqlite3_column_double(st, c);
                    break;
                default:
                    break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum < 0 ? -rows : rows;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const bool smoke = bench::smoke();
    const int reps = bench::workload(9, 1);
    const std::vector<int> sizes =
        smoke ? std::vector<int>{110, 1100} : std::vector<int>{1100, 11000};

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("db"));
    DatabaseHelper db(folder);
    const std::string path = db.database().getFilename();

    std::printf("%-8s %10s %10s %7s %11s %14s %12s\n", "races", "bare (ms)", "read (ms)", "ratio",
                "filter (ms)", "1st paint (ms)", "tiles drawn");
    bool ok = true;
    int stored = 0;
    std::vector<double> readTimes;
    for (const int total : sizes) {
        storeRaces(db, stored, total);
        stored = total;
        std::vector<double> bare, read, filter, paint;
        long long bareRows = 0;
        std::size_t readRows = 0;
        long long tiles = 0;
        int visible = 0;
        for (int r = 0; r < reps; ++r) {
            auto t0 = Steady::now();
            bareRows = std::llabs(bareRead(path));
            bare.push_back(ms(Steady::now() - t0));

            ShadowFinalsHistory history;
            t0 = Steady::now();
            history.load(db, "p1");
            read.push_back(ms(Steady::now() - t0));
            readRows = history.races().size();
            if (history.error()) {
                std::fprintf(stderr, "read failed: %s\n", history.error()->c_str());
                return 1;
            }
            t0 = Steady::now();
            history.setResultFilter(ShadowFinalsHistory::ResultFilter::wins);
            history.setEventFilter(std::string("ARW"));
            filter.push_back(ms(Steady::now() - t0));

            t0 = Steady::now();
            ShadowFinalsHistoryScreen screen({.database = &db, .back = {}}, "p1");
            screen.resize(1024, 768);
            screen.show();
            QApplication::processEvents();
            const QPixmap picture = screen.grab();
            paint.push_back(ms(Steady::now() - t0));
            tiles = screen.paintedTiles();
            QListView* list = screen.raceList();
            const int tile = list->visualRect(list->model()->index(0, 0)).height();
            visible = tile > 0 ? list->viewport()->height() / tile + 2 : 0;
            if (picture.isNull())
                return 1;
        }
        const double bareMs = median(bare), readMs = median(read);
        readTimes.push_back(readMs);
        std::printf("%-8zu %10.2f %10.2f %7.2f %11.3f %14.2f %12lld\n", readRows, bareMs, readMs,
                    readMs / std::max(bareMs, 1e-6), median(filter), median(paint), tiles);
        if (static_cast<long long>(readRows) != bareRows) {
            std::fprintf(stderr, "read %zu rows, the bare read %lld\n", readRows, bareRows);
            ok = false;
        }
        // Each grab paints the view once more: the tiles of one paint are at most those in view.
        if (tiles > visible * 2) {
            std::fprintf(stderr, "a first paint drew %lld tiles, %d fit the view\n", tiles,
                         visible);
            ok = false;
        }
        if (!smoke && readMs > 3.0 * bareMs) {
            std::fprintf(stderr, "the read takes %.1fx the bare read\n", readMs / bareMs);
            ok = false;
        }
    }
    if (!smoke && readTimes.size() == 2 && readTimes[1] > 15.0 * readTimes[0]) {
        std::fprintf(stderr, "10x the races took %.1fx the time\n", readTimes[1] / readTimes[0]);
        ok = false;
    }
    return ok ? 0 : 1;
}
