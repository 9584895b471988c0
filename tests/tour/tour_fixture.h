#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/models/player.h"
#include "core/models/session.h"
#include "headband_simulator/headband_simulator.h"
#include "players/ui/player_screens.h"
#include "support/test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/target_emulator.h"
#include "ui/navigator.h"

namespace korvex {
class AppServices;
class AppRoot;
class AppErrorBoundary;
class HomeScreen;
}  // namespace korvex

namespace korvex::test {

// The whole program as main() builds it (its services, the error boundary, the application root
// and its navigator) over a home folder of its own, with the stand-in target and the simulated
// headband on loopback. Data is put in before start(); the tour then goes where a user goes.
class Tour {
public:
    Tour();
    ~Tour();
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    // Runs the start-up as the shown window does, and waits for its first page.
    void start();

    // Before start(): whether the safety guidelines were accepted on an earlier run.
    bool safetyAccepted = true;

    AppServices& services() { return *services_; }
    QWidget& window();
    Navigator& nav();
    // What the program builds its player screens with on this window.
    PlayerScreens screens();

    // A stored profile (PIN "1234", the Academy's tour seen, the hand question already answered
    // unless told).
    Player addPlayer(const std::string& name, EventType event, bool handAsked = true);
    // The same for a profile filled in beyond its name (club, coach, state, country...): its id,
    // PIN and the Academy's tour are set here.
    Player addPlayer(Player profile, bool handAsked = true);
    // Stores `session`; a finished one is completed as the program completes a match.
    void storeSession(const Session& session);
    // `player` as stored now: its figures count the finished sessions stored since.
    Player stored(const Player& player);

    // The top page once it is a T (within the deadline); nullptr otherwise.
    template <class T>
    T* top(int timeoutMs = 5000) {
        T* found = nullptr;
        waitUntil(
            [&] {
                found = qobject_cast<T*>(nav().top());
                return found != nullptr;
            },
            timeoutMs);
        drainEvents();
        return found;
    }
    // A visible widget under the window for which `check` holds, within the deadline (0: as
    // things stand); nullptr otherwise.
    QWidget* shownWhere(const std::function<bool(QWidget*)>& check, int timeoutMs = 5000);
    // A visible widget of type T under the window (T need not be a Q_OBJECT).
    template <class T>
    T* shown(int timeoutMs = 5000) {
        return dynamic_cast<T*>(
            shownWhere([](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; }, timeoutMs));
    }
    // The visible widget that inherits the class `kind` ("korvex::LicensePage"); nullptr when
    // none shows within the deadline.
    QWidget* shownKind(const char* kind, int timeoutMs = 5000);
    // The visible widget named `objectName` (a dialog window of its own, say).
    QWidget* shownNamed(const char* objectName, int timeoutMs = 5000);
    // The visible button under `root` (the window when null) whose text, without mnemonics and
    // surrounding blanks, is `text`.
    QAbstractButton* button(const QString& text, QWidget* root = nullptr, int timeoutMs = 5000);
    // Clicks it (fails the test when it is not there) and lets the program answer.
    void click(const QString& text, QWidget* root = nullptr);

    // The scoring screen of a new match of `mode` for `player`, opened from the match selector.
    HomeScreen* openScoring(const Player& player, MatchMode mode);
    // Links the scoring screen to the stand-in target, reporting the hardware model `model`
    // (1: 10 m air, 2: 25 m and 50 m, 3: 50 m rifle), and waits for its identity.
    void link(HomeScreen& home, int model = 1);
    // The target reports a hit; returns once the screen's match has filed it.
    void fire(HomeScreen& home, double x, double y);
    // One control line of the stand-in target ("relay SESSION_START lane=7", "identity lock=0",
    // "echo"), as typed at its console; fails the test when the line is refused.
    emulator::ControlReply control(const QString& line);

    emulator::TargetEmulator emu;
    headband_sim::HeadbandSimulator headband{{.name = "LumiBand-Tour", .seed = 7, .battery = 80,
                                              .autoFrames = false}};

private:
    QTemporaryDir home_;
    QByteArray previousHome_;
    QString previousOrganization_;
    std::unique_ptr<AppServices> services_;
    std::unique_ptr<AppErrorBoundary> window_;
    QPointer<AppRoot> root_;
    std::unique_ptr<emulator::ControlRunner> control_;
};

}  // namespace korvex::test
