// What "All" in the session comparison costs over a long history, offscreen: one player's
// sessions (60 shots each) stored in a temp database and loaded as the dashboard loads them, then
// a fresh comparison in a 1280 x 800 window, "All" clicked, until the window has painted the
// selection (what is on screen of checklist, table, overlay and legend), and until the whole view
// is painted off screen (all shots, all legend entries). Against a bare baseline in the same run: a
// QPainter drawing one disc per scored shot of the same sessions on an image of the window's
// size (the least any overlay of those shots costs). Figures at 100 and 1,000 sessions; the cost
// per session at 1,000 should stay within 1.5x of that at 100. Figures are printed; the run fails
// only when its work fails.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>

#include "analysis/analysis_service.h"
#include "analysis/ui/session_comparison_view.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "support/bench_smoke.h"

using namespace korvex;
using Clock_ = std::chrono::steady_clock;

namespace {

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock_::now();
    work();
    return std::chrono::duration<double>(Clock_::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Session makeSession(int n, std::mt19937& rng) {
    std::normal_distribution<double> spread(0, 3.0);
    const DateTime start = DateTime::local(2020, 1, 1).add(std::chrono::hours(12 * n));
    Session s{.id = "s" + std::to_string(n),
              .playerId = "p1",
              .matchType = MatchMode::match60,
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
                     .shotIndex = i});
            series.totalScore += series.shots.back().score;
            series.decimalTotalScore += series.shots.back().decimalScore;
        }
        s.totalScore += series.totalScore;
        s.totalDecimalScore += series.decimalTotalScore;
        s.series.push_back(series);
    }
    return s;
}

// The player's sessions as the dashboard holds them after loading.
std::vector<SessionDataPoint> storedHistory(int sessions) {
    QTemporaryDir dir;
    DatabaseHelper db(dir.path());
    sql::execute(db.database(),
                 "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES (?, ?, ?, ?, ?)",
                 {"p1", "Bench", "2020-01-01T00:00:00.000", "2020-01-01T00:00:00.000", "x"});
    std::mt19937 rng(17);
    for (int n = 0; n < sessions; ++n)
        db.saveSessionOnce(makeSession(n, rng));
    return AnalysisService(db).loadPlayerSessions("p1", TimeFilter::allTime);
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

struct Measured {
    double seconds = 0;
    bool painted = false;
};

// A fresh comparison shown in its window; "All" clicked; the window painted (what is on screen)
// or, with `whole`, the whole view painted off screen (every overlay shot, every legend entry).
Measured allToFirstPaint(const std::vector<SessionDataPoint>& points, bool whole = false) {
    QScrollArea window;
    window.setWidgetResizable(true);
    auto* view = new SessionComparisonView(points, EventType::airRifle10m, true, {});
    window.setWidget(view);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    view->table()->installEventFilter(&counter);
    QAbstractButton* all = view->quickButton(QStringLiteral("All"));
    Measured m;
    m.seconds = secondsOf([&] {
        all->click();
        QCoreApplication::processEvents();  // the layout the selection asked for
        if (whole)
            m.painted = !view->grab().isNull();
        else
            window.repaint();
    });
    m.painted = (whole ? m.painted : counter.paints > 0) &&
                view->comparison().selectedRows().size() == view->comparison().eligible().size();
    return m;
}

// The bare baseline: one disc per scored shot on an image of the window's size.
double bareDiscs(const std::vector<SessionDataPoint>& points) {
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    return secondsOf([&] {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(37, 99, 235, 140));
        for (const auto& s : points)
            for (const auto& shot : s.shots)
                if (shot.score > 0)
                    p.drawEllipse(QPointF(640 + shot.x * 10, 400 + shot.y * 10), 6, 6);
    });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("KORVEX_ASSETS_DIR").isEmpty())
        qputenv("KORVEX_ASSETS_DIR", KORVEX_SOURCE_ASSETS);
    QApplication app(argc, argv);
    const int large = bench::workload(1000, 20);
    const int small = bench::workload(100, 5);
    const int rounds = bench::workload(5, 1);
    bool ok = true;

    const auto pointsLarge = storedHistory(large);
    const auto pointsSmall = storedHistory(small);
    ok = ok && static_cast<int>(pointsLarge.size()) == large &&
         static_cast<int>(pointsSmall.size()) == small;

    std::vector<double> viewLarge, viewSmall, wholeLarge, wholeSmall, bareLarge, bareSmall;
    allToFirstPaint(pointsSmall);  // fonts, styles and the face's picture made once
    for (int r = 0; r < rounds; ++r) {
        const Measured l = allToFirstPaint(pointsLarge);
        const Measured s = allToFirstPaint(pointsSmall);
        ok = ok && l.painted && s.painted;
        viewLarge.push_back(l.seconds);
        viewSmall.push_back(s.seconds);
        const Measured wl = allToFirstPaint(pointsLarge, true);
        const Measured ws = allToFirstPaint(pointsSmall, true);
        ok = ok && wl.painted && ws.painted;
        wholeLarge.push_back(wl.seconds);
        wholeSmall.push_back(ws.seconds);
        bareLarge.push_back(bareDiscs(pointsLarge));
        bareSmall.push_back(bareDiscs(pointsSmall));
    }
    const double vl = median(viewLarge), vs = median(viewSmall);
    const double bl = median(bareLarge), bs = median(bareSmall);
    std::printf("\"All\" to first paint, %d sessions: %.1f ms; bare discs: %.1f ms (ratio %.1f)\n",
                large, vl * 1e3, bl * 1e3, vl / bl);
    std::printf("\"All\" to first paint, %d sessions: %.1f ms; bare discs: %.1f ms (ratio %.1f)\n",
                small, vs * 1e3, bs * 1e3, vs / bs);
    const double perLarge = vl / large, perSmall = vs / small;
    std::printf("per session: %.3f ms at %d, %.3f ms at %d; ratio %.2f (target <= 1.5)\n",
                perSmall * 1e3, small, perLarge * 1e3, large, perLarge / perSmall);
    const double wl = median(wholeLarge), ws = median(wholeSmall);
    std::printf(
        "whole view painted after \"All\": %.1f ms at %d, %.1f ms at %d; per session "
        "%.3f ms and %.3f ms, ratio %.2f (target <= 1.5)\n",
        wl * 1e3, large, ws * 1e3, small, wl * 1e3 / large, ws * 1e3 / small,
        (wl / large) / (ws / small));
    return ok ? 0 : 1;
}
