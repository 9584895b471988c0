// Time from building a player screen to its first painted frame, for the sizes a busy range
// reaches: the player list with 200 players, and the session resume screen and the profile page
// of a player with 1,000 sessions. Each is compared with an empty page built and painted the
// same way in the same run (the bare cost of a window's first frame).
//
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/players/players_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/clock.h"
#include "database/database_helper.h"
#include "database/sql.h"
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

// Median of the runs, in milliseconds.
double firstPaintMs(Navigator& nav, const std::function<QWidget*()>& build, int runs = 7) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        QWidget* page = nav.push(build);
        QCoreApplication::processEvents();
        (void)nav.grab();
        times.push_back(timer.nsecsElapsed() / 1e6);
        nav.pop();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        (void)page;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    DatabaseHelper db(dir.path());
    db.setPinHashIterations(1);
    DatabaseHelper::setInstance(&db);
    for (int i = 0; i < 200; ++i) db.insertPlayer(benchPlayer(i));
    for (int i = 0; i < 1000; ++i) db.saveSessionOnce(benchSession(i));
    const Player heavy = *db.getPlayerById("p0");

    Navigator nav;
    nav.resize(1280, 800);
    nav.show();
    nav.push([] { return new QWidget; });
    PlayerScreens screens;
    screens.db = &db;
    screens.navigator = &nav;
    const QString ini = dir.filePath("settings.ini");
    screens.settings = [ini] { return SettingsService(ini, nullptr); };

    const double bare = firstPaintMs(nav, [] { return new QWidget; });
    const double list = firstPaintMs(nav, [&] { return new PlayerManagementScreen(screens); });
    const double resume = firstPaintMs(nav, [&] { return new SessionResumeScreen(screens, heavy, MatchMode::match60); });
    const double profile = firstPaintMs(nav, [&] { return new PlayerProfileScreen(screens, heavy); });
    auto timed = [](const std::function<void()>& work) {
        QElapsedTimer t;
        t.start();
        work();
        return t.nsecsElapsed() / 1e6;
    };
    const double readPlayers = timed([&] { (void)db.getAllPlayers(); });
    const double readResume = timed([&] { (void)db.getAllSessionsByMatchTypeWithRecovery("p0", MatchMode::match60); });
    const double readProfile = timed([&] { (void)db.getAllPlayerSessions("p0"); });
    std::printf("first paint, median of 7 (ms)\n");
    std::printf("  empty page (baseline)            %8.1f\n", bare);
    std::printf("  player list, 200 players         %8.1f\n", list);
    std::printf("  session resume, 1000 sessions    %8.1f\n", resume);
    std::printf("  player profile, 1000 sessions    %8.1f\n", profile);
    std::printf("of which the store's read (ms)\n");
    std::printf("  all players                      %8.1f\n", readPlayers);
    std::printf("  sessions of a mode, with repair  %8.1f\n", readResume);
    std::printf("  all sessions of the player       %8.1f\n", readProfile);
    DatabaseHelper::setInstance(nullptr);
    return 0;
}
