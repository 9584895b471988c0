// What opening the analysis dashboard and exporting its report cost for one player's history,
// each against a bare baseline in the same run:
// - the dashboard's data (clean-up, load, the five computations, the practice map) against a bare
//   read of the same rows and columns with the sqlite3 C API (statements prepared once, one read
//   transaction), interleaved: target within 2x;
// - cost per session of that load and of the full report at 100 and 1,000 sessions: within 1.5x;
// - heatmap neighbour counts of 60,000 shots in one tight group against 6,000: per shot within 15x;
// - the full report of one 120-shot session, built and serialised: at most 0.5 s.
// Figures are printed; the run fails only when its work fails.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "analysis/analysis_service.h"
#include "analysis/pdf/analysis_pdf_service.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "faces/heatmap_target_painter.h"
#include "support/bench_smoke.h"

using namespace korvex;
using Clock_ = std::chrono::steady_clock;

namespace {

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock_::now();
    work();
    return std::chrono::duration<double>(Clock_::now() - start).count();
}

Session makeSession(int n, std::mt19937& rng) {
    std::normal_distribution<double> spread(0, 3.0);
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
            const double d = std::max(0.0, 10.9 - std::hypot(x, y) / 2.5);
            series.shots.push_back(
                Shot{.x = x,
                     .y = y,
                     .score = static_cast<int>(d),
                     .decimalScore = std::floor(d * 10) / 10,
                     .isInnerTen = d > 10.3,
                     .timestamp = start.add(std::chrono::seconds(40 * (k * 10 + i))),
                     .shotIndex = i,
                     .focusLevel = 50.0 + (i * 7) % 50});
            series.totalScore += series.shots.back().score;
            series.decimalTotalScore += series.shots.back().decimalScore;
        }
        s.totalScore += series.totalScore;
        s.totalDecimalScore += series.decimalTotalScore;
        s.series.push_back(series);
    }
    return s;
}

struct History {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> db;
    explicit History(int sessions) {
        db = std::make_unique<DatabaseHelper>(dir.path());
        sql::execute(
            db->database(),
            "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES (?, ?, ?, ?, ?)",
            {"p1", "Bench", "2020-01-01T00:00:00.000", "2020-01-01T00:00:00.000", "x"});
        std::mt19937 rng(11);
        for (int n = 0; n < sessions; ++n)
            db->saveSessionOnce(makeSession(n, rng));
    }
};

// The dashboard's data after opening it.
std::size_t dashboardLoad(DatabaseHelper& db) {
    AnalysisService service(db);
    service.cleanupUnfiredSessions("p1");
    const auto points = service.loadPlayerSessions("p1", TimeFilter::allTime);
    const auto summary = AnalysisService::computeSummary(points, true);
    const auto rings = AnalysisService::computeRingDistribution(points);
    const auto clock = AnalysisService::computeClockPositions(points);
    const auto fatigue = AnalysisService::computeFatigueAnalysis(points, true);
    const auto notable = AnalysisService::findNotableSeries(points, true);
    const auto map = AnalysisService::practiceVsCompetitionStats(points);
    return points.size() +
           static_cast<std::size_t>(summary.totalSessions + rings.total + clock.total) +
           fatigue.seriesAverages.size() + (notable.first ? 1 : 0) + map.size();
}

// The same rows and columns through the bare C API.
std::size_t bareRead(sqlite3* db) {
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
    std::size_t values = 0;
    const auto readRow = [&](sqlite3_stmt* st) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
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
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_reset(sessions);
    sqlite3_bind_text(sessions, 1, "p1", -1, SQLITE_STATIC);
    while (sqlite3_step(sessions) == SQLITE_ROW) {
        readRow(sessions);
        const std::string id = reinterpret_cast<const char*>(sqlite3_column_text(sessions, 0));
        sqlite3_reset(series);
        sqlite3_bind_text(series, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(series) == SQLITE_ROW) {
            readRow(series);
            const std::string seriesId =
                reinterpret_cast<const char*>(sqlite3_column_text(series, 0));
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

AnalysisReportInputs reportInputs(DatabaseHelper& db) {
    AnalysisService service(db);
    AnalysisReportInputs in;
    in.playerName = "Bench Player";
    in.eventName = "AR 10m";
    in.event = EventType::airRifle10m;
    in.sessions = service.loadPlayerSessions("p1", TimeFilter::allTime);
    in.summary = AnalysisService::computeSummary(in.sessions, true);
    in.ringDistribution = AnalysisService::computeRingDistribution(in.sessions);
    in.clockPositions = AnalysisService::computeClockPositions(in.sessions);
    in.fatigue = AnalysisService::computeFatigueAnalysis(in.sessions, true);
    in.notable = AnalysisService::findNotableSeries(in.sessions, true);
    in.focus = AnalysisPdfService::gatherFocus(in.sessions);
    return in;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The report's faces come from the source tree's data folder unless told otherwise.
    if (qgetenv("KORVEX_ASSETS_DIR").isEmpty())
        qputenv("KORVEX_ASSETS_DIR", KORVEX_SOURCE_ASSETS);
    QGuiApplication app(argc, argv);
    const int large = bench::workload(1000, 20);
    const int small = bench::workload(100, 5);
    const int rounds = bench::workload(5, 1);
    bool ok = true;

    // 1. Dashboard data against the bare read, interleaved.
    History big(large);
    sqlite3* raw = nullptr;
    sqlite3_open_v2((big.dir.path() + "/korvex.db").toUtf8().constData(), &raw,
                    SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> dash, bare;
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        dash.push_back(secondsOf([&] { sink += dashboardLoad(*big.db); }));
        bare.push_back(secondsOf([&] { sink += bareRead(raw); }));
    }
    const double dashLarge = median(dash), bareLarge = median(bare);
    std::printf(
        "dashboard data, %d sessions: %.1f ms; bare sqlite3 read: %.1f ms; ratio %.2f (target <= "
        "2)\n",
        large, dashLarge * 1e3, bareLarge * 1e3, dashLarge / bareLarge);
    ok = ok && sink > 0;

    // 2. Per-session cost at 100 and 1,000 sessions: load and full report.
    History few(small);
    std::vector<double> dashSmall;
    for (int r = 0; r < rounds; ++r)
        dashSmall.push_back(secondsOf([&] { sink += dashboardLoad(*few.db); }));
    const double perSmall = median(dashSmall) / small, perLarge = dashLarge / large;
    std::printf("load per session: %.3f ms at %d, %.3f ms at %d; ratio %.2f (target <= 1.5)\n",
                perSmall * 1e3, small, perLarge * 1e3, large, perLarge / perSmall);
    BuiltReport report;
    const DateTime now = DateTime::local(2024, 5, 1);
    const auto inSmall = reportInputs(*few.db);
    const auto inLarge = reportInputs(*big.db);
    const double reportSmall =
        secondsOf([&] { report = AnalysisPdfService::buildFullReport(inSmall, now); });
    ok = ok && !report.bytes.isEmpty();
    const double reportLarge =
        secondsOf([&] { report = AnalysisPdfService::buildFullReport(inLarge, now); });
    ok = ok && !report.bytes.isEmpty();
    std::printf(
        "full report: %.0f ms at %d sessions (%.2f ms each), %.0f ms at %d (%.2f ms each); ratio "
        "%.2f (target <= 1.5)\n",
        reportSmall * 1e3, small, reportSmall * 1e3 / small, reportLarge * 1e3, large,
        reportLarge * 1e3 / large, (reportLarge / large) / (reportSmall / small));

    // Where the report's time goes, at the larger history.
    {
        std::vector<ShotPoint> shots;
        std::vector<SessionDataPoint> competition;
        for (const auto& s : inLarge.sessions) {
            shots.insert(shots.end(), s.shots.begin(), s.shots.end());
            if (s.category != SessionCategory::practice)
                competition.push_back(s);
        }
        const struct {
            const char* name;
            std::function<QImage()> render;
        } parts[] = {
            {"heatmap", [&] { return AnalysisPdfService::renderHeatmap(shots, inLarge.event); }},
            {"shot overlay",
             [&] { return AnalysisPdfService::renderSessionOverlay(competition, inLarge.event); }},
            {"spread overlay",
             [&] { return AnalysisPdfService::renderSpreadOverlay(competition, inLarge.event); }},
            {"group-size trend",
             [&] { return AnalysisPdfService::renderGroupSizeTrend(inLarge.sessions); }},
        };
        for (const auto& part : parts) {
            QImage image;
            const double t = secondsOf([&] { image = part.render(); });
            std::printf("  of which %s: %.0f ms\n", part.name, t * 1e3);
            ok = ok && !image.isNull();
        }
    }

    // 3. Heatmap neighbour counts: one tight group of 60,000 shots against 6,000.
    const auto tight = [](int n) {
        std::mt19937 rng(3);
        std::normal_distribution<double> d(0, 1.2);
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(d(rng), d(rng));
        return p;
    };
    const int many = bench::workload(60000, 6000), fewShots = bench::workload(6000, 600);
    const auto manyShots = tight(many), someShots = tight(fewShots);
    const double tManyShots =
        secondsOf([&] { sink += HeatmapTargetPainter::alphas(manyShots).size(); });
    const double tSome = secondsOf([&] { sink += HeatmapTargetPainter::alphas(someShots).size(); });
    std::printf(
        "heatmap counts: %.1f ms for %d shots, %.1f ms for %d; per-shot ratio %.2f (target <= "
        "15)\n",
        tManyShots * 1e3, many, tSome * 1e3, fewShots, (tManyShots / many) / (tSome / fewShots));

    // 4. The full report of one 120-shot session of 12 series.
    History one(0);
    {
        std::mt19937 rng(5);
        Session s = makeSession(1, rng);
        Session second = makeSession(2, rng);
        for (auto& series : second.series) {
            series.index += 6;
            series.id += "b";
            series.sessionId = s.id;
            s.series.push_back(series);
        }
        s.matchType = MatchMode::match60;
        one.db->saveSessionOnce(s);
    }
    const auto inOne = reportInputs(*one.db);
    const double tOne =
        secondsOf([&] { report = AnalysisPdfService::buildFullReport(inOne, now); });
    ok = ok && !report.bytes.isEmpty();
    std::printf(
        "full report of one 120-shot session: %.0f ms, %d pages, %lld bytes (target <= 500 ms)\n",
        tOne * 1e3, report.pageCount, static_cast<long long>(report.bytes.size()));

    sqlite3_close(raw);
    return ok ? 0 : 1;
}
