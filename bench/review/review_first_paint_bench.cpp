// The match report's first paint, offscreen: a stored session opened as the program opens it from
// a list of sessions (the review screens of the composition, over a real SQLite file, with the
// coach on the Overview), from the tap to the end of the event-loop turn that paints the first
// page. A stored 60-shot match beside a stored 600-shot practice (60 series, 33 pages): the report
// builds only what it shows first, so the long session should open about as quickly as the short
// one. ReviewFirstPaintRatio opens the two in turn and reports ratio = 600-shot / 60-shot over
// the medians; the target is ratio <= 1.5. Figures are printed, never judged: the run fails only
// when a report does not open or paint.
//
// Run by hand: QT_QPA_PLATFORM=offscreen ./review_first_paint_bench
//
// Wall times on a busy machine wander; instruction counts do not. Under callgrind (built where
// valgrind's header is installed) each opening counts only its tap-to-paint span, in a file of
// its own whose "Trigger" line names the size:
//   valgrind --tool=callgrind --collect-atstart=no ./review_first_paint_bench --benchmark_filter=Ratio
// writes callgrind.out.<pid>.1, .2, ... alternating 60 and 600 shots; the first pair pays the
// process's cold start, so compare a later pair with `callgrind_annotate --inclusive=yes`.
// Outside valgrind the marks do nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "coach/baseline_repository.h"
#include "coach/rag_service.h"
#include "coach/ui/veyra_review_coach.h"
#include "coach/veyra_service.h"
#include "database/database_helper.h"
#include "players/screen_hooks.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "support/google_bench_main.h"
#include "ui/navigator.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KORVEX_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define KORVEX_CALLGRIND_DUMP(label) CALLGRIND_DUMP_STATS_AT(label)
#else
#define KORVEX_CALLGRIND_TOGGLE()
#define KORVEX_CALLGRIND_DUMP(label)
#endif

using namespace korvex;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kShortShots = 60;
constexpr int kLongShots = 600;

// A session of `series` series of ten shots on a slow spiral, totals summed from the shots.
Session storedSession(const std::string& id, MatchMode mode, int series) {
    const DateTime start = DateTime::local(2025, 3, 5, 9, 0);
    Session s{.id = id,
              .playerId = "bench-player",
              .matchType = mode,
              .targetType = TargetType::airRifle,
              .status = "complete",
              .startTime = start};
    s.eventType = EventType::airRifle10m;
    int n = 0;
    for (int i = 0; i < series; ++i) {
        Series one{.id = id + "-s" + std::to_string(i), .sessionId = id, .index = i};
        for (int k = 0; k < 10; ++k, ++n) {
            const double decimal = 9.0 + (n * 7 % 19) / 10.0;
            const double a = n * 0.7;
            Shot shot{.x = std::cos(a) * (10.9 - decimal) * 2,
                      .y = std::sin(a) * (10.9 - decimal) * 2,
                      .score = static_cast<int>(decimal),
                      .decimalScore = decimal,
                      .isInnerTen = decimal >= 10.3,
                      .timestamp = start.add(std::chrono::seconds(60 + 40 * n))};
            shot.shotIndex = k;
            one.totalScore += shot.score;
            one.decimalTotalScore += decimal;
            one.shots.push_back(shot);
        }
        s.totalScore += one.totalScore;
        s.totalDecimalScore += one.decimalTotalScore;
        s.series.push_back(one);
    }
    s.elapsedTime = std::chrono::seconds(40 * n + 60);
    return s;
}

// Notes the first paint of a page of the report's pager: the window paints as a whole, so the
// event-loop turn that brings it ends with the page on the screen.
class PagePaintWatch : public QObject {
public:
    PagePaintWatch() { qApp->installEventFilter(this); }
    ~PagePaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
                if (w->parentWidget() && w->parentWidget()->objectName() == "reviewPager") {
                    painted = true;
                    break;
                }
            }
        }
        return false;
    }
};

// The program's pieces a report is opened with: the database with the two stored sessions, the
// coach, a window with the page the report is opened from.
struct Bench {
    Bench() : db(dir.path()), rag(db), veyra(baselines), screens(nav, &db) {
        db.setPinHashIterations(1);
        player = Player{.id = "bench-player",
                        .name = "Bench Shooter",
                        .age = 30,
                        .pin = "1234",
                        .eventType = EventType::airRifle10m};
        db.insertPlayer(player);
        db.saveSessionOnce(storedSession("short", MatchMode::match60, kShortShots / 10));
        db.saveSessionOnce(storedSession("long", MatchMode::practice, kLongShots / 10));
        veyra.initialize();
        screens.setCoachFactory([this]() -> std::shared_ptr<ReviewCoach> {
            return std::make_shared<coach::VeyraReviewCoach>(veyra, rag);
        });
        nav.resize(1280, 800);
        nav.push([] { return new QWidget; });  // the list the report is opened from
        nav.show();
        QApplication::processEvents();
    }

    // The session list's "View Details": the list holds the session and the player already.
    SessionReviewRequest request(const std::string& id) {
        return SessionReviewRequest{*db.getSessionById(id), db.getPlayerById(player.id), true,
                                    EventType::airRifle10m, id == "short" ? 60 : 999};
    }

    // Milliseconds from the tap to the end of the first page's paint; negative when the report
    // did not open or paint.
    double openOnce(const SessionReviewRequest& r, int expectedPages) {
        PagePaintWatch watch;
        KORVEX_CALLGRIND_TOGGLE();
        const auto start = SteadyClock::now();
        QWidget* page = nav.push([&] { return screens.makeSessionReview(r); });
        QElapsedTimer deadline;
        deadline.start();
        int turns = 0;
        while (!watch.painted && deadline.elapsed() < 10000) {
            QApplication::processEvents();
            // A platform that has not painted the window by itself is made to.
            if (!watch.painted && ++turns > 100)
                nav.repaint();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        KORVEX_CALLGRIND_TOGGLE();
        KORVEX_CALLGRIND_DUMP(r.session.id == "short" ? "first paint, 60 shots"
                                                      : "first paint, 600 shots");
        auto* screen = qobject_cast<SessionReviewScreen*>(page);
        const bool ok = watch.painted && screen && screen->totalPages() == expectedPages;
        nav.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return ok ? ms : -1;
    }

    QTemporaryDir dir;
    DatabaseHelper db;
    Player player;
    coach::BaselineRepository baselines;
    coach::RagService rag;
    coach::VeyraService veyra;
    Navigator nav;
    ReviewScreens screens;
};

// Made on first use, after the application; gone before it.
std::unique_ptr<Bench> fixtureHolder;
Bench& fixture() {
    if (!fixtureHolder)
        fixtureHolder = std::make_unique<Bench>();
    return *fixtureHolder;
}

int pagesOf(int shots) {
    return shots == kShortShots ? 6 : kLongShots / 20 + 3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One size: each iteration opens the report to its first paint.
void BM_ReviewFirstPaint(benchmark::State& state) {
    const int shots = static_cast<int>(state.range(0));
    const SessionReviewRequest r = fixture().request(shots == kShortShots ? "short" : "long");
    for (auto _ : state) {
        const double ms = fixture().openOnce(r, pagesOf(shots));
        if (ms < 0) {
            state.SkipWithError("the report did not open or paint its first page");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["pages"] = pagesOf(shots);
}
BENCHMARK(BM_ReviewFirstPaint)
    ->Arg(kShortShots)
    ->Arg(kLongShots)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Both sizes in turn, so that both see the same machine: the medians and their ratio.
void BM_ReviewFirstPaintRatio(benchmark::State& state) {
    const SessionReviewRequest shortReview = fixture().request("short");
    const SessionReviewRequest longReview = fixture().request("long");
    std::vector<double> shortMs, longMs;
    for (auto _ : state) {
        const double a = fixture().openOnce(shortReview, pagesOf(kShortShots));
        const double b = fixture().openOnce(longReview, pagesOf(kLongShots));
        if (a < 0 || b < 0) {
            state.SkipWithError("a report did not open or paint its first page");
            return;
        }
        shortMs.push_back(a);
        longMs.push_back(b);
        state.SetIterationTime((a + b) / 1000.0);
    }
    const double s = median(shortMs), l = median(longMs);
    state.counters["first_paint_60_ms"] = s;
    state.counters["first_paint_600_ms"] = l;
    state.counters["ratio"] = s > 0 ? l / s : 0;
    state.counters["target_ratio"] = 1.5;
}
BENCHMARK(BM_ReviewFirstPaintRatio)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::workload<benchmark::IterationCount>(15, 1));

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fonts and the coach's baselines come from the source tree's data folder unless told.
    if (qEnvironmentVariableIsEmpty("KORVEX_ASSETS_DIR"))
        qputenv("KORVEX_ASSETS_DIR", KORVEX_SOURCE_ASSETS);
    QApplication app(argc, argv);
    // The review's and the coach's debug lines would drown the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    const int code = korvex::bench::runGoogleBenchmarks(argc, argv);
    fixtureHolder.reset();
    return code;
}
