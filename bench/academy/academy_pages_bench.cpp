// The Revi Va result of a big tier and the tour's figures over big data, each beside a bare
// baseline in the same run:
//  1. a tier of 3,000 athletes (and one of 750): RankMeService::calculateRanking of the shooter's
//     match plus the first paint of its result page offscreen (built, shown and grabbed), beside
//     a bare std::sort of the same totals. The page's time per athlete must not grow more than
//     1.5x from 750 to 3,000 athletes: the table draws only the rows in view.
//  2. AcademyTourService::fetchLiveStats (and computeStats on the calling thread) over the
//     26 data files at --scale 4, beside a bare read and nlohmann::json::parse of the same files.
// KORVEX_BENCH_SMOKE set: tiers of 150 and 600, data at scale 1, one repetition, no judgement.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "academy/academy_tour_service.h"
#include "academy/asset_text.h"
#include "academy/rank_me_service.h"
#include "academy/ui/competition_result_pages.h"
#include "competition_data_bench.h"
#include "core/assets_dir.h"
#include "core/logging/app_logger.h"
#include "support/bench_smoke.h"
#include "ui/app_fonts.h"

using namespace korvex;

namespace {

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The best of `reps` runs of `body`, in milliseconds.
double best(int reps, const std::function<void()>& body) {
    double out = 1e300;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        out = std::min(out, ms(t));
    }
    return out;
}

// A tier of `size` air rifle athletes with spread totals (ties included), the same for a size on
// every run.
std::vector<DifficultyAthlete> tierOf(int size) {
    std::mt19937 rng(20260315);
    std::uniform_int_distribution<int> tenths(6050, 6350);
    std::uniform_int_distribution<int> inner(20, 60);
    std::vector<DifficultyAthlete> out;
    out.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        DifficultyAthlete a;
        a.name = "Athlete Number " + std::to_string(i + 1);
        a.nation = "N" + std::to_string(i % 50);
        a.totalNumeric = tenths(rng) / 10.0;
        a.innerTens = inner(rng);
        a.total = qualificationTotalText(a.totalNumeric, a.innerTens, false);
        const int s = static_cast<int>(a.totalNumeric / 6);
        a.series = {s, s + 1, s - 1, s, s + 1, s};
        out.push_back(std::move(a));
    }
    return out;
}

struct PageFigures {
    int athletes = 0;
    double rankingMs = 0;  // calculateRanking alone
    double pageMs = 0;     // calculateRanking, the page built, shown and grabbed
    double bareMs = 0;     // the same totals copied and sorted
    int fieldSize = 0;
};

PageFigures measurePage(int athletes, int reps) {
    const std::vector<DifficultyAthlete> tier = tierOf(athletes);
    RankMeService service;
    PageFigures f;
    f.athletes = athletes;
    if (!service.startSession(tier, "Elite", "ARM", "10m Air Rifle"))
        return f;
    const std::vector<double> series = {104.2, 105.1, 103.9, 104.6, 105.3, 105.3};
    const double userTotal = 628.4;
    auto rank = [&] {
        return service.calculateRanking(EventType::airRifle10m, 47, "Ana Kovac", "SLO", series,
                                        userTotal);
    };
    f.rankingMs = best(reps, [&] { f.fieldSize = rank().fieldSize; });

    f.pageMs = 1e300;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        {
            RankMeResultPage page(rank(), [] {});
            page.resize(1280, 800);
            page.show();
            const QPixmap picture = page.grab();
            f.pageMs = std::min(f.pageMs, ms(t));
            if (picture.isNull())
                f.pageMs = 1e300;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Enough sorts for a measurable time; the figure is per sort.
    std::vector<double> totals;
    for (const DifficultyAthlete& a : tier)
        totals.push_back(a.totalNumeric);
    totals.push_back(userTotal);
    const int sorts = bench::workload(200, 1);
    volatile double sink = 0;
    f.bareMs = best(reps,
                    [&] {
                        for (int i = 0; i < sorts; ++i) {
                            std::vector<double> copy = totals;
                            std::sort(copy.begin(), copy.end(), std::greater<>());
                            sink = sink + copy.front();
                        }
                    }) /
               sorts;
    return f;
}

// The 26 files the tour counts.
QStringList tourFiles() {
    QStringList files = {"10m_championship_sim.json", "difficulty_levels.json"};
    for (const char* code : {"APM", "APW", "ARM", "ARW"}) {
        files << QStringLiteral("10m_finals_%1.json").arg(QLatin1String(code));
        for (const char* level : {"beginner", "amateur", "pro", "elite", "champion"})
            files << QStringLiteral("10m_shadow_%1_%2.json")
                         .arg(QLatin1String(code), QLatin1String(level));
    }
    return files;
}

struct StatsFigures {
    double fetchMs = 0;    // fetchLiveStats until its callback, on a fresh service
    double computeMs = 0;  // computeStats on this thread
    double bareMs = 0;
    qint64 bytes = 0;
    bool counted = false;  // the figures were counted, not the fallback
};

StatsFigures measureStats(const QString& dir, int reps) {
    StatsFigures f;
    const QStringList files = tourFiles();
    f.bareMs = best(reps, [&] { bench::bareReadAndParse(dir, files, &f.bytes); });
    AcademyStats stats;
    f.fetchMs = best(reps, [&] {
        asset_text::clearCache();
        AcademyTourService service;
        bool done = false;
        service.fetchLiveStats([&](const AcademyStats& s) {
            stats = s;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    });
    f.counted = stats != AcademyStats::fallback() && stats.totalOpponents > 0;
    f.computeMs = best(reps, [&] {
        asset_text::clearCache();
        stats = academy_tour::computeStats();
    });
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray shippedAssets = qEnvironmentVariableIsEmpty(kAssetsDirVariable)
                                         ? QByteArray(KORVEX_SOURCE_DIR "/assets")
                                         : qgetenv(kAssetsDirVariable);
    qputenv(kAssetsDirVariable, shippedAssets);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir tmp;
    AppLogger::setDocumentsFolder(tmp.filePath(QStringLiteral("documents")));
    const bool smoke = bench::smoke();
    const int reps = bench::workload(5, 1);
    bool ok = true;

    // 1. The Revi Va result page.
    AppFonts::ensureLoaded();
    const PageFigures small = measurePage(bench::workload(750, 150), reps);
    const PageFigures big = measurePage(bench::workload(3000, 600), reps);
    std::printf("%-14s %9s %12s %12s %8s %12s %9s %14s\n", "Revi Va tier", "athletes",
                "bare sort ms", "ranking ms", "x bare", "page ms", "x bare", "page us/athl");
    for (const PageFigures* f : {&small, &big}) {
        const double bare = std::max(f->bareMs, 1e-6);
        std::printf("%-14s %9d %12.4f %12.3f %8.1f %12.2f %9.0f %14.3f\n", "", f->athletes,
                    f->bareMs, f->rankingMs, f->rankingMs / bare, f->pageMs, f->pageMs / bare,
                    f->pageMs * 1000 / f->athletes);
    }
    if (small.fieldSize != small.athletes + 1 || big.fieldSize != big.athletes + 1) {
        std::printf("FAIL: the ranking did not hold the tier and the shooter\n");
        return 1;
    }
    const double growth = (big.pageMs / big.athletes) / (small.pageMs / small.athletes);
    std::printf("page time per athlete, %d vs %d athletes: x%.2f\n", big.athletes, small.athletes,
                growth);
    if (!smoke && growth > 1.5) {
        std::printf("FAIL: the page's time per athlete grows with the size of the tier\n");
        ok = false;
    }

    // 2. The tour's figures over big data.
    const int scale = bench::workload(4, 1);
    const QString data = tmp.path() + "/data";
    if (!bench::generateCompetitionData(data + "/competitions", scale)) {
        std::printf("the data could not be generated\n");
        return smoke ? 0 : 1;
    }
    qputenv(kAssetsDirVariable, data.toUtf8());
    const StatsFigures stats = measureStats(data, reps);
    std::printf("data at scale %d: %.1f MiB in 26 files\n", scale, stats.bytes / 1048576.0);
    std::printf(
        "fetchLiveStats             %9.1f ms   bare read + json::parse %9.1f ms   (x%.2f)\n",
        stats.fetchMs, stats.bareMs, stats.fetchMs / stats.bareMs);
    std::printf(
        "computeStats (this thread) %9.1f ms   bare read + json::parse %9.1f ms   (x%.2f)\n",
        stats.computeMs, stats.bareMs, stats.computeMs / stats.bareMs);
    qputenv(kAssetsDirVariable, shippedAssets);
    if (!stats.counted) {
        std::printf("FAIL: fetchLiveStats gave the fallback figures\n");
        return 1;
    }
    AppLogger::waitForIdle();
    if (smoke)
        return 0;
    std::printf(ok ? "PASS\n" : "FAIL\n");
    return ok ? 0 : 1;
}
