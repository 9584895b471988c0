// The analysis report of 1,000 sessions / 60,000 shots exported from the dashboard, with a 10 ms
// timer on the window's thread recording the longest gap between its ticks:
// - the report built the way the export button used to build it (inside the handler, on the
//   window's thread: the inline baseline, built and written exactly as before);
// - the report built from the dashboard's export path on a worker (click to file on disk).
// Targets: on the worker, the longest stall <= 50 ms and the total time <= 1.2x the inline
// build's. Figures are printed; the run fails only when its work fails.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QToolButton>

#include "platform/heap_reuse.h"
#include "analysis/bench_history.h"
#include "analysis/pdf/analysis_pdf_service.h"
#include "analysis/ui/analysis_dashboard_screen.h"
#include "core/clock.h"
#include "core/jobs/background_job.h"
#include "platform/file_dialogs.h"
#include "support/bench_smoke.h"

using namespace korvex;

namespace {

// The save dialog answers at once with a path in the bench's folder.
class AnswerAtOnce : public FileDialogs {
public:
    QString folder;
    QString lastPath;
    void saveFile(QWidget*, const FileDialogRequest& r,
                  std::function<void(std::optional<QString>)> done) override {
        lastPath = folder + QLatin1Char('/') + r.suggestedName;
        QFile::remove(lastPath);
        done(lastPath);
    }
    void openFiles(QWidget*, const FileDialogRequest&,
                   std::function<void(QStringList)> done) override {
        done({});
    }
    void pickFolder(QWidget*, const FileDialogRequest&,
                    std::function<void(std::optional<QString>)> done) override {
        done(std::nullopt);
    }
};

// The longest gap between ticks of a 10 ms timer on this thread while `work` runs, the longest
// stretch this thread's event loop spent busy without going back to wait (what our own work on
// this thread costs, whatever else the machine runs: a loaded machine widens the gaps, not the
// stretches), and the work's whole time. `work` starts what it runs and returns; `finished` says
// when that is done (the event loop runs until then).
struct Stall {
    double longest = 0;  // seconds between ticks
    double busy = 0;     // seconds of one busy stretch
    double total = 0;    // seconds
};
Stall measure(const std::function<void()>& work, const std::function<bool()>& finished) {
    Stall s;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 awake = -1;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        s.longest = std::max(s.longest, (now - last) / 1e9);
        last = now;
    });
    auto* dispatcher = QAbstractEventDispatcher::instance();
    const auto a = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake,
                                    [&] {
                                        if (awake < 0)
                                            awake = clock.nsecsElapsed();
                                    });
    const auto b = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (awake >= 0)
            s.busy = std::max(s.busy, (clock.nsecsElapsed() - awake) / 1e9);
        awake = -1;
    });
    timer.start();
    clock.start();
    work();
    s.busy = clock.nsecsElapsed() / 1e9;  // the handler's own stretch
    while (!finished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    s.total = clock.nsecsElapsed() / 1e9;
    // The gap the work may have ended inside of.
    s.longest = std::max(s.longest, (clock.nsecsElapsed() - last) / 1e9);
    QObject::disconnect(a);
    QObject::disconnect(b);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Player benchPlayer() {
    Player p;
    p.id = "p1";
    p.name = "Bench";
    p.eventType = EventType::airRifle10m;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    // As the program runs (its main does the same first).
    korvex::keepFreedMemoryForReuse();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("KORVEX_ASSETS_DIR").isEmpty())
        qputenv("KORVEX_ASSETS_DIR", KORVEX_SOURCE_ASSETS);
    QApplication app(argc, argv);
    const int sessions = bench::workload(1000, 20);
    const int rounds = bench::workload(3, 1);
    bool ok = true;

    bench::History history(sessions);
    QTemporaryDir out;
    auto dialogs = std::make_shared<AnswerAtOnce>();
    dialogs->folder = out.path();
    setFileDialogsOverride(dialogs);

    QWidget window;
    window.resize(1280, 800);
    AnalysisDashboardScreen::Services services;
    services.db = history.db.get();
    auto* screen =
        new AnalysisDashboardScreen(services, benchPlayer(), MatchTypeFilter::all, &window);
    screen->resize(window.size());
    window.show();
    while (screen->isLoading())
        QApplication::processEvents();
    if (screen->data().sessions.empty() || !screen->data().summary) {
        std::fprintf(stderr, "failed: dashboard load\n");
        return 1;
    }

    const auto written = [&] {
        QFile f(dialogs->lastPath);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
    };
    std::vector<double> inlineTotal, inlineStall, workerTotal, workerStall, workerBusy;
    for (int r = 0; r < rounds; ++r) {
        // Inline: the handler's build, dialog and write, as the button ran them before.
        dialogs->lastPath.clear();
        const Stall a = measure(
            [&] {
                const auto& d = screen->data();
                const AnalysisReportInputs in = AnalysisPdfService::inputsFromDashboard(
                    screen->player(), d.sessions, *d.summary, d.rings, d.clock, d.fatigue,
                    d.notable, screen->useDecimalScoring());
                const BuiltReport report =
                    AnalysisPdfService::buildFullReport(in, Clock::nowLocal());
                FileDialogRequest request;
                request.suggestedName = report.suggestedName;
                dialogs->saveFile(&window, request, [&](std::optional<QString> path) {
                    ok = ok && path && writeFileAtomically(*path, report.bytes).isEmpty();
                });
            },
            [] { return true; });
        ok = ok && written();
        inlineTotal.push_back(a.total);
        inlineStall.push_back(a.longest);

        // Worker: the dashboard's own export button, click to the file on disk.
        dialogs->lastPath.clear();
        const Stall b = measure([&] { screen->exportButton()->click(); },
                                [] { return BackgroundJob::runningCount() == 0; });
        ok = ok && written();
        workerTotal.push_back(b.total);
        workerStall.push_back(b.longest);
        workerBusy.push_back(b.busy);
    }
    setFileDialogsOverride(nullptr);

    const double it = median(inlineTotal), is = median(inlineStall);
    const double wt = median(workerTotal), ws = median(workerStall);
    std::printf("analysis report, %d sessions, inline in the handler: total %.0f ms, longest "
                "stall %.0f ms\n",
                sessions, it * 1e3, is * 1e3);
    std::printf("analysis report, %d sessions, dashboard export on a worker: total %.0f ms "
                "(%.2fx inline, target <= 1.2), longest stall %.1f ms (target <= 50), longest "
                "busy stretch of the window's thread %.1f ms\n",
                sessions, wt * 1e3, wt / it, ws * 1e3, median(workerBusy) * 1e3);
    if (!ok)
        std::fprintf(stderr, "failed: a report was not written\n");
    return ok ? 0 : 1;
}
