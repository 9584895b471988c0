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
#include "bench_history.h"
#include "support/bench_smoke.h"

using namespace korvex;
using Clock_ = std::chrono::steady_clock;
using bench::bareRead;
using bench::History;
using bench::makeSession;

namespace {

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock_::now();
    work();
    return std::chrono::duration<double>(Clock_::now() - start).count();
}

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
