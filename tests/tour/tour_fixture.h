#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/models/player.h"
#include "core/models/session.h"
#include "headband_simulator/headband_simulator.h"
#include "players/ui/player_screens.h"
#include "support/test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/target_emulator.h"
#include "ui/navigator.h"

class QListView;

namespace korvex {
class AppServices;
class AppRoot;
class AppErrorBoundary;
class HomeScreen;
class MatchSelectorScreen;
class SessionResumeScreen;
class TargetDisplay;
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
    // Taps it as a user does (fails the test when it is not there or cannot be tapped) and lets
    // the program answer.
    void click(const QString& text, QWidget* root = nullptr);

    // ---- Taps on the program's own controls ---------------------------------------------------
    // A user reaches each place through the controls in front of them; these fail the test, with
    // the control's name, when the control is not there, hidden, disabled or covered, so a place
    // the program offers no way to is found out.

    // The visible control under `root` (every shown window when null) that is called `name`:
    // its object name, its tooltip, its accessible name or, for a button, its text (an icon
    // button's text is its glyph). Null when none shows within the deadline.
    QWidget* control(const QString& name, QWidget* root = nullptr, int timeoutMs = 5000);
    // Why a tap at `at` in `w` would not reach `w` as things stand ("" when it would): not shown,
    // disabled, outside its window, or another widget or window over that point.
    std::string untappable(QWidget* w, QPoint at);
    // Taps `w` at `at` (its middle when not given), scrolled into view first as a user scrolls
    // a page to a control; fails the test naming `what` when the tap would not reach it.
    bool tap(QWidget* w, const QString& what, std::optional<QPoint> at = {});
    // The control `name` (see control()) tapped; fails the test when there is none to tap.
    bool tap(const QString& name, QWidget* root = nullptr);
    // `w` pressed and held until `held` holds (the program's own long-press timer has run),
    // then let go; fails the test naming `what` when it is not there to press or never answers.
    bool longPress(QWidget* w, const QString& what, const std::function<bool()>& held);
    // The entry `entry` of the menu that a tap on `opener` opens, tapped; fails the test naming
    // `what` when the menu does not open or has no such entry to tap.
    bool chooseFromMenu(QWidget* opener, const QString& what, const QString& entry);
    // `text` typed into the field called `name`; fails the test when it is not there.
    bool type(const QString& name, const QString& text, QWidget* root = nullptr);
    // The row of `view` whose `role` holds `id`, scrolled into view; -1 (and a failure) when
    // the list has no such row within the deadline.
    int rowWithId(QListView* view, int role, const std::string& id);
    // A tap on the painted part `part` (a CardPart) of the card in row `row` of `view`.
    bool tapCard(QListView* view, int row, int part, const QString& what);

    // ---- The user's ways in, from the program's first page ------------------------------------
    // The player list's card of `player` tapped and the PIN answered (and the hand question,
    // when it is asked): the match selector the list leads to.
    MatchSelectorScreen* selectPlayer(const Player& player);
    // The match selector of `player`, with the mode card of `mode` tapped.
    MatchSelectorScreen* chooseMode(const Player& player, MatchMode mode);

    // The scoring screen of a new match of `mode` for `player`: from the player list, the
    // player's card, the mode's card and "Start Match".
    HomeScreen* openScoring(const Player& player, MatchMode mode);
    // Links the scoring screen to the stand-in target, reporting the hardware model `model`
    // (1: 10 m air, 2: 25 m and 50 m, 3: 50 m rifle), and waits for its identity.
    void link(HomeScreen& home, int model = 1);
    // The target reports a hit `shotPaceSeconds` after the last one on the program's clock (a
    // match clock that runs has ticked those seconds; a final's commands keep their own time);
    // returns once the screen's match has filed it.
    void fire(HomeScreen& home, double x, double y);
    int shotPaceSeconds = 30;
    // Every shot the scoring screen's match has filed, sighting shots included.
    static int filedShots(HomeScreen& home);
    // A 25 m series started as the shooter starts it (the strip's Start, or after a stage the
    // stage dialog's, then the start dialog's), the stand-in range's red seconds ticked until
    // the match sees green; false when a step fails. The range must be on and the screen linked.
    bool startRange25Series(HomeScreen& home);
    // Links the scoring screen to the simulated headband as a user does (its toolbar control,
    // the scan dialog, the headband found) and waits until it streams. Frames then come only
    // from headband.tick().
    bool linkHeadband(HomeScreen& home);
    // The page a mode of the Academy opens (academy_modes::kSpread, ...), from the hub of
    // `player`; nullptr when none opened.
    QWidget* openAcademyMode(const Player& player, const std::string& key);
    // A training game of the Academy (academy_modes::kSpread, ...) begun from the beginner card
    // of `player`'s stage screen: the scoring screen linked and in its match phase; nullptr when
    // a step fails.
    HomeScreen* openGame(const Player& player, const std::string& key);
    // Darir Ed's opening as the shooter sees it, quickened: the opponent's head start played
    // (its timers' steps run at once), then the "Challenge Set!" START tapped; false when a step
    // fails. The screen must be a Darir Ed match in its match phase (openGame).
    bool takeOverCatchMe(HomeScreen& home);
    // One control line of the stand-in target ("relay SESSION_START lane=7", "identity lock=0",
    // "echo"), as typed at its console; fails the test when the line is refused.
    emulator::ControlReply emulatorControl(const QString& line);

    // The program's clock: it moves only when the tour moves it (a shooter's pace between shots,
    // a long press), so what a screen shows of time is the same on every run.
    FakeClock clock{SystemClock().now()};

private:
    ScopedClock clockInForce_{clock};

public:
    emulator::TargetEmulator emu;
    headband_sim::HeadbandSimulator headband{{.name = "LumiBand-Tour", .seed = 7, .battery = 80,
                                              .autoFrames = false}};

private:
    QTemporaryDir home_;
    QByteArray previousHome_;
    QString previousPreferences_;
    QByteArray previousFirmwareDir_;
    QString previousOrganization_;
    std::unique_ptr<AppServices> services_;
    std::unique_ptr<AppErrorBoundary> window_;
    QPointer<AppRoot> root_;
    std::unique_ptr<emulator::ControlRunner> control_;
};

// The mode's session list opened from its selector ("Load Sessions"), once it has read them.
SessionResumeScreen* openSessionList(Tour& tour, MatchSelectorScreen* selector);

// The tab `title` of the first tab bar under `root`, tapped (a failure when there is none).
bool tapTab(Tour& tour, QWidget* root, const QString& title);

// The card of the stored session `id` on the session list's tab `tab` (0: in progress, 1:
// completed): its action ("Resume Session" / "View Details") tapped.
bool tapSessionCard(Tour& tour, SessionResumeScreen& list, int tab, const std::string& id);

// The scoring screen's pending auto zoom run now, as its timers would run it on the tour's clock:
// the zoom applied and its animation finished.
void settleAutoZoom(Tour& tour, HomeScreen& home);

// Whether the page `target` shows carries the sighting corner: the grey triangle at the face's
// top right.
bool sightingCorner(TargetDisplay& target);

}  // namespace korvex::test
