#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <memory>

#include "core/clock.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "device_home/home_test_support.h"
#include "home/ui/home_screen.h"
#include "match/announcement_service.h"
#include "match/event_flows.h"
#include "match/fake_speech_engine.h"
#include "match/finals_controller.h"
#include "platform/haptics.h"

namespace korvex::test {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w) {
        if (!w)
            return;
        w->installEventFilter(this);
        counts[w] = 0;
    }
    // The widget and everything inside it.
    void watchTree(QWidget* w) {
        watch(w);
        for (QWidget* c : w->findChildren<QWidget*>())
            watch(c);
    }
    int of(QWidget* w) const {
        auto it = counts.find(w);
        return it == counts.end() ? 0 : it->second;
    }
    int ofTree(QWidget* w) const {
        int n = of(w);
        for (QWidget* c : w->findChildren<QWidget*>())
            n += of(c);
        return n;
    }
    void reset() {
        for (auto& [w, n] : counts)
            n = 0;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++counts[static_cast<QWidget*>(o)];
        return false;
    }
    std::map<QWidget*, int> counts;
};

// Runs a final's commands by their handlers until the next shot counts: the sighting by the
// screen's skip, then LOAD, "Start" and the breaks. False when no fire command comes.
inline bool runFinalsToFire(HomeScreen& home) {
    FinalsController& c = dynamic_cast<FinalsFlow&>(home.session().flow()).controller();
    for (int guard = 0; guard < 5000; ++guard) {
        const FinalsState& s = c.state();
        const bool firing = s.isFireCommand ||
                            (s.currentPhase == FinalsPhase::firstStage && c.shotsInCurrentSeries() > 0);
        if (!s.isBreak && !s.isLoadCommand && firing &&
            (s.currentPhase == FinalsPhase::firstStage || s.currentPhase == FinalsPhase::secondStage))
            return true;
        if (s.currentPhase == FinalsPhase::sighting)
            home.finalsSkipButton()->click();
        else if (c.isCommandPending())
            c.onCommandDelay();
        else
            c.onTick();
        drainEvents();
    }
    return false;
}

inline Player screenPlayer() {
    Player p;
    p.id = "player-1";
    p.name = "Asha";
    p.age = 19;
    p.pin = "1234";
    p.eventType = EventType::airRifle10m;
    return p;
}

// A scoring screen over a temporary database, the fake speech engine and a stand-in target on
// loopback; the link starts only when the test connects it.
class HomeScreenFixture : public ::testing::Test, public HomeConnectionFixture {
public:
    HomeScreenFixture() {
        db = std::make_unique<DatabaseHelper>(QString::fromStdString(folder.path("db")));
        DatabaseHelper::setInstance(db.get());
        db->insertPlayer(screenPlayer());
        theme = std::make_unique<ThemeService>(QString::fromStdString(folder.path("theme.ini")));
        ThemeService::setInstance(theme.get());
    }
    ~HomeScreenFixture() override {
        if (screen && host)
            screen->setParent(nullptr);  // the fixture owns the screen, not the host
        screen.reset();
        DatabaseHelper::setInstance(nullptr);
        ThemeService::setInstance(nullptr);
    }

    HomeScreen& open(MatchConfig config, std::optional<Session> stored = std::nullopt,
                     QSize size = {1280, 800}) {
        HomeScreenServices s;
        s.database = db.get();
        s.announcer = &announcer;
        const std::string ini = iniPath();
        FakeCredentialStore* keys = &keyring;
        s.settings = [ini, keys] { return SettingsService(QString::fromStdString(ini), keys); };
        LinkServices services;
        services.detection = &detection;
        options.services = services;
        s.connectionOptions = options;
        s.startConnection = false;
        s.modeChangeStepMs = 0;
        s.openReview = [this](const ReviewRequest& r) { reviews.push_back(r); };
        s.quit = [this] { ++quits; };
        s.finalsDisplay = finalsDisplay;
        s.skipFinalsPhase = skipFinals;
        if (hapticsForNextScreen)
            s.haptics = hapticsForNextScreen;
        if (adjustServices)
            adjustServices(s);
        screen = std::make_unique<HomeScreen>(std::move(config), std::move(stored), std::move(s));
        if (host) {
            // Shown inside the host's layout, as the program shows it in its themed page.
            host->layout()->addWidget(screen.get());
            host->resize(size);
            host->show();
        } else {
            screen->resize(size);
            screen->show();
        }
        drainEvents();
        if (finishAnimationsOnOpen)
            screen->finishAnimations();
        return *screen;
    }

    // Connects the screen's link to the stand-in target.
    void connect() {
        screen->connection().dropdownActions().connectTo("127.0.0.1", emu.port());
        ASSERT_TRUE(waitUntil([&] { return screen->connection().isConnected(); }));
        drainEvents();
    }

    // Fires one shot from the stand-in target and waits until the screen shows it.
    void fire(double x, double y) {
        const int before = filedCount();
        emu.send(QByteArray::fromStdString(R"({"x":)" + std::to_string(x) + R"(,"y":)" +
                                           std::to_string(y) + "}"));
        ASSERT_TRUE(waitUntil([&] { return filedCount() > before; }));
        drainEvents();
        screen->finishAnimations();
    }
    // A ten handed straight to the session's intake (as the link hands shots over), filed.
    void fileTen() {
        const int before = filedCount();
        Shot shot;
        shot.x = 1.0;
        shot.y = 1.0;
        shot.score = 10;
        shot.decimalScore = 10.2;
        shot.timestamp = Clock::nowLocal();
        screen->session().handleShot(shot);
        ASSERT_TRUE(waitUntil([&] { return filedCount() > before; }));
        drainEvents();
    }
    int filedCount() const {
        int n = 0;
        for (const Series& s : screen->session().series())
            n += static_cast<int>(s.shots.size() + s.sightingShots.size());
        return n;
    }

    FakeClock clock{DateTime::local(2024, 5, 17, 10)};
    ScopedClock scopedClock{clock};
    std::unique_ptr<DatabaseHelper> db;
    std::unique_ptr<ThemeService> theme;
    FakeSpeechEngine engine;
    AnnouncementService announcer{engine};
    std::unique_ptr<HomeScreen> screen;
    std::vector<ReviewRequest> reviews;
    int quits = 0;
    std::function<std::optional<home_texts::FinalsDisplay>()> finalsDisplay;
    std::function<void()> skipFinals;
    // Changes the services before the screen is built (device controls and the like).
    std::function<void(HomeScreenServices&)> adjustServices;
    Haptics* hapticsForNextScreen = nullptr;
    // A window with a layout that the screen is shown in; none: the screen is its own window.
    // It must outlive the fixture's screen.
    QWidget* host = nullptr;
    // Off: the screen's animations are left to the test (finishRunningAnimations).
    bool finishAnimationsOnOpen = true;
};

}  // namespace korvex::test
