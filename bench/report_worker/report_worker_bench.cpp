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

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QToolButton>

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

// The longest gap between ticks of a 10 ms timer on this thread while `work` runs, and the
// work's whole time. `work` returns once it has started what it runs; `finished` says when that
// is done (the event loop runs until then).
struct Stall {
    double longest = 0;  // seconds
    double total = 0;    // seconds
};
Stall measure(const std::function<void()>& work, const std::function<bool()>& finished) {
    Stall s;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        s.longest = std::max(s.longest, (now - last) / 1e9);
        if (qEnvironmentVariableIsSet("TRACE_GAPS") && now - last > 30000000)
            std::printf("  gap %.0f ms ending at %.0f ms\n", (now - last) / 1e6, now / 1e6);
        last = now;
    });
    timer.start();
    clock.start();
    work();
    if (qEnvironmentVariableIsSet("TRACE_GAPS"))
        std::printf("  started by %.0f ms\n", clock.nsecsElapsed() / 1e6);
    while (!finished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    s.total = clock.nsecsElapsed() / 1e9;
    // The gap the work may have ended inside of.
    s.longest = std::max(s.longest, (clock.nsecsElapsed() - last) / 1e9);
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
    std::vector<double> inlineTotal, inlineStall, workerTotal, workerStall;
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
    }
    setFileDialogsOverride(nullptr);

    const double it = median(inlineTotal), is = median(inlineStall);
    const double wt = median(workerTotal), ws = median(workerStall);
    std::printf("analysis report, %d sessions, inline in the handler: total %.0f ms, longest "
                "stall %.0f ms\n",
                sessions, it * 1e3, is * 1e3);
    std::printf("analysis report, %d sessions, dashboard export on a worker: total %.0f ms "
                "(%.2fx inline, target <= 1.2), longest stall %.1f ms (target <= 50)\n",
                sessions, wt * 1e3, wt / it, ws * 1e3);
    if (!ok)
        std::fprintf(stderr, "failed: a report was not written\n");
    return ok ? 0 : 1;
}
