// A tour of every screen, sheet and dialog a user can reach, in the program as main() builds it:
// at each window size it is laid out for and in both themes, no text is cut or covered by
// another widget, every target face stays square, every character is drawn with a real glyph
// of a shipped font, and every text and icon stands out from what is behind it. Each stop is one
// ctest case (a process of its own), so they run side by side. With KORVEX_TOUR_PICTURES set to a
// folder, each stop also leaves its picture there at 1280x800 (scripts/screenshots.sh).
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "academy/academy_modes.h"
#include "academy/ui/academy_screens.h"
#include "academy/ui/championship_sim_screen.h"
#include "academy/ui/competition_result_pages.h"
#include "academy/ui/kx_academy_screen.h"
#include "academy/ui/kx_finals_screen.h"
#include "academy/ui/kx_finals_standings_dialog.h"
#include "academy/ui/rank_me_screen.h"
#include "analysis/ui/analysis_dashboard_screen.h"
#include "analysis/ui/dashboard_widgets.h"
#include "calibration/console_gate.h"
#include "calibration/ui/calibration_wizard_screen.h"
#include "calibration/ui/command_console_screen.h"
#include "coach/ui/coach_analysis_card.h"
#include "core/settings/station_codes.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "players/ui/player_pages.h"
#include "players/ui/player_profile_screen.h"
#include "players/ui/session_resume_screen.h"
#include "platform/file_dialogs.h"
#include "review/ui/session_review_screen.h"
#include "support/fake_file_dialogs.h"
#include "shadow/ui/shadow_finals_history_screen.h"
#include "shadow/ui/shadow_finals_screen.h"
#include "shadow/ui/shadow_match_picker_screen.h"
#include "ui/screens/help_screen.h"
#include "ui/screens/license_page.h"
#include "device/home/home_connection.h"
#include "device_controls/ui/connection_controls.h"
#include "focus/ui/focus_history_screen.h"
#include "focus/ui/lumivo_analysis_screen.h"
#include "focus/ui/lumivo_controls.h"
#include "games/ui/certificate_screens.h"
#include "games/ui/game_result_dialog.h"
#include "games/ui/match_certificate_screen.h"
#include "games/ui/stage_screen.h"
#include "home/ui/home_screen.h"
#include "match/match_session.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_list_screen.h"
#include "home_screen/home_screen_test_support.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// One place a user can reach: how the tour gets there from a fresh program, and the widget to
// look at (the window, or a dialog window of its own).
struct TourStop {
    const char* name;
    std::function<QWidget*(Tour&)> go;
    // A fault that another change mends; the stop then only checks that the fault still shows.
    const char* knownFault = nullptr;
};

void PrintTo(const TourStop& stop, std::ostream* os) {
    *os << stop.name;
}

const std::vector<TourStop>& tourStops();

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// The widgets that draw a target face; a face squeezed into a narrow box cuts its rings.
const char* const kFaces[] = {"korvex::TargetFaceView"};


// Panels the user drags anywhere over the screen, shrinks or closes: the headband's focus panel
// opens over the scoring screen as a window would (there is no place on it the panel's size
// leaves free), and what it hides is where the user puts it.
const std::vector<const char*> kUserPlaced = {"korvex::FloatingFocusWidget"};

// What is wrong with `shown` at each size in each theme, one line each.
std::vector<std::string> findings(Tour& tour, QWidget* shown) {
    std::vector<std::string> out;
    for (const bool dark : {true, false}) {
        useTheme(ThemeService::instance(), dark);
        const std::string theme = dark ? "dark " : "light ";
        const auto lines = atEachSize(&tour.window(), screenSizes(), [&] {
            finishRunningAnimations(&tour.window());
            drainEvents();
            std::vector<std::string> found = clippedTexts(shown);
            for (const char* face : kFaces)
                for (const std::string& line : notSquare(shown, face))
                    found.push_back(line);
            for (const std::string& line : describe(checkGlyphs(shown)))
                found.push_back("glyph: " + line);
            for (const std::string& line : describe(checkContrast(shown)))
                found.push_back("contrast: " + line);
            for (const std::string& line : describe(checkCovered(shown, kUserPlaced)))
                found.push_back("covered: " + line);
            for (const std::string& line : describe(checkIconContrast(shown)))
                found.push_back("icon: " + line);
            return found;
        });
        for (const std::string& line : lines)
            out.push_back(theme + line);
    }
    useTheme(ThemeService::instance(), true);
    return out;
}

// The picture of the stop at the size the program opens with, for scripts/screenshots.sh.
void savePicture(Tour& tour, const QString& folder, const char* name) {
    useTheme(ThemeService::instance(), true);
    tour.window().resize(1280, 800);
    drainEvents();
    finishRunningAnimations(&tour.window());
    drainEvents();
    QPixmap picture = tour.window().grab();
    // Dialogs are windows of their own: drawn where they stand over the main window.
    QPainter p(&picture);
    const QPoint origin = tour.window().mapToGlobal(QPoint());
    for (QWidget* w : tour.window().findChildren<QWidget*>())
        if (w->isWindow() && w->isVisible())
            p.drawPixmap(w->mapToGlobal(QPoint()) - origin, w->grab());
    p.end();
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(QDir(folder).filePath(QString::fromLatin1(name) + ".png")));
}

// ---- Where the tour goes -------------------------------------------------------------------
// Each route starts the program (with the data the place needs) and walks there as a user
// does, through the program's own screens and factories.

const DateTime kStoredAt = DateTime::local(2025, 3, 5, 9, 5);

// A stored match of `shots` shots in series of ten, scored on the spiral of the review tests.
Session storedMatch(const std::string& id, const Player& p, MatchMode mode, int shots,
                    const std::string& status = "complete") {
    Session s{.id = id,
              .playerId = p.id,
              .matchType = mode,
              .targetType = TargetType::airRifle,
              .status = status,
              .startTime = kStoredAt};
    s.eventType = p.eventType;
    for (int i = 0, n = 0; n < shots; ++i) {
        Series series{.id = id + "-s" + std::to_string(i), .sessionId = id, .index = i};
        for (int k = 0; k < 10 && n < shots; ++k, ++n) {
            const double r = 0.5 + (n % 7) * 1.3;
            const double a = n * 0.9;
            const int score = 10 - (n % 4);
            Shot shot{.x = r * std::cos(a),
                      .y = r * std::sin(a),
                      .score = score,
                      .decimalScore = score + 0.1 * (n % 9),
                      .isInnerTen = n % 4 == 0,
                      .timestamp = kStoredAt.add(std::chrono::seconds(120 + 40 * n)),
                      .type = ShotType::match};
            shot.shotIndex = k;
            series.totalScore += shot.score;
            series.decimalTotalScore += shot.decimalScore;
            series.shots.push_back(shot);
        }
        s.totalScore += series.totalScore;
        s.totalDecimalScore += series.decimalTotalScore;
        s.series.push_back(series);
    }
    s.elapsedTime = std::chrono::seconds(40 * shots + 300);
    return s;
}

// The player most stops use, with a few stored matches behind her.
Player shooterWithHistory(Tour& tour) {
    Player p = tour.addPlayer("Asha Verma", EventType::airRifle10m);
    tour.storeSession(storedMatch("tour-m60", p, MatchMode::match60, 60));
    tour.storeSession(storedMatch("tour-m40", p, MatchMode::match40, 40));
    tour.storeSession(storedMatch("tour-p1", p, MatchMode::practice, 23, "in_progress"));
    return p;
}

QWidget* whole(Tour& tour) {
    return &tour.window();
}

PlayerManagementScreen* playerList(Tour& tour) {
    return tour.top<PlayerManagementScreen>();
}

// The PIN dialog the list opens for `p`, answered with the right PIN.
void answerPin(Tour& tour) {
    auto* pin = tour.shown<PinDialog>();
    ASSERT_NE(pin, nullptr) << "no PIN dialog";
    pin->field()->setText(QStringLiteral("1234"));
    pin->verify();
    drainEvents();
}

MatchSelectorScreen* matchSelector(Tour& tour, const Player& p) {
    PlayerScreens s = tour.screens();
    tour.nav().push([s, p] { return new MatchSelectorScreen(s, p); });
    return tour.top<MatchSelectorScreen>();
}

// `n` hits in a loose group, the way a shooter's series lands.
void fireSeries(Tour& tour, HomeScreen& home, int n) {
    for (int i = 0; i < n; ++i) {
        const double a = i * 2.1;
        tour.fire(home, 4.0 * std::cos(a) + 1.0, 3.0 * std::sin(a) - 0.5);
    }
}

// The match of the scoring screen shot from its match phase to its end.
void shootMatch(Tour& tour, HomeScreen& home) {
    while (home.session().currentPhase() != MatchPhase::match)
        home.session().skipPhase();
    tour.link(home);
    for (int i = 0; i < 40 && home.session().currentPhase() != MatchPhase::complete; ++i)
        tour.fire(home, 2.0 * std::cos(i * 1.3), 2.0 * std::sin(i * 1.3));
}

// Whether the scoring screen is still there with a match to shoot.
bool stillShooting(const QPointer<HomeScreen>& home) {
    return home && home->session().currentPhase() != MatchPhase::complete;
}

// In a final: the commands run on to the next fire command, then a hit.
void fireInFinal(Tour& tour, HomeScreen& home, double x, double y) {
    ASSERT_TRUE(runFinalsToFire(home)) << "no fire command";
    tour.fire(home, x, y);
}

QWidget* scoring(Tour& tour, MatchMode mode, EventType event,
                 const std::function<void(HomeScreen&)>& then = {}) {
    tour.start();
    const Player p = tour.addPlayer("Asha Verma", event);
    HomeScreen* home = tour.openScoring(p, mode);
    if (!home)
        return nullptr;
    if (then)
        then(*home);
    drainEvents();
    home->finishAnimations();
    return whole(tour);
}

QWidget* dashboard(Tour& tour, const std::function<void(AnalysisDashboardScreen&)>& then) {
    const Player p = shooterWithHistory(tour);
    tour.start();
    PlayerScreens s = tour.screens();
    tour.nav().push([s, p] { return s.analysis->makeAnalysisDashboard(p); });
    auto* d = tour.top<AnalysisDashboardScreen>();
    if (!d || !waitUntil([d] { return !d->isLoading(); }))
        return nullptr;
    drainEvents();
    then(*d);
    finishRunningAnimations(d);
    for (CollapsibleSection* section : d->sections())
        while (section->isAnimating())
            section->advanceAnimation(1000);
    drainEvents();
    return whole(tour);
}

// The report of the stored match `id` of `p`, at page `page`.
QWidget* reviewOf(Tour& tour, const Player& p, const std::string& id, int page) {
    tour.start();
    PlayerScreens s = tour.screens();
    const std::optional<Session> stored = s.db->getSessionById(id);
    if (!stored)
        return nullptr;
    SessionReviewRequest request{.session = *stored, .player = p, .eventType = p.eventType};
    tour.nav().push([s, request] { return s.review->makeSessionReview(request); });
    auto* screen = tour.top<SessionReviewScreen>();
    if (!screen || page >= screen->totalPages())
        return nullptr;
    screen->goToPage(page);
    drainEvents();
    finishRunningAnimations(screen);
    return whole(tour);
}

// The report of the stored 60-shot match, at page `page`.
QWidget* review(Tour& tour, int page) {
    const Player p = shooterWithHistory(tour);
    return reviewOf(tour, p, "tour-m60", page);
}

QWidget* academy(Tour& tour, const std::function<void(Tour&, KXAcademyScreen&)>& then) {
    const Player p = shooterWithHistory(tour);
    tour.start();
    PlayerScreens s = tour.screens();
    tour.nav().push([s, p] { return s.academy->makeAcademyHub(p); });
    auto* hub = tour.top<KXAcademyScreen>();
    if (!hub)
        return nullptr;
    finishRunningAnimations(hub);
    then(tour, *hub);
    drainEvents();
    finishRunningAnimations(&tour.window());
    return whole(tour);
}

// A mode of the Academy, opened from its hub.
QWidget* academyMode(Tour& tour, const char* key) {
    QWidget* hubPage = nullptr;
    QWidget* shown = academy(tour, [&hubPage, key](Tour&, KXAcademyScreen& hub) {
        hubPage = &hub;
        hub.openMode(key);
    });
    if (!shown || !waitUntil([&] { return tour.nav().top() != hubPage; }))
        return nullptr;
    drainEvents();
    finishRunningAnimations(&tour.window());
    return shown;
}

// The window once what was just opened has finished moving in.
QWidget* settled(Tour& tour) {
    drainEvents();
    finishRunningAnimations(&tour.window());
    drainEvents();
    return whole(tour);
}

// The scoring screen a picker put in its place, linked to the stand-in target.
HomeScreen* linkedScoring(Tour& tour) {
    HomeScreen* home = tour.top<HomeScreen>();
    if (!home)
        return nullptr;
    home->finishAnimations();
    tour.link(*home);
    return home;
}

// The same, moved on to its match phase.
HomeScreen* matchPhase(Tour& tour) {
    HomeScreen* home = linkedScoring(tour);
    for (int i = 0; home && i < 3 && home->session().currentPhase() != MatchPhase::match; ++i)
        home->session().skipPhase();
    return home;
}

// The page an Academy mode opens, once it is a T.
template <class T>
T* academyPage(Tour& tour, const char* key) {
    if (!academyMode(tour, key))
        return nullptr;
    return tour.top<T>();
}

// A race begun from its picker: the scoring screen linked, `shots` hits filed (the first a
// sighting shot where the race has sighting).
QWidget* race(Tour& tour, int shots, bool final) {
    HomeScreen* home = final ? linkedScoring(tour) : matchPhase(tour);
    if (!home)
        return nullptr;
    for (int i = 0; i < shots; ++i) {
        const double x = 1.5 * std::cos(i * 2.1), y = 1.2 * std::sin(i * 2.1);
        if (final)
            fireInFinal(tour, *home, x, y);
        else
            tour.fire(*home, x, y);
    }
    return settled(tour);
}

// The command console, opened as a user does: a long press on System, its password.
CommandConsoleScreen* console(Tour& tour) {
    if (!scoring(tour, MatchMode::practice, EventType::airRifle10m, [&tour](HomeScreen& h) {
            tour.link(h);
            h.onSystemLongPress();
            h.consoleGate()->onAccessDelayElapsed();
            h.consoleGate()->submitPassword(station_codes::kDefaultConsolePassword);
        }))
        return nullptr;
    return tour.top<CommandConsoleScreen>();
}

// The headband's scan dialog, opened from the scoring screen's toolbar, once it lists the
// simulated headband.
LumivoScanDialog* headbandScan(Tour& tour) {
    if (!scoring(tour, MatchMode::practice, EventType::airRifle10m,
                 [&tour](HomeScreen& h) { tour.link(h); }))
        return nullptr;
    auto* controls = tour.shown<LumivoControls>();
    if (!controls)
        return nullptr;
    controls->handleTap();
    auto* dialog = qobject_cast<LumivoScanDialog*>(controls->openDialog());
    if (!dialog || !waitUntil([dialog] { return !dialog->deviceButtons().empty(); }))
        return nullptr;
    drainEvents();
    return dialog;
}

// A training game begun from its stage screen's first card: the scoring screen linked to the
// stand-in target, in its match phase.
HomeScreen* game(Tour& tour, const char* key) {
    auto* stages = academyPage<GameStageScreen>(tour, key);
    if (!stages)
        return nullptr;
    QWidget* card = nullptr;
    if (!waitUntil([&] { return (card = stages->stageCard(GameStage::beginner)) != nullptr; }))
        return nullptr;
    QTest::mouseClick(card, Qt::LeftButton);
    return matchPhase(tour);
}

// The headband linked through the scoring screen's scan dialog and streaming, and a shot
// filed with its focus: the floating focus panel shows. The scoring screen.
HomeScreen* focusRecorded(Tour& tour) {
    LumivoScanDialog* dialog = headbandScan(tour);
    if (!dialog)
        return nullptr;
    dialog->deviceButtons().front()->click();
    if (!waitUntil([&tour] { return tour.headband.streamingClients() == 1; }))
        return nullptr;
    HomeScreen* home = tour.top<HomeScreen>();
    if (!home)
        return nullptr;
    for (int shot = 0; shot < 6; ++shot) {
        for (int i = 0; i < 5; ++i)
            tour.headband.tick();
        tour.fire(*home, 1.0 - 0.3 * shot, 0.5);
    }
    return tour.shownKind("korvex::FloatingFocusWidget") ? home : nullptr;
}

// The focus analysis of the match just shot with the headband, from its review.
LumivoAnalysisScreen* focusAnalysis(Tour& tour) {
    HomeScreen* home = focusRecorded(tour);
    if (!home)
        return nullptr;
    home->showReviewOptions();
    auto* review = tour.top<SessionReviewScreen>();
    if (!review)
        return nullptr;
    review->actionButton(QStringLiteral("lumivo"))->click();
    auto* analysis = tour.top<LumivoAnalysisScreen>();
    if (analysis)
        finishRunningAnimations(analysis);
    return analysis;
}

// A race begun from its picker, shot to its end (every hit a good one): the page that shows once
// the match is saved, of the class `resultPage`.
QWidget* raceToItsEnd(Tour& tour, bool final, const char* resultPage) {
    HomeScreen* home = final ? linkedScoring(tour) : matchPhase(tour);
    QPointer<HomeScreen> live(home);
    for (int i = 0; i < 70 && stillShooting(live) && !tour.shownKind(resultPage, 0); ++i) {
        const double x = 0.8 * std::cos(i * 2.1), y = 0.6 * std::sin(i * 2.1);
        if (final)
            fireInFinal(tour, *live, x, y);
        else
            tour.fire(*live, x, y);
    }
    return tour.shownKind(resultPage, 10000) ? settled(tour) : nullptr;
}

// A competition begun from its picker (a page of the class `Picker`, once it has loaded), shot
// to its end in its match phase: the result page of the class `Result` that shows once the match
// is saved.
template <class Picker, class Result>
QWidget* competitionToItsEnd(Tour& tour, const char* key) {
    auto* picker = academyPage<Picker>(tour, key);
    if (!picker || !waitUntil([picker] { return !picker->isLoading(); }))
        return nullptr;
    picker->startMatch();
    QPointer<HomeScreen> live(matchPhase(tour));
    for (int i = 0; i < 70 && stillShooting(live) && !tour.shown<Result>(0); ++i)
        tour.fire(*live, 0.8 * std::cos(i * 2.1), 0.6 * std::sin(i * 2.1));
    return tour.shown<Result>(10000) ? settled(tour) : nullptr;
}

// The first stage of the Academy's trainer game won: its result over the scoring screen.
QWidget* trainerGameWon(Tour& tour) {
    HomeScreen* home = game(tour, academy_modes::kChallenger);
    if (!home)
        return nullptr;
    QPointer<HomeScreen> live(home);
    for (int i = 0; i < 60 && live && !tour.shownKind("korvex::GameResultPanel", 0); ++i)
        tour.fire(*live, 0.1 * (i % 3), -0.1 * (i % 2));
    return tour.shownKind("korvex::GameResultPanel", 10000);
}

class TourTest : public ::testing::TestWithParam<TourStop> {};

TEST_P(TourTest, LooksFinished) {
    const TourStop& stop = GetParam();
    Tour tour;
    QWidget* shown = stop.go(tour);
    if (HasFatalFailure())
        return;
    ASSERT_NE(shown, nullptr) << "the tour did not reach " << stop.name;
    drainEvents();
    const QString pictures = qEnvironmentVariable("KORVEX_TOUR_PICTURES");
    if (!pictures.isEmpty()) {
        // Picture mode: the checks are the plain run's business.
        savePicture(tour, pictures, stop.name);
        return;
    }
    const auto found = findings(tour, shown);
    if (stop.knownFault) {
        // A fault another change mends: the stop stays in the tour, and tells when it is mended.
        EXPECT_FALSE(found.empty()) << stop.name << " no longer shows the known fault ("
                                    << stop.knownFault << "): take it off the list";
        return;
    }
    EXPECT_TRUE(found.empty()) << joined(found);
    if (!found.empty())
        saveGrab(&tour.window(), QStringLiteral("tour-") + QString::fromLatin1(stop.name));
}

INSTANTIATE_TEST_SUITE_P(Screens, TourTest, ::testing::ValuesIn(tourStops()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// ---- The table: every place a user can reach, one line each -------------------------------
// A stop whose third member names a fault shows that fault today and is mended by another change
// under way; the stop then checks only that something is still found, and fails once nothing
// is, so that the line is taken off when the mend lands.
const std::vector<TourStop>& tourStops() {
    static const std::vector<TourStop> stops = {
        {"safetyGuidelines",
         [](Tour& t) {
             t.safetyAccepted = false;
             t.start();
             return whole(t);
         }},
        {"playerListEmpty",
         [](Tour& t) {
             t.start();
             return playerList(t) ? whole(t) : nullptr;
         }},
        {"playerListFew",
         [](Tour& t) {
             shooterWithHistory(t);
             t.addPlayer("Ben Okafor", EventType::airPistol10m);
             t.addPlayer("Carla Ruiz-Montenegro", EventType::rifle3P50m);
             t.start();
             return playerList(t) ? whole(t) : nullptr;
         }},
        {"playerListSelecting",
         [](Tour& t) {
             shooterWithHistory(t);
             t.addPlayer("Ben Okafor", EventType::airPistol10m);
             t.start();
             auto* list = playerList(t);
             if (!list)
                 return static_cast<QWidget*>(nullptr);
             list->setSelectionMode(true);
             return whole(t);
         }},
        {"addPlayerForm",
         [](Tour& t) {
             t.start();
             auto* list = playerList(t);
             if (!list)
                 return static_cast<QWidget*>(nullptr);
             list->addPlayerDialog();
             return whole(t);
         }},
        {"pinDialog",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* list = playerList(t);
             if (!list)
                 return static_cast<QWidget*>(nullptr);
             list->handlePlayerSelection(p);
             return t.shown<PinDialog>() ? whole(t) : nullptr;
         }},
        {"editPlayerForm",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* list = playerList(t);
             if (!list)
                 return static_cast<QWidget*>(nullptr);
             list->editPlayerProfile(p);
             answerPin(t);
             return whole(t);
         }},
        {"handQuestion",
         [](Tour& t) {
             const Player p = t.addPlayer("Dev Patel", EventType::airPistol10m, false);
             t.start();
             auto* list = playerList(t);
             if (!list)
                 return static_cast<QWidget*>(nullptr);
             list->handlePlayerSelection(p);
             answerPin(t);
             return t.button(QStringLiteral("Right")) ? whole(t) : nullptr;
         }},
        {"matchSelector",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector)
                 return static_cast<QWidget*>(nullptr);
             selector->handleMatchSelection(MatchMode::match60);
             return whole(t);
         }},
        {"scoringNotLinked",
         [](Tour& t) { return scoring(t, MatchMode::practice, EventType::airRifle10m); }},
        {"scoringLinked",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m,
                            [&t](HomeScreen& h) { t.link(h); });
         }},
        {"scoringMidMatch",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 fireSeries(t, h, 7);
             });
         }},
        {"scoringImmersive",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 fireSeries(t, h, 3);
                 h.cycleFocusMode();
             });
         }},
        {"scoringFullscreen",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 fireSeries(t, h, 3);
                 h.cycleFocusMode();
                 h.cycleFocusMode();
             });
         }},
        {"scoringMatch60",
         [](Tour& t) { return scoring(t, MatchMode::match60, EventType::airPistol10m); }},
        {"scoringFinals",
         [](Tour& t) {
             return scoring(t, MatchMode::finals, EventType::airRifle10m,
                            [&t](HomeScreen& h) { t.link(h); });
         }},
        {"scoring25m",
         [](Tour& t) {
             return scoring(t, MatchMode::match60, EventType::sportsPistol25m,
                            [&t](HomeScreen& h) { t.link(h, 2); });
         }},
        {"wrongTarget",
         [](Tour& t) {
             // A 10 m target linked for a 25 m event: the wrong-target dialog.
             return scoring(t, MatchMode::match60, EventType::sportsPistol25m, [&t](HomeScreen& h) {
                 h.connection().dropdownActions().connectTo("127.0.0.1", t.emu.port());
                 t.shownKind("korvex::device_controls::WrongDeviceDialog");
             });
         }},
        {"scoringRapidFire25m",
         [](Tour& t) { return scoring(t, MatchMode::match60, EventType::rapidFire25m); }},
        {"scoringThreePositions",
         [](Tour& t) {
             return scoring(t, MatchMode::match60, EventType::rifle3P50m,
                            [&t](HomeScreen& h) { t.link(h, 3); });
         }},
        {"systemPanel",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 h.openSystemPanel();
             });
         }},
        {"ledPanel",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 h.openLedPanel();
             });
         }},
        {"paperPanel",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 h.openPaperPanel();
             });
         }},
        {"trainingPanel",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 h.openTrainingPanel();
             });
         }},
        {"exitQuestion",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m,
                            [](HomeScreen& h) { h.showExitConfirmation(); });
         }},
        {"eventSheet",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* list = playerList(t);
             if (!list)
                 return static_cast<QWidget*>(nullptr);
             showEventPickerSheet(list, p, [](std::optional<EventPickerResult>) {});
             return whole(t);
         }},
        {"securitySettings",
         [](Tour& t) {
             t.start();
             auto* list = playerList(t);
             if (!list)
                 return static_cast<QWidget*>(nullptr);
             list->openSecuritySettings();
             return t.top<SecuritySettingsScreen>() ? whole(t) : nullptr;
         }},
        {"resumeList",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector)
                 return static_cast<QWidget*>(nullptr);
             selector->handleMatchSelection(MatchMode::practice);
             selector->openSessionList();
             return t.top<SessionResumeScreen>() ? whole(t) : nullptr;
         }},
        {"playerProfile",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector)
                 return static_cast<QWidget*>(nullptr);
             selector->showPlayerProfile();
             answerPin(t);
             return t.top<PlayerProfileScreen>() ? whole(t) : nullptr;
         }},
        {"changePinDialog",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             openPlayerProfile(t.screens(), p);
             auto* profile = t.top<PlayerProfileScreen>();
             if (!profile)
                 return static_cast<QWidget*>(nullptr);
             profile->showChangePinDialog();
             return whole(t);
         }},
        {"addEventDialog",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             openPlayerProfile(t.screens(), p);
             auto* profile = t.top<PlayerProfileScreen>();
             if (!profile)
                 return static_cast<QWidget*>(nullptr);
             profile->showAddEventDialog();
             return whole(t);
         }},
        {"mergeProfiles",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.addPlayer("Asha V.", EventType::airRifle10m);
             t.start();
             openPlayerProfile(t.screens(), p);
             auto* profile = t.top<PlayerProfileScreen>();
             if (!profile)
                 return static_cast<QWidget*>(nullptr);
             profile->openMerge();
             return t.top<ProfileMergeScreen>() ? whole(t) : nullptr;
         }},
        {"help",
         [](Tour& t) {
             t.start();
             t.screens().openHelp();
             return t.top<HelpScreen>() ? whole(t) : nullptr;
         }},
        {"licences",
         [](Tour& t) {
             t.start();
             t.screens().openHelp();
             auto* help = t.top<HelpScreen>();
             if (!help)
                 return static_cast<QWidget*>(nullptr);
             // The button sits in its topic's body: a hidden button clicks as a shown one does.
             auto* licences = help->findChild<QPushButton*>(QStringLiteral("helpViewLicenses"));
             if (!licences)
                 return static_cast<QWidget*>(nullptr);
             licences->click();
             return static_cast<QWidget*>(t.shown<LicensePage>());
         }},
        {"analysisDashboard",
         [](Tour& t) { return dashboard(t, [](AnalysisDashboardScreen&) {}); }},
        {"analysisDashboardAllOpen",
         [](Tour& t) {
             return dashboard(t, [](AnalysisDashboardScreen& d) {
                 for (CollapsibleSection* section : d.sections())
                     if (!section->isExpanded())
                         section->toggle();
             });
         }},
        {"analysisAllSessions",
         [](Tour& t) {
             return dashboard(t, [](AnalysisDashboardScreen& d) { d.showAllSessions(); });
         }},
        {"review", [](Tour& t) { return review(t, 0); }},
        {"reviewPage2", [](Tour& t) { return review(t, 1); }},
        {"reviewPage3", [](Tour& t) { return review(t, 2); }},
        {"reviewPage4", [](Tour& t) { return review(t, 3); }},
        {"reviewPage5", [](Tour& t) { return review(t, 4); }},
        {"reviewPage6", [](Tour& t) { return review(t, 5); }},
        {"reviewThreePositions",
         [](Tour& t) {
             // Its overview breaks the match down by position, each on its own tint.
             const Player p = t.addPlayer("Carla Ruiz", EventType::rifle3P50m);
             t.storeSession(storedMatch("tour-3p", p, MatchMode::match60, 60));
             return reviewOf(t, p, "tour-3p", 0);
         }},
        {"academyHub",
         [](Tour& t) { return academy(t, [](Tour&, KXAcademyScreen&) {}); }},
        {"academyHubOtherEvent",
         [](Tour& t) {
             // A 25 m shooter: the Academy's modes show as not available for the event.
             const Player p = t.addPlayer("Ben Okafor", EventType::sportsPistol25m);
             t.start();
             PlayerScreens s = t.screens();
             t.nav().push([s, p] { return s.academy->makeAcademyHub(p); });
             return t.top<KXAcademyScreen>() ? settled(t) : nullptr;
         }},
        {"academyTour",
         [](Tour& t) {
             return academy(t, [](Tour& tour, KXAcademyScreen& hub) {
                 tour.screens().academy->showTour(&hub, hub.player(), [](Player) {});
             });
         }},
        {"kxFinalsPicker", [](Tour& t) { return academyMode(t, academy_modes::kKXFinals); }},
        {"championshipSimPicker",
         [](Tour& t) { return academyMode(t, academy_modes::kChampionshipSim); }},
        {"rankMePicker", [](Tour& t) { return academyMode(t, academy_modes::kRankMe); }},
        {"shadowMatchPicker",
         [](Tour& t) {
             // Its level is read off the user-interface thread: the page once it is shown.
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker || !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000))
                 return static_cast<QWidget*>(nullptr);
             return settled(t);
         }},
        {"shadowFinalsPicker",
         [](Tour& t) { return academyMode(t, academy_modes::kShadowFinals); }},
        {"challengerStages",
         [](Tour& t) { return academyMode(t, academy_modes::kChallenger); }},
        {"spreadStages", [](Tour& t) { return academyMode(t, academy_modes::kSpread); }},
        {"catchMeStages", [](Tour& t) { return academyMode(t, academy_modes::kCatchMe); }},
        {"shadowFinalsBrowser",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !waitUntil([picker] { return picker->startButton()->isEnabled(); }))
                 return static_cast<QWidget*>(nullptr);
             picker->openBrowser();
             return settled(t);
         }},
        {"shadowFinalsHistory",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker)
                 return static_cast<QWidget*>(nullptr);
             picker->openHistory();
             return t.top<ShadowFinalsHistoryScreen>() ? settled(t) : nullptr;
         }},
        {"shadowFinalsRace",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !waitUntil([picker] { return picker->startButton()->isEnabled(); }))
                 return static_cast<QWidget*>(nullptr);
             picker->startMatch();
             return race(t, 4, true);
         }},
        {"shadowMatchBrowser",
         [](Tour& t) {
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker || !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000))
                 return static_cast<QWidget*>(nullptr);
             return picker->openOpponentBrowser() ? settled(t) : nullptr;
         }},
        {"shadowMatchRace",
         [](Tour& t) {
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker || !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000))
                 return static_cast<QWidget*>(nullptr);
             picker->startMatch();
             return race(t, 4, false);
         }},
        {"consolePassword",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 h.onSystemLongPress();
                 h.consoleGate()->onAccessDelayElapsed();
             });
         }},
        {"commandConsole", [](Tour& t) { return console(t) ? settled(t) : nullptr; }},
        {"consoleAdminPassword",
         [](Tour& t) {
             CommandConsoleScreen* c = console(t);
             if (!c)
                 return static_cast<QWidget*>(nullptr);
             c->showAdminPasswordDialog();
             return settled(t);
         }},
        {"consoleAdminPanel",
         [](Tour& t) {
             CommandConsoleScreen* c = console(t);
             if (!c)
                 return static_cast<QWidget*>(nullptr);
             c->showAdminPanel();
             return settled(t);
         }},
        {"calibrationWizard",
         [](Tour& t) {
             CommandConsoleScreen* c = console(t);
             if (!c)
                 return static_cast<QWidget*>(nullptr);
             c->showAdminPanel();
             settled(t);
             t.click(QStringLiteral("Calibrate Target"), c->adminPanel());
             return t.top<CalibrationWizardScreen>() ? settled(t) : nullptr;
         }},
        {"headbandScan",
         [](Tour& t) {
             LumivoScanDialog* dialog = headbandScan(t);
             return dialog ? static_cast<QWidget*>(dialog) : nullptr;
         }},
        {"focusPanel", [](Tour& t) { return focusRecorded(t) ? settled(t) : nullptr; }},
        {"focusAnalysis",
         [](Tour& t) { return focusAnalysis(t) ? settled(t) : nullptr; }},
        {"focusHistory",
         [](Tour& t) {
             LumivoAnalysisScreen* analysis = focusAnalysis(t);
             if (!analysis)
                 return static_cast<QWidget*>(nullptr);
             analysis->openFocusHistory();
             // Its history is read off the user-interface thread: the page once it has it.
             auto* history = t.top<FocusHistoryScreen>();
             if (!history || !waitUntil([history] { return !history->isLoading(); }, 30000))
                 return static_cast<QWidget*>(nullptr);
             return settled(t);
         }},
        {"focusAnalysisPromo",
         [](Tour& t) {
             // A review without focus data offers the headband instead.
             if (!review(t, 0))
                 return static_cast<QWidget*>(nullptr);
             t.top<SessionReviewScreen>()->actionButton(QStringLiteral("lumivo"))->click();
             return t.top<LumivoAnalysisScreen>() ? settled(t) : nullptr;
         }},
        {"selectorPlayerMenu",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector)
                 return static_cast<QWidget*>(nullptr);
             selector->showPlayerOptions();
             return settled(t);
         }},
        {"selectorContact",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector)
                 return static_cast<QWidget*>(nullptr);
             selector->showContactInfo();
             return settled(t);
         }},
        {"academyModeExplained",
         [](Tour& t) {
             return academy(t, [](Tour& tour, KXAcademyScreen& hub) {
                 auto* screens = dynamic_cast<AcademyScreens*>(tour.screens().academy);
                 if (screens)
                     screens->explainMode(&hub, hub.player(), academy_modes::kShadowFinals);
             });
         }},
        {"challengerGame",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kChallenger);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.fire(*home, 0.1, 0.1);
             return settled(t);
         }},
        {"spreadGame",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kSpread);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.fire(*home, 0.1, 0.1);
             t.fire(*home, -0.3, 0.2);
             return settled(t);
         }},
        {"catchMeGame",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kCatchMe);
             return home ? settled(t) : nullptr;
         }},
        {"gameResult",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kChallenger);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.fire(*home, 0.1, 0.1);
             t.fire(*home, 15.0, 0.0);  // far out: the game is lost
             return t.shownKind("korvex::GameResultPanel", 10000) ? settled(t) : nullptr;
         }},
        {"reviewOfLiveMatch",
         [](Tour& t) {
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 12);
                     h.showReviewOptions();
                 }))
                 return static_cast<QWidget*>(nullptr);
             return t.top<SessionReviewScreen>() ? settled(t) : nullptr;
         }},
        {"reviewShareDialog",
         [](Tour& t) {
             if (!review(t, 0))
                 return static_cast<QWidget*>(nullptr);
             t.top<SessionReviewScreen>()->actionButton(QStringLiteral("share"))->click();
             return t.shownNamed("shareDialog");
         }},
        {"reviewCsvExported",
         [](Tour& t) {
             auto dialogs = std::make_shared<FakeFileDialogs>();
             TempFolder saves;
             dialogs->saveIntoFolder = QString::fromStdString(saves.path());
             setFileDialogsOverride(dialogs);
             QWidget* shown = nullptr;
             if (review(t, 0)) {
                 t.top<SessionReviewScreen>()->actionButton(QStringLiteral("exportCsv"))->click();
                 shown = t.shownNamed("csvSuccess");
             }
             setFileDialogsOverride(nullptr);
             return shown;
         }},
        {"kxFinalsPickerSheet",
         [](Tour& t) {
             auto* picker = academyPage<KXFinalsScreen>(t, academy_modes::kKXFinals);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }))
                 return static_cast<QWidget*>(nullptr);
             return picker->openPickerSheet() ? settled(t) : nullptr;
         }},
        {"championshipSimPickerSheet",
         [](Tour& t) {
             auto* picker = academyPage<ChampionshipSimScreen>(t, academy_modes::kChampionshipSim);
             if (!picker)
                 return static_cast<QWidget*>(nullptr);
             drainEvents();
             return picker->openPickerSheet() ? settled(t) : nullptr;
         }},
        {"kxFinalsStandings",
         [](Tour& t) {
             auto* picker = academyPage<KXFinalsScreen>(t, academy_modes::kKXFinals);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }))
                 return static_cast<QWidget*>(nullptr);
             picker->startFinals();
             HomeScreen* home = linkedScoring(t);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             for (int i = 0; i < 24 && !t.shownKind("korvex::KXFinalsStandingsPanel", 0); ++i)
                 fireInFinal(t, *home, 0.4 * (i % 3), 0.3);
             return t.shownKind("korvex::KXFinalsStandingsPanel") ? settled(t) : nullptr;
         }},
        {"kxFinalsResult",
         [](Tour& t) {
             auto* picker = academyPage<KXFinalsScreen>(t, academy_modes::kKXFinals);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }))
                 return static_cast<QWidget*>(nullptr);
             picker->startFinals();
             HomeScreen* home = linkedScoring(t);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             QPointer<HomeScreen> live(home);
             for (int i = 0; i < 40 && stillShooting(live); ++i) {
                 if (auto* standings = qobject_cast<KXFinalsStandingsPanel*>(
                         t.shownKind("korvex::KXFinalsStandingsPanel", 0)))
                     standings->finish();
                 fireInFinal(t, *live, 0.4 * (i % 3), 0.3);
             }
             // The last standings come after the last shot; the result page once they close.
             const bool shown = waitUntil([&t] {
                 if (auto* standings = qobject_cast<KXFinalsStandingsPanel*>(
                         t.shownKind("korvex::KXFinalsStandingsPanel", 0)))
                     standings->finish();
                 return t.shown<KXFinalsResultPage>(0) != nullptr;
             });
             return shown ? settled(t) : nullptr;
         }},
        {"connectionMenu",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 h.connection().showConnectionDropdown(h.connection().link().deviceInfo());
             });
         }},
        {"connectionSettings",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 if (auto* box = h.findChild<device_controls::ConnectionControls*>())
                     box->toggleSettingsPanel();
             });
         }},
        {"wifiSetup",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 h.connection().showWifiSetupDialog();
             });
         }},
        {"autoScan",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m,
                            [](HomeScreen& h) { h.connection().showAutoScanPopup(); });
         }},
        {"coachCardClosed",
         [](Tour& t) {
             if (!review(t, 0))
                 return static_cast<QWidget*>(nullptr);
             auto* card = static_cast<coach::CoachAnalysisCard*>(
                 t.shownKind("korvex::coach::CoachAnalysisCard"));
             if (!card)
                 return static_cast<QWidget*>(nullptr);
             card->setExpanded(false);
             return settled(t);
         }},
        {"coachCardOpen",
         [](Tour& t) {
             if (!review(t, 0))
                 return static_cast<QWidget*>(nullptr);
             auto* card = static_cast<coach::CoachAnalysisCard*>(
                 t.shownKind("korvex::coach::CoachAnalysisCard"));
             if (!card)
                 return static_cast<QWidget*>(nullptr);
             card->setExpanded(true);
             return settled(t);
         }},
        {"scoringFinalsCommands",
         [](Tour& t) {
             return scoring(t, MatchMode::finals, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 fireInFinal(t, h, 1.0, 0.5);
                 fireInFinal(t, h, -0.5, 0.8);
             });
         }},
        {"scoringMatchComplete",
         [](Tour& t) {
             return scoring(t, MatchMode::match40, EventType::airPistol10m,
                            [&t](HomeScreen& h) { shootMatch(t, h); });
         }},
        {"matchCertificate",
         [](Tour& t) {
             // The certificate the finished match's overlay leads to when its timer fires.
             QWidget* shown =
                 scoring(t, MatchMode::match40, EventType::airPistol10m, [&t](HomeScreen& h) {
                     shootMatch(t, h);
                     h.session().onCertificateTimer();
                 });
             return shown && t.top<CertificateScreen>() ? settled(t) : nullptr;
         }},
        {"shadowFinalsResult",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !waitUntil([picker] { return picker->startButton()->isEnabled(); }))
                 return static_cast<QWidget*>(nullptr);
             picker->startMatch();
             return raceToItsEnd(t, true, "korvex::ShadowFinalsResultScreen");
         }},
        {"shadowMatchResult",
         [](Tour& t) {
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker || !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000))
                 return static_cast<QWidget*>(nullptr);
             picker->startMatch();
             return raceToItsEnd(t, false, "korvex::ShadowMatchResultScreen");
         }},
        {"gameWon", [](Tour& t) { return trainerGameWon(t) ? settled(t) : nullptr; }},
        {"rankMeResult",
         [](Tour& t) {
             return competitionToItsEnd<RankMeScreen, RankMeResultPage>(t, academy_modes::kRankMe);
         }},
        {"championshipSimResult",
         [](Tour& t) {
             return competitionToItsEnd<ChampionshipSimScreen, ChampionshipResultPage>(
                 t, academy_modes::kChampionshipSim);
         }},
        {"trainerCertificate",
         [](Tour& t) {
             // The won stage's certificate, from its card on the game's stage screen, opened
             // again from the Academy the result leads back to.
             QWidget* result = trainerGameWon(t);
             auto* done = result ? result->findChild<QPushButton*>("gameResultButton") : nullptr;
             if (!done)
                 return static_cast<QWidget*>(nullptr);
             done->click();
             auto* hub = t.top<KXAcademyScreen>();
             if (!hub)
                 return static_cast<QWidget*>(nullptr);
             hub->openMode(academy_modes::kChallenger);
             auto* card = qobject_cast<QAbstractButton*>(t.shownNamed("certificateCard", 10000));
             if (!card)
                 return static_cast<QWidget*>(nullptr);
             card->click();
             return t.top<KXTrainerCertificateScreen>() ? settled(t) : nullptr;
         }},
    };
    return stops;
}

}  // namespace
}  // namespace korvex::test
