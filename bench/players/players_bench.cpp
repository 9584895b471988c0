// Time from building a player screen to its first painted frame, at 100 and at 1,000 rows: the
// player list with that many players, and the session resume screen and the profile page of a
// player with that many sessions. Each is set beside a bare QListView over the same rows, read
// from the store by the same call and painted the same way in the same run.
//
// What is judged: each screen within 2x of its bare list (both include the store's read of the
// rows), and the screen's own part (its time less the store's read, measured the same way in
// the same repetition) at 1,000 rows within 1.5x of that at 100 rows: only the rows on screen
// may cost.
//
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/players/players_bench
// KORVEX_BENCH_SMOKE=1: small sizes, one repetition, no figures judged; fails only when a screen
// does not paint its rows.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "support/bench_smoke.h"
#include "core/clock.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "players/resume_formats.h"
#include "players/ui/player_list_screen.h"
#include "players/ui/player_profile_screen.h"
#include "players/ui/session_resume_screen.h"
#include "ui/navigator.h"

using namespace korvex;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

Player benchPlayer(int i) {
    Player p{.id = "p" + std::to_string(i), .name = "Shooter " + std::to_string(i), .age = 20, .isAirPistol = true,
             .pin = "1234", .eventType = EventType::airPistol10m, .dob = DateTime::local(2004, 1, 1),
             .mobile = "0123456789", .email = "a@b.org", .club = "C", .state = "S", .country = "K"};
    return p;
}

Session benchSession(int i) {
    Session s{.id = "s" + std::to_string(i), .playerId = "p0", .matchType = MatchMode::match60,
              .startTime = DateTime::local(2024, 1, 1).add(std::chrono::hours(i))};
    s.status = i % 3 == 0 ? "in_progress" : "complete";
    s.shotsRemaining = i % 3 == 0 ? 30 : 0;
    for (int k = 0; k < 6; ++k) {
        Series series{.id = s.id + "-" + std::to_string(k), .sessionId = s.id, .index = k};
        for (int j = 0; j < 10; ++j) series.shots.push_back(Shot{.score = 9, .decimalScore = 9.5, .shotIndex = k * 10 + j});
        s.series.push_back(series);
    }
    return s;
}

struct Run {
    double total = 0;  // build to first frame, the store's read included
    double read = 0;   // the store's read of the same rows, in the same repetition
    double own() const { return std::max(0.0, total - read); }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One build to its first frame, with the store's read of the same rows timed just before it (so
// the store's page cache is as warm for it as for the page).
struct Sample {
    double total, read;
};
Sample paintOnce(Navigator& nav, const std::function<void()>& read,
                 const std::function<QWidget*()>& build) {
    QElapsedTimer timer;
    timer.start();
    read();
    const double readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    nav.push(build);
    QCoreApplication::processEvents();
    (void)nav.grab();
    const double totalMs = timer.nsecsElapsed() / 1e6;
    nav.pop();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {totalMs, readMs};
}

// A bare list: one line per row, nothing else.
QWidget* bareList(const QStringList& lines) {
    auto* view = new QListView;
    auto* model = new QStringListModel(lines, view);
    view->setModel(model);
    view->setUniformItemSizes(true);
    return view;
}

// Whether the frame shows painted rows: the screen's list exists, holds rows and its area of the
// frame is not one flat colour.
bool paintedRows(QWidget* page, const char* viewName) {
    auto* view = page->findChild<QListView*>(QString::fromLatin1(viewName));
    if (!view || !view->isVisible() || !view->model() || view->model()->rowCount() == 0)
        return false;
    const QImage image = view->viewport()->grab().toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

struct Figures {
    int rows = 0;
    Run bare[3], screen[3];
};

const char* const kNames[3] = {"player list", "session resume", "player profile"};

}  // namespace

// One store of `rows` players and as many sessions of the first player, with the three reads,
// bare lists and screens over it.
struct Env {
    explicit Env(int rows, Navigator& nav) : rows(rows), db(dir.path()) {
        db.setPinHashIterations(1);
        for (int i = 0; i < rows; ++i)
            db.insertPlayer(benchPlayer(i));
        for (int i = 0; i < rows; ++i)
            db.saveSessionOnce(benchSession(i));
        heavy = *db.getPlayerById("p0");
        screens.db = &db;
        screens.navigator = &nav;
        const QString ini = dir.filePath("settings.ini");
        screens.settings = [ini] { return SettingsService(ini, nullptr); };
    }
    std::function<void()> read(int k) {
        switch (k) {
            case 0:
                return [this] { players = db.getAllPlayers(); };
            case 1:
                return [this] {
                    sessions = db.getAllSessionsByMatchTypeWithRecovery("p0", MatchMode::match60);
                };
            default:
                return [this] { sessions = db.getAllPlayerSessions("p0"); };
        }
    }
    std::function<QWidget*()> bare(int k) {
        return [this, k] {
            QStringList lines;
            if (k == 0)
                for (const Player& p : db.getAllPlayers())
                    lines << QString::fromStdString(p.name);
            else {
                const std::optional<Player> owner = db.getPlayerById("p0");
                for (const Session& s :
                     k == 1 ? db.getAllSessionsByMatchTypeWithRecovery("p0", MatchMode::match60)
                            : db.getAllPlayerSessions("p0"))
                    lines << QString::fromStdString(resume_formats::formatScore(s, owner));
            }
            return bareList(lines);
        };
    }
    std::function<QWidget*()> screen(int k) {
        return [this, k]() -> QWidget* {
            if (k == 0)
                return new PlayerManagementScreen(screens);
            if (k == 1)
                return new SessionResumeScreen(screens, heavy, MatchMode::match60);
            return new PlayerProfileScreen(screens, heavy);
        };
    }

    int rows;
    QTemporaryDir dir;
    DatabaseHelper db;
    Player heavy;
    PlayerScreens screens;
    std::vector<Player> players;
    std::vector<Session> sessions;
};

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    const bool smoke = korvex::bench::smoke();
    const std::vector<int> sizes = smoke ? std::vector<int>{10} : std::vector<int>{100, 1000};
    const int reps = smoke ? 1 : 31;

    Navigator nav;
    nav.resize(1280, 800);
    nav.show();
    nav.push([] { return new QWidget; });

    std::vector<std::unique_ptr<Env>> envs;
    for (int n : sizes)
        envs.push_back(std::make_unique<Env>(n, nav));
    const char* const views[3] = {"playerCards", "inProgressCards", "profileSessions"};

    // Every size and both pages of a kind are built in turn within each repetition, so that a busy
    // moment of the (shared) machine falls on all of them alike. The first round only warms fonts,
    // styles and the store's cache.
    std::vector<double> reads[2][3][2], owns[2][3][2];  // [size][kind][bare, screen]
    for (int r = -1; r < reps; ++r)
        for (int k = 0; k < 3; ++k)
            for (size_t e = 0; e < envs.size(); ++e) {
                Env& env = *envs[e];
                DatabaseHelper::setInstance(&env.db);
                for (int which = 0; which < 2; ++which) {
                    const Sample s =
                        paintOnce(nav, env.read(k), which == 0 ? env.bare(k) : env.screen(k));
                    if (r < 0)
                        continue;
                    reads[e][k][which].push_back(s.read);
                    owns[e][k][which].push_back(std::max(0.0, s.total - s.read));
                }
            }

    std::vector<Figures> all;
    bool painted = true;
    for (size_t e = 0; e < envs.size(); ++e) {
        Env& env = *envs[e];
        DatabaseHelper::setInstance(&env.db);
        Figures f;
        f.rows = env.rows;
        for (int k = 0; k < 3; ++k) {
            Run* runs[2] = {&f.bare[k], &f.screen[k]};
            // The own part is the median of the per-repetition differences, not a difference of
            // medians.
            for (int which = 0; which < 2; ++which) {
                runs[which]->read = median(reads[e][k][which]);
                runs[which]->total = runs[which]->read + median(owns[e][k][which]);
            }
            // One more build, kept on screen, to see that it painted its rows.
            QWidget* page = nav.push(env.screen(k));
            QCoreApplication::processEvents();
            (void)nav.grab();
            if (!paintedRows(page, views[k])) {
                std::fprintf(stderr, "%s with %d rows: no row was painted\n", kNames[k], env.rows);
                painted = false;
            }
            nav.pop();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        all.push_back(f);
    }
    DatabaseHelper::setInstance(nullptr);
    std::printf("first paint, median of %d (ms): total = store's read + the page's own part\n",
                reps);
    std::printf("  %-16s %6s %10s %10s %10s %10s\n", "screen", "rows", "read", "bare", "screen",
                "own part");
    for (const Figures& f : all)
        for (int k = 0; k < 3; ++k)
            std::printf("  %-16s %6d %10.1f %10.1f %10.1f %10.1f\n", kNames[k], f.rows,
                        f.screen[k].read, f.bare[k].total, f.screen[k].total, f.screen[k].own());
    if (!painted)
        return 1;
    if (smoke)
        return 0;

    bool ok = true;
    const Figures& small = all.front();
    const Figures& large = all.back();
    for (int k = 0; k < 3; ++k) {
        for (const Figures* f : {&small, &large}) {
            const double ratio = f->screen[k].total / f->bare[k].total;
            const bool pass = ratio <= 2.0;
            ok = ok && pass;
            std::printf("%s  %s, %d rows: %.2fx the bare list (at most 2x)\n",
                        pass ? "ok  " : "FAIL", kNames[k], f->rows, ratio);
        }
        // Below a millisecond the part is noise; it is judged from there up.
        const double growth =
            std::max(large.screen[k].own(), 1.0) / std::max(small.screen[k].own(), 1.0);
        const bool pass = growth <= 1.5;
        ok = ok && pass;
        std::printf("%s  %s: own part at %d rows %.2fx that at %d rows (at most 1.5x)\n",
                    pass ? "ok  " : "FAIL", kNames[k], large.rows, growth, small.rows);
    }
    return ok ? 0 : 1;
}
