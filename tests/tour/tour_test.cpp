// A tour of every screen, sheet and dialog a user can reach, in the program as main() builds it:
// at each window size it is laid out for and in both themes, no text is cut or covered by
// another widget, every target face stays square, every character is drawn with a real glyph
// of a shipped font, every text and icon stands out from what is behind it, no "&" turns into a
// shortcut mark, every unticked check box and radio button shows its box, no dark page shows
// Qt's light default grey, scroll bars follow their page, no text is too small to read, no button
// keeps Qt's light bevel on a themed page, no disabled control draws as its enabled self, no
// value wraps that its row has room for on one line, every dialog stands in the window's dimming
// layer rather than in a window of its own, no sideways strip cuts what it holds, no style sheet
// asks a corner radius its box is too small for, the switch labels of a row share one size, the
// tool buttons of a row keep their icons and texts on common lines, chips in a column share one
// width, no text character stands in for an icon, no icon is the platform's own picture, no
// painted text is drawn over another, and the fields of a form row stand as one line. Each stop
// is one ctest case (a process of its own), so they run side by side. With KORVEX_TOUR_PICTURES
// set to a folder, each stop also leaves its picture there at 1280x800 in the dark theme, or at
// the size and in the theme KORVEX_TOUR_PICTURE_SIZE and KORVEX_TOUR_PICTURE_THEME ask for
// (scripts/screenshots.sh).
#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointF>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "academy/academy_modes.h"
#include "academy/ui/academy_screens.h"
#include "academy/ui/academy_tour_carousel.h"
#include "academy/ui/championship_sim_screen.h"
#include "academy/ui/competition_result_pages.h"
#include "academy/ui/kx_academy_screen.h"
#include "academy/ui/kx_finals_screen.h"
#include "academy/ui/kx_finals_standings_dialog.h"
#include "academy/ui/rank_me_screen.h"
#include "analysis/ui/analysis_dashboard_screen.h"
#include "app/app_services.h"
#include "analysis/ui/dashboard_widgets.h"
#include "calibration/console_gate.h"
#include "calibration/ui/calibration_target_view.h"
#include "calibration/ui/calibration_wizard_screen.h"
#include "calibration/ui/command_console_screen.h"
#include "coach/ui/coach_analysis_card.h"
#include "core/settings/settings_service.h"
#include "core/settings/station_codes.h"
#include "core/settings/support_contacts.h"
#include "core/settings/preferences.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "players/ui/player_pages.h"
#include "players/ui/player_profile_screen.h"
#include "players/ui/session_resume_screen.h"
#include "platform/file_dialogs.h"
#include "review/ui/session_review_screen.h"
#include "support/fake_file_dialogs.h"
#include "academy/competition_data.h"
#include "academy/competition_data_service.h"
#include "shadow/shadow_finals_picker.h"
#include "shadow/shadow_finals_recovery.h"
#include "shadow/shadow_finals_service.h"
#include "shadow/ui/shadow_finals_history_screen.h"
#include "shadow/ui/shadow_finals_screen.h"
#include "shadow/shadow_match_browser.h"
#include "shadow/ui/shadow_match_browser_sheet.h"
#include "shadow/ui/shadow_match_picker_screen.h"
#include "ui/tap_area.h"
#include "ui/screens/help_screen.h"
#include "ui/screens/safety_guidelines_screen.h"
#include "ui/draggable_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/transient_message.h"
#include "ui/screens/license_page.h"
#include "device/home/home_connection.h"
#include "device_controls/ui/connection_controls.h"
#include "device_controls/ui/connection_dropdown_menu.h"
#include "device_controls/ui/connection_quick_menu.h"
#include "home/ui/unauthorized_hardware_dialog.h"
#include "device/ui/wifi_setup_dialog.h"
#include "discovery/ui/network_scan_dialog.h"
#include "device_controls/ui/hardware_panels_ui.h"
#include "device_controls/ui/system_controls_panel.h"
#include "device_controls/ui/training_controls_panel.h"
#include "device_controls/ui/wrong_device_dialog.h"
#include "firmware/ota_service.h"
#include "firmware/ui/ota_confirm_dialog.h"
#include "firmware/ui/ota_update_section.h"
#include "focus/ui/focus_history_screen.h"
#include "focus/ui/lumivo_analysis_screen.h"
#include "focus/lumivo_service.h"
#include "focus/ui/lumivo_controls.h"
#include "games/game_progress.h"
#include "games/ui/certificate_screens.h"
#include "games/ui/game_result_dialog.h"
#include "games/ui/match_certificate_screen.h"
#include "games/ui/stage_screen.h"
#include "home/home_texts.h"
#include "home/ui/contact_info_dialog.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "match/ui/match_dialogs.h"
#include "home/ui/timer_widgets.h"
#include "match/match_session.h"
#include "match/range25_flow.h"
#include "match/ui/announcement_controls.h"
#include "match/ui/range25_widgets.h"
#include "match/ui/rifle_3p_views.h"
#include "target_emulator/range_mode_25m.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_fields.h"
#include "players/ui/player_list_screen.h"
#include "players/list_models.h"
#include "players/ui/list_delegates.h"
#include "home/smart_zoom.h"
#include "support/mouse_drag.h"
#include "home_screen/home_screen_test_support.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "tour/tour_data.h"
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
// What may cover other widgets besides them: the window's message bar, which stands along the
// bottom for its few seconds on purpose and leaves by itself.
const std::vector<const char*> kMayCover = {"korvex::FloatingFocusWidget",
                                            "korvex::TransientMessage"};

// The stops where the target face is the point of the screen: it shows whole, neither cut by
// the bars or the window nor hidden under a panel (the connection settings open over the screen
// and leave it in sight). The rapid-fire stop shows its five small targets instead.
const std::vector<std::string> kFaceWhole = {
    "scoringNotLinked",      "scoringLinked",         "scoringMidMatch",    "scoringImmersive",
    "scoringFullscreen",     "scoringMatch60",        "scoringFinals",      "scoring25m",
    "scoringThreePositions", "scoringFinalsCommands", "connectionSettings", "scoringTopMatch",
    "scoringPractice100",    "scoring25mShots",       "scoringFullscreenRapidFire25m",
    "scoringThreePositionsFinal",
    // The races: the opponent's shots beside the shooter's on the same face.
    "shadowFinalsRace", "shadowMatchRace",
    // The scoring screen's switches in their other state.
    "scoringAnnouncementsOff", "scoringIntegerNoTotals", "scoringAnalysisOn", "scoringAutoZoomOn",
    "scoringImmersiveAutoZoomOn", "scoringClockToggled", "scoringShotColumnCollapsed",
    "scoringSightingToggle", "scoringSightingToggleSwitched", "scoringFollowThroughOn",
};

// What may stand over the target face: the shot cards and the focus panel are the user's to
// drag anywhere (see kUserPlaced). A message bar is not among them: though it leaves by itself
// within seconds, a stop's picture that keeps it shows the face cut at its foot.
const std::vector<const char*> kOverTheFace = {"korvex::ShotInfoCard", "korvex::CompactShotCard",
                                               "korvex::FloatingFocusWidget"};

// What may stand above a modal's backdrop: the window's message bar raises itself over sheets
// and dialog layers on purpose, so that what a panel's action reports is read.
const std::vector<const char*> kOverBackdrops = {"korvex::TransientMessage"};

// Texts whose mark characters are written into their words, by the screen (or panel) they lie
// in and their widget: the race panels' status reads "▲ 1.3 ahead", "▼ 2 behind"; a session's
// status badge on the dashboard's lists reads "✓ Complete", "⚠ 37/60", "○ 4 series"; the focus
// history's trend line reads "→ Focus: 58% avg (+1% recent trend)".
const std::vector<MarkExemption> kMarksAsWritten = {
    {"korvex::ShadowFinalsGapWidget", "gapStatus"},
    {"korvex::ShadowMatchGapWidget", "gapStatus"},
    {"korvex::AnalysisDashboardScreen", "sessionList"},
    {"korvex::BottomSheet", "allSessionsList"},
    {"korvex::FocusHistoryScreen", "focusTrendChart"},
};

// The target faces: their shots' numbers stand where the shots fell, and close shots' numbers
// meet.
const std::vector<const char*> kShotFaces = {"korvex::TargetFaceView", "reviewTarget"};

// What is wrong with `shown` at each size in each theme, one line each.
std::vector<std::string> findings(Tour& tour, QWidget* shown, const std::string& stop) {
    const bool faceWhole =
        std::find(kFaceWhole.begin(), kFaceWhole.end(), stop) != kFaceWhole.end();
    std::vector<std::string> out;
    for (const bool dark : {true, false}) {
        useTheme(ThemeService::instance(), dark);
        const std::string theme = dark ? "dark " : "light ";
        const auto lines = atEachSize(&tour.window(), screenSizes(), [&] {
            finishRunningAnimations(&tour.window());
            drainEvents();
            // The checks paint the screen again and again: a still picture for all of them.
            const HeldAnimations still(&tour.window());
            std::vector<std::string> found = clippedTexts(shown);
            for (const char* face : kFaces)
                for (const std::string& line : notSquare(shown, face))
                    found.push_back(line);
            for (const std::string& line : describe(checkGlyphs(shown)))
                found.push_back("glyph: " + line);
            for (const std::string& line : describe(checkContrast(shown)))
                found.push_back("contrast: " + line);
            for (const std::string& line : describe(checkCovered(shown, kMayCover)))
                found.push_back("covered: " + line);
            for (const std::string& line : describe(checkPaintedFit(shown)))
                found.push_back("cut: " + line);
            for (const std::string& line : describe(checkAboveBackdrop(shown, kOverBackdrops)))
                found.push_back("above backdrop: " + line);
            if (faceWhole)
                for (const char* face : kFaces)
                    for (const std::string& line : notWhollyShown(shown, face, kOverTheFace))
                        found.push_back("face: " + line);
            for (const std::string& line : describe(checkIconContrast(shown)))
                found.push_back("icon: " + line);
            for (const std::string& line : describe(checkShortcutMarks(shown)))
                found.push_back("shortcut mark: " + line);
            for (const std::string& line : describe(checkIndicators(shown)))
                found.push_back("box: " + line);
            for (const std::string& line : describe(checkPaintedContrast(shown)))
                found.push_back("painted: " + line);
            for (const std::string& line : describe(checkNumberNoise(shown)))
                found.push_back("figure: " + line);
            for (const std::string& line : describe(checkLightDefaults(shown)))
                found.push_back("light default: " + line);
            for (const std::string& line : describe(checkScrollBars(shown)))
                found.push_back("scroll bar: " + line);
            for (const std::string& line : describe(checkTextSize(shown)))
                found.push_back("text size: " + line);
            for (const std::string& line : describe(checkDefaultBevels(shown)))
                found.push_back("default bevel: " + line);
            for (const std::string& line : describe(checkDisabledLooks(shown)))
                found.push_back("disabled look: " + line);
            for (const std::string& line : describe(checkIconTextGaps(shown)))
                found.push_back("icon gap: " + line);
            for (const std::string& line : describe(checkWrappedValues(shown)))
                found.push_back("wrapped value: " + line);
            for (const std::string& line : describe(checkDialogsInLayer(&tour.window())))
                found.push_back("own window: " + line);
            for (const std::string& line : describe(checkStripCuts(shown)))
                found.push_back("strip cut: " + line);
            for (const std::string& line : describe(checkCalendars(shown)))
                found.push_back("calendar: " + line);
            for (const std::string& line : describe(checkStyleSheetRadii(shown)))
                found.push_back("square corners: " + line);
            for (const std::string& line : describe(checkSwitchLabelSizes(shown)))
                found.push_back("switch label: " + line);
            for (const std::string& line : describe(checkToolButtonLines(shown)))
                found.push_back("tool button line: " + line);
            for (const std::string& line : describe(checkChipWidths(shown)))
                found.push_back("chip width: " + line);
            for (const std::string& line : describe(checkTextMarks(shown, kMarksAsWritten)))
                found.push_back("text mark: " + line);
            for (const std::string& line : describe(checkPlatformIcons(shown)))
                found.push_back("platform icon: " + line);
            for (const std::string& line : describe(checkPaintedOverlaps(shown, kShotFaces)))
                found.push_back("painted overlap: " + line);
            for (const std::string& line : describe(checkFieldRows(shown)))
                found.push_back("field row: " + line);
            return found;
        });
        for (const std::string& line : lines)
            out.push_back(theme + line);
    }
    useTheme(ThemeService::instance(), true);
    return out;
}

std::string classOf(const QObject* o) {
    return o->metaObject()->className();
}

// Whether the modal layer `over` stands above the modal layer `under` (layers are siblings, the
// last raised last in their parent's list).
bool stackedAbove(const QWidget* over, const QWidget* under) {
    if (over->parentWidget() != under->parentWidget())
        return true;
    const QObjectList& order = over->parentWidget()->children();
    return order.indexOf(over) > order.indexOf(under);
}

// Why `named` is not what the user has in front of them, or "" when it is: it shows, no other
// window and no modal layer stands over it, and when it is a page (not in a layer of its own)
// it is the navigator's top page or lies in it.
std::string notOnTop(Tour& tour, QWidget* named) {
    if (!named->isVisible())
        return classOf(named) + " is not shown";
    QWidget* own = named->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != own && w != &tour.window() && w->windowType() != Qt::ToolTip)
            return "the window " + classOf(w) + " \"" + w->objectName().toStdString() +
                   "\" stands over " + classOf(named);
    const ModalOverlay* layer = nullptr;
    for (QWidget* w = named; w; w = w->parentWidget())
        if (auto* o = qobject_cast<ModalOverlay*>(w)) {
            layer = o;
            break;
        }
    for (ModalOverlay* o : own->findChildren<ModalOverlay*>()) {
        if (!o->isVisible() || o == layer || o->isAncestorOf(named))
            continue;
        if (!layer || stackedAbove(o, layer)) {
            std::string texts;
            for (QLabel* l : o->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    texts += " \"" + l->text().left(40).toStdString() + "\"";
            return "the modal layer " + classOf(o) + " holding " +
                   (o->panel() ? classOf(o->panel()) + " " + o->panel()->objectName().toStdString()
                               : std::string("nothing")) +
                   texts + " stands over " + classOf(named);
        }
    }
    if (own == &tour.window() && !layer) {
        QWidget* top = tour.nav().top();
        if (!top || (top != named && !top->isAncestorOf(named)))
            return classOf(named) + " is not on the navigator's top page (" +
                   (top ? classOf(top) : std::string("none")) + ")";
    }
    return {};
}

// The picture of the stop at the size the program opens with, in the dark theme, for
// scripts/screenshots.sh; KORVEX_TOUR_PICTURE_SIZE ("1024x768") and KORVEX_TOUR_PICTURE_THEME
// ("light") take it at another size or in the other theme.
void savePicture(Tour& tour, const QString& folder, const char* name) {
    useTheme(ThemeService::instance(),
             qEnvironmentVariable("KORVEX_TOUR_PICTURE_THEME") != QLatin1String("light"));
    QSize size(1280, 800);
    const QStringList asked = qEnvironmentVariable("KORVEX_TOUR_PICTURE_SIZE").split(u'x');
    if (asked.size() == 2 && asked[0].toInt() > 0 && asked[1].toInt() > 0)
        size = QSize(asked[0].toInt(), asked[1].toInt());
    tour.window().resize(size);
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

using tour_data::storedMatch;

// The player most stops use, with a few stored matches behind her.
Player shooterWithHistory(Tour& tour) {
    Player p = tour.addPlayer("Asha Verma", EventType::airRifle10m);
    tour.storeSession(storedMatch("tour-m60", p, MatchMode::match60, 60));
    tour.storeSession(storedMatch("tour-m40", p, MatchMode::match40, 40));
    tour.storeSession(storedMatch("tour-p1", p, MatchMode::practice, 23, "in_progress"));
    return tour.stored(p);
}

// The top shooter: the longest texts a profile carries, a top match (series 104.3 to 109.0), a
// perfect one (654.0) and a practice past shot 100 still under way.
Player topShooter(Tour& tour) {
    const tour_data::LongNames& n = tour_data::longNames();
    Player p{.name = n.name, .age = 24, .eventType = EventType::airRifle10m};
    p.club = n.club;
    p.coachName = n.coach;
    p.state = n.state;
    p.country = n.country;
    p.mobile = "+44 7700 900123";
    p.email = "wilhelmina.mwangi-westmoreland@example.org";
    p.dob = DateTime::local(2001, 5, 28);
    p.profileVersion = 1;
    p = tour.addPlayer(p);
    tour.storeSession(tour_data::topMatch("tour-top", p));
    tour.storeSession(tour_data::perfectMatch("tour-perfect", p));
    tour.storeSession(tour_data::longPractice("tour-p105", p, 105));
    return tour.stored(p);
}

// `p` with more finished practices behind her than the dashboard lists on its page.
Player withManySessions(Tour& tour, const Player& p) {
    for (int i = 0; i < 20; ++i)
        tour.storeSession(storedMatch("tour-extra-" + std::to_string(i), p, MatchMode::practice,
                                      10 + i % 3 * 5));
    return tour.stored(p);
}

// A finished Shadow Finals race of `p` in `event` against `opponent` of `tier`, stored as the
// program stores one: the match of 24 hits (`hits`, its decimals in order) saved complete, the
// race run over the stored match by the program's race rules, and its result written through
// the store a race's end writes with. The program's clock then moves on a day, so the races
// stored one after another stand newest last.
void storeFinishedRace(Tour& tour, const Player& p, const std::string& id, EventType event,
                       const FinalsEntry& opponent, FinalsCompetitionTier tier,
                       const std::vector<double>& hits) {
    ASSERT_EQ(hits.size(), static_cast<std::size_t>(kShadowFinalsShotCount));
    std::vector<std::vector<double>> series;
    auto next = hits.begin();
    for (const int size : kShadowFinalsStageShotCounts) {
        series.emplace_back(next, next + size);
        next += size;
    }
    tour.storeSession(tour_data::storedSession(id, p, MatchMode::shadowFinals, event, series));
    DatabaseHelper& db = tour.services().database();
    const std::optional<Session> match = db.getSessionById(id);
    ASSERT_TRUE(match);
    Player shooter = p;
    shooter.activeEventType = event;
    const std::string code = competitionEventCode(shooter);
    const ShadowFinalsSession race{
        .tier = shadow_finals_tiers::name(tier),
        .eventType = event,
        .eventLabel =
            event == EventType::airRifle10m ? "10m Air Rifle Finals" : "10m Air Pistol Finals",
        .userName = p.name,
        .userCountry = p.country.value_or("")};
    const std::optional<ShadowFinalsResult> result =
        replayShadowFinalsRace(shadowFinalsRaceRecord(opponent, race, code), *match);
    ASSERT_TRUE(result) << "the race of " << id << " did not run";
    ASSERT_TRUE(db.storeShadowFinalsResult(shadowFinalsResultRow(*result, id, p.id, code)));
    tour.clock.advance(std::chrono::hours(24));
}

// The recorded shots of `opponent`, as decimals: a shooter level with them shot for shot.
std::vector<double> levelWith(const FinalsEntry& opponent) {
    std::vector<double> hits;
    for (const CompetitionShot& shot : opponent.shots)
        hits.push_back(shot.score);
    return hits;
}

// The player most stops use with five Shadow Finals races behind her, in two event codes (air
// rifle and air pistol), won, lost and drawn: the newest a loss by a few tenths, the oldest a
// clear win.
Player shooterWithRaces(Tour& tour) {
    const Player p = shooterWithHistory(tour);
    CompetitionDataService data;
    data.initializeHere();
    Player pistol = p;
    pistol.activeEventType = EventType::airPistol10m;
    const auto rifles = data.loadShadowFinalsGoldMedalists(competitionEventCode(p),
                                                           FinalsCompetitionTier::international);
    const auto pistols = data.loadShadowFinalsGoldMedalists(competitionEventCode(pistol),
                                                            FinalsCompetitionTier::international);
    if (rifles.size() < 3 || pistols.size() < 2) {
        ADD_FAILURE() << "too few recorded gold medallists to race";
        return p;
    }
    const std::vector<double> clearWin(kShadowFinalsShotCount, 10.8);
    std::vector<double> poor;
    for (int i = 0; i < kShadowFinalsShotCount; ++i)
        poor.push_back(9.6 + 0.1 * (i % 5));
    std::vector<double> justShort = levelWith(pistols[1]);
    for (double& hit : justShort)
        if (hit >= 9.0) {
            hit = std::round((hit - 0.3) * 10) / 10;
            break;
        }
    const auto international = FinalsCompetitionTier::international;
    storeFinishedRace(tour, p, "tour-race-1", EventType::airRifle10m, rifles[0], international,
                      clearWin);
    storeFinishedRace(tour, p, "tour-race-2", EventType::airRifle10m, rifles[1], international,
                      poor);
    storeFinishedRace(tour, p, "tour-race-3", EventType::airPistol10m, pistols[0], international,
                      clearWin);
    storeFinishedRace(tour, p, "tour-race-4", EventType::airRifle10m, rifles[2], international,
                      levelWith(rifles[2]));
    storeFinishedRace(tour, p, "tour-race-5", EventType::airPistol10m, pistols[1], international,
                      justShort);
    return tour.stored(p);
}

// Where hit `i` of the top match's series lands, for the stand-in target to report (the
// program scores it from there).
QPointF topHit(int i) {
    const auto& tenths = tour_data::topSeriesTenths();
    const double decimal =
        tour_data::seriesOfTens(tenths[(i / 10) % tenths.size()])[static_cast<std::size_t>(i % 10)];
    const Shot shot = tour_data::shotScoring(EventType::airRifle10m, decimal, i * 2.4);
    return {shot.x, shot.y};
}

PlayerManagementScreen* playerList(Tour& tour) {
    auto* list = tour.top<PlayerManagementScreen>();
    if (list)
        waitUntil([list] { return !list->isLoading(); });
    return list;
}

// The PIN dialog in front, answered with the right PIN as a user types it.
void answerPin(Tour& tour) {
    ASSERT_NE(tour.shown<PinDialog>(), nullptr) << "no PIN dialog";
    tour.type(QStringLiteral("pinField"), QStringLiteral("1234"));
    tour.tap(QStringLiteral("pinVerify"));
}

// A tap on the painted part `part` of the card of `p` on the player list.
bool tapPlayerCard(Tour& tour, const Player& p, CardPart part, const char* what) {
    auto* list = playerList(tour);
    if (!list)
        return false;
    const int row = tour.rowWithId(list->listView(), PlayerListModel::kIdRole, p.id);
    return row >= 0 && tour.tapCard(list->listView(), row, static_cast<int>(part),
                                    QString::fromLatin1(what));
}

// The match selector the player list leads to for `p` (its card, the PIN).
MatchSelectorScreen* matchSelector(Tour& tour, const Player& p) {
    return tour.selectPlayer(p);
}

// The profile page of `p` as the player list opens it: the card's edit button, the PIN.
PlayerProfileScreen* profileOf(Tour& tour, const Player& p) {
    if (!tapPlayerCard(tour, p, CardPart::edit, "Edit Player"))
        return nullptr;
    answerPin(tour);
    return tour.top<PlayerProfileScreen>();
}

// The resume list of `p` for `mode`: the mode's card, "Load Sessions", once it has read them.
SessionResumeScreen* sessionList(Tour& tour, const Player& p, MatchMode mode) {
    return openSessionList(tour, tour.chooseMode(p, mode));
}

// The review's page `page` (from the end when negative: -1 the last), through its page dots.
QWidget* reviewPage(Tour& tour, SessionReviewScreen* screen, int page) {
    if (!screen)
        return nullptr;
    drainEvents();
    if (page < 0)
        page += screen->totalPages();
    if (page < 0 || page >= screen->totalPages()) {
        ADD_FAILURE() << "the review has no page " << page + 1;
        return nullptr;
    }
    if (page != 0 && !tour.tap(QStringLiteral("pageDot%1").arg(page + 1), screen))
        return nullptr;
    drainEvents();
    finishRunningAnimations(screen);
    return screen;
}

// The scoring screen moved on to its match phase with "Skip Phase", as a shooter who needs no
// preparation or sighting time does.
bool skipToMatch(Tour& tour, HomeScreen& home) {
    QPointer<HomeScreen> live(&home);
    for (int i = 0; i < 4 && live && live->session().currentPhase() != MatchPhase::match; ++i)
        if (!tour.tap(QStringLiteral("skipPhaseButton"), live))
            return false;
    return live && live->session().currentPhase() == MatchPhase::match;
}

// `n` hits in a loose group, the way a shooter's series lands.
void fireSeries(Tour& tour, HomeScreen& home, int n) {
    for (int i = 0; i < n; ++i) {
        const double a = i * 2.1;
        tour.fire(home, 4.0 * std::cos(a) + 1.0, 3.0 * std::sin(a) - 0.5);
    }
}

// A three-positions match on a linked target, its kneeling quota fired: the prone prompt up.
bool atProneChange(Tour& tour, HomeScreen& home) {
    tour.link(home, 3);
    if (!skipToMatch(tour, home))
        return false;
    fireSeries(tour, home, 20);
    home.finishAnimations();
    return home.positionPrompt() != nullptr;
}

// The match of the scoring screen shot from its match phase to its end.
void shootMatch(Tour& tour, HomeScreen& home) {
    ASSERT_TRUE(skipToMatch(tour, home));
    tour.link(home);
    for (int i = 0; i < 40 && home.session().currentPhase() != MatchPhase::complete; ++i)
        tour.fire(home, 2.0 * std::cos(i * 1.3), 2.0 * std::sin(i * 1.3));
}

// Whether the scoring screen is still there with a match to shoot.
bool stillShooting(const QPointer<HomeScreen>& home) {
    return home && home->session().currentPhase() != MatchPhase::complete;
}

// In a final: its commands run on (their timers' handlers) until the range's command chip
// ("LOAD", "START") shows over the target.
bool runFinalsToCommandChip(HomeScreen& home) {
    FinalsController& c = dynamic_cast<FinalsFlow&>(home.session().flow()).controller();
    auto* chip = home.findChild<QLabel*>(QStringLiteral("finalsCommandChip"));
    for (int guard = 0; chip && guard < 2000; ++guard) {
        drainEvents();
        if (chip->isVisible()) {
            home.finishAnimations();
            return true;
        }
        if (c.isCommandPending())
            c.onCommandDelay();
        else
            c.onTick();
    }
    return false;
}

// In a final: the commands run on to the next fire command, then a hit.
void fireInFinal(Tour& tour, HomeScreen& home, double x, double y) {
    ASSERT_TRUE(runFinalsToFire(home)) << "no fire command";
    tour.fire(home, x, y);
}

// The stored session `id` of `p`, resumed from the match selector's list of sessions: its
// scoring screen.
HomeScreen* resumed(Tour& tour, const Player& p, MatchMode mode, const std::string& id) {
    SessionResumeScreen* list = sessionList(tour, p, mode);
    if (!list || !tapSessionCard(tour, *list, 0, id))
        return nullptr;
    HomeScreen* home = tour.top<HomeScreen>();
    if (home)
        home->finishAnimations();
    return home;
}

// The report of the stored session `id` of `p`, at page `page` (from the end when negative: -1
// the last): a finished match from its card's "View Details" on the list's completed tab, one
// still under way resumed and reviewed from the scoring screen's "Review".
QWidget* reviewFromList(Tour& tour, const Player& p, MatchMode mode, const std::string& id,
                        int page) {
    const std::optional<Session> stored = tour.screens().db->getSessionById(id);
    if (!stored) {
        ADD_FAILURE() << "no stored session " << id;
        return nullptr;
    }
    if (stored->status == "complete") {
        SessionResumeScreen* list = sessionList(tour, p, mode);
        if (!list || !tapSessionCard(tour, *list, 1, id))
            return nullptr;
    } else {
        HomeScreen* home = resumed(tour, p, mode, id);
        if (!home || !tour.tap(QStringLiteral("toolbarReview"), home))
            return nullptr;
    }
    return reviewPage(tour, tour.top<SessionReviewScreen>(), page);
}

// A series of the 25 m range started from the scoring screen's strip and fired at `decimals`
// (precision face) through the stand-in range while it shows green.
bool fire25mSeries(Tour& tour, HomeScreen& home, const std::vector<double>& decimals) {
    // The range's last series runs out its time before the strip offers the next one.
    auto& range = tour.emu.range25();
    for (int i = 0; i < 600 && range.phase() != emulator::RangeMode25m::Phase::idle; ++i)
        range.tick();
    if (!tour.startRange25Series(home))
        return false;
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        const Shot at = tour_data::shotScoring(EventType::standardPistol25m, decimals[i], i * 2.4);
        const int before = Tour::filedShots(home);
        if (range.fireShot(at.x, at.y))
            return false;
        if (!waitUntil([&] { return Tour::filedShots(home) > before; }))
            return false;
    }
    drainEvents();
    home.finishAnimations();
    return true;
}

// The one-time hint the first hiding of the bars brings ("Bars hidden - swipe down or tap Focus
// button to cycle") stands along the window's foot, over the bottom of the face, for its few
// seconds: a stop shows the screen once they have passed, as the shooter sees it for the rest of
// the match. Another message is left where it is: a stop may be there to show it.
void hintHadItsTime(HomeScreen& home) {
    TransientMessage* hint = TransientMessage::shownIn(&home);
    if (hint && hint->text() == QLatin1String(home_texts::kImmersiveHint))
        hint->expire();
    drainEvents();
}

// A timed match's firing hides the bars and the shot column: the shooter brings both back to
// read the totals (a swipe down on the slim bar, a tap on the column's handle), once the
// one-time hint about them has had its few seconds.
void showTotals(Tour& tour, HomeScreen& home) {
    hintHadItsTime(home);
    if (auto* bar = home.findChild<QWidget*>(QStringLiteral("immersiveBar"));
        bar && bar->isVisible()) {
        EXPECT_EQ(tour.untappable(bar, {bar->width() / 2, 2}), "");
        drag(bar, {bar->width() / 2, 2}, {bar->width() / 2, bar->height() + 60});
        drainEvents();
        home.finishAnimations();
    }
    if (home.focusModes().shotColumnCollapsed())
        tour.tap(QStringLiteral("shotColumnHandle"), &home);
    hintHadItsTime(home);
    home.finishAnimations();
}

// The scoring screen of a new match of `mode` for `p` (stored before the start).
QWidget* scoringFor(Tour& tour, const Player& p, MatchMode mode,
                    const std::function<void(HomeScreen&)>& then = {}) {
    QPointer<HomeScreen> home = tour.openScoring(p, mode);
    if (!home)
        return nullptr;
    if (then)
        then(*home);
    drainEvents();
    if (!home)
        return nullptr;
    home->finishAnimations();
    return home;
}

QWidget* scoring(Tour& tour, MatchMode mode, EventType event,
                 const std::function<void(HomeScreen&)>& then = {},
                 const std::function<void(const Player&)>& history = {}) {
    const Player p = tour.addPlayer("Asha Verma", event);
    if (history)
        history(p);
    tour.start();
    return scoringFor(tour, p, mode, then);
}

// Every section of the dashboard opened with a tap on its header.
void openAllSections(Tour& tour, AnalysisDashboardScreen& d) {
    for (CollapsibleSection* section : d.sections())
        if (!section->isExpanded()) {
            tour.tap(section->header(), QStringLiteral("a section's header"));
            while (section->isAnimating())
                section->advanceAnimation(1000);
            drainEvents();
        }
}

// The analysis dashboard of the player `who` makes: the match selector's "Analysis".
QWidget* dashboard(Tour& tour, const std::function<void(Tour&, AnalysisDashboardScreen&)>& then,
                   const std::function<Player(Tour&)>& who = shooterWithHistory) {
    const Player p = who(tour);
    tour.start();
    MatchSelectorScreen* selector = matchSelector(tour, p);
    if (!selector || !tour.tap(QStringLiteral("analysisButton"), selector))
        return nullptr;
    auto* d = tour.top<AnalysisDashboardScreen>();
    if (!d || !waitUntil([d] { return !d->isLoading(); }))
        return nullptr;
    drainEvents();
    then(tour, *d);
    finishRunningAnimations(d);
    for (CollapsibleSection* section : d->sections())
        while (section->isAnimating())
            section->advanceAnimation(1000);
    drainEvents();
    return d;
}

// The report of the stored match `id` of `p`, at page `page`, as its mode's list of sessions
// opens it.
QWidget* reviewOf(Tour& tour, const Player& p, const std::string& id, int page) {
    tour.start();
    const std::optional<Session> stored = tour.screens().db->getSessionById(id);
    if (!stored) {
        ADD_FAILURE() << "no stored session " << id;
        return nullptr;
    }
    return reviewFromList(tour, p, stored->matchType, id, page);
}

// The report of the stored 60-shot match, at page `page`.
QWidget* review(Tour& tour, int page) {
    const Player p = shooterWithHistory(tour);
    return reviewOf(tour, p, "tour-m60", page);
}

// The report of the top shooter's top match, at page `page`.
QWidget* reviewTop(Tour& tour, int page) {
    const Player p = topShooter(tour);
    return reviewOf(tour, p, "tour-top", page);
}

// The Academy's hub of the player `who` makes, once `then` has done its part there: the hub.
KXAcademyScreen* academy(Tour& tour, const std::function<void(Tour&, KXAcademyScreen&)>& then,
                         const std::function<Player(Tour&)>& who = shooterWithHistory) {
    const Player p = who(tour);
    tour.start();
    // The Academy's card on the match selector, then "Start Match".
    MatchSelectorScreen* selector = tour.chooseMode(p, MatchMode::kxAcademy);
    if (!selector || !tour.tap(QStringLiteral("startMatch"), selector))
        return nullptr;
    auto* hub = tour.top<KXAcademyScreen>();
    if (!hub)
        return nullptr;
    finishRunningAnimations(hub);
    QPointer<KXAcademyScreen> shown(hub);
    then(tour, *hub);
    drainEvents();
    finishRunningAnimations(&tour.window());
    return shown;
}

// A mode of the Academy, opened from its hub: its page.
QWidget* academyMode(Tour& tour, const char* key,
                     const std::function<Player(Tour&)>& who = shooterWithHistory) {
    QWidget* hubPage = nullptr;
    QWidget* shown = academy(
        tour,
        [&hubPage, key](Tour& t, KXAcademyScreen& hub) {
            hubPage = &hub;
            t.tap(QStringLiteral("modeCard_") + QString::fromLatin1(key), &hub);
        },
        who);
    if (!shown || !waitUntil([&] { return tour.nav().top() != hubPage; }))
        return nullptr;
    drainEvents();
    finishRunningAnimations(&tour.window());
    return tour.nav().top();
}

// The sheet in front with the list it offers, once the list holds something; nullptr (and a
// failure) when it shows an empty list.
QWidget* listedSheet(Tour& tour) {
    auto* sheet = tour.shown<DraggableSheet>();
    auto* list = sheet ? sheet->findChild<QListWidget*>() : nullptr;
    if (!list || !waitUntil([list] { return list->count() > 0; })) {
        ADD_FAILURE() << "the sheet lists nothing";
        return nullptr;
    }
    return sheet;
}

// The modal layer that holds `w` (a dialog's button, say); nullptr when there is none.
QWidget* layerOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<ModalOverlay*>(w))
            return w;
    return nullptr;
}

// The modal layer showing the text `text` (its title, a button); nullptr when none shows within
// the deadline.
QWidget* layerShowing(Tour& tour, const QString& text, int timeoutMs = 5000) {
    auto plain = [](QString t) { return t.remove(QLatin1Char('&')).trimmed(); };
    return tour.shownWhere(
        [&](QWidget* w) {
            if (!qobject_cast<ModalOverlay*>(w))
                return false;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible() && plain(l->text()) == text)
                    return true;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->isVisible() && plain(b->text()) == text)
                    return true;
            return false;
        },
        timeoutMs);
}

// `named` (what the stop is there to show) once what was just opened has finished moving in.
QWidget* settled(Tour& tour, QWidget* named) {
    drainEvents();
    finishRunningAnimations(&tour.window());
    drainEvents();
    return named;
}

// The opponent browser's first opponent chosen as a user chooses one: the field tapped, the
// tile tapped, "Confirm". The picker's own opponent is drawn at random, and with it where the
// opponent's shots fall on the target: a race against a chosen one looks the same every run.
bool firstOpponentChosen(Tour& tour, ShadowMatchScreen& picker) {
    if (!tour.tap(QStringLiteral("opponentField"), &picker))
        return false;
    auto* sheet = tour.shown<OpponentBrowserSheet>();
    if (!sheet)
        return false;
    finishRunningAnimations(&tour.window());
    QListView* list = sheet->list();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data(ShadowMatchBrowserModel::kKindRole).toInt() !=
            static_cast<int>(ShadowMatchBrowser::Row::Kind::opponent))
            continue;
        // Left of the tile's star, which marks a favourite instead.
        const QRect tile = list->visualRect(index);
        if (!tour.tap(list->viewport(), QStringLiteral("the first opponent"),
                      QPoint(tile.left() + tile.width() / 3, tile.center().y())))
            return false;
        const std::string name = index.data(Qt::DisplayRole).toString().toStdString();
        return tour.tap(sheet->confirmButton(), QStringLiteral("Confirm")) &&
               waitUntil([&picker, &name] {
                   const auto& chosen = picker.picker().selectedOpponent();
                   return chosen && chosen->name == name;
               });
    }
    ADD_FAILURE() << "the opponent browser lists no opponent";
    return false;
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
    if (home && !skipToMatch(tour, *home))
        return nullptr;
    return home;
}

// The page an Academy mode opens, once it is a T.
template <class T>
T* academyPage(Tour& tour, const char* key,
               const std::function<Player(Tour&)>& who = shooterWithHistory) {
    if (!academyMode(tour, key, who))
        return nullptr;
    return tour.top<T>();
}

// The Shadow Finals history of the shooter with five races, as the picker's Track Record opens
// it: its record card, both filter rows and the races, newest first.
ShadowFinalsHistoryScreen* raceHistory(Tour& tour) {
    auto* picker = academyPage<ShadowFinalsScreen>(tour, academy_modes::kShadowFinals,
                                                   shooterWithRaces);
    if (!picker || !tour.tap(QStringLiteral("historyAction"), picker))
        return nullptr;
    auto* history = tour.top<ShadowFinalsHistoryScreen>();
    if (!history)
        return nullptr;
    EXPECT_EQ(history->history().races().size(), 5u);
    EXPECT_TRUE(history->eventFilterRow()->isVisible());
    return history;
}

// A competition's picker opened from the Academy, once it has read its competitions.
template <class T>
T* loadedPicker(Tour& tour, const char* key) {
    auto* picker = academyPage<T>(tour, key);
    if (!picker || !waitUntil([picker] { return !picker->isLoading(); }))
        return nullptr;
    return picker;
}

// A training game's stage screen opened from the Academy, once its stage cards are made.
GameStageScreen* stages(Tour& tour, const char* key) {
    auto* page = academyPage<GameStageScreen>(tour, key);
    if (!page || !waitUntil([page] { return page->stageCard(GameStage::beginner) != nullptr; }))
        return nullptr;
    return page;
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
    hintHadItsTime(*home);
    return settled(tour, home);
}

// The console's password dialog, asked for as a user does: a long press on System, then the
// gate's delay run out (its timer's handler).
QWidget* consoleAccess(Tour& tour) {
    if (!scoring(tour, MatchMode::practice, EventType::airRifle10m, [&tour](HomeScreen& h) {
            tour.link(h);
            ConsoleGate* gate = h.consoleGate();
            if (tour.longPress(tour.control(QStringLiteral("toolbarSystem"), &h),
                               QStringLiteral("System"),
                               [gate] { return gate->pendingAccessDelays() > 0; }))
                gate->onAccessDelayElapsed();
        }))
        return nullptr;
    return layerShowing(tour, QStringLiteral("Command Console Access"));
}

// The command console, opened as a user does: a long press on System, its password.
CommandConsoleScreen* console(Tour& tour) {
    QWidget* dialog = consoleAccess(tour);
    if (!dialog)
        return nullptr;
    // Typed into its dialog and sent with Access, which closes the dialog.
    if (!tour.type(QStringLiteral("consolePassword"),
                   QString::fromStdString(station_codes::kDefaultConsolePassword), dialog))
        return nullptr;
    tour.click(QStringLiteral("Access"), dialog);
    return tour.top<CommandConsoleScreen>();
}

// The console's admin password dialog: the console's menu, "Admin Panel".
QWidget* consoleAdminAccess(Tour& tour, CommandConsoleScreen& c) {
    if (!tour.chooseFromMenu(tour.control(QStringLiteral("Console options"), &c),
                             QStringLiteral("the console's menu"), QStringLiteral("Admin Panel")))
        return nullptr;
    return layerShowing(tour, QStringLiteral("Admin Access"));
}

// The console's admin panel: its password typed, "Login".
QWidget* consoleAdminPanel(Tour& tour, CommandConsoleScreen& c) {
    QWidget* dialog = consoleAdminAccess(tour, c);
    if (!dialog ||
        !tour.type(QStringLiteral("adminPassword"),
                   QString::fromStdString(station_codes::kDefaultConsoleAdminPassword), dialog) ||
        !tour.tap(QStringLiteral("Login"), dialog))
        return nullptr;
    waitUntil([&c] { return c.adminPanel() != nullptr; });
    // "Admin mode activated" has its few seconds over the console, then goes.
    if (TransientMessage* notice = TransientMessage::shownIn(&tour.window()))
        notice->expire();
    drainEvents();
    return c.adminPanel();
}

// The headband's scan dialog, opened from the scoring screen's toolbar, once it lists the
// simulated headband.
LumivoScanDialog* headbandScan(Tour& tour,
                               const std::function<void(const Player&)>& history = {}) {
    if (!scoring(
            tour, MatchMode::practice, EventType::airRifle10m,
            [&tour](HomeScreen& h) { tour.link(h); }, history))
        return nullptr;
    auto* controls = tour.shown<LumivoControls>();
    if (!tour.tap(controls, QStringLiteral("the headband's button")))
        return nullptr;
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
    if (!tour.tap(card, QStringLiteral("the beginner stage's card")))
        return nullptr;
    return matchPhase(tour);
}

// The headband linked through the scoring screen's scan dialog and streaming, and a shot
// filed with its focus: the floating focus panel shows. The scoring screen.
HomeScreen* focusRecorded(Tour& tour, const std::function<void(const Player&)>& history = {}) {
    LumivoScanDialog* dialog = headbandScan(tour, history);
    if (!dialog)
        return nullptr;
    if (!tour.tap(dialog->deviceButtons().front(), QStringLiteral("the headband in the list")))
        return nullptr;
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
    // The samples reach the database on the recording's own flush.
    if (LumivoService* focus = LumivoService::instance()) {
        EXPECT_TRUE(focus->isRecording()) << "the headband's samples are not being recorded";
        EXPECT_TRUE(waitUntil([focus] { return focus->bufferedSampleCount() == 0; }))
            << "the recorded samples were not written";
    }
    return tour.shownKind("korvex::FloatingFocusWidget") ? home : nullptr;
}

// The focus analysis of the match just shot with the headband, from its review.
LumivoAnalysisScreen* focusAnalysis(Tour& tour,
                                    const std::function<void(const Player&)>& history = {}) {
    HomeScreen* home = focusRecorded(tour, history);
    if (!home)
        return nullptr;
    if (!tour.tap(QStringLiteral("toolbarReview"), home))
        return nullptr;
    auto* review = tour.top<SessionReviewScreen>();
    if (!review || !tour.tap(review->actionButton(QStringLiteral("lumivo")),
                             QStringLiteral("the review's focus analysis")))
        return nullptr;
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
    return settled(tour, tour.shownKind(resultPage, 10000));
}

// A competition begun from its picker (a page of the class `Picker`, once it has loaded), shot
// to its end in its match phase: the result page of the class `Result` that shows once the match
// is saved.
// Hit `i` of a competition: a good one, within the ten.
QPointF goodHit(int i) {
    return {0.8 * std::cos(i * 2.1), 0.6 * std::sin(i * 2.1)};
}

template <class Picker, class Result>
QWidget* competitionToItsEnd(Tour& tour, const char* key,
                             const std::function<Player(Tour&)>& who = shooterWithHistory,
                             const std::function<QPointF(int)>& hit = goodHit) {
    auto* picker = academyPage<Picker>(tour, key, who);
    if (!picker || !waitUntil([picker] { return !picker->isLoading(); }) ||
        !tour.tap(QStringLiteral("startButton"), picker))
        return nullptr;
    QPointer<HomeScreen> live(matchPhase(tour));
    for (int i = 0; i < 70 && stillShooting(live) && !tour.shown<Result>(0); ++i)
        tour.fire(*live, hit(i).x(), hit(i).y());
    return settled(tour, tour.shown<Result>(10000));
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

// `player` stored as having come through to DU Ruzezuredo's champion stage in their event.
void championStage(Tour& tour, const Player& player) {
    const DateTime now = tour.clock.now();
    KXTrainerProgress progress =
        KXTrainerProgress::newPlayer(player.id, player.currentEventType(), now);
    progress.currentStage = GameStage::champion;
    for (GameStage s : kGameStages)
        progress.stageUnlockedAt[static_cast<std::size_t>(s)] = now;
    tour.services().database().insertKXTrainerProgress(progress.toMap());
}

// Whether the zoom shown is the auto zoom's (above the whole face); fails the test otherwise.
bool zoomApplied(HomeScreen& home) {
    if (home.zoomLevel() > 1.05)
        return true;
    ADD_FAILURE() << "the auto zoom left the target at " << home.zoomLevel() << "x";
    return false;
}

// The status bar tapped: its quick menu, and the entry `entry` of it tapped.
// The quick menu offers Scan and Saved in the LAN and range modes (the direct mode has one target,
// its access point): the stops that reach those entries run in the LAN mode.
void lanMode() { SettingsService().setConnectionMode(NetworkMode::lan); }

// The support contacts a club sets for its station, all five; without this the station has
// none, and its contact views say so.
void clubContacts() {
    Preferences store;
    store.write(QString::fromLatin1(settings_keys::kSupportPhone1), QStringLiteral("+44 20 7946 0001"));
    store.write(QString::fromLatin1(settings_keys::kSupportPhone2), QStringLiteral("+44 20 7946 0002"));
    store.write(QString::fromLatin1(settings_keys::kSupportPhone3), QStringLiteral("0800 123 4567"));
    store.write(QString::fromLatin1(settings_keys::kSupportEmail),
                QStringLiteral("range.support@riverside-club.example.org"));
    store.write(QString::fromLatin1(settings_keys::kSupportWeb),
                QStringLiteral("https://www.riverside-club.example.org/support"));
}

// The contact panel the app bar's title opens on the scoring screen, with the club's contacts
// set or with none.
QWidget* scoringContacts(Tour& t, bool withContacts) {
    if (withContacts)
        clubContacts();
    if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
            t.tap(h.findChild<PulsingTitle*>(), QStringLiteral("the app bar's title"));
        }))
        return nullptr;
    return settled(t, t.shown<ContactInfoDialog>());
}

// The help screen's "Contact Support" topic opened from the player list.
QWidget* helpContactSupport(Tour& t) {
    t.start();
    if (!t.tap(QStringLiteral("helpButton"), playerList(t)))
        return nullptr;
    auto* help = t.top<HelpScreen>();
    HelpTopicCard* card = help ? help->card(QStringLiteral("Contact Support")) : nullptr;
    if (!card || !t.tap(card->header(), QStringLiteral("Contact Support")))
        return nullptr;
    finishRunningAnimations(help);
    drainEvents();
    for (QWidget* w = card->parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(card);
            break;
        }
    return settled(t, static_cast<QWidget*>(help));
}

bool quickMenuEntry(Tour& tour, HomeScreen& home, const QString& entry) {
    if (!tour.tap(QStringLiteral("statusBox"), &home))
        return false;
    QWidget* menu = tour.shownNamed("connectionQuickMenu");
    if (!menu) {
        ADD_FAILURE() << "a tap on the status bar opened no quick menu";
        return false;
    }
    return tour.tap(entry, menu);
}

// The connection settings as a user opens them: the status bar held for ten seconds (on the
// program's clock), then the console password.
bool openConnectionSettings(Tour& tour, HomeScreen& home) {
    auto* controls = home.findChild<device_controls::ConnectionControls*>();
    QWidget* box = controls ? tour.control(QStringLiteral("statusBox"), controls) : nullptr;
    if (!tour.longPress(box, QStringLiteral("the status bar"), [&tour, controls] {
            if (!controls->longPressHeld())
                return false;
            tour.clock.advance(std::chrono::seconds(11));
            return true;
        }))
        return false;
    QWidget* dialog = tour.shownNamed("connectionSettingsAccess");
    return dialog &&
           tour.type(QStringLiteral("passwordField"),
                     QString::fromStdString(station_codes::kDefaultConsolePassword), dialog) &&
           tour.tap(QStringLiteral("accessButton"), dialog);
}

// Taps the control named `name` on the scoring screen as a user does, and lets the screen
// answer. False (and a failure) when it is not there to tap.
bool clickNamed(Tour& tour, HomeScreen& home, const char* name) {
    if (!tour.tap(QString::fromLatin1(name), &home))
        return false;
    home.finishAnimations();
    return true;
}

// The device panel that the scoring screen's toolbar button `button` opens in a practice, with
// the target linked first or not; nullptr when it does not open.
template <typename Panel>
Panel* toolbarPanel(Tour& tour, const char* button, bool linked = true) {
    if (!scoring(tour, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
            if (linked)
                tour.link(h);
            clickNamed(tour, h, button);
        }))
        return nullptr;
    return tour.shown<Panel>();
}

// Every section of the training sheet opened with a tap on its header.
bool allSectionsOpened(Tour& tour, device_controls::TrainingControlsPanel* panel) {
    if (!panel)
        return false;
    for (QToolButton* header : panel->sectionHeaders())
        if (!tour.tap(header, header->text()))
            return false;
    return true;
}

// The speaker's menu, opened with a click on the toolbar's speaker; nullptr when it does not
// open.
QMenu* announcementMenu(Tour& tour) {
    auto* speaker = tour.shown<AnnouncementControls>();
    if (!tour.tap(speaker, QStringLiteral("the toolbar's speaker")))
        return nullptr;
    QMenu* menu = nullptr;
    waitUntil([&] {
        for (QMenu* m : speaker->findChildren<QMenu*>())
            if (m->isVisible())
                menu = m;
        return menu != nullptr;
    });
    return menu;
}

// Announcements switched off as a user does: the speaker's menu, its "Enable Announcements"
// box unticked. The menu stays open.
QMenu* announcementsOff(Tour& tour) {
    QMenu* menu = announcementMenu(tour);
    QWidget* enableRow = menu ? menu->findChild<QWidget*>(QStringLiteral("enable")) : nullptr;
    auto* enable = enableRow ? enableRow->findChild<QCheckBox*>() : nullptr;
    if (!enable || !enable->isChecked() ||
        !tour.tap(enable, QStringLiteral("Enable Announcements")))
        return nullptr;
    return enable->isChecked() ? nullptr : menu;
}

// A match of 60 of the 10 m rifle, linked, two sighting shots fired and then on into its match
// phase: the header's "Show Sighting Shots" row shows.
HomeScreen* sightingRowShown(Tour& tour) {
    const Player p = tour.addPlayer("Asha Verma", EventType::airRifle10m);
    tour.start();
    HomeScreen* home = tour.openScoring(p, MatchMode::match60);
    if (!home)
        return nullptr;
    tour.link(*home);
    tour.fire(*home, 1.0, 0.5);
    tour.fire(*home, -0.8, 1.2);
    if (!skipToMatch(tour, *home))
        return nullptr;
    drainEvents();
    home->finishAnimations();
    auto* row = home->findChild<QWidget*>(QStringLiteral("sightingToggleRow"));
    return row && row->isVisible() ? home : nullptr;
}

// The help screen's "Open-Source Licenses" topic opened and its "View Licenses" tapped: the
// licence page over the help screen.
LicensePage* licencePage(Tour& t) {
    t.start();
    if (!t.tap(QStringLiteral("helpButton"), playerList(t)))
        return nullptr;
    auto* help = t.top<HelpScreen>();
    // The button sits in its topic's body: the topic's header opens it.
    auto* licences =
        help ? help->findChild<QPushButton*>(QStringLiteral("helpViewLicenses")) : nullptr;
    QWidget* card = licences ? licences->parentWidget() : nullptr;
    while (card && card->objectName() != QLatin1String("helpCard"))
        card = card->parentWidget();
    if (!card || !t.tap(QStringLiteral("helpCardHeader"), card))
        return nullptr;
    finishRunningAnimations(help);
    if (!t.tap(licences, QStringLiteral("View Licenses")))
        return nullptr;
    return t.shown<LicensePage>();
}

class TourTest : public ::testing::TestWithParam<TourStop> {};

TEST_P(TourTest, LooksFinished) {
    const TourStop& stop = GetParam();
    Tour tour;
    QWidget* named = stop.go(tour);
    if (HasFatalFailure())
        return;
    ASSERT_NE(named, nullptr) << "the tour did not reach " << stop.name;
    drainEvents();
    // What the stop names must be what the user sees, or its checks look at another screen.
    ASSERT_EQ(notOnTop(tour, named), "") << stop.name;
    QWidget* shown = named->window();
    const QString pictures = qEnvironmentVariable("KORVEX_TOUR_PICTURES");
    if (!pictures.isEmpty()) {
        // Picture mode: the checks are the plain run's business.
        savePicture(tour, pictures, stop.name);
        return;
    }
    const auto found = findings(tour, shown, stop.name);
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

// Animation time that passes only when the test says so.
class ManualAnimationTime : public QAnimationDriver {
public:
    ManualAnimationTime() { install(); }
    ~ManualAnimationTime() override { uninstall(); }
    void pass(qint64 ms) {
        now_ += ms;
        advance();
    }
    qint64 elapsed() const override { return now_; }

private:
    qint64 now_ = 0;
};

// Where two pictures of `window` differ, for a failure's message: the box round the pixels that
// differ and the widget under its middle ("" when they are one).
std::string whereTheyDiffer(const QImage& a, const QImage& b, QWidget& window) {
    if (a == b)
        return {};
    if (a.size() != b.size())
        return "the pictures differ in size";
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    const QWidget* under = window.childAt(box.center());
    return QStringLiteral("%1x%2 pixels from (%3, %4) differ, over %5")
        .arg(box.width())
        .arg(box.height())
        .arg(box.x())
        .arg(box.y())
        .arg(QString::fromStdString(under ? widgetPath(under) : std::string("the window")))
        .toStdString();
}

// The race stop, reached as the tour reaches it.
QWidget* raceStop(Tour& tour) {
    const auto& stops = tourStops();
    const auto stop = std::find_if(stops.begin(), stops.end(), [](const TourStop& s) {
        return std::string(s.name) == "shadowMatchRace";
    });
    return stop == stops.end() ? nullptr : stop->go(tour);
}

// The look checks paint a stop many times over (the texts from one paint, the pixels from
// another). In a race the opponent's newest shot breathes without end: the screen moves between
// two paints, unless its endless animations are held for the checks. Held, two pictures are one
// however much animation time passes between them.
TEST(TourStills, TheRaceStandsStillWhileItsLooksAreChecked) {
    Tour tour;
    ASSERT_NE(raceStop(tour), nullptr);
    drainEvents();
    ManualAnimationTime time;
    // Every endless animation from its start, so that what follows does not hang on where the
    // breathing happened to stand. No events run between two pictures below: the match's clock
    // would tick, and a line from the target would start the status box's pulse.
    { const HeldAnimations fromTheStart(&tour.window()); }
    drainEvents();  // the animations resumed rejoin the animation timer
    const QImage resting = tour.window().grab().toImage();
    time.pass(600);
    EXPECT_NE(tour.window().grab().toImage(), resting) << "the race no longer breathes";

    const HeldAnimations still(&tour.window());
    EXPECT_GE(still.count(), 1);
    const QImage first = tour.window().grab().toImage();
    time.pass(600);
    const QImage second = tour.window().grab().toImage();
    EXPECT_TRUE(second == first) << whereTheyDiffer(first, second, tour.window());
}

// The link asks the target for its name every few seconds, and each line that comes back sets
// the status box pulsing for a moment. A line that comes while the looks are checked starts the
// pulse again after the hold found it at rest: held too, the pictures still stand.
TEST(TourStills, ALineFromTheTargetWhileTheLooksAreCheckedMovesNothing) {
    Tour tour;
    ASSERT_NE(raceStop(tour), nullptr);
    drainEvents();
    auto* home = tour.top<HomeScreen>(0);
    ASSERT_NE(home, nullptr);
    auto* pulse = tour.window().findChild<QAbstractAnimation*>(QStringLiteral("statusPulse"));
    ASSERT_NE(pulse, nullptr);
    ManualAnimationTime time;
    // The flash of the last line over: the box at rest.
    home->session().onDataIndicatorTimer();
    ASSERT_EQ(pulse->state(), QAbstractAnimation::Stopped);

    const HeldAnimations still(&tour.window());
    home->session().flashDataIndicator();
    // The program runs on before the first picture is taken, as it does while the checks go from
    // one window size to the next.
    drainEvents();
    EXPECT_NE(pulse->state(), QAbstractAnimation::Running);
    const QImage first = tour.window().grab().toImage();
    time.pass(600);
    EXPECT_EQ(pulse->currentTime(), 0);
    const QImage second = tour.window().grab().toImage();
    EXPECT_TRUE(second == first) << whereTheyDiffer(first, second, tour.window());
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// ---- The table: every place a user can reach, one line each -------------------------------
// A stop whose third member names a fault shows that fault today and is mended by another change
// under way; the stop then checks only that something is still found, and fails once nothing
// is, so that the line is taken off when the mend lands.
// In direct mode with the target's access point at the stand-in's address, the scoring screen
// dials the stand-in by itself as it starts.
void dialledByTheScreen() {
    SettingsService settings;
    AddressPlan plan = settings.getAddressPlan();
    plan.targetAccessPointAddress = "127.0.0.1";
    settings.setAddressPlan(plan);
    settings.setConnectionMode(NetworkMode::direct);
}

const std::vector<TourStop>& tourStops() {
    static const std::vector<TourStop> stops = {
        {"safetyGuidelines",
         [](Tour& t) {
             t.safetyAccepted = false;
             t.start();
             return settled(t, t.top<SafetyGuidelinesScreen>());
         }},
        {"playerListEmpty",
         [](Tour& t) {
             t.start();
             return settled(t, playerList(t));
         }},
        {"playerListFew",
         [](Tour& t) {
             shooterWithHistory(t);
             t.addPlayer("Ben Okafor", EventType::airPistol10m);
             t.addPlayer("Carla Ruiz-Montenegro", EventType::rifle3P50m);
             t.start();
             return settled(t, playerList(t));
         }},
        {"playerListSelecting",
         [](Tour& t) {
             shooterWithHistory(t);
             t.addPlayer("Ben Okafor", EventType::airPistol10m);
             t.start();
             auto* list = playerList(t);
             if (!list || !t.tap(QStringLiteral("selectMultiple"), list))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, list);
         }},
        {"addPlayerForm",
         [](Tour& t) {
             t.start();
             auto* list = playerList(t);
             if (!list || !t.tap(QStringLiteral("addButton"), list))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<AddPlayerDialog>());
         }},
        {"pinDialog",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             if (!tapPlayerCard(t, p, CardPart::card, "the player's card"))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<PinDialog>());
         }},
        {"editPlayerForm",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             // The card's edit button, the PIN, then the profile's page with its fields.
             return settled(t, profileOf(t, p));
         }},
        {"handQuestion",
         [](Tour& t) {
             const Player p = t.addPlayer("Dev Patel", EventType::airPistol10m, false);
             t.start();
             if (!tapPlayerCard(t, p, CardPart::card, "the player's card"))
                 return static_cast<QWidget*>(nullptr);
             answerPin(t);
             return settled(t, layerOf(t.button(QStringLiteral("Right"))));
         }},
        {"matchSelector",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             return settled(t, t.chooseMode(p, MatchMode::match60));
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
                 clickNamed(t, h, "focusCycleButton");
             });
         }},
        {"scoringFullscreen",
         [](Tour& t) {
             return scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 fireSeries(t, h, 3);
                 clickNamed(t, h, "focusCycleButton");
                 clickNamed(t, h, "focusCycleButton");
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
             if (!scoring(t, MatchMode::match60, EventType::sportsPistol25m, [&t](HomeScreen& h) {
                     h.connection().dropdownActions().connectTo("127.0.0.1", t.emu.port());
                 }))
                 return static_cast<QWidget*>(nullptr);
             // The target's identity comes over the link: on a busy machine, in its own time.
             return settled(t, t.shown<device_controls::WrongDeviceDialog>(15000));
         }},
        {"scoringRapidFire25m",
         [](Tour& t) { return scoring(t, MatchMode::match60, EventType::rapidFire25m); }},
        {"scoringFullscreenRapidFire25m",
         [](Tour& t) {
             t.emu.range25().setEnabled(true);
             // The range's time runs out in bursts of seconds: its writes go out unpaced.
             t.emu.setGapMs(0);
             // The sighting series and three hits of the match's first, then the target alone:
             // the paged view on the rapid-fire face (the frame's five small targets stay behind).
             return scoring(t, MatchMode::match60, EventType::rapidFire25m, [&t](HomeScreen& h) {
                 ASSERT_TRUE(skipToMatch(t, h));
                 t.link(h, 2);
                 EXPECT_TRUE(fire25mSeries(t, h, {9.6, 10.2, 8.8, 10.0, 9.9}));
                 EXPECT_TRUE(fire25mSeries(t, h, {10.4, 9.8, 10.1}));
                 for (int i = 0; i < 2 && !h.focusModes().isFullscreen(); ++i)
                     clickNamed(t, h, "focusCycleButton");
                 EXPECT_TRUE(h.focusModes().isFullscreen());
                 hintHadItsTime(h);
             });
         }},
        {"scoringThreePositions",
         [](Tour& t) {
             return scoring(t, MatchMode::match60, EventType::rifle3P50m,
                            [&t](HomeScreen& h) { t.link(h, 3); });
         }},
        // The three-positions match after the kneeling quota: the prone prompt over the whole
        // screen on its dimmed layer, with the Start Match button in its corner.
        {"scoringThreePositionsPrompt",
         [](Tour& t) {
             return scoring(t, MatchMode::match60, EventType::rifle3P50m, [&t](HomeScreen& h) {
                 ASSERT_TRUE(atProneChange(t, h));
                 hintHadItsTime(h);
             });
         }},
        // The prone prompt's two ways on: "Start Sighting" leaves the Start Match button in the
        // corner; "Skip Sighting" asks first. Prone's green is the same in the prompt, the button
        // and the dialog.
        {"scoringThreePositionsStartMatch",
         [](Tour& t) {
             return scoring(t, MatchMode::match60, EventType::rifle3P50m, [&t](HomeScreen& h) {
                 ASSERT_TRUE(atProneChange(t, h));
                 t.click(QStringLiteral("Start Sighting"), h.positionPrompt());
                 h.finishAnimations();
                 ASSERT_NE(h.startMatchButton(), nullptr);
                 hintHadItsTime(h);
             });
         }},
        {"scoringThreePositionsSkipDialog",
         [](Tour& t) -> QWidget* {
             QWidget* home =
                 scoring(t, MatchMode::match60, EventType::rifle3P50m, [&t](HomeScreen& h) {
                     ASSERT_TRUE(atProneChange(t, h));
                     hintHadItsTime(h);
                     t.click(QStringLiteral("Skip Sighting"), h.positionPrompt());
                     h.finishAnimations();
                     ASSERT_NE(h.positionSkipDialog(), nullptr);
                 });
             return home ? t.shown<SkipSightingDialog>() : nullptr;
         }},
        // The match time run out during the change to prone: the match-complete view, with
        // nothing of the prompt left over it.
        {"scoringThreePositionsTimeUp",
         [](Tour& t) {
             return scoring(t, MatchMode::match60, EventType::rifle3P50m, [&t](HomeScreen& h) {
                 ASSERT_TRUE(atProneChange(t, h));
                 for (int i = 0; i < 5000 && h.session().currentPhase() == MatchPhase::match; ++i)
                     h.session().handleTimerTick();
                 drainEvents();
                 h.finishAnimations();
                 ASSERT_EQ(h.session().currentPhase(), MatchPhase::complete);
                 ASSERT_EQ(h.positionPrompt(), nullptr);
                 hintHadItsTime(h);
             });
         }},
        // The three-positions final in its kneeling match: the finals strip led by the chip of
        // the position being shot.
        {"scoringThreePositionsFinal",
         [](Tour& t) {
             return scoring(t, MatchMode::finals, EventType::rifle3P50m, [&t](HomeScreen& h) {
                 t.link(h, 3);
                 t.click(QStringLiteral("Skip Sighting"));
                 t.fire(h, 0.5, -0.4);
                 t.fire(h, -0.3, 0.6);
                 hintHadItsTime(h);
             });
         }},
        // Each on/off control of the scoring screen in the state the stops above do not show
        // it in (both themes are every stop's business).
        {"scoringAnnouncementsOff",
         [](Tour& t) {
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m,
                          [&t](HomeScreen& h) { t.link(h); }))
                 return static_cast<QWidget*>(nullptr);
             // The menu closes itself and goes: watched, not held.
             QPointer<QMenu> menu = announcementsOff(t);
             if (!menu)
                 return static_cast<QWidget*>(nullptr);
             QTest::keyClick(menu, Qt::Key_Escape);
             if (!waitUntil([&menu] { return !menu || !menu->isVisible(); }))
                 return static_cast<QWidget*>(nullptr);
             return t.shown<AnnouncementControls>() ? settled(t, t.top<HomeScreen>()) : nullptr;
         }},
        {"announcementMenuOff",
         [](Tour& t) {
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m,
                          [&t](HomeScreen& h) { t.link(h); }))
                 return static_cast<QWidget*>(nullptr);
             // The menu is a window of its own over the screen: the menu is what is looked at.
             return settled(t, announcementsOff(t));
         }},
        {"scoringIntegerNoTotals",
         [](Tour& t) {
             bool clicked = false;
             QWidget* shown =
                 scoring(t, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 12);
                     clicked = clickNamed(t, h, "decimalSwitch") && clickNamed(t, h, "totalsSwitch") &&
                               !h.session().useDecimalScoring() && !h.showTotals();
                 });
             return clicked ? shown : nullptr;
         }},
        {"scoringAnalysisOn",
         [](Tour& t) {
             bool clicked = false;
             QWidget* shown =
                 scoring(t, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 7);
                     clicked = clickNamed(t, h, "analysisSwitch") && h.showAnalysis();
                 });
             return clicked ? shown : nullptr;
         }},
        {"scoringAutoZoomOn",
         [](Tour& t) {
             bool clicked = false;
             QWidget* shown =
                 scoring(t, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 5);
                     clicked = !h.autoZoom().enabled() && clickNamed(t, h, "autoButton") &&
                               h.autoZoom().enabled();
                     // What the stop names: the zoom the auto zoom chose, applied.
                     settleAutoZoom(t, h);
                     clicked = clicked && zoomApplied(h);
                 });
             return clicked ? shown : nullptr;
         }},
        {"scoringImmersiveAutoZoomOn",
         [](Tour& t) {
             bool clicked = false;
             QWidget* shown =
                 scoring(t, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 3);
                     clickNamed(t, h, "focusCycleButton");
                     drainEvents();
                     h.finishAnimations();
                     clicked = clickNamed(t, h, "immersiveAuto") && h.autoZoom().enabled();
                     settleAutoZoom(t, h);
                     clicked = clicked && zoomApplied(h);
                 });
             return clicked ? shown : nullptr;
         }},
        {"scoringClockToggled",
         [](Tour& t) {
             bool clicked = false;
             QWidget* shown =
                 scoring(t, MatchMode::match60, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     // The clock's other state than the one a new match opens with.
                     QToolButton* play = h.matchTimer()->playPauseButton();
                     const bool paused = h.session().isPaused();
                     if (!t.tap(play, QStringLiteral("the clock's play/pause")))
                         return;
                     clicked = h.session().isPaused() != paused;
                 });
             return clicked ? shown : nullptr;
         }},
        {"scoringShotColumnCollapsed",
         [](Tour& t) {
             bool clicked = false;
             QWidget* shown =
                 scoring(t, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 5);
                     if (!clickNamed(t, h, "shotColumnHandle"))
                         return;
                     clicked = h.focusModes().shotColumnCollapsed();
                 });
             return clicked ? shown : nullptr;
         }},
        {"scoringSightingToggle",
         [](Tour& t) { return settled(t, sightingRowShown(t)); }},
        {"scoringSightingToggleSwitched",
         [](Tour& t) {
             HomeScreen* home = sightingRowShown(t);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             const bool before = home->session().showSightingPage();
             return clickNamed(t, *home, "sightingToggle") &&
                            home->session().showSightingPage() != before
                        ? settled(t, home)
                        : nullptr;
         }},
        {"scoringFollowThroughOn",
         [](Tour& t) {
             bool clicked = false;
             QWidget* shown =
                 scoring(t, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     QCheckBox* ft = h.followThroughSwitch();
                     clicked = ft && !ft->isChecked() && clickNamed(t, h, "followThroughSwitch") &&
                               waitUntil([ft] { return ft->isChecked(); });
                 });
             return clicked ? shown : nullptr;
         }},
        {"systemPanel",
         [](Tour& t) {
             return settled(t,
                            toolbarPanel<device_controls::SystemControlsPanel>(t, "toolbarSystem"));
         }},
        {"ledPanel",
         [](Tour& t) {
             return settled(t, toolbarPanel<device_controls::LedControlsPanel>(t, "toolbarLED"));
         }},
        {"paperPanel",
         [](Tour& t) {
             return settled(t,
                            toolbarPanel<device_controls::PaperControlsPanel>(t, "toolbarPaper"));
         }},
        {"trainingPanel",
         [](Tour& t) {
             return settled(t, toolbarPanel<device_controls::TrainingControlsPanel>(
                                   t, "toolbarTraining"));
         }},
        {"trainingPanelAllOpen",
         [](Tour& t) {
             // Every section opened on a linked target and the pyramid mode chosen: the sheet
             // at its tallest, with the mode's framed box of fields.
             auto* panel =
                 toolbarPanel<device_controls::TrainingControlsPanel>(t, "toolbarTraining");
             if (!allSectionsOpened(t, panel))
                 return static_cast<QWidget*>(nullptr);
             const QString pyramid = QStringLiteral("Pyramid Mode");
             if (!t.tap(panel->button(pyramid), pyramid))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, static_cast<QWidget*>(panel));
         }},
        {"trainingPanelNotLinked",
         [](Tour& t) {
             // Its sections opened with no target linked: the drills' starts and stops show
             // what they would do, faded.
             auto* panel = toolbarPanel<device_controls::TrainingControlsPanel>(
                 t, "toolbarTraining", false);
             if (!allSectionsOpened(t, panel))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, static_cast<QWidget*>(panel));
         }},
        {"exitQuestion",
         [](Tour& t) {
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m,
                          [&t](HomeScreen& h) { clickNamed(t, h, "exitButton"); }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, layerShowing(t, QStringLiteral("Exit Korvex")));
         }},
        {"eventSheet",
         [](Tour& t) {
             // A shooter of two events chooses the event when she picks her card.
             const Player p = shooterWithHistory(t);
             t.services().database().insertPlayerEvent(
                 PlayerEvent{.playerId = p.id, .eventType = EventType::airPistol10m});
             t.start();
             if (!tapPlayerCard(t, p, CardPart::card, "the player's card"))
                 return static_cast<QWidget*>(nullptr);
             answerPin(t);
             return settled(t, t.shown<EventPickerContent>());
         }},
        {"securitySettings",
         [](Tour& t) {
             t.start();
             auto* list = playerList(t);
             if (!list || !t.tap(QStringLiteral("securityButton"), list))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<SecuritySettingsScreen>());
         }},
        {"resumeList",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             return settled(t, sessionList(t, p, MatchMode::practice));
         }},
        {"playerProfile",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             // The player's chip, "View Profile", the PIN.
             auto* selector = matchSelector(t, p);
             if (!selector || !t.tap(QStringLiteral("playerChip"), selector) ||
                 !t.tap(QStringLiteral("View Profile")))
                 return static_cast<QWidget*>(nullptr);
             answerPin(t);
             return settled(t, t.top<PlayerProfileScreen>());
         }},
        {"changePinDialog",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* profile = profileOf(t, p);
             if (!profile || !t.tap(QStringLiteral("changePin"), profile))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("verifyCurrentPin"));
         }},
        {"changePinNewPin",
         [](Tour& t) {
             // The current PIN verified; the new one half typed, its confirmation not begun.
             const Player p = shooterWithHistory(t);
             t.start();
             auto* profile = profileOf(t, p);
             if (!profile || !t.tap(QStringLiteral("changePin"), profile) ||
                 !t.type(QStringLiteral("currentPin"), QStringLiteral("1234")) ||
                 !t.tap(QStringLiteral("verifyCurrent")) ||
                 !t.type(QStringLiteral("newPin"), QStringLiteral("47")))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("changePinDialog"));
         }},
        {"addEventDialog",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* profile = profileOf(t, p);
             if (!profile || !t.tap(QStringLiteral("addEvent"), profile))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("addEventDialog"));
         }},
        {"mergeProfiles",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.addPlayer("Asha V.", EventType::airRifle10m);
             t.start();
             auto* profile = profileOf(t, p);
             if (!profile || !t.tap(QStringLiteral("mergeProfiles"), profile))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<ProfileMergeScreen>());
         }},
        {"help",
         [](Tour& t) {
             t.start();
             if (!t.tap(QStringLiteral("helpButton"), playerList(t)))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<HelpScreen>());
         }},
        {"helpLicencesTopic",
         [](Tour& t) {
             // The open-source topic open, its View Licenses button shown.
             t.start();
             if (!t.tap(QStringLiteral("helpButton"), playerList(t)))
                 return static_cast<QWidget*>(nullptr);
             auto* help = t.top<HelpScreen>();
             auto* licences = help ? help->findChild<QPushButton*>(
                                         QStringLiteral("helpViewLicenses"))
                                   : nullptr;
             QWidget* card = licences ? licences->parentWidget() : nullptr;
             while (card && card->objectName() != QLatin1String("helpCard"))
                 card = card->parentWidget();
             if (!card || !t.tap(QStringLiteral("helpCardHeader"), card))
                 return static_cast<QWidget*>(nullptr);
             finishRunningAnimations(help);
             drainEvents();
             for (QWidget* w = licences->parentWidget(); w; w = w->parentWidget())
                 if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                     scroll->ensureWidgetVisible(licences);
                     break;
                 }
             return settled(t, static_cast<QWidget*>(help));
         }},
        // The support contacts a club set, and a station with none: one plain line, no link.
        {"helpContactSupport",
         [](Tour& t) {
             clubContacts();
             return helpContactSupport(t);
         }},
        {"helpContactSupportNone", [](Tour& t) { return helpContactSupport(t); }},
        {"licences", [](Tour& t) { return static_cast<QWidget*>(licencePage(t)); }},
        {"licenceText",
         [](Tour& t) {
             // Qt's entry: the longest text, the LGPL with the GPL it builds on.
             LicensePage* page = licencePage(t);
             QAbstractButton* view = page ? page->viewLicenseButton(0) : nullptr;
             if (!view || !t.tap(view, QStringLiteral("View License")) || !page->showsLicense())
                 return static_cast<QWidget*>(nullptr);
             return static_cast<QWidget*>(page->licenseTextView());
         }},
        {"analysisDashboard",
         [](Tour& t) { return dashboard(t, [](Tour&, AnalysisDashboardScreen&) {}); }},
        {"analysisDashboardAllOpen",
         [](Tour& t) {
             return dashboard(t, openAllSections);
         }},
        {"analysisAllSessions",
         [](Tour& t) {
             // The sheet is offered once the list outgrows the page.
             if (!dashboard(
                     t,
                     [](Tour& tour, AnalysisDashboardScreen& d) {
                         tour.tap(QStringLiteral("showAllButton"), &d);
                     },
                     [](Tour& tour) { return withManySessions(tour, shooterWithHistory(tour)); }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("allSessionsSheet"));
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
         [](Tour& t) { return settled(t, academy(t, [](Tour&, KXAcademyScreen&) {})); }},
        {"academyHubOtherEvent",
         [](Tour& t) {
             // A 25 m shooter: the Academy is not offered for the event. Its card on the match
             // selector shows it, and a tap on it leaves the selector as it was.
             const Player p = t.addPlayer("Ben Okafor", EventType::sportsPistol25m);
             t.start();
             MatchSelectorScreen* selector = t.chooseMode(p, MatchMode::kxAcademy);
             if (!selector || !t.control(QStringLiteral("comingSoon"), selector))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<MatchSelectorScreen>());
         }},
        {"academyTour",
         [](Tour& t) {
             // Its slides are made once the Academy's figures are read.
             if (!academy(t, [](Tour& tour, KXAcademyScreen& hub) {
                     tour.tap(QStringLiteral("tourAllModesButton"), &hub);
                 }))
                 return static_cast<QWidget*>(nullptr);
             auto* carousel = t.shown<AcademyTourCarousel>();
             if (!carousel || !waitUntil([carousel] { return carousel->hasStats(); }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, carousel);
         }},
        {"kxFinalsPicker",
         [](Tour& t) { return settled(t, loadedPicker<KXFinalsScreen>(t, academy_modes::kKXFinals)); }},
        {"championshipSimPicker",
         [](Tour& t) {
             return settled(
                 t, loadedPicker<ChampionshipSimScreen>(t, academy_modes::kChampionshipSim));
         }},
        {"rankMePicker",
         [](Tour& t) { return settled(t, loadedPicker<RankMeScreen>(t, academy_modes::kRankMe)); }},
        {"shadowMatchPicker",
         [](Tour& t) {
             // Its level is read off the user-interface thread: the page once it is shown.
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker || !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, picker);
         }},
        {"shadowFinalsPicker",
         [](Tour& t) {
             // Its opponents are read off the user-interface thread: Start once they are.
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !waitUntil([picker] { return picker->startButton()->isEnabled(); }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, picker);
         }},
        {"challengerStages", [](Tour& t) { return settled(t, stages(t, academy_modes::kChallenger)); }},
        {"spreadStages", [](Tour& t) { return settled(t, stages(t, academy_modes::kSpread)); }},
        {"catchMeStages", [](Tour& t) { return settled(t, stages(t, academy_modes::kCatchMe)); }},
        {"shadowFinalsBrowser",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !waitUntil([picker] { return picker->startButton()->isEnabled(); }) ||
                 !t.tap(QStringLiteral("browseButton"), picker))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<DraggableSheet>());
         }},
        {"shadowFinalsHistory",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !t.tap(QStringLiteral("historyAction"), picker))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<ShadowFinalsHistoryScreen>());
         }},
        {"shadowFinalsHistoryRaces", [](Tour& t) { return settled(t, raceHistory(t)); }},
        {"shadowFinalsHistoryDetail",
         [](Tour& t) {
             // The newest race tapped: its sheet with the stage-by-stage scores.
             ShadowFinalsHistoryScreen* history = raceHistory(t);
             if (!history)
                 return static_cast<QWidget*>(nullptr);
             QListView* list = history->raceList();
             const QRect newest = list->visualRect(list->model()->index(0, 0));
             if (!t.tap(list->viewport(), QStringLiteral("the newest race"), newest.center()))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<DraggableSheet>());
         }},
        {"shadowFinalsRace",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !waitUntil([picker] { return picker->startButton()->isEnabled(); }) ||
                 !t.tap(QStringLiteral("startButton"), picker))
                 return static_cast<QWidget*>(nullptr);
             return race(t, 4, true);
         }},
        {"shadowMatchBrowser",
         [](Tour& t) {
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker ||
                 !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000) ||
                 !t.tap(QStringLiteral("opponentField"), picker))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<DraggableSheet>());
         }},
        {"shadowMatchRace",
         [](Tour& t) {
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker ||
                 !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000) ||
                 !firstOpponentChosen(t, *picker) || !t.tap(QStringLiteral("startButton"), picker))
                 return static_cast<QWidget*>(nullptr);
             return race(t, 4, false);
         }},
        {"consolePassword", [](Tour& t) { return settled(t, consoleAccess(t)); }},
        {"commandConsole", [](Tour& t) { return settled(t, console(t)); }},
        {"commandConsoleLog",
         [](Tour& t) {
             // The log view with every line: the link's JSON as framed, selectable blocks.
             CommandConsoleScreen* c = console(t);
             if (!c)
                 return static_cast<QWidget*>(nullptr);
             t.click(QStringLiteral("Console"), c);
             t.click(QStringLiteral("Shots Only"), c);
             return settled(t, c);
         }},
        {"consoleAdminPassword",
         [](Tour& t) {
             CommandConsoleScreen* c = console(t);
             return c ? settled(t, consoleAdminAccess(t, *c)) : nullptr;
         }},
        {"consoleAdminPanel",
         [](Tour& t) {
             CommandConsoleScreen* c = console(t);
             return c ? settled(t, consoleAdminPanel(t, *c)) : nullptr;
         }},
        {"calibrationWizard",
         [](Tour& t) {
             CommandConsoleScreen* c = console(t);
             QWidget* panel = c ? consoleAdminPanel(t, *c) : nullptr;
             if (!panel)
                 return static_cast<QWidget*>(nullptr);
             settled(t, c);
             t.click(QStringLiteral("Calibrate Target"), panel);
             return settled(t, t.top<CalibrationWizardScreen>());
         }},
        {"calibrationMarking",
         [](Tour& t) {
             // The wizard started, its five shots fired at the stand-in target, the first
             // hole marked a little off its shot.
             CommandConsoleScreen* c = console(t);
             QWidget* panel = c ? consoleAdminPanel(t, *c) : nullptr;
             if (!panel)
                 return static_cast<QWidget*>(nullptr);
             settled(t, c);
             t.click(QStringLiteral("Calibrate Target"), panel);
             auto* wizard = t.top<CalibrationWizardScreen>();
             if (!wizard)
                 return static_cast<QWidget*>(nullptr);
             t.click(QStringLiteral("Start Calibration"), wizard);
             for (const char* at : {"-3 3", "3 3", "3 -3", "-3 -3", "0.2 0.1"})
                 t.emulatorControl(QStringLiteral("shot ") + QLatin1String(at));
             if (!waitUntil([wizard] { return wizard->wizard().allShotsIn(); }))
                 return static_cast<QWidget*>(nullptr);
             // "Fire shot 1 when ready" has its seconds over the panel, then goes.
             if (TransientMessage* notice = TransientMessage::shownIn(&t.window()))
                 notice->expire();
             drainEvents();
             t.click(QStringLiteral("Next: Mark Holes"), wizard);
             CalibrationTargetView* view = wizard->targetView(2);
             if (!view || !t.tap(view, QStringLiteral("the target"),
                                 view->square().center() + QPoint(-30, -20)))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, wizard);
         }},
        {"headbandScan",
         [](Tour& t) {
             LumivoScanDialog* dialog = headbandScan(t);
             return dialog ? static_cast<QWidget*>(dialog) : nullptr;
         }},
        {"focusPanel",
         [](Tour& t) {
             return focusRecorded(t) ? settled(t, t.shownKind("korvex::FloatingFocusWidget"))
                                     : nullptr;
         }},
        {"focusAnalysis", [](Tour& t) { return settled(t, focusAnalysis(t)); }},
        {"focusHistory",
         [](Tour& t) {
             // The trends are offered once three sessions hold focus data: two earlier practices
             // shot with the headband, and this one.
             LumivoAnalysisScreen* analysis = focusAnalysis(t, [&t](const Player& p) {
                 for (int i = 0; i < 2; ++i) {
                     const std::string id = "tour-focus-" + std::to_string(i);
                     t.storeSession(storedMatch(id, p, MatchMode::practice, 20));
                     t.services().database().insertFocusSamplesBatch(
                         tour_data::focusSamples(id, 60 + 8 * i));
                 }
             });
             if (!analysis || !t.tap(QStringLiteral("focusTrendsButton"), analysis))
                 return static_cast<QWidget*>(nullptr);
             // Its history is read off the user-interface thread: the page once it has it.
             auto* history = t.top<FocusHistoryScreen>();
             if (!history || !waitUntil([history] { return !history->isLoading(); }, 30000))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, history);
         }},
        {"reviewWithFocusData",
         [](Tour& t) {
             // A match shot with the headband on: its report's headband button is the filled
             // head (the "review" stop, without focus data, shows its outline).
             HomeScreen* home = focusRecorded(t);
             if (!home || !t.tap(QStringLiteral("toolbarReview"), home))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<SessionReviewScreen>());
         }},
        {"focusAnalysisPromo",
         [](Tour& t) {
             // A review without focus data offers the headband instead.
             if (!review(t, 0) ||
                 !t.tap(t.top<SessionReviewScreen>()->actionButton(QStringLiteral("lumivo")),
                        QStringLiteral("the review's focus analysis")))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<LumivoAnalysisScreen>());
         }},
        {"selectorPlayerMenu",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector || !t.tap(QStringLiteral("playerChip"), selector))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, layerShowing(t, QStringLiteral("View Profile")));
         }},
        {"selectorContact",
         [](Tour& t) {
             clubContacts();
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector || !t.tap(QStringLiteral("titleBlock"), selector))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("contactPanel"));
         }},
        {"selectorContactNone",
         [](Tour& t) {
             const Player p = shooterWithHistory(t);
             t.start();
             auto* selector = matchSelector(t, p);
             if (!selector || !t.tap(QStringLiteral("titleBlock"), selector))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("contactPanel"));
         }},
        {"academyModeExplained",
         [](Tour& t) {
             // The slide comes once the Academy's figures are read.
             if (!academy(t, [](Tour& tour, KXAcademyScreen& hub) {
                     QWidget* card = tour.control(
                         QStringLiteral("modeCard_") +
                             QString::fromLatin1(academy_modes::kShadowFinals),
                         &hub);
                     if (card)
                         tour.tap(QStringLiteral("whatIsThisButton"), card);
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("academySlideDialog"));
         }},
        {"challengerGame",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kChallenger);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.fire(*home, 0.1, 0.1);
             return settled(t, home);
         }},
        {"spreadGame",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kSpread);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.fire(*home, 0.1, 0.1);
             t.fire(*home, -0.3, 0.2);
             return settled(t, home);
         }},
        {"catchMeGame",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kCatchMe);
             return settled(t, home);
         }},
        // Each game's header with its session running: ZA Zevore's group against its limit,
        // DU Ruzezuredo's champion threshold before a shot (its widest caption), Darir Ed's
        // total against its target once the shooter has taken over.
        {"spreadHeader",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kSpread);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             for (int i = 0; i < 4; ++i)
                 t.fire(*home, 2.0 * std::cos(i * 1.7), 2.0 * std::sin(i * 1.7));
             return settled(t, home);
         }},
        {"challengerHeader",
         [](Tour& t) {
             const Player p = t.addPlayer("Ola Berg", EventType::airRifle10m);
             championStage(t, p);
             t.start();
             return settled(t, t.openGame(p, academy_modes::kChallenger));
         }},
        {"catchMeHeader",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kCatchMe);
             if (!home || !t.takeOverCatchMe(*home))
                 return static_cast<QWidget*>(nullptr);
             for (int i = 0; i < 3; ++i)
                 t.fire(*home, 0.5 * i, 0.3);
             return settled(t, home);
         }},
        {"gameResult",
         [](Tour& t) {
             HomeScreen* home = game(t, academy_modes::kChallenger);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.fire(*home, 0.1, 0.1);
             t.fire(*home, 15.0, 0.0);  // far out: the game is lost
             return settled(t, t.shownKind("korvex::GameResultPanel", 10000));
         }},
        {"reviewOfLiveMatch",
         [](Tour& t) {
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 12);
                     clickNamed(t, h, "toolbarReview");
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<SessionReviewScreen>());
         }},
        {"reviewShareDialog",
         [](Tour& t) {
             if (!review(t, 0) ||
                 !t.tap(t.top<SessionReviewScreen>()->actionButton(QStringLiteral("share")),
                        QStringLiteral("Share")))
                 return static_cast<QWidget*>(nullptr);
             return t.shownNamed("shareDialog");
         }},
        {"reviewCsvExported",
         [](Tour& t) {
             auto dialogs = std::make_shared<FakeFileDialogs>();
             TempFolder saves;
             dialogs->saveIntoFolder = QString::fromStdString(saves.path());
             setFileDialogsOverride(dialogs);
             QWidget* shown = nullptr;
             if (review(t, 0) &&
                 t.tap(t.top<SessionReviewScreen>()->actionButton(QStringLiteral("exportCsv")),
                       QStringLiteral("Export CSV")))
                 shown = t.shownNamed("csvSuccess");
             setFileDialogsOverride(nullptr);
             return shown;
         }},
        // ---- The scoring screen's own dialogs, each in the window's layer
        {"scoringChangeMode",
         [](Tour& t) {
             // The app bar's "Mode".
             if (!scoring(t, MatchMode::match60, EventType::airRifle10m,
                          [&t](HomeScreen& h) { clickNamed(t, h, "modeButton"); }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<ChangeModeDialog>());
         }},
        {"scoringResetMatch",
         [](Tour& t) {
             // The practice clock's reset, a few shots in.
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     fireSeries(t, h, 3);
                     t.tap(h.findChild<MatchTimer*>()->resetButton(),
                           QStringLiteral("the clock's reset"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<ResetMatchDialog>());
         }},
        // A tap on the app bar's title, with the club's contacts set and with none.
        {"scoringContactInfo", [](Tour& t) { return scoringContacts(t, true); }},
        {"scoringContactInfoNone", [](Tour& t) { return scoringContacts(t, false); }},
        // Linked in the LAN mode with nothing over the app bar: its mode badge filled.
        {"scoringLinkedLan",
         [](Tour& t) {
             lanMode();
             QWidget* home = scoring(t, MatchMode::practice, EventType::airRifle10m,
                                     [&t](HomeScreen& h) { t.link(h); });
             return home ? settled(t, home) : nullptr;
         }},
        {"scoring25mStartDialog",
         [](Tour& t) {
             // The 25 m strip's start: the series' timing to choose.
             if (!scoring(t, MatchMode::practice, EventType::sportsPistol25m, [&t](HomeScreen& h) {
                     t.link(h, 2);
                     Range25TimerStrip* strip = h.range25Strip();
                     if (strip && waitUntil([strip] { return strip->startButton()->isVisible(); }))
                         t.tap(strip->startButton(), QStringLiteral("the 25 m strip's Start"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<Range25StartDialog>());
         }},
        // ---- The calendars, in the window's layer
        {"addPlayerDateOfBirth",
         [](Tour& t) {
             t.start();
             auto* list = playerList(t);
             if (!list || !t.tap(QStringLiteral("addButton"), list))
                 return static_cast<QWidget*>(nullptr);
             auto* form = t.shown<AddPlayerDialog>();
             auto* dob = form ? form->findChild<DobPickerField*>() : nullptr;
             if (!dob || !t.tap(dob->findChild<QPushButton*>(), QStringLiteral("Date of Birth")))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("dateOfBirthDialog"));
         }},
        {"dashboardDateRange",
         [](Tour& t) {
             if (!dashboard(t, [](Tour& tour, AnalysisDashboardScreen& d) {
                     tour.tap(QStringLiteral("customChip"), &d);
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("dateRangeDialog"));
         }},
        {"kxFinalsPickerSheet",
         [](Tour& t) {
             auto* picker = academyPage<KXFinalsScreen>(t, academy_modes::kKXFinals);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }) ||
                 !t.tap(QStringLiteral("competitionField"), picker))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, listedSheet(t));
         }},
        {"kxFinalsPickerSheetChosen",
         [](Tour& t) {
             // The second final tapped on the sheet (the latest one is chosen when the page
             // opens), and the sheet opened again: that tile marked.
             auto* picker = academyPage<KXFinalsScreen>(t, academy_modes::kKXFinals);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }) ||
                 !t.tap(QStringLiteral("competitionField"), picker))
                 return static_cast<QWidget*>(nullptr);
             QWidget* sheet = listedSheet(t);
             auto* list = sheet ? sheet->findChild<QListWidget*>() : nullptr;
             if (!list || list->count() < 2) {
                 ADD_FAILURE() << "the sheet lists fewer than two finals";
                 return static_cast<QWidget*>(nullptr);
             }
             settled(t, sheet);
             const std::optional<FinalsCompetitionInfo> latest = picker->selected();
             const QRect tile = list->visualItemRect(list->item(1));
             QPointer<QWidget> first(sheet);
             if (!t.tap(list->viewport(), QStringLiteral("the sheet's second final"),
                        tile.center()) ||
                 !waitUntil([first] { return !first || !first->isVisible(); }))
                 return static_cast<QWidget*>(nullptr);
             settled(t, picker);
             EXPECT_TRUE(picker->selected() && picker->selected() != latest)
                 << "the second final was not chosen";
             if (!t.tap(QStringLiteral("competitionField"), picker))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, listedSheet(t));
         }},
        {"championshipSimPickerSheet",
         [](Tour& t) {
             // The sheet lists the competitions once the picker has read them.
             auto* picker = academyPage<ChampionshipSimScreen>(t, academy_modes::kChampionshipSim);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }) ||
                 !t.tap(QStringLiteral("competitionField"), picker))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, listedSheet(t));
         }},
        {"kxFinalsStandings",
         [](Tour& t) {
             auto* picker = academyPage<KXFinalsScreen>(t, academy_modes::kKXFinals);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }) ||
                 !t.tap(QStringLiteral("startButton"), picker))
                 return static_cast<QWidget*>(nullptr);
             HomeScreen* home = linkedScoring(t);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             for (int i = 0; i < 24 && !t.shownKind("korvex::KXFinalsStandingsPanel", 0); ++i)
                 fireInFinal(t, *home, 0.4 * (i % 3), 0.3);
             hintHadItsTime(*home);
             return settled(t, t.shownKind("korvex::KXFinalsStandingsPanel"));
         }},
        {"kxFinalsResult",
         [](Tour& t) {
             auto* picker = academyPage<KXFinalsScreen>(t, academy_modes::kKXFinals);
             if (!picker || !waitUntil([picker] { return !picker->isLoading(); }) ||
                 !t.tap(QStringLiteral("startButton"), picker))
                 return static_cast<QWidget*>(nullptr);
             HomeScreen* home = linkedScoring(t);
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             QPointer<HomeScreen> live(home);
             for (int i = 0; i < 40 && stillShooting(live); ++i) {
                 if (t.shownKind("korvex::KXFinalsStandingsPanel", 0))
                     t.tap(QStringLiteral("standingsButton"));
                 fireInFinal(t, *live, 0.4 * (i % 3), 0.3);
             }
             // The last standings come after the last shot; the result page once they close.
             KXFinalsResultPage* result = nullptr;
             waitUntil([&t, &result] {
                 if (t.shownKind("korvex::KXFinalsStandingsPanel", 0))
                     t.tap(QStringLiteral("standingsButton"));
                 return (result = t.shown<KXFinalsResultPage>(0)) != nullptr;
             });
             return settled(t, result);
         }},
        {"connectionMenu",
         [](Tour& t) {
             // The status bar's quick menu, its "Saved" entry.
             lanMode();
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     quickMenuEntry(t, h, QStringLiteral("Saved"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<device_controls::ConnectionDropdownMenu>());
         }},
        {"connectionMenuDisconnected",
         [](Tour& t) {
             // The same menu with no target linked.
             lanMode();
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     quickMenuEntry(t, h, QStringLiteral("Saved"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<device_controls::ConnectionDropdownMenu>());
         }},
        {"connectionMenuWifiForm",
         [](Tour& t) {
             // The menu's Wi-Fi section opened with a click on its header: the station form.
             lanMode();
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     quickMenuEntry(t, h, QStringLiteral("Saved"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             auto* header = qobject_cast<QAbstractButton*>(t.shownNamed("wifiHeader"));
             if (!t.tap(header, QStringLiteral("the menu's Wi-Fi header")))
                 return static_cast<QWidget*>(nullptr);
             return t.shownNamed("wifiSendButton")
                        ? settled(t, t.shown<device_controls::ConnectionDropdownMenu>())
                        : nullptr;
         }},
        {"connectionSettings",
         [](Tour& t) {
             // A ten-second press on the status bar, then the console password.
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     openConnectionSettings(t, h);
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("connectionSettingsPanel"));
         }},
        {"wifiSetup",
         [](Tour& t) {
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     quickMenuEntry(t, h, QStringLiteral("WiFi Setup"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<WifiSetupDialog>());
         }},
        {"autoScan",
         [](Tour& t) {
             // The status bar's quick menu, its "Scan" entry.
             lanMode();
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     quickMenuEntry(t, h, QStringLiteral("Scan"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<NetworkScanDialog>());
         }},
        {"scanDialogHeader",
         [](Tour& t) {
             // The scan stopped with its footer's "Stop": the header tells how it ended.
             lanMode();
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     quickMenuEntry(t, h, QStringLiteral("Scan"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             auto* dialog = t.shown<NetworkScanDialog>();
             auto* status = dialog ? dialog->findChild<QLabel*>(QStringLiteral("headerStatus"))
                                   : nullptr;
             if (!status)
                 return static_cast<QWidget*>(nullptr);
             const QString scanning = QStringLiteral("Scanning for devices...");
             if (status->text() == scanning && !t.tap(QStringLiteral("stopButton"), dialog))
                 return static_cast<QWidget*>(nullptr);
             if (!waitUntil([status, &scanning] { return status->text() != scanning; })) {
                 ADD_FAILURE() << "the scan never ended";
                 return static_cast<QWidget*>(nullptr);
             }
             return settled(t, dialog);
         }},
        {"coachCardClosed",
         [](Tour& t) {
             if (!review(t, 0))
                 return static_cast<QWidget*>(nullptr);
             auto* card = static_cast<coach::CoachAnalysisCard*>(
                 t.shownKind("korvex::coach::CoachAnalysisCard"));
             if (!card || (card->isExpanded() && !t.tap(QStringLiteral("coachToggle"), card)) ||
                 card->isExpanded())
                 return static_cast<QWidget*>(nullptr);
             return settled(t, card);
         }},
        {"coachCardOpen",
         [](Tour& t) {
             if (!review(t, 0))
                 return static_cast<QWidget*>(nullptr);
             auto* card = static_cast<coach::CoachAnalysisCard*>(
                 t.shownKind("korvex::coach::CoachAnalysisCard"));
             if (!card || (!card->isExpanded() && !t.tap(QStringLiteral("coachToggle"), card)) ||
                 !card->isExpanded())
                 return static_cast<QWidget*>(nullptr);
             return settled(t, card);
         }},
        {"scoringFinalsCommands",
         [](Tour& t) {
             // The first series fired, then the range's command for the next one: its chip.
             return scoring(t, MatchMode::finals, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 for (int i = 0; i < 5; ++i)
                     fireInFinal(t, h, 1.0 - 0.4 * i, 0.5);
                 EXPECT_TRUE(runFinalsToCommandChip(h)) << "no range command chip";
                 hintHadItsTime(h);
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
                     clickNamed(t, h, "certificateButton");
                 });
             return shown ? settled(t, t.top<CertificateScreen>()) : nullptr;
         }},
        {"shadowFinalsResult",
         [](Tour& t) {
             auto* picker = academyPage<ShadowFinalsScreen>(t, academy_modes::kShadowFinals);
             if (!picker || !waitUntil([picker] { return picker->startButton()->isEnabled(); }) ||
                 !t.tap(QStringLiteral("startButton"), picker))
                 return static_cast<QWidget*>(nullptr);
             return raceToItsEnd(t, true, "korvex::ShadowFinalsResultScreen");
         }},
        {"shadowMatchResult",
         [](Tour& t) {
             auto* picker = academyPage<ShadowMatchScreen>(t, academy_modes::kShadowMatch);
             if (!picker ||
                 !waitUntil([picker] { return !picker->picker().isLoading(); }, 30000) ||
                 !t.tap(QStringLiteral("startButton"), picker))
                 return static_cast<QWidget*>(nullptr);
             return raceToItsEnd(t, false, "korvex::ShadowMatchResultScreen");
         }},
        {"gameWon", [](Tour& t) { return settled(t, trainerGameWon(t)); }},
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
             if (!result || !t.tap(QStringLiteral("gameResultButton"), result))
                 return static_cast<QWidget*>(nullptr);
             auto* hub = t.top<KXAcademyScreen>();
             if (!hub || !t.tap(QStringLiteral("modeCard_") +
                                    QString::fromLatin1(academy_modes::kChallenger),
                                hub))
                 return static_cast<QWidget*>(nullptr);
             auto* card = t.shownNamed("certificateCard", 10000);
             if (!t.tap(card, QStringLiteral("the won stage's certificate")))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<KXTrainerCertificateScreen>());
         }},
        // ---- A real shooter's extremes: top shooting, long practices, 25 m, the longest names
        {"scoringTopMatch",
         [](Tour& t) {
             // Two full series of tens fired (108.5 and 104.3) and the next begun, read with the
             // bars and the shot column shown.
             const Player p = topShooter(t);
             t.start();
             return scoringFor(t, p, MatchMode::match60, [&t](HomeScreen& h) {
                 ASSERT_TRUE(skipToMatch(t, h));
                 t.link(h);
                 for (int i = 0; i < 23; ++i)
                     t.fire(h, topHit(i).x(), topHit(i).y());
                 // The series grid holds the finished series' 108.5 (100) and 104.3 (100); the
                 // target's pages follow the match and are not the shooter's to turn back.
                 showTotals(t, h);
             });
         }},
        {"scoringPractice100",
         [](Tour& t) {
             const Player p = topShooter(t);
             t.start();
             HomeScreen* home = resumed(t, p, MatchMode::practice, "tour-p105");
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.link(*home);
             return settled(t, home);
         }},
        {"reviewPractice100",
         [](Tour& t) {
             // The series page of shots 81 to 100.
             const Player p = topShooter(t);
             t.start();
             return reviewFromList(t, p, MatchMode::practice, "tour-p105", -3);
         }},
        {"reviewPractice105",
         [](Tour& t) {
             const Player p = topShooter(t);
             t.start();
             return reviewFromList(t, p, MatchMode::practice, "tour-p105", -2);
         }},
        {"scoring25mShots",
         [](Tour& t) {
             t.emu.range25().setEnabled(true);
             // The range's time runs out in bursts of seconds: its writes go out unpaced.
             t.emu.setGapMs(0);
             // A sighting series, the match's first series and the second under way.
             return scoring(t, MatchMode::match60, EventType::sportsPistol25m, [&t](HomeScreen& h) {
                 ASSERT_TRUE(skipToMatch(t, h));
                 t.link(h, 2);
                 EXPECT_TRUE(fire25mSeries(t, h, {9.6, 10.2, 8.8, 10.0, 9.9}));
                 EXPECT_TRUE(fire25mSeries(t, h, {10.4, 9.8, 10.9, 10.1, 9.6}));
                 EXPECT_TRUE(fire25mSeries(t, h, {10.7, 8.9, 10.0}));
                 showTotals(t, h);
             });
         }},
        {"review25m",
         [](Tour& t) {
             const Player p = t.addPlayer("Ben Okafor", EventType::standardPistol25m);
             t.storeSession(tour_data::match25m("tour-25m", p, EventType::standardPistol25m));
             return reviewOf(t, p, "tour-25m", 0);
         }},
        {"review25mSeries",
         [](Tour& t) {
             const Player p = t.addPlayer("Ben Okafor", EventType::standardPistol25m);
             t.storeSession(tour_data::match25m("tour-25m", p, EventType::standardPistol25m));
             return reviewOf(t, p, "tour-25m", 2);
         }},
        {"reviewTopMatch", [](Tour& t) { return reviewTop(t, 0); }},
        {"reviewTopMatchPage2", [](Tour& t) { return reviewTop(t, 1); }},
        {"reviewTopMatchPage3", [](Tour& t) { return reviewTop(t, 2); }},
        {"reviewTopMatchPage4", [](Tour& t) { return reviewTop(t, 3); }},
        {"reviewTopMatchPage5", [](Tour& t) { return reviewTop(t, 4); }},
        {"reviewTopMatchPage6", [](Tour& t) { return reviewTop(t, 5); }},
        {"dashboardTop",
         [](Tour& t) {
             return dashboard(t, openAllSections, topShooter);
         }},
        {"analysisAllSessionsTop",
         [](Tour& t) {
             if (!dashboard(
                     t,
                     [](Tour& tour, AnalysisDashboardScreen& d) {
                         tour.tap(QStringLiteral("showAllButton"), &d);
                     },
                     [](Tour& tour) { return withManySessions(tour, topShooter(tour)); }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("allSessionsSheet"));
         }},
        {"resumeListTop",
         [](Tour& t) {
             const Player p = topShooter(t);
             t.start();
             return settled(t, sessionList(t, p, MatchMode::practice));
         }},
        {"certificateTopMatch",
         [](Tour& t) {
             // The top match resumed one shot before its end, its last ten fired: the
             // certificate its finish leads to, at a club that names its web and mail addresses.
             clubContacts();
             const Player p = topShooter(t);
             t.storeSession(tour_data::unfinished(tour_data::topMatch("tour-top-live", p), 1));
             t.start();
             HomeScreen* home = resumed(t, p, MatchMode::match60, "tour-top-live");
             if (!home)
                 return static_cast<QWidget*>(nullptr);
             t.link(*home);
             t.fire(*home, topHit(59).x(), topHit(59).y());
             if (home->session().currentPhase() != MatchPhase::complete ||
                 !clickNamed(t, *home, "certificateButton"))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.top<CertificateScreen>());
         }},
        {"championshipSimResultTop",
         [](Tour& t) {
             return competitionToItsEnd<ChampionshipSimScreen, ChampionshipResultPage>(
                 t, academy_modes::kChampionshipSim, topShooter, topHit);
         }},
        {"playerListLongName",
         [](Tour& t) {
             topShooter(t);
             t.addPlayer("Ben Okafor", EventType::airPistol10m);
             t.start();
             return settled(t, playerList(t));
         }},
        {"editProfileLongName",
         [](Tour& t) {
             // The profile's own form, filled with the longest texts.
             const Player p = topShooter(t);
             t.start();
             auto* profile = profileOf(t, p);
             if (!profile || !t.tap(QStringLiteral("editProfileInfo"), profile))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shownNamed("contactEditor"));
         }},
        {"playerProfileLongName",
         [](Tour& t) {
             const Player p = topShooter(t);
             t.start();
             return settled(t, profileOf(t, p));
         }},
        {"systemPanelFirmwareUpdating",
         [](Tour& t) {
             // The System sheet opened with a tap on the toolbar, its firmware update started
             // there and held where it stands: the target leaves the chunk unacknowledged and
             // the update's limits are stretched beyond the stop's checks.
             device_controls::SystemControlsPanel* panel = nullptr;
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&](HomeScreen& h) {
                     t.link(h);
                     if (clickNamed(t, h, "toolbarSystem"))
                         panel = t.shown<device_controls::SystemControlsPanel>();
                 }) ||
                 !panel)
                 return static_cast<QWidget*>(nullptr);
             auto* section = panel->findChild<OtaUpdateSection*>();
             if (!section)
                 return static_cast<QWidget*>(nullptr);
             OtaService& ota = OtaService::instance();
             ota.setTimings({.chunkTimeoutMs = 600'000, .totalTimeoutMs = 600'000});
             t.emu.firmware().setFault(emulator::FirmwareReceiver::Fault::SilentChunk, 1);
             t.click(QStringLiteral("UPDATE FIRMWARE"), section);
             auto* confirm = t.shown<OtaConfirmDialog>();
             if (!confirm)
                 return static_cast<QWidget*>(nullptr);
             t.click(QStringLiteral("Start Update"), confirm);
             if (!waitUntil([&ota] { return ota.status().phase == OtaPhase::transferring; }))
                 return static_cast<QWidget*>(nullptr);
             for (QWidget* w = section->parentWidget(); w; w = w->parentWidget())
                 if (auto* area = qobject_cast<QScrollArea*>(w)) {
                     area->ensureWidgetVisible(section);
                     break;
                 }
             return settled(t, static_cast<QWidget*>(panel));
         }},
        // ---- The connection menu and the link's refusals, reached from the scoring screen
        {"connectionQuickMenu",
         [](Tour& t) {
             // Linked in range mode, where the menu offers every entry, opened by a tap on the
             // app bar's badge.
             SettingsService().setConnectionMode(NetworkMode::range);
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m, [&t](HomeScreen& h) {
                     t.link(h);
                     t.tap(h.connectionBadge(), QStringLiteral("the app bar's connection badge"));
                 }))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<device_controls::ConnectionQuickMenu>());
         }},
        {"changeEventWarning",
         [](Tour& t) {
             // A 10 m target dialled for a 25 m match: "Use 10m Air Pistol" in the wrong-target
             // dialog leaves the orange notice over the scoring screen.
             dialledByTheScreen();
             QWidget* home =
                 scoring(t, MatchMode::practice, EventType::sportsPistol25m, [&t](HomeScreen&) {
                     auto* dialog = t.shown<device_controls::WrongDeviceDialog>(10000);
                     if (dialog)
                         t.tap(dialog->useButton(), QStringLiteral("Use 10m Air Pistol"));
                 });
             // The screen, with the notice in its window's message bar.
             if (!home || !t.shownKind("korvex::TransientMessage"))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, home);
         }},
        {"unauthorizedHardware",
         [](Tour& t) {
             // The screen dials its target by itself, and the target's marker does not verify.
             clubContacts();
             dialledByTheScreen();
             t.emu.setMarkerWrong();
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<UnauthorizedHardwareDialog>(10000));
         }},
        {"unauthorizedHardwareNone",
         [](Tour& t) {
             dialledByTheScreen();
             t.emu.setMarkerWrong();
             if (!scoring(t, MatchMode::practice, EventType::airRifle10m))
                 return static_cast<QWidget*>(nullptr);
             return settled(t, t.shown<UnauthorizedHardwareDialog>(10000));
         }},
        {"scoringCompetitionLane",
         [](Tour& t) {
             // The target of lane 7, locked by a range controller: the screen is the lane's
             // display; the controller names its shooter, starts its session and pauses it.
             t.emu.setIdentityField("NAME", Json("LANE07"));
             t.emu.setIdentityField("CTRL_LOCKED", Json(1));
             return scoring(t, MatchMode::match60, EventType::airRifle10m, [&t](HomeScreen& h) {
                 t.link(h);
                 const CompetitionState& lane = h.connection().competitionState();
                 EXPECT_TRUE(waitUntil([&] { return lane.controllerVerified; }));
                 t.emulatorControl(QStringLiteral(
                     R"(relay SESSION_CONFIG lane=7 data={"shooter":{"name":"Mira Kade-Oyelaran","club":"Pune RC"},)"
                     R"("event":{"type":"AR10","name":"10m Air Rifle"},"session":{"type":"QUAL","name":"Qualification"}})"));
                 t.emulatorControl(QStringLiteral("relay SESSION_START lane=7 msgId=s1"));
                 t.emulatorControl(QStringLiteral("relay TIMER_PAUSE lane=7 msgId=t1 elapsed=42"));
                 EXPECT_TRUE(waitUntil([&] { return lane.isPaused && lane.shooterName; }));
             });
         }},
    };
    return stops;
}

}  // namespace
}  // namespace korvex::test
