// One shot through the scoring screen of a training game, on the offscreen platform: the shot
// handed to the match, filed, judged by the game's hooks, and painted on the target page, the
// grid's row, the shot card (the game's block) and the game's panel. Each game beside the same
// screen without a game in the same run: a practice match and a plain 60-shot match, the bare
// baselines. Figures are medians in microseconds over shots 1-10 and 51-60, so that a cost that
// grows with the shots already taken shows as a later figure well above the first.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/logging/app_logger.h"
#include "core/match_config.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "games/ui/game_panel.h"
#include "games/ui/game_views.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "home/ui/series_grid.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "match/announcement_service.h"
#include "platform/speech_engine.h"
#include "support/bench_smoke.h"

using namespace korvex;
using Steady = std::chrono::steady_clock;

namespace {

struct SilentEngine : SpeechEngine {
    void setLanguage(const std::string&) override {}
    void setPitch(double) override {}
    void setRate(double) override {}
    void setVolume(double) override {}
    std::vector<SpeechVoice> voices() override { return {}; }
    void setVoice(const SpeechVoice&) override {}
    int speak(const std::string&) override { return 1; }
    void stop() override {}
};

// When each watched widget, and any row of the series grid, last painted.
struct PaintWatch : QObject {
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    std::map<QObject*, Steady::time_point> last;
    std::set<QObject*> watched;
    Steady::time_point lastRow{};
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint)
            return false;
        if (watched.count(o))
            last[o] = Steady::now();
        else if (qobject_cast<SeriesGridRow*>(o))
            lastRow = Steady::now();
        return false;
    }
    void watch(QObject* w) {
        if (!w)
            return;
        watched.insert(w);
        last[w] = {};
    }
    bool paintedAfter(QObject* w, Steady::time_point t) const {
        auto it = last.find(w);
        return it != last.end() && it->second > t;
    }
};

// Runs the event loop, idle between events, for a while.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Small, tight shots near the centre: every DU Ruzezuredo shot passes and the ZA Zevore group
// stays within its limit, so each game runs to the last shot.
Shot shotAt(int i) {
    const double a = i * 2.39996, r = 0.05 + (i % 7) * 0.03;
    const double x = r * std::cos(a), y = r * std::sin(a);
    const double decimal = 10.9 - std::hypot(x, y);
    return Shot{.x = x,
                .y = y,
                .score = static_cast<int>(decimal),
                .decimalScore = std::round(decimal * 10) / 10,
                .timestamp = Clock::nowLocal()};
}

struct Figures {
    double first = 0, last = 0;
    bool ok = true;
};

struct Services {
    DatabaseHelper* db;
    AnnouncementService* announcer;
    KXTrainerService* trainer;
    KXSpreadService* spread;
    CatchMeService* catchMe;
    GameDialogs* dialogs;
    QString ini;
};

Figures run(const Services& sv, MatchMode mode, const Player& player, int shots) {
    const bool game = mode == MatchMode::kxSpread || mode == MatchMode::kxAcademy;
    MatchConfig config = MatchConfig::fromMode(mode, player);
    config.includePrepTime = false;
    config.includeSightingTime = false;
    config.totalShots = shots;
    HomeScreenServices s;
    s.database = sv.db;
    s.announcer = sv.announcer;
    const QString ini = sv.ini;
    s.settings = [ini] { return SettingsService(ini, nullptr); };
    s.startConnection = false;
    s.modeChangeStepMs = 0;
    HomeGameHooks* hooks = nullptr;
    Steady::time_point judged{};
    if (game) {
        s.makeGameHooks = [&](std::function<MatchSession*()> match) {
            auto made = std::make_unique<HomeGameHooks>(
                HomeGameHooks::Services{.trainer = sv.trainer,
                                        .spread = sv.spread,
                                        .catchMe = sv.catchMe,
                                        .dialogs = sv.dialogs,
                                        .random = [] { return 0.5; }},
                std::move(match));
            hooks = made.get();
            QObject::connect(hooks, &HomeGameHooks::changed, [&judged] { judged = Steady::now(); });
            return std::unique_ptr<GameHooks>(std::move(made));
        };
        s.makeGameViews = [&](GameHooks& h) {
            return std::unique_ptr<HomeGameViews>(std::make_unique<GameViews>(
                static_cast<HomeGameHooks&>(h), sv.catchMe, sv.trainer));
        };
    }
    HomeScreen screen(config, std::nullopt, std::move(s));
    screen.resize(1280, 800);
    screen.show();
    settle(300);
    screen.finishAnimations();

    PaintWatch paints;
    paints.watch(screen.shotCard());
    paints.watch(screen.targetDisplay()->faceView());
    // The game's own figure: DU Ruzezuredo's panel, or ZA Zevore's live group, which stands in
    // the header's total column.
    QObject* panel = screen.findChild<GamePanel*>(QStringLiteral("gamePanel"));
    if (game && !panel)
        panel = screen.findChild<ScoringHeader*>();
    if (game)
        paints.watch(panel);

    Figures f;
    std::vector<double> us;
    for (int i = 0; i < shots; ++i) {
        const int before = screen.session().matchShotCount();
        const auto t0 = Steady::now();
        screen.session().handleShot(shotAt(i));
        auto done = [&] {
            if (screen.session().matchShotCount() <= before || paints.lastRow <= t0 ||
                !paints.paintedAfter(screen.targetDisplay()->faceView(), t0))
                return false;
            if (!game)
                return paints.paintedAfter(screen.shotCard(), t0);
            // The game's verdict on this shot, then the card and panel that show it.
            return judged > t0 && paints.paintedAfter(screen.shotCard(), judged) &&
                   paints.paintedAfter(panel, judged) && screen.shotCard()->texts().gameScore;
        };
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!done()) {
            f.ok = false;
            break;
        }
        Steady::time_point end = paints.lastRow;
        for (const auto& [w, t] : paints.last)
            end = std::max(end, t);
        us.push_back(std::chrono::duration<double, std::micro>(end - t0).count());
        // This shot's saves and timers settle before the next one.
        settle(15);
    }
    if (static_cast<int>(us.size()) != shots)
        f.ok = false;
    const auto ten = static_cast<std::ptrdiff_t>(std::min<std::size_t>(10, us.size()));
    f.first = median(std::vector<double>(us.begin(), us.begin() + ten));
    f.last = median(std::vector<double>(us.end() - ten, us.end()));
    screen.session().dispose();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    AppLogger::setDocumentsFolder(dir.filePath(QStringLiteral("documents")));
    ThemeService theme(dir.filePath(QStringLiteral("theme.ini")));
    ThemeService::setInstance(&theme);
    DatabaseHelper db(dir.filePath(QStringLiteral("bench.db")));
    DatabaseHelper::setInstance(&db);
    SilentEngine engine;
    AnnouncementService announcer(engine);
    KXTrainerService trainer(db);
    KXSpreadService spread(db);
    CatchMeService catchMe(db);
    LoggingGameDialogs dialogs;
    const Services sv{&db,
                      &announcer,
                      &trainer,
                      &spread,
                      &catchMe,
                      &dialogs,
                      dir.filePath(QStringLiteral("settings.ini"))};
    const int shots = bench::workload(60, 12);

    struct Case {
        const char* name;
        MatchMode mode;
    };
    const Case cases[] = {{"practice (bare)", MatchMode::practice},
                          {"60-shot match (bare)", MatchMode::match60},
                          {"ZA Zevore", MatchMode::kxSpread},
                          {"DU Ruzezuredo", MatchMode::kxAcademy}};
    std::printf("per shot, median us: shots 1-10 and %d-%d\n", shots - 9, shots);
    std::printf("%-22s %12s %12s %10s %12s\n", "screen", "first 10", "last 10", "growth",
                "vs practice");
    bool ok = true;
    double practice = 0;
    int n = 0;
    for (const Case& c : cases) {
        // A fresh player per run: each game starts at its first stage.
        Player player;
        player.id = "bench-" + std::to_string(n++);
        player.name = "Bench";
        player.age = 30;
        player.pin = "1234";
        player.eventType = EventType::airRifle10m;
        db.insertPlayer(player);
        const Figures f = run(sv, c.mode, player, shots);
        if (!f.ok) {
            std::fprintf(stderr, "%s: a shot was not filed, judged or painted\n", c.name);
            ok = false;
        }
        const double both = (f.first + f.last) / 2;
        if (c.mode == MatchMode::practice)
            practice = both;
        std::printf("%-22s %12.0f %12.0f %9.2fx %11.2fx\n", c.name, f.first, f.last,
                    f.first > 0 ? f.last / f.first : 0.0, practice > 0 ? both / practice : 0.0);
    }
    DatabaseHelper::setInstance(nullptr);
    ThemeService::setInstance(nullptr);
    AppLogger::waitForIdle();
    return ok ? 0 : 1;
}
