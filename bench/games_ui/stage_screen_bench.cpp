// The DU Ruzezuredo stage screen from its creation to its first full paint (load, certificates
// strip, stage cards, grab of the whole window, offscreen) with N stored certificates, beside the
// store read alone (the same player's certificate rows read and parsed) in the same run on the
// same file. Figures are medians in milliseconds over the repetitions, for N/10 and N stored
// certificates, so that growth with N shows.
#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "games/kx_trainer_certificate.h"
#include "games/kx_trainer_service.h"
#include "games/ui/stage_screen.h"
#include "support/bench_smoke.h"
#include "ui/navigator.h"

using namespace korvex;
using Steady = std::chrono::steady_clock;

namespace {

// Floating-point milliseconds keep the fraction, so a read that takes less than a millisecond does
// not round to zero.
double millis(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes its own copy to sort, so the caller's samples keep their order. With 15 samples it returns
// index 7; with an even count, the upper of the two middle values. No samples gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Fills the half-open range from..to, so a later call can top up the store. With a total of 500,
// the first call adds 0 to 49 and the second 50 to 499.
void storeCertificates(DatabaseHelper& db, const Player& p, int from, int to) {
    for (int i = from; i < to; ++i) {
        // Certificates take the four stages in turn, each dated an hour after the one before:
        // number 5 gets stage index 1 and a time five hours past the start.
        const auto c = KXTrainerCertificate::stageCompletion(
            p.id, p.currentEventType(), kGameStages[static_cast<std::size_t>(i % 4)], 60, 60,
            std::chrono::minutes(40), 9.0, std::nullopt,
            DateTime::local(2024, 1, 1).add(std::chrono::hours(i)));
        db.insertKXTrainerCertificate(c.toMap());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A platform already named in the environment is kept. This must come before QApplication is
    // built, as it loads the platform plugin then.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int total = bench::workload(500, 20);
    const int reps = bench::workload(15, 1);
    QTemporaryDir dir;
    DatabaseHelper db(dir.filePath(QStringLiteral("bench.db")));
    DatabaseHelper::setInstance(&db);
    Player player;
    player.id = "bench";
    player.name = "Bench";
    player.age = 30;
    player.pin = "1234";
    player.eventType = EventType::airRifle10m;
    db.insertPlayer(player);
    KXTrainerService trainer(db);

    std::printf("%-28s %10s %14s %12s\n", "stored certificates", "read (ms)", "first paint (ms)",
                "ratio");
    int stored = 0;
    bool ok = true;
    for (const int n : {total / 10, total}) {
        storeCertificates(db, player, stored, n);
        stored = n;
        std::vector<double> reads, paints;
        for (int r = 0; r < reps; ++r) {
            // The baseline covers both the query and the parsing of each row.
            const auto t0 = Steady::now();
            const auto rows = db.getKXTrainerCertificates(player.id, "airRifle10m");
            std::vector<KXTrainerCertificate> parsed;
            parsed.reserve(rows.size());
            for (const auto& row : rows)
                parsed.push_back(KXTrainerCertificate::fromMap(row));
            reads.push_back(millis(Steady::now() - t0));
            if (static_cast<int>(parsed.size()) != n)
                ok = false;

            // A new window for each repetition makes the screen start from nothing. The window
            // owns the navigator as its central widget and deletes it at the end of the pass.
            QMainWindow window;
            auto* nav = new Navigator;
            window.setCentralWidget(nav);
            window.resize(1280, 800);
            window.show();
            // The clock starts once the empty window is shown, so creating the window is not
            // counted.
            const auto t1 = Steady::now();
            auto* screen = static_cast<GameStageScreen*>(nav->push([&] {
                return GameScreens(StageScreenServices{.trainer = &trainer, .navigator = nav})
                    .makeStageScreen(GameKind::kxTrainer, player);
            }));
            screen->load();
            QApplication::processEvents();
            // The grab renders the whole window into a pixmap, so painting is part of the time
            // even offscreen.
            const QPixmap picture = window.grab();
            paints.push_back(millis(Steady::now() - t1));
            // A screen holding fewer or more than n certificates would give a misleading time, so
            // it fails the run, though the remaining figures are still printed.
            if (picture.isNull() || static_cast<int>(screen->certificates().size()) != n)
                ok = false;
        }
        std::printf("%-28d %10.2f %14.2f %12.1fx\n", n, median(reads), median(paints),
                    median(reads) > 0 ? median(paints) / median(reads) : 0.0);
    }
    // The shared pointer is cleared while db still exists; db is destroyed when main returns.
    DatabaseHelper::setInstance(nullptr);
    if (!ok)
        std::fprintf(stderr, "a read or a paint did not show every stored certificate\n");
    return ok ? 0 : 1;
}
