// What the analysis dashboard's screen costs on a long history, offscreen, against the bare
// sqlite3 read of the rows and columns it shows (the C API, statements prepared once, one read
// transaction, into plain records) in the same run:
// - from creating the dashboard to the end of the first paint of its loaded state at 1,000
//   sessions / 60,000 shots: target <= 1.5x the bare read; and per session at 100 and 1,000
//   sessions: within 1.2x;
// - the store's read alone, shaped (what the dashboard reads) and whole (every session with all
//   its columns, as the dashboard read before), beside the same bare read;
// - opening Shot Placement (60,000 shots on the heat map) to its first paint, and opening the
//   show-all sheet to its first paint, reported;
// - the peak resident memory of a process that opens the dashboard over the 1,000 sessions
//   (this program run again with --peak-memory <folder>): target <= 200 MB.
// Figures are printed; the run fails only when its work fails.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <functional>
#include <vector>

#include <QApplication>
#include <QProcess>
#include <QPushButton>

#include "platform/heap_reuse.h"
#include "analysis/ui/analysis_dashboard_screen.h"
#include "analysis/ui/dashboard_widgets.h"
#include "analysis/ui/session_list.h"
#include "bench_history.h"
#include "support/bench_smoke.h"
#include "support/peak_memory.h"

using namespace korvex;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Wall-clock seconds of `work`; its processor seconds are added to `cpu` when given (on a
// shared, loaded machine they show the work without the waits for a core).
double secondsOf(const std::function<void()>& work, double* cpu = nullptr) {
    const std::clock_t cpuStart = std::clock();
    const auto start = SteadyClock::now();
    work();
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    if (cpu)
        *cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return wall;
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

struct Figures {
    double open = 0;       // creation to the first paint of the loaded state
    double openCpu = 0;    // its processor time
    double placement = 0;  // Shot Placement opened to its first paint
    double sheet = 0;      // the show-all sheet opened to its first paint
    bool ok = true;
};

// Notes the first paint of the dashboard's loaded page (its scrolling column, made once the
// history is in). The window paints as a whole, so the event loop's turn that brings it ends
// with the page on the screen.
class LoadedPaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
                if (w->objectName() == QLatin1String("dashboardScroll")) {
                    painted = true;
                    break;
                }
            }
        }
        return false;
    }
};

// One dashboard in a window of its own, measured from its creation to the end of the first
// paint of its loaded page (the paint the window makes itself, as on the screen: a grab() after
// it would paint everything a second time).
Figures measure(DatabaseHelper& db) {
    Figures f;
    QWidget window;
    window.resize(1280, 800);
    AnalysisDashboardScreen* screen = nullptr;
    LoadedPaintWatch watch;
    qApp->installEventFilter(&watch);
    f.open = secondsOf([&] {
        AnalysisDashboardScreen::Services s;
        s.db = &db;
        screen = new AnalysisDashboardScreen(s, benchPlayer(), MatchTypeFilter::all, &window);
        screen->resize(window.size());
        window.show();
        int turnsSinceLoaded = 0;
        while (screen->isLoading() || !watch.painted) {
            QApplication::processEvents();
            // A platform that has not painted the window by itself is made to.
            if (!screen->isLoading() && !watch.painted && ++turnsSinceLoaded > 100)
                window.repaint();
        }
    }, &f.openCpu);
    qApp->removeEventFilter(&watch);
    const auto check = [&f](bool good, const char* what) {
        if (!good)
            std::fprintf(stderr, "failed: %s\n", what);
        f.ok = f.ok && good;
    };
    check(!screen->data().sessions.empty() && screen->errorText() == std::nullopt, "load");
    CollapsibleSection* placement = screen->section(DashboardSection::shotPlacement);
    check(placement != nullptr, "Shot Placement section");
    if (!placement)
        return f;
    f.placement = secondsOf([&] {
        placement->toggle();
        placement->advanceAnimation(CollapsibleSection::kDurationMs);
        QApplication::processEvents();
        // The whole section, as scrolling through it shows it.
        placement->grab();
    });
    const auto* heatmap = placement->findChild<ChartView*>();
    check(heatmap && heatmap->paintCount() > 0, "heat map painted");
    f.sheet = secondsOf([&] {
        screen->showAllSessions();
        QApplication::processEvents();
        window.grab();
    });
    check(window.findChild<SessionListView*>("allSessionsList") != nullptr, "show-all sheet");
    return f;
}

}  // namespace

// The child run: opens the dashboard over the history in `folder`, paints it and prints its
// peak resident memory in kB.
int peakMemoryRun(const QString& folder) {
    DatabaseHelper db(folder);
    QWidget window;
    window.resize(1280, 800);
    AnalysisDashboardScreen::Services s;
    s.db = &db;
    auto* screen = new AnalysisDashboardScreen(s, benchPlayer(), MatchTypeFilter::all, &window);
    screen->resize(window.size());
    window.show();
    while (screen->isLoading())
        QApplication::processEvents();
    window.grab();
    if (screen->data().sessions.empty())
        return 1;
    std::printf("%lld\n", static_cast<long long>(bench::peakResidentKb()));
    return 0;
}

int main(int argc, char** argv) {
    // As the program runs (its main does the same first).
    korvex::keepFreedMemoryForReuse();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The fonts come from the source tree's data folder unless told otherwise.
    if (qgetenv("KORVEX_ASSETS_DIR").isEmpty())
        qputenv("KORVEX_ASSETS_DIR", KORVEX_SOURCE_ASSETS);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--peak-memory") {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return peakMemoryRun(QString::fromLocal8Bit(argv[2]));
    }
    const int large = bench::workload(1000, 30);
    const int small = bench::workload(100, 21);
    const int rounds = bench::workload(7, 1);
    bool ok = true;

    bench::History big(large);
    bench::History few(small);
    sqlite3* rawBig = nullptr;
    sqlite3* rawFew = nullptr;
    sqlite3_open_v2((big.dir.path() + "/korvex.db").toUtf8().constData(), &rawBig,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2((few.dir.path() + "/korvex.db").toUtf8().constData(), &rawFew,
                    SQLITE_OPEN_READONLY, nullptr);
    bench::BareDashboardRead bareFew(rawFew), bareBig(rawBig);
    if (!bareFew.ready() || !bareBig.ready()) {
        std::fprintf(stderr, "failed: the bare read's statements: %s\n", sqlite3_errmsg(rawBig));
        return 1;
    }

    // Every figure of a round is taken in turn, so that a busy moment of the shared machine falls
    // on all of them alike.
    std::vector<double> open[2], placement[2], sheet[2], bare[2], shaped[2], whole[2];
    std::vector<double> openCpu[2], bareCpu[2], shapedCpu[2], wholeCpu[2];
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int h = 0; h < 2; ++h) {
            DatabaseHelper& db = *(h == 0 ? few : big).db;
            const Figures f = measure(db);
            ok = ok && f.ok;
            open[h].push_back(f.open);
            openCpu[h].push_back(f.openCpu);
            placement[h].push_back(f.placement);
            sheet[h].push_back(f.sheet);
            double cpu = 0;
            bare[h].push_back(secondsOf([&] { sink += (h == 0 ? bareFew : bareBig).read("p1").size(); }, &cpu));
            bareCpu[h].push_back(cpu);
            shaped[h].push_back(secondsOf([&] { sink += db.getPlayerHistory("p1").size(); }, &cpu));
            shapedCpu[h].push_back(cpu);
            whole[h].push_back(secondsOf([&] { sink += db.getAllPlayerSessions("p1").size(); }, &cpu));
            wholeCpu[h].push_back(cpu);
        }
    }
    const int counts[2] = {small, large};
    std::printf("bare sqlite3 read of the shown columns: %.1f ms at %d sessions, %.1f ms at %d\n",
                median(bare[0]) * 1e3, small, median(bare[1]) * 1e3, large);
    std::printf("store's read at %d sessions: shaped %.1f ms (%.2fx bare), whole %.1f ms (%.2fx bare)\n", large,
                median(shaped[1]) * 1e3, median(shaped[1]) / median(bare[1]), median(whole[1]) * 1e3,
                median(whole[1]) / median(bare[1]));
    std::printf("processor time at %d sessions: bare %.1f ms, shaped %.1f ms (%.2fx), whole %.1f ms (%.2fx), "
                "dashboard to first loaded paint %.1f ms (%.2fx bare; target <= 1.5); at %d: dashboard %.1f ms, "
                "per-session ratio %.2f (target <= 1.2)\n",
                large, median(bareCpu[1]) * 1e3, median(shapedCpu[1]) * 1e3,
                median(shapedCpu[1]) / median(bareCpu[1]), median(wholeCpu[1]) * 1e3,
                median(wholeCpu[1]) / median(bareCpu[1]), median(openCpu[1]) * 1e3,
                median(openCpu[1]) / median(bareCpu[1]), small, median(openCpu[0]) * 1e3,
                (median(openCpu[1]) / large) / (median(openCpu[0]) / small));
    const struct {
        const char* name;        std::vector<double>* figures;
    } rows[] = {{"dashboard to first loaded paint", open},
                {"Shot Placement to first paint", placement},
                {"show-all sheet to first paint", sheet}};
    for (const auto& row : rows) {
        const double a = median(row.figures[0]), b = median(row.figures[1]);
        std::printf(
            "%s: %.1f ms at %d sessions (%.3f ms each), %.1f ms at %d (%.3f ms each); per-session "
            "ratio %.2f%s\n",
            row.name, a * 1e3, counts[0], a * 1e3 / counts[0], b * 1e3, counts[1],
            b * 1e3 / counts[1], (b / counts[1]) / (a / counts[0]),
            row.figures == open ? " (target <= 1.2)" : "");
    }
    std::printf("dashboard to first loaded paint at %d sessions: %.1f ms, %.2fx the bare read (target <= "
                "1.5)\n",
                large, median(open[1]) * 1e3, median(open[1]) / median(bare[1]));

    // Peak memory, in a process of its own that holds nothing but the dashboard and its data.
    big.db->close();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-memory"), big.dir.path()});
    const bool ran = child.waitForFinished(600000) && child.exitStatus() == QProcess::NormalExit &&
                     child.exitCode() == 0;
    const long long peakKb = ran ? child.readAllStandardOutput().trimmed().toLongLong() : 0;
    if (!ran || peakKb <= 0) {
        std::fprintf(stderr, "failed: the peak-memory run\n");
        ok = false;
    } else {
        std::printf("peak resident memory with the dashboard open on %d sessions: %.1f MB (target <= 200)\n",
                    large, static_cast<double>(peakKb) / 1024.0);
    }
    sqlite3_close(rawBig);
    sqlite3_close(rawFew);
    ok = ok && sink > 0;
    return ok ? 0 : 1;
}
