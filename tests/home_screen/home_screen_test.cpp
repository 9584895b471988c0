/*
 * Drives a whole HomeScreen, opened by the fixture for a chosen match, and checks what a shooter
 * would see and what reaches the database. Shots come in by two roads: over the link from the
 * target emulator, after connect(), or straight into the session with handleShot. Session, widgets
 * and settings react through the event loop, so tests drain it, or wait on a condition, before
 * they read a result. Timers, animations and flow controllers are mostly stepped by hand instead
 * of waited for. The fixture's hooks for services, finals and haptics must be set before open(),
 * since the screen takes them as it is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app/home_screen_opener.h"
#include "home/timer_views.h"
#include "home/ui/home_views.h"
#include "home/ui/series_grid.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "home/ui/timer_widgets.h"
#include "home_screen/home_screen_test_support.h"
#include "match/event_flows.h"
#include "match/range25_flow.h"
#include "match/ui/range25_widgets.h"
#include "match/ui/rifle_3p_views.h"
#include "support/visible_text.h"
#include "target_emulator/range_mode_25m.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "ui/responsive.h"
#include "ui/theme/theme_toggle_button.h"
#include "ui/transient_message.h"

namespace korvex::test {
namespace {

// Preparation time is switched off, so a session begins in its sighting phase when sighting is
// true and in the match phase otherwise. A negative shots keeps the mode's own total; zero or more
// replaces it.
MatchConfig matchConfig(MatchMode mode, bool sighting = false, long long shots = -1) {
    MatchConfig c = MatchConfig::fromMode(mode, screenPlayer());
    c.includePrepTime = false;
    c.includeSightingTime = sighting;
    if (shots >= 0)
        c.totalShots = shots;
    return c;
}

// Renders the widget afresh and reads one point of the picture. The alpha byte is forced to FF, so
// the result compares with literals such as 0xFF374151 whatever alpha the grabbed image carries.
QRgb pixel(QWidget& w, QPoint at) {
    return w.grab().toImage().pixel(at) | 0xFF000000u;
}

// Searches all descendants, not just direct children. isVisible() is false for an overlay under a
// hidden parent too, so the count is of those really on screen; closed ones that still exist do
// not add to it.
int visibleOverlays(QWidget& w) {
    int n = 0;
    for (ModalOverlay* o : w.findChildren<ModalOverlay*>())
        n += o->isVisible() ? 1 : 0;
    return n;
}

// --- End to end
// -------------------------------------------------------------------------------------

// A game's collaborator that adds its views: what it fills reaches the grid, the target and the
// fullscreen target, and a change it reports rebuilds them.
struct FakeGameViews : HomeGameViews {
    // Read again at each fill, so a test can change it on the live object and then call onChanged
    // to have grid and target pick up the new value.
    double threshold = 12.0;
    void fillGrid(SeriesGridInputs& in) const override {
        in.isKXSpreadMode = true;
        in.kxSpreadThreshold = threshold;
    }
    // Takes the same number as the grid, so a test can tell from both inputs whether one change
    // reached both views.
    void fillTarget(TargetDisplayInputs& in) const override {
        in.spreadThreshold = threshold;
        in.spreadShots = std::vector<Shot>{};
    }
    // The label belongs to the parent passed in, and the object name is how the test finds it
    // again. The mode is kept to show which match the screen asked a panel for.
    QWidget* makePanel(QWidget* parent, MatchMode mode) override {
        auto* panel = new QLabel(QStringLiteral("panel"), parent);
        panel->setObjectName(QStringLiteral("fakeGamePanel"));
        panelMode = mode;
        return panel;
    }
    // Owned by its parent like the panel; the test later checks that this parent is still the
    // header, so the screen must not move the label elsewhere.
    QWidget* makeHeaderStatus(QWidget* parent, MatchMode) override {
        auto* status = new QLabel(QStringLiteral("status"), parent);
        status->setObjectName(QStringLiteral("fakeHeaderStatus"));
        return status;
    }
    // Empty until makePanel runs, which tells "no panel was asked for" apart from a panel made for
    // the wrong mode.
    std::optional<MatchMode> panelMode;
};

TEST_F(HomeScreenFixture, AGamesViewsReachGridAndTargetAndRebuildThemOnChange) {
    FakeGameViews* views = nullptr;
    // The fixture runs this on the services before the screen is built. The captures are
    // references to locals of the test, so the factories fill a variable the test can read after
    // open().
    adjustServices = [&](HomeScreenServices& s) {
        s.makeGameHooks = [](std::function<MatchSession*()>) {
            return std::make_unique<GameHooks>();
        };
        s.makeGameViews = [&](GameHooks&) {
            auto v = std::make_unique<FakeGameViews>();
            // Taken before the move, since v is null afterwards. The screen's side then owns the
            // object and the test only borrows it, so views is valid no longer than the screen.
            views = v.get();
            return std::unique_ptr<HomeGameViews>(std::move(v));
        };
    };
    HomeScreen& s = open(matchConfig(MatchMode::kxSpread));
    ASSERT_NE(views, nullptr);
    // The screen must have put its rebuild callback in by now: calling an empty std::function
    // further down would throw instead of failing an expectation.
    ASSERT_TRUE(views->onChanged);
    EXPECT_EQ(s.seriesGrid()->model().inputs().kxSpreadThreshold, 12.0);
    EXPECT_TRUE(s.seriesGrid()->model().inputs().isKXSpreadMode);
    EXPECT_EQ(s.targetDisplay()->model().inputs().spreadThreshold, 12.0);
    // The panel sits right under the scoring header.
    EXPECT_EQ(views->panelMode, MatchMode::kxSpread);
    auto* panel = s.findChild<QLabel*>("fakeGamePanel");
    ASSERT_NE(panel, nullptr);
    // The position is checked by layout index, not by pixels: the panel must be the very next item
    // after the scoring header, so a header at index 1 asks for a panel at index 2.
    auto* column = static_cast<QVBoxLayout*>(panel->parentWidget()->layout());
    EXPECT_EQ(column->indexOf(panel), column->indexOf(s.findChild<ScoringHeader*>()) + 1);
    // Its status stands in the header, under the shooter's name.
    auto* status = s.findChild<QLabel*>("fakeHeaderStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->parentWidget(), s.header());
    EXPECT_EQ(s.header()->status(), status);
    EXPECT_GE(status->geometry().top(), s.header()->nameLabel()->geometry().bottom());
    // Changing the field alone tells the screen nothing. Only the onChanged call does, and
    // draining the events lets a rebuild that was queued run before the inputs are read.
    views->threshold = 4.0;
    views->onChanged();
    drainEvents();
    EXPECT_EQ(s.seriesGrid()->model().inputs().kxSpreadThreshold, 4.0);
    EXPECT_EQ(s.targetDisplay()->model().inputs().spreadThreshold, 4.0);
}

// A game that judges each match shot at once; with a verdict it changes what its views show
// and reports it, as the games' collaborator does.
struct JudgingGame : GameHooks {
    // The address of the test's pointer, not the pointer itself: the views are made from the
    // finished hooks, so they do not exist yet when this object is set up. It must be filled
    // before the first match shot.
    FakeGameViews** views = nullptr;
    bool reportsVerdict = true;
    // Answers inside the call. The verdict is reported before done(), so one shot gives the screen
    // two reasons to rebuild within the same turn, which is the case the refresh count below is
    // about.
    void matchShot(MatchMode, const Shot&, bool, std::function<void()> done) override {
        if (reportsVerdict) {
            (*views)->threshold += 1.0;
            (*views)->onChanged();
        }
        done();
    }
};

// Runs the same shot with and without a verdict. The number of rebuilds must be one in both runs;
// only the threshold they show differs, 12.0 + 1.0 = 13.0 with a verdict and 12.0 without.
TEST_F(HomeScreenFixture, AGamesMatchShotRebuildsTheScreenOnceShowingTheVerdict) {
    for (const bool verdict : {true, false}) {
        SCOPED_TRACE(verdict ? "verdict reported" : "no verdict");
        FakeGameViews* views = nullptr;
        // Set anew in each round, because the factories refer to this round's views and verdict.
        adjustServices = [&](HomeScreenServices& s) {
            s.makeGameHooks = [&](std::function<MatchSession*()>) {
                auto game = std::make_unique<JudgingGame>();
                game->views = &views;
                game->reportsVerdict = verdict;
                return std::unique_ptr<GameHooks>(std::move(game));
            };
            s.makeGameViews = [&](GameHooks&) {
                auto v = std::make_unique<FakeGameViews>();
                views = v.get();
                return std::unique_ptr<HomeGameViews>(std::move(v));
            };
        };
        HomeScreen& s = open(matchConfig(MatchMode::kxSpread));
        drainEvents();
        // Taken after the queue is drained, so rebuilds left over from opening the screen are not
        // counted as the shot's.
        const int before = s.refreshCount();
        s.session().handleShot(Shot{.x = 1.0, .y = -0.5, .score = 10, .decimalScore = 10.4});
        drainEvents();
        EXPECT_EQ(s.refreshCount(), before + 1);
        // That one rebuild shows the shot and the game's verdict on it.
        const double threshold = verdict ? 13.0 : 12.0;
        EXPECT_EQ(s.targetDisplay()->model().inputs().spreadThreshold, threshold);
        EXPECT_EQ(s.seriesGrid()->model().inputs().kxSpreadThreshold, threshold);
        EXPECT_EQ(s.session().matchShotCount(), 1);
        ASSERT_TRUE(s.lastShot());
        EXPECT_FALSE(s.shotCard()->texts().waiting);
        EXPECT_EQ(s.header()->shotsLabel()->text(), "Shots: 1/60");
        // The game holds the address of this round's views variable, and the fixture's screen
        // would outlive it. Tearing the screen down here keeps that address from dangling when the
        // round ends.
        screen.reset();
        drainEvents();
    }
}

// Follows one sighting shot and one match shot along the full road: emulator, link, session, then
// pager, grid, card and header. At the end the link is cut to see the screen come back from its
// focus mode.
TEST_F(HomeScreenFixture, ShotsFromTheTargetReachPageGridCardAndTotals) {
    HomeScreen& s = open(matchConfig(MatchMode::match60, /*sighting=*/true));
    connect();
    ASSERT_EQ(s.session().currentPhase(), MatchPhase::sighting);

    // A sighting shot: the sighting page stays in view, the card shows it, totals stay at 0.
    fire(1.0, 2.0);
    EXPECT_TRUE(s.targetDisplay()->pager().isOnSightingPage());
    EXPECT_FALSE(s.shotCard()->texts().waiting);
    EXPECT_EQ(s.header()->totalLabel()->text(), "0.0");
    EXPECT_EQ(s.header()->shotsLabel()->text(), "Shots: 0/60");

    // Ends the sighting phase by hand instead of waiting for its time to run out. The phase is
    // asserted again, since a shot fired too early would be filed as another sighting shot.
    s.session().skipPhase();
    drainEvents();
    ASSERT_EQ(s.session().currentPhase(), MatchPhase::match);
    fire(0.0, -0.5);
    const Series& first = s.session().series().front();
    ASSERT_EQ(first.shots.size(), 1u);
    // The score is taken from the filed shot, not written as a number, so the labels are held
    // against what the session stored and the test does not depend on how a position turns into a
    // score.
    const double score = first.shots.front().decimalScore;
    // Series are counted from 0 here and from 1 in the texts: this same series is "Series 1" on
    // the immersive bar below.
    EXPECT_EQ(s.targetDisplay()->pager().currentSeries(), std::optional<int>(0));
    EXPECT_EQ(s.header()->totalLabel()->text(), QString::number(score, 'f', 1));
    EXPECT_EQ(s.header()->shotsLabel()->text(), "Shots: 1/60");
    EXPECT_EQ(s.shotCard()->texts().chip, "Shot 1/60");
    const auto cells = s.seriesGrid()->rowWidgets().front()->content().cells;
    ASSERT_FALSE(cells.empty());
    // Only the start is compared, which leaves room for a mark after the number.
    EXPECT_TRUE(cells.front().text.startsWith(QString::number(score, 'f', 1)));
    // A match shot in a timed match hides the bars and collapses the shot column.
    EXPECT_TRUE(s.focusModes().barsHidden());
    EXPECT_TRUE(s.focusModes().shotColumnCollapsed());
    EXPECT_EQ(s.immersiveBar()->pageLabel(), "Series 1");

    // The target goes away: the bars come back at once with the shot column.
    emu.close();
    // The emulator closing is noticed by the screen's side of the link only once events run, so
    // the test waits for that before it looks at the bars.
    ASSERT_TRUE(waitUntil([&] { return !s.connection().isConnected(); }));
    drainEvents();
    // The slides run over time, and a bar still on its way counts as visible. They are taken to
    // their end so that visibility tells the final state.
    s.finishAnimations();
    EXPECT_FALSE(s.focusModes().barsHidden());
    EXPECT_FALSE(s.focusModes().shotColumnCollapsed());
    EXPECT_TRUE(s.barsBlock()->isVisible());
    EXPECT_FALSE(s.immersiveBar()->isVisible());
}

// With a sighting page in front, page 0 holds the sighting shots, page 1 series 0 and page 2
// series 1. The eleven match shots fill series 0 with ten and put one in series 1, so going to
// page 1 by mistake would show series 0.
TEST_F(HomeScreenFixture, AMatchShotWithTheSightingPageShownKeepsTheCurrentSeries) {
    // Practice: series fill one after the other; with sighting shots on the first page the
    // page numbers run one ahead of the series.
    HomeScreen& s = open(matchConfig(MatchMode::match40, true));
    connect();
    fire(3, 3);  // sighting
    s.session().skipPhase();
    drainEvents();
    for (int i = 0; i < 11; ++i)
        fire(0.2, 0.1);
    // Brings the sighting page back in the middle of the match. Without it pages and series carry
    // the same numbers, and a mix-up of the two would go unseen.
    s.session().setSightingPageSwitch(true);
    drainEvents();
    ASSERT_TRUE(s.targetDisplay()->pager().hasSightingPage());
    // Asserted before the shot, because the test says nothing unless the current series is past
    // the first one.
    ASSERT_EQ(s.session().currentSeriesIndex(), 1);
    fire(0.1, 0.1);
    // The page of the current series, not the one numbered like its index.
    EXPECT_EQ(s.targetDisplay()->pager().currentSeries(), std::optional<int>(1));
    EXPECT_EQ(s.session().currentSeriesIndex(), 1);
    EXPECT_EQ(s.seriesGrid()->model().inputs().currentSeriesIndex, 1);
}

// The event comes from the player handed to fromMode, which is why nothing about it is set on the
// config. The shot is sent as a raw message and must pass through the 25 m reading of the link.
TEST_F(HomeScreenFixture, TwentyFiveMetreShotsReachTheRapidFireViews) {
    Player p = screenPlayer();
    p.id = "player-25";
    p.eventType = EventType::rapidFire25m;
    db->insertPlayer(p);
    MatchConfig c = MatchConfig::fromMode(MatchMode::practice, p);
    // Has to stand before connect(), as the target tells its identity when the link is set up.
    emu.setIdentityField("MODEL", Json(2));  // a target that runs the 25 m events
    HomeScreen& s = open(c);
    connect();
    emu.send(R"({"x":12.5,"y":-3})");
    // Waits for the shot to be filed, then drains once more: filing and the update of the views
    // need not fall in the same turn.
    ASSERT_TRUE(waitUntil([&] { return filedCount() == 1; }));
    drainEvents();
    EXPECT_EQ(s.header()->shotsLabel()->text(), "Shots: 1/" + QString::number(c.totalShots));
    EXPECT_EQ(s.seriesGrid()->rowWidgets().front()->content().cells.front().kind,
              GridCell::Kind::plain);
}

// --- Repaint scope
// ----------------------------------------------------------------------------------

TEST_F(HomeScreenFixture, AShotRepaintsOnlyItsOwnViews) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    connect();
    fire(0.5, 0.5);                      // starts series 1
    s.appBar()->setPulseRunning(false);  // the title's own pulse is no shot's doing
    PaintCounter paints;
    paints.watchTree(s.appBar());
    paints.watchTree(s.toolbar());
    for (SeriesGridRow* row : s.seriesGrid()->rowWidgets())
        paints.watch(row);
    paints.watch(s.targetDisplay()->faceView());
    paints.watch(s.fullscreenTarget()->faceView());
    paints.watch(s.shotCard());
    paints.watchTree(s.header());
    // Paints already queued are let through and then wiped, so the counts below start from zero
    // and belong to the second shot alone.
    drainEvents();
    paints.reset();

    fire(-0.5, 0.5);
    const auto rows = s.seriesGrid()->rowWidgets();
    EXPECT_GT(paints.of(rows.front()), 0);
    // Both shots lie in the first series, so its row must repaint and the rows from index 1 on
    // must not. A grid that redraws all rows for each shot fails here.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(paints.of(rows[i]), 0) << "row " << i;
    EXPECT_EQ(paints.ofTree(s.appBar()), 0);
    EXPECT_EQ(paints.ofTree(s.toolbar()), 0);
    // This face gets the same shot but is hidden in this mode, so it must cost no painting.
    EXPECT_EQ(paints.of(s.fullscreenTarget()->faceView()), 0);
    EXPECT_GT(paints.of(s.targetDisplay()->faceView()), 0);
    EXPECT_GT(paints.of(s.shotCard()), 0);
    EXPECT_GT(paints.of(s.header()->totalLabel()), 0);
}

// The shots go straight into the session because no target is needed. They fill the card, the
// header and the grid first, so that an unneeded repaint would have something to show.
TEST_F(HomeScreenFixture, AClockTickRepaintsOnlyTheClocks) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    for (int i = 0; i < 3; ++i) {
        s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.4});
        drainEvents();
    }
    s.finishAnimations();
    s.appBar()->setPulseRunning(false);
    PaintCounter paints;
    paints.watchTree(s.appBar());
    paints.watchTree(s.toolbar());
    paints.watchTree(s.header());
    paints.watchTree(s.seriesGrid());
    paints.watchTree(s.targetDisplay());
    paints.watch(s.shotCard());
    paints.watchTree(s.matchTimer());
    drainEvents();
    paints.reset();

    // One tick is given by hand, so the test does not have to wait for a real second of the match
    // timer.
    s.session().handleTimerTick();
    drainEvents();
    EXPECT_GT(paints.ofTree(s.matchTimer()), 0);
    EXPECT_EQ(paints.ofTree(s.header()), 0);
    EXPECT_EQ(paints.ofTree(s.seriesGrid()), 0);
    EXPECT_EQ(paints.ofTree(s.targetDisplay()), 0);
    EXPECT_EQ(paints.of(s.shotCard()), 0);
    EXPECT_EQ(paints.ofTree(s.toolbar()), 0);
    EXPECT_EQ(paints.ofTree(s.appBar()), 0);

    // The wall clock of the app bar repaints only itself.
    paints.reset();
    // The test clock is moved before the tick; with the same second as before, the label would
    // have no new text and no reason to repaint.
    clock.advance(std::chrono::seconds(1));
    s.tickClock();
    drainEvents();
    EXPECT_GT(paints.of(s.appBar()->clockLabel()), 0);
    // Taking the label and the bar itself out of the tree's sum leaves the other children, which
    // must be 0. The bar's own paint is allowed, because Qt repaints the parent beneath a child
    // that is not opaque.
    EXPECT_EQ(
        paints.ofTree(s.appBar()) - paints.of(s.appBar()->clockLabel()) - paints.of(s.appBar()), 0);
    EXPECT_EQ(paints.ofTree(s.header()), 0);
}

// --- Focus modes on screen
// ---------------------------------------------------------------------------

TEST_F(HomeScreenFixture, TheThreeModesShowTheirViews) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    // Normal: the dark app bar at the top, no immersive bar.
    EXPECT_EQ(pixel(s, {2, 2}), 0xFF374151u);
    EXPECT_EQ(s.focusButton()->label(), "Focus");

    s.cycleFocusMode();
    drainEvents();
    // The bars are hidden at the end of their slide. The slide is taken to its end and the events
    // are drained again, so that what the end sets off has happened before the checks.
    s.finishAnimations();
    drainEvents();
    EXPECT_EQ(s.focusButton()->label(), "Full");
    EXPECT_TRUE(s.immersiveBar()->isVisible());
    EXPECT_FALSE(s.barsBlock()->isVisible());
    // The disconnected immersive bar is grey and says so.
    EXPECT_EQ(pixel(s, {300, 5}), 0xFF4A4A4Au);
    EXPECT_EQ(s.immersiveBar()->targetName(), "Disconnected");

    s.cycleFocusMode();
    drainEvents();
    EXPECT_EQ(s.focusButton()->label(), "Exit");
    EXPECT_TRUE(s.fullscreenView()->isVisible());
    EXPECT_FALSE(s.shotCard()->isVisible());
    EXPECT_FALSE(s.appBar()->isVisible());
    // The practice clock counts up from the start in real seconds; a slow run may have seen a
    // tick or two by now.
    EXPECT_LT(s.session().elapsedTime(), std::chrono::seconds(60));
    // Compared with the session's own time at this moment, not with a fixed text, so that a tick
    // during the run does not matter.
    EXPECT_EQ(s.fullscreenClock()->text(),
              matchClockText(std::chrono::duration_cast<std::chrono::milliseconds>(
                  s.session().elapsedTime())));
    // No battery indicator in fullscreen.
    EXPECT_EQ(s.appBar()->battery(), nullptr);

    s.cycleFocusMode();
    drainEvents();
    // Going back to normal slides the bars and the shot column in again, so both are judged only
    // once those slides are over.
    s.finishAnimations();
    EXPECT_EQ(s.focusButton()->label(), "Focus");
    EXPECT_FALSE(s.fullscreenView()->isVisible());
    EXPECT_TRUE(s.barsBlock()->isVisible());
    EXPECT_FALSE(s.focusModes().shotColumnCollapsed());
}

// Opens in fullscreen before the first shot, so the small card has to appear there by itself. The
// title counts from 1, giving "S1 #1" for the first shot of series index 0, and the star marks the
// inner ten.
TEST_F(HomeScreenFixture, FullscreenShowsTheCompactCardAfterAShot) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    s.cycleFocusMode();
    s.cycleFocusMode();
    drainEvents();
    ASSERT_TRUE(s.focusModes().isFullscreen());
    s.session().handleShot(
        Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.6, .isInnerTen = true});
    drainEvents();
    EXPECT_TRUE(s.compactCard()->isVisible());
    EXPECT_EQ(s.compactCard()->title(), "S1 #1");
    EXPECT_EQ(s.compactCard()->score(), "10.6*");
    // Calls the end of the card's showing time directly, in place of waiting for it.
    s.fullscreenCardTimer().onHide();
    drainEvents();
    EXPECT_FALSE(s.compactCard()->isVisible());
}

// The weights are target panel to right panel and are worked out again on resize: 700 x 800 gives
// 55 to 44, and 800 x 1000 gives 57 to 42.
TEST_F(HomeScreenFixture, BodyWeightsFollowTheWindow) {
    HomeScreen& s = open(matchConfig(MatchMode::practice), std::nullopt, {700, 800});
    EXPECT_EQ(s.bodyWeights(), std::make_pair(55, 44));
    s.resize(800, 1000);
    drainEvents();
    EXPECT_EQ(s.bodyWeights(), std::make_pair(57, 42));
    // The right panel holds its share of the width.
    EXPECT_NEAR(double(s.rightPanel()->width()) / s.width(), 42.0 / 99.0, 0.03);
}

// --- Texts of a resumed match
// ------------------------------------------------------------------------

TEST_F(HomeScreenFixture, AResumedMatchCountsItsWholeSize) {
    Session stored{.id = "stored",
                   .playerId = "player-1",
                   .matchType = MatchMode::match60,
                   .targetType = TargetType::airRifle};
    for (int i = 0; i < 6; ++i) {
        Series series{.id = "s" + std::to_string(i), .sessionId = "stored", .index = i};
        // The test on i sits in the loop's condition, so series 3 to 5 are stored without shots
        // while still being in the list.
        for (int k = 0; i < 3 && k < 10; ++k) {
            series.shots.push_back(
                Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.0, .shotIndex = k});
            series.totalScore += 10;
            series.decimalTotalScore += 10.0;
        }
        stored.totalScore += series.totalScore;
        stored.totalDecimalScore += series.decimalTotalScore;
        stored.series.push_back(series);
    }
    stored.currentPhase = MatchPhase::match;
    stored.remainingTime = std::chrono::seconds(1200);
    // Has to agree with the shots above: 60 in all less 30 filed. A screen that took this number
    // for the match's size would show "30/30".
    stored.shotsRemaining = 30;
    stored.startTime = DateTime::local(2024, 5, 17, 9);
    // The config is rebuilt from the stored session, and the session itself is passed along so
    // that the screen resumes it instead of starting a new one.
    HomeScreen& s = open(getMatchConfig(stored, screenPlayer()), stored);
    EXPECT_EQ(s.header()->shotsLabel()->text(), "Shots: 30/60");
    // The card counts on from the filed shots before the next one, as the header does.
    EXPECT_EQ(s.shotCard()->texts().chip, "Shot 30/60");
    s.showReviewOptions();
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews.front().totalShots, 60);
    EXPECT_EQ(reviews.front().matchType, "60 Shot Match");
    s.session().handleMatchComplete();
    drainEvents();
    // The second number is the best possible decimal result for the whole match: 60 shots at 10.9
    // each make 654.0.
    EXPECT_EQ(s.matchCompleteOverlay()->scoreText(), "300.0/654.0");
}

// --- Review, exit, battery
// ---------------------------------------------------------------------------

TEST_F(HomeScreenFixture, ReviewWithoutMatchShotsSaysSo) {
    HomeScreen& s = open(matchConfig(MatchMode::match60, true));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 9, .decimalScore = 9.5});
    drainEvents();
    s.showReviewOptions();
    EXPECT_TRUE(reviews.empty());
    ASSERT_NE(TransientMessage::shownIn(&s), nullptr);
    EXPECT_EQ(TransientMessage::shownIn(&s)->text(), "No shots in this session to review yet.");
}

// Asks twice for the dialog to check that the second request adds no second one. Cancel must then
// leave the app running, and Exit must store the session before the quit is asked for.
TEST_F(HomeScreenFixture, ExitOpensOneDialogAndSavesBeforeQuitting) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.1});
    drainEvents();
    s.showExitConfirmation();
    s.showExitConfirmation();
    drainEvents();
    EXPECT_EQ(visibleOverlays(s), 1);
    EXPECT_TRUE(s.isExitDialogShowing());
    // A press outside does not close it.
    for (ModalOverlay* o : s.findChildren<ModalOverlay*>())
        EXPECT_FALSE(o->isDismissible());
    s.findChild<QPushButton*>("questionButton0")->click();  // Cancel
    drainEvents();
    EXPECT_FALSE(s.isExitDialogShowing());
    EXPECT_EQ(quits, 0);

    s.showExitConfirmation();
    drainEvents();
    ASSERT_TRUE(s.isExitDialogShowing());
    QPushButton* exit = nullptr;
    // The cancelled dialog may still exist with a button of the same name until Qt has deleted it,
    // so the visible one is picked. Clicking the first match could press the button of a dialog
    // already closed.
    for (QPushButton* b : s.findChildren<QPushButton*>("questionButton1"))
        if (b->isVisible())
            exit = b;
    ASSERT_NE(exit, nullptr);
    exit->click();
    // Saving runs before the quit, so the quit may come some turns after the click. Once it has
    // come, the row read below must already hold the 10.1 points.
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    const auto stored = db->getSessionById(s.session().sessionId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_NEAR(stored->totalDecimalScore, 10.1, 1e-9);
}

// Two levels, two answers: the 20 % alert leaves the immersive view alone and opens nothing, while
// the 5 % alert brings the bars back, opens one dialog and is spoken.
TEST_F(HomeScreenFixture, CriticalBatteryBringsTheBarsBackSpeaksAndAsks) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    s.cycleFocusMode();
    drainEvents();
    ASSERT_TRUE(s.focusModes().barsHidden());
    s.onBatteryAlert(home_texts::BatteryAlert::low20);
    EXPECT_TRUE(s.focusModes().barsHidden());
    EXPECT_EQ(visibleOverlays(s), 0);
    s.onBatteryAlert(home_texts::BatteryAlert::critical5);
    drainEvents();
    EXPECT_FALSE(s.focusModes().barsHidden());
    EXPECT_EQ(visibleOverlays(s), 1);
    // The announcement reaches the speech engine later than the dialog reaches the screen, so the
    // test waits for it. It searches the whole list because other phrases may have been spoken
    // too.
    ASSERT_TRUE(waitUntil([&] {
        return std::find(engine.spoken.begin(), engine.spoken.end(),
                         "Battery critical, save your session") != engine.spoken.end();
    }));
}

// The zoom is held between 1 and 8: a request for 12 ends at 8 and one for 0.5 ends at 1. Starting
// the automatic zoom from 1 then makes its jump to 6 plain to see.
TEST_F(HomeScreenFixture, ZoomControlsStayInStepAndAutoZoomFramesTheShot) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    s.onZoomChanged(12);
    EXPECT_EQ(s.zoomLevel(), 8);
    s.onZoomChanged(0.5);
    EXPECT_EQ(s.zoomLevel(), 1);
    s.toggleAutoZoom();
    s.session().handleShot(Shot{.x = 0, .y = 0, .score = 10, .decimalScore = 10.9});
    drainEvents();
    // The automatic zoom waits a moment after a shot before it acts. Its timeout is called by hand
    // here; without it the level would still be 1 at the next check.
    s.autoZoom().onDebounce();
    drainEvents();
    EXPECT_EQ(s.zoomLevel(), 6);
    EXPECT_EQ(s.toolbar()->zoomLabel()->text(), "Zoom: 6.0x");
    // The slider works in whole numbers on a scale of its own, where a zoom of 6.0 stands at 30.
    // Label and slider must both follow a zoom that neither of them started.
    EXPECT_EQ(s.immersiveBar()->slider()->value(), 30);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// Uses a real navigator and opener in place of the fixture's open(), so the way into the screen
// and the way back to the selector are tested together.
TEST_F(HomeScreenFixture, TheMatchSelectorsHookOpensTheScoringScreenAndAModeChangeLeadsBack) {
    Navigator nav;
    nav.resize(1280, 800);
    nav.show();
    // Gives the navigator a page to replace, standing in the place of the match selector.
    nav.push([] { return new QLabel("selector"); });
    std::vector<std::optional<Player>> selectors;
    HomeScreenOpener opener(
        nav,
        [this](QWidget*) {
            HomeScreenServices s;
            s.database = db.get();
            s.announcer = &announcer;
            const std::string ini = iniPath();
            FakeCredentialStore* keys = &keyring;
            // A factory that makes a new settings object at each call. Path and key store pointer
            // are captured by value, because the locals they come from are gone when the screen
            // calls it later.
            s.settings = [ini, keys] { return SettingsService(QString::fromStdString(ini), keys); };
            s.connectionOptions = options;
            // No target takes part here, so the link is not started.
            s.startConnection = false;
            // Takes the pauses out of the mode change, so that the wait below is short.
            s.modeChangeStepMs = 0;
            return s;
        },
        [&](const std::optional<Player>& p) -> QWidget* {
            selectors.push_back(p);
            return new QLabel("selector again");
        });
    const MatchConfig config = matchConfig(MatchMode::match60);
    nav.replaceTop([&] { return opener.makeHomeScreen(config, std::nullopt); });
    auto* home = qobject_cast<HomeScreen*>(nav.top());
    // A failed cast means that another page is on top; without this stop the next line would go
    // through a null pointer.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->header()->shotsLabel()->text(), "Shots: 0/60");
    home->session().handleModeChange();
    // Two separate waits: the selector's factory runs first, and the navigator shows the page it
    // returns after that. home must not be used from here on, as its page is being replaced.
    ASSERT_TRUE(waitUntil([&] { return !selectors.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLabel*>(nav.top()) != nullptr; }));
    // The player of the match travels back with the mode change, so the selector can open for the
    // same person.
    EXPECT_EQ(selectors.front()->id, "player-1");
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// The hint belongs to bars hidden by a rule, here the first match shot. It is shown once and then
// remembered in the settings, so the second hiding must stay silent.
TEST_F(HomeScreenFixture, TheImmersiveHintShowsOnceWhenARuleHidesTheBars) {
    HomeScreen& s = open(matchConfig(MatchMode::match60));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.2});
    drainEvents();
    ASSERT_TRUE(s.focusModes().barsHidden());
    ASSERT_NE(TransientMessage::shownIn(&s), nullptr);
    EXPECT_EQ(TransientMessage::shownIn(&s)->text(),
              "Bars hidden  -  swipe down or tap Focus button to cycle");
    // Ends the message now. Left standing, it would be found by the last check and look like a
    // second hint.
    TransientMessage::shownIn(&s)->expire();
    // Read from the settings, not from the screen, because it is the stored mark that keeps the
    // hint away after a restart.
    EXPECT_TRUE(settings().getImmersiveTooltipShown());
    // A swipe brings the bars back; the next shot hides them again without the hint.
    s.immersiveBar()->handleSwipe(150);
    EXPECT_TRUE(s.focusModes().barsHidden());
    s.immersiveBar()->handleSwipe(250);
    EXPECT_FALSE(s.focusModes().barsHidden());
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.2});
    drainEvents();
    EXPECT_TRUE(s.focusModes().barsHidden());
    EXPECT_EQ(TransientMessage::shownIn(&s), nullptr);
}

// Sends the card's own drag signals instead of moving a mouse. A drag far past the upper left
// corner must stop at x = 0 and at the padding below the top edge.
TEST_F(HomeScreenFixture, TheCardStaysInsideTheWindowAndItsPlaceIsStored) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    const double w = s.shotCard()->width();
    emit s.shotCard()->dragStarted();
    emit s.shotCard()->dragMoved(QPointF(-5000, -5000));
    emit s.shotCard()->dragEnded();
    EXPECT_EQ(s.shotInfoPosition().x(), 0);
    EXPECT_EQ(s.shotInfoPosition().y(), ResponsiveUtils(1280, 800).mediumPadding());
    // The place is written when the drag ends, so the stored point must already be the limited
    // one, not the -5000 asked for.
    EXPECT_EQ(settings().getShotInfoPosition(), s.shotInfoPosition());
    // No dragEnded follows this move. The card goes to the right edge, 1280 less its width, but
    // that place is not stored, which is why the next screen starts at x = 0.
    emit s.shotCard()->dragMoved(QPointF(5000, 0));
    EXPECT_EQ(s.shotInfoPosition().x(), 1280 - w);
    // A new screen starts where the card was left.
    screen.reset();
    HomeScreen& again = open(matchConfig(MatchMode::practice));
    EXPECT_EQ(again.shotInfoPosition().x(), 0);
}

// Closing the window takes the same care as the Exit dialog: the session is stored before the
// window goes.
TEST_F(HomeScreenFixture, ClosingTheWindowSavesTheSessionFirst) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 9, .decimalScore = 9.9});
    drainEvents();
    // The id is copied out first, so that the lookup after closing does not need the session any
    // more.
    const std::string id = s.session().sessionId();
    s.close();
    // The window may stay up while the save runs. Its disappearance is the sign that the row can
    // be read.
    ASSERT_TRUE(waitUntil([&] { return !s.isVisible(); }));
    const auto stored = db->getSessionById(id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NEAR(stored->totalDecimalScore, 9.9, 1e-9);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// Presses 3 px from the left and bottom edges, where the round face does not reach. A double tap
// there goes one step back, from fullscreen to immersive, not all the way to the normal view.
TEST_F(HomeScreenFixture, ADoubleTapBesideTheFaceInFullscreenGoesBackToImmersive) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    s.cycleFocusMode();
    s.cycleFocusMode();
    drainEvents();
    ASSERT_TRUE(s.fullscreenView()->isVisible());
    QTest::mouseDClick(s.fullscreenView(), Qt::LeftButton, {}, QPoint(3, s.height() - 3));
    drainEvents();
    EXPECT_FALSE(s.focusModes().isFullscreen());
    EXPECT_TRUE(s.focusModes().barsHidden());
    EXPECT_EQ(s.focusButton()->label(), "Full");
}

// The skip button is offered only while there is a phase to skip. Once the match phase begins it
// goes away and the timer shows the full match time, 75 minutes for 60 shots.
TEST_F(HomeScreenFixture, TheTimerStripFollowsThePhase) {
    HomeScreen& s = open(matchConfig(MatchMode::match60, true));
    EXPECT_TRUE(s.skipButton()->isVisible());
    EXPECT_FALSE(s.matchTimer()->resetButton()->isVisible());
    s.skipButton()->click();
    drainEvents();
    EXPECT_EQ(s.session().currentPhase(), MatchPhase::match);
    EXPECT_FALSE(s.skipButton()->isVisible());
    EXPECT_EQ(s.matchTimer()->timeText(), "01:15:00");
}

// The row needs both a match phase and sighting shots in the series. During sighting it stays
// hidden although the shot is there, because that page is in view anyway.
TEST_F(HomeScreenFixture, TheSightingToggleShowsWhenTheCurrentSeriesHoldsSightingShots) {
    HomeScreen& s = open(matchConfig(MatchMode::match60, true));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 9, .decimalScore = 9.1});
    drainEvents();
    EXPECT_FALSE(s.sightingToggleRow()->isVisible());  // sighting phase
    s.session().skipPhase();
    drainEvents();
    ASSERT_TRUE(s.sightingToggleRow()->isVisible());
    // Match firing starts without the sighting shots; the switch brings them back.
    EXPECT_FALSE(s.sightingToggle()->isChecked());
    s.sightingToggle()->click();
    drainEvents();
    // One click must change three places alike: the session's flag, the target's input and the
    // grid's input. If one of them lagged, page and grid would show different shots.
    EXPECT_TRUE(s.session().showSightingPage());
    EXPECT_TRUE(s.targetDisplay()->model().inputs().showSightingShots);
    EXPECT_TRUE(s.seriesGrid()->model().inputs().showSightingShots);
    s.sightingToggle()->click();
    drainEvents();
    EXPECT_FALSE(s.targetDisplay()->model().inputs().showSightingShots);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// The countdown starts at 15 and is stepped by hand. Fourteen ticks leave 1, the next takes the
// number off the button, and one more must change nothing.
TEST_F(HomeScreenFixture, TheCertificateCountdownRunsOnceFromFifteen) {
    HomeScreen& s = open(matchConfig(MatchMode::match40));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.0});
    drainEvents();
    s.session().handleMatchComplete();
    ASSERT_TRUE(waitUntil([&] { return s.matchCompleteOverlay()->isVisible(); }));
    MatchCompleteOverlay* o = s.matchCompleteOverlay();
    EXPECT_EQ(o->buttonText(), "Continue to Certificate (15)");
    // One shot of 10.0 against the best possible total for 40 shots: 40 x 10.9 = 436.0.
    EXPECT_EQ(o->scoreText(), "10.0/436.0");
    for (int i = 0; i < 14; ++i)
        o->tick();
    EXPECT_EQ(o->buttonText(), "Continue to Certificate (1)");
    o->tick();
    o->tick();
    EXPECT_EQ(o->buttonText(), "Continue to Certificate");
    // Fullscreen shows no overlay; it comes back with the normal view.
    // (The shot hid the bars: one press reaches fullscreen.)
    while (!s.focusModes().isFullscreen())
        s.cycleFocusMode();
    drainEvents();
    EXPECT_FALSE(o->isVisible());
    s.cycleFocusMode();
    drainEvents();
    EXPECT_TRUE(o->isVisible());
}

// At 1200 x 500 the toolbar has to save room, so the labels and the zoom text go. Growing the same
// window to 1280 x 800 must bring them back without opening a new screen.
TEST_F(HomeScreenFixture,
       NarrowWindowsDropTheButtonLabelsAndTwentyFiveMetreEventsTheTrainingButton) {
    HomeScreen& s = open(matchConfig(MatchMode::practice), std::nullopt, {1200, 500});
    EXPECT_EQ(s.toolbar()->button("Review")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(s.toolbar()->button("System")->isEnabled());  // it has its panel
    EXPECT_TRUE(s.toolbar()->button("Training")->isVisible());
    EXPECT_FALSE(s.toolbar()->zoomLabel()->isVisible());
    s.resize(1280, 800);
    drainEvents();
    EXPECT_EQ(s.toolbar()->button("Review")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(s.toolbar()->zoomLabel()->isVisible());
    screen.reset();
    MatchConfig c = matchConfig(MatchMode::practice);
    // Set on the config after it is built, since the player used here is not a 25 m shooter. Only
    // the training button depends on it; the one for paper stays.
    c.eventType = EventType::sportsPistol25m;
    HomeScreen& pistol = open(c);
    EXPECT_FALSE(pistol.toolbar()->button("Training")->isVisible());
    EXPECT_TRUE(pistol.toolbar()->button("Paper")->isVisible());
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// Compares one and the same point before and after the switch, so a panel that kept its old colour
// until the next rebuild is caught.
TEST_F(HomeScreenFixture, TheThemeSwitchRecoloursTheScreenAtOnce) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    QWidget* strip = s.findChild<QWidget*>("timerStrip");
    ASSERT_NE(strip, nullptr);
    // Two pixels in from the left at half height, which is bare panel and no text. The point is
    // worked out once, since the theme changes colours and not places.
    const QPoint inPanel = strip->mapTo(&s, QPoint(2, strip->height() / 2));
    EXPECT_EQ(pixel(s, inPanel), 0xFF2D2D2Du);
    // Initializing may settle on either mode, so the theme is toggled only if it came up dark.
    // Both ways end in the light theme.
    theme->initialize();
    if (theme->isDarkMode())
        theme->toggleTheme();
    drainEvents();
    EXPECT_EQ(pixel(s, inPanel), 0xFFFFFFFFu);
    // The fullscreen view takes its own light panel colour, and the compact card stays dark.
    while (!s.focusModes().isFullscreen())
        s.cycleFocusMode();
    drainEvents();
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.3});
    drainEvents();
    // A spot near the lower left corner of the card, off its text. The card is visible only after
    // the shot above, so its place is asked for now and not earlier.
    const QPoint inCard = s.compactCard()->mapTo(&s, QPoint(8, s.compactCard()->height() - 6));
    const QColor card = QColor::fromRgb(pixel(s, inCard));
    // A limit instead of an exact colour: on the scale of 0 to 255 the card must stay well on the
    // dark side, while the light panel round it is far above.
    EXPECT_LT(card.lightness(), 80);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// The card is first seen with a shot in it. Otherwise a card that had never left its waiting state
// would pass the checks after the reset.
TEST_F(HomeScreenFixture, AResetReturnsTheCardToReadyToShoot) {
    HomeScreen& s = open(matchConfig(MatchMode::practice));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.3});
    drainEvents();
    ASSERT_FALSE(s.shotCard()->texts().waiting);
    s.session().resetMatch();
    drainEvents();
    EXPECT_TRUE(s.shotCard()->texts().waiting);
    EXPECT_EQ(s.shotCard()->texts().headline, "Ready to Shoot");
    EXPECT_EQ(s.header()->totalLabel()->text(), "0.0");
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// Puts a hand-made state in place of a running final, so each mix of stage and command can be set
// directly. The screen looks at it only when refreshFinals is called.
TEST_F(HomeScreenFixture, AFinalShowsItsCommandStripAndSkipButtonFromItsController) {
    home_texts::FinalsDisplay state;
    int skips = 0;
    MatchConfig c = matchConfig(MatchMode::finals);
    // Captured by reference: later changes to state are what the next refresh reads, without
    // setting the hook again.
    finalsDisplay = [&] { return std::optional<home_texts::FinalsDisplay>(state); };
    skipFinals = [&] { ++skips; };
    HomeScreen& s = open(c);
    s.refreshFinals();
    EXPECT_EQ(s.finalsInfoStrip()->text(), "Sighting");
    EXPECT_FALSE(s.finalsCommandChip()->isVisible());
    ASSERT_TRUE(s.finalsSkipButton()->isVisible());
    EXPECT_EQ(s.finalsSkipButton()->text(), "Skip Phase");
    s.finalsSkipButton()->click();
    EXPECT_EQ(skips, 1);

    state.stage = home_texts::FinalsStage::firstStage;
    // Indexes start at 0 and the strip counts from 1, so index 1 must read "Series 2".
    state.seriesIndex = 1;
    state.isLoadCommand = true;
    s.refreshFinals();
    EXPECT_EQ(s.finalsInfoStrip()->text(), "Series 2");
    EXPECT_TRUE(s.finalsCommandChip()->isVisible());
    EXPECT_EQ(s.finalsCommandChip()->text(), "LOAD");
    EXPECT_FALSE(s.finalsSkipButton()->isVisible());
    // The load flag is taken down before the fire flag goes up, so that one command stands at a
    // time and the chip's text can have only one cause.
    state.isLoadCommand = false;
    state.isFireCommand = true;
    s.refreshFinals();
    EXPECT_EQ(s.finalsCommandChip()->text(), "START");
    // Not in fullscreen.
    while (!s.focusModes().isFullscreen())
        s.cycleFocusMode();
    drainEvents();
    EXPECT_FALSE(s.finalsCommandChip()->isVisible());
}

// Compares places at four window sizes, one of them upright. The chip, the face and the page area
// have different parents, so their rectangles are brought into the screen's coordinates first.
TEST_F(HomeScreenFixture, TheCommandChipLeavesTheFacesRingNumbersFree) {
    home_texts::FinalsDisplay state;
    state.stage = home_texts::FinalsStage::firstStage;
    state.isLoadCommand = true;
    finalsDisplay = [&] { return std::optional<home_texts::FinalsDisplay>(state); };
    HomeScreen& s = open(matchConfig(MatchMode::finals));
    s.refreshFinals();
    QLabel* chip = s.finalsCommandChip();
    ASSERT_TRUE(chip->isVisible());
    const TargetFaceView* face = s.targetDisplay()->faceView();
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080),
                             QSize(800, 1000)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // The same screen is resized, so the chip must be placed again at each size, not only when
        // it first appears.
        s.window()->resize(size);
        drainEvents();
        ASSERT_NE(face->face(), nullptr);
        const QRect chipRect(chip->mapTo(&s, QPoint(0, 0)), chip->size());
        const QPoint origin = face->mapTo(&s, QPoint(0, 0));
        // The boxes come in the face's own coordinates for the size passed in. They are moved by
        // the face's origin below before they are held against the chip.
        const std::vector<QRectF> numbers = face->face()->numberBoxes(face->size());
        ASSERT_FALSE(numbers.empty());
        for (const QRectF& number : numbers)
            EXPECT_FALSE(number.translated(origin).intersects(QRectF(chipRect)))
                << "the chip lies on a ring number";
        // Under the series title: on the page area of the target view.
        const QRect page = s.targetDisplay()->pageArea().translated(
            s.targetDisplay()->mapTo(&s, QPoint(0, 0)));
        EXPECT_TRUE(page.contains(chipRect));
        // On the face's paper, not on the bare panel beside it.
        const QRect paper(origin, face->size());
        EXPECT_TRUE(paper.contains(chipRect))
            << "the chip at " << chipRect.x() << "," << chipRect.y() << " " << chipRect.width()
            << "x" << chipRect.height() << " hangs off the face at " << paper.x() << ","
            << paper.y() << " " << paper.width() << "x" << paper.height();
    }
}

// The hook does deliver a state here, and its default stage would show the sighting strip in a
// final. The match's mode alone must keep the three views hidden.
TEST_F(HomeScreenFixture, OutsideTheFinalsTheirViewsTakeNoRoom) {
    finalsDisplay = [] {
        return std::optional<home_texts::FinalsDisplay>(home_texts::FinalsDisplay{});
    };
    HomeScreen& s = open(matchConfig(MatchMode::match60));
    s.refreshFinals();
    EXPECT_FALSE(s.finalsInfoStrip()->isVisible());
    EXPECT_FALSE(s.finalsSkipButton()->isVisible());
    EXPECT_FALSE(s.finalsCommandChip()->isVisible());
}

// --- Event flows on the scoring screen
// ------------------------------------------------------------------

TEST_F(HomeScreenFixture, ARunningFinalDrivesItsChipStripAndSkipButton) {
    HomeScreen& s = open(matchConfig(MatchMode::finals));
    FinalsFlow* flow = finalsFlowOf(s.session());
    ASSERT_NE(flow, nullptr);
    FinalsController& c = flow->controller();
    ASSERT_EQ(c.currentPhase(), FinalsPhase::sighting);
    EXPECT_TRUE(s.finalsInfoStrip()->isVisible());
    EXPECT_EQ(s.finalsInfoStrip()->text(), "Sighting");
    EXPECT_FALSE(s.finalsCommandChip()->isVisible());
    ASSERT_TRUE(s.finalsSkipButton()->isVisible());
    EXPECT_EQ(s.finalsSkipButton()->text(), "Skip Phase");

    // The skip runs on the controller, and its LOAD reaches the chip in the same turn.
    // The first LOAD of the final is spoken only, raising no flag: no chip until "Start".
    s.finalsSkipButton()->click();
    EXPECT_EQ(c.currentPhase(), FinalsPhase::firstStage);
    EXPECT_EQ(s.finalsInfoStrip()->text(), "Series 1");
    EXPECT_FALSE(s.finalsCommandChip()->isVisible());
    EXPECT_FALSE(s.finalsSkipButton()->isVisible());

    // The time between LOAD and START is a pending command in the controller. It is ended by hand,
    // and the check before it makes sure that there is one to end.
    ASSERT_TRUE(c.isCommandPending());
    c.onCommandDelay();
    ASSERT_TRUE(s.finalsCommandChip()->isVisible());
    EXPECT_EQ(s.finalsCommandChip()->text(), "START");

    // Skipping the first series gives the second one's LOAD, flagged this time.
    c.skipCurrentPhase();
    EXPECT_EQ(s.finalsInfoStrip()->text(), "Series 2");
    ASSERT_TRUE(s.finalsCommandChip()->isVisible());
    EXPECT_EQ(s.finalsCommandChip()->text(), "LOAD");
    c.onCommandDelay();
    EXPECT_EQ(s.finalsCommandChip()->text(), "START");

    // The first shot after "Start" takes the command away.
    connect();
    fire(1.0, 1.0);
    EXPECT_FALSE(s.finalsCommandChip()->isVisible());
    EXPECT_EQ(s.finalsInfoStrip()->text(), "Series 2");
}

// The three-position final has its own flow and controller. The strip is compared with the
// controller's own phase text before and after the skip, so the test holds no copy of the wording.
TEST_F(HomeScreenFixture, AThreePositionsFinalShowsItsPhaseAndSkipsItsKneelingSighting) {
    Player p = screenPlayer();
    p.id = "player-3pf";
    p.eventType = EventType::rifle3P50m;
    db->insertPlayer(p);
    HomeScreen& s = open(MatchConfig::fromMode(MatchMode::finals, p));
    Finals3PFlow* flow = finals3PFlowOf(s.session());
    ASSERT_NE(flow, nullptr);
    ASSERT_EQ(flow->controller().phase(), Finals3PPhase::kneelingSighting);
    EXPECT_EQ(s.finalsInfoStrip()->text(),
              QString::fromStdString(flow->controller().getPhaseInfo()));
    EXPECT_FALSE(s.finalsCommandChip()->isVisible());
    ASSERT_TRUE(s.finalsSkipButton()->isVisible());
    EXPECT_EQ(s.finalsSkipButton()->text(), "Skip Sighting");
    s.finalsSkipButton()->click();
    // The skip ends the sighting at once or after its STOP delay; either way the button goes.
    if (flow->controller().isSightingState() &&
        flow->controller().phase() == Finals3PPhase::kneelingSighting)
        flow->controller().onCommandTimer();
    EXPECT_NE(flow->controller().phase(), Finals3PPhase::kneelingSighting);
    EXPECT_FALSE(s.finalsSkipButton()->isVisible());
    EXPECT_EQ(s.finalsInfoStrip()->text(),
              QString::fromStdString(flow->controller().getPhaseInfo()));
    // No position row in the final.
    EXPECT_EQ(s.positionProgressBar(), nullptr);
}

// The final keeps every sighting shot with its first series: in the prone and standing sightings,
// with a later series current, the switch still offers them and its page shows them all.
TEST_F(HomeScreenFixture, AThreePositionsFinalOffersItsSightingShotsInEveryPositionsSighting) {
    Player p = screenPlayer();
    p.id = "player-3pf-sighting";
    p.eventType = EventType::rifle3P50m;
    db->insertPlayer(p);
    HomeScreen& s = open(MatchConfig::fromMode(MatchMode::finals, p));
    Finals3PFlow* flow = finals3PFlowOf(s.session());
    ASSERT_NE(flow, nullptr);
    Finals3PController& c = flow->controller();
    TargetDisplay* target = s.targetDisplay();
    // Asks the target for its face at each call, as the page may have changed in between, and
    // gives 0 while there is none.
    const auto pageShots = [&]() -> std::size_t {
        return target->faceView()->face() ? target->faceView()->face()->shots().size() : 0;
    };
    // After a sighting shot with the switch on: the sighting page, holding all of them so far.
    const auto expectSightingPageWith = [&](std::size_t shots) {
        ASSERT_TRUE(s.sightingToggleRow()->isVisible());
        if (!s.sightingToggle()->isChecked())
            s.sightingToggle()->click();
        drainEvents();
        fileTen();
        EXPECT_TRUE(target->pager().isOnSightingPage());
        EXPECT_EQ(target->model().inputs().series.front().sightingShots.size(), shots);
        EXPECT_EQ(pageShots(), shots);
        EXPECT_EQ(target->titleText(), "Sighting Shots");
    };

    fileTen();  // kneeling sighting
    s.finalsSkipButton()->click();
    if (c.phase() == Finals3PPhase::kneelingSighting)
        c.onCommandTimer();
    ASSERT_EQ(c.phase(), Finals3PPhase::kneelingProneMatch);
    // Ten match shots end the kneeling part. The final moves on to the prone sighting and makes
    // the second series current.
    for (int i = 0; i < 10; ++i)
        fileTen();
    ASSERT_EQ(c.kpPosition(), KPBlockPosition::proneSighting);
    ASSERT_EQ(s.session().currentSeriesIndex(), 1);
    ASSERT_NE(s.positionPrompt(), nullptr);
    s.positionPrompt()->startSightingButton()->click();
    drainEvents();
    {
        SCOPED_TRACE("prone sighting");
        expectSightingPageWith(2);
    }
    // Off again: the page goes, the switch stays on offer through the prone match.
    s.sightingToggle()->click();
    drainEvents();
    EXPECT_FALSE(target->pager().hasSightingPage());
    ASSERT_NE(s.startMatchButton(), nullptr);
    s.startMatchButton()->click();
    drainEvents();
    for (int i = 0; i < 10; ++i)
        fileTen();
    ASSERT_EQ(c.kpPosition(), KPBlockPosition::standingSighting);
    ASSERT_EQ(s.session().currentSeriesIndex(), 2);
    {
        SCOPED_TRACE("standing sighting");
        expectSightingPageWith(3);
    }
    // The position series hold their match shots only.
    for (std::size_t i = 1; i < s.session().series().size(); ++i)
        EXPECT_TRUE(s.session().series()[i].sightingShots.empty()) << i;
}

// Takes a 60-shot match through its first change of position. Each position has 20 shots, and the
// bar, the indicator, the prompt and the start button must follow the controller from kneeling
// match to prone match.
TEST_F(HomeScreenFixture, AThreePositionsMatchShowsItsProgressPromptAndStartButton) {
    Player p = screenPlayer();
    p.id = "player-3p";
    p.eventType = EventType::rifle3P50m;
    db->insertPlayer(p);
    MatchConfig c = MatchConfig::fromMode(MatchMode::match60, p);
    c.includePrepTime = false;
    c.includeSightingTime = false;
    HomeScreen& m = open(c);
    Rifle3PFlow* flow = rifle3PFlowOf(m.session());
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(m.positionProgressRow(), nullptr);
    EXPECT_TRUE(m.positionProgressRow()->isVisible());
    ASSERT_NE(m.positionProgressBar(), nullptr);
    ASSERT_NE(m.positionIndicator(), nullptr);
    EXPECT_EQ(m.positionIndicator()->label()->text(), "K-M");
    EXPECT_EQ(m.positionProgressBar()->totalLabel()->text(), "0 / 60 shots");
    EXPECT_EQ(m.positionPrompt(), nullptr);
    EXPECT_EQ(m.startMatchButton(), nullptr);

    // The shots go straight into the session's intake (as the link hands them over).
    auto shoot = [&] { fileTen(); };
    shoot();
    ASSERT_NE(m.positionProgressBar(), nullptr);
    EXPECT_EQ(m.positionProgressBar()->segment(0).count->text(), "1/20");
    EXPECT_EQ(m.positionProgressBar()->totalLabel()->text(), "1 / 60 shots");
    EXPECT_EQ(m.positionIndicator()->countLabel()->text(), "1/20");

    // The kneeling quota done: the prone prompt, then its sighting with the Start Match button.
    for (int i = 1; i < 20; ++i)
        shoot();
    ASSERT_NE(m.positionPrompt(), nullptr);
    EXPECT_TRUE(m.positionPrompt()->isVisible());
    EXPECT_EQ(m.positionIndicator()->label()->text(), "P-S");
    EXPECT_TRUE(m.positionProgressBar()->segment(0).check != nullptr);
    m.positionPrompt()->startSightingButton()->click();
    drainEvents();
    // Prompt and start button take turns: the prompt is gone once its sighting begins, and the
    // button exists only until the match part starts. The accessors return null for the one that
    // is not there.
    EXPECT_EQ(m.positionPrompt(), nullptr);
    ASSERT_NE(m.startMatchButton(), nullptr);
    EXPECT_TRUE(m.startMatchButton()->isVisible());
    EXPECT_EQ(m.startMatchButton()->background(), positionColour(RiflePosition::prone));
    m.startMatchButton()->click();
    drainEvents();
    EXPECT_EQ(m.startMatchButton(), nullptr);
    EXPECT_EQ(flow->controller().state().currentPhase, Position3PPhase::match);
    EXPECT_EQ(m.positionIndicator()->label()->text(), "P-M");
}

// Stops one shot short of the kneeling quota, takes a picture, then files the twentieth shot. Both
// pictures show the same screen apart from the prompt, so dimming can be measured point by point.
TEST_F(HomeScreenFixture, ThePositionPromptDimsTheWholeScreenAndFullscreenHidesIt) {
    Player p = screenPlayer();
    p.id = "player-3p-look";
    p.eventType = EventType::rifle3P50m;
    db->insertPlayer(p);
    MatchConfig c = MatchConfig::fromMode(MatchMode::match60, p);
    c.includePrepTime = false;
    c.includeSightingTime = false;
    HomeScreen& m = open(c);
    auto shoot = [&] { fileTen(); };
    for (int i = 0; i < 19; ++i)
        shoot();
    // Points of the app bar, the target panel and the series grid's column, away from the card.
    const QPoint probes[] = {{3, 3}, {40, m.height() / 2}, {m.width() - 6, m.height() - 40}};
    // The bars and the shot column slid away with the first shot, on animation time: the two
    // pictures are of the screen at rest, or they differ by where the slides stood.
    finishRunningAnimations(&m);
    const QImage before = m.grab().toImage();
    shoot();
    finishRunningAnimations(&m);
    ASSERT_NE(m.positionPrompt(), nullptr);
    QWidget* layer = m.positionPromptLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->isVisible());
    // Over the whole window, the prompt centred in it.
    EXPECT_EQ(layer->geometry(), m.rect());
    const QPoint centre = m.positionPrompt()->mapTo(&m, m.positionPrompt()->rect().center());
    EXPECT_LE(std::abs(centre.x() - m.width() / 2), 1);
    EXPECT_LE(std::abs(centre.y() - m.height() / 2), 1);
    // Everything round the card is dimmed by black at 54 %.
    const QImage dimmed = m.grab().toImage();
    // Black laid over with a given alpha leaves this share of each colour channel. At 54 % about
    // 0.46 is kept, so a channel of 100 should come out near 46; the margin of 3 takes up rounding
    // and the last shot's own changes.
    const double keep = 1.0 - HomeScreen::kPositionPromptDimAlpha / 255.0;
    for (const QPoint& at : probes) {
        const QColor was = before.pixelColor(at), now = dimmed.pixelColor(at);
        EXPECT_NEAR(now.red(), was.red() * keep, 3) << at.x() << "," << at.y();
        EXPECT_NEAR(now.green(), was.green() * keep, 3) << at.x() << "," << at.y();
        EXPECT_NEAR(now.blue(), was.blue() * keep, 3) << at.x() << "," << at.y();
    }
    // The card itself is not: its face stays white.
    const QPoint inCard = m.positionPrompt()->mapTo(&m, QPoint(m.positionPrompt()->width() / 2, 12));
    EXPECT_EQ(dimmed.pixelColor(inCard), QColor(Qt::white));

    // Fullscreen shows the target alone; back from it, the prompt is there again.
    for (int i = 0; i < 3 && !m.focusModes().isFullscreen(); ++i)
        m.focusModes().cycle();
    drainEvents();
    ASSERT_TRUE(m.focusModes().isFullscreen());
    EXPECT_FALSE(layer->isVisible());
    for (int i = 0; i < 3 && m.focusModes().isFullscreen(); ++i)
        m.focusModes().cycle();
    drainEvents();
    EXPECT_TRUE(layer->isVisible());

    // Start Sighting: the Start Match button in the screen's corner, 16 px from both edges, and
    // the Focus button clear of it.
    m.positionPrompt()->startSightingButton()->click();
    drainEvents();
    // The message bar of the last shot has had its seconds.
    if (TransientMessage* bar = TransientMessage::shownIn(&m))
        bar->expire();
    drainEvents();
    StartMatchFAB* fab = m.startMatchButton();
    ASSERT_NE(fab, nullptr);
    ASSERT_TRUE(fab->isVisible());
    const QRect button(fab->mapTo(&m, QPoint(0, 0)), fab->size());
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a window 1280
    // px wide a button ending at column 1263 gives 1280 - 1 - 1263 = 16.
    EXPECT_EQ(m.width() - 1 - button.right(), HomeScreen::kStartMatchMargin);
    EXPECT_EQ(m.height() - 1 - button.bottom(), HomeScreen::kStartMatchMargin);
    auto* focus = m.findChild<QWidget*>(QStringLiteral("focusCycleButton"));
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(QRect(focus->mapTo(&m, QPoint(0, 0)), focus->size()).intersects(button));
    // Nothing stands over the button: a press there reaches it.
    EXPECT_EQ(m.childAt(button.center()), fab)
        << m.childAt(button.center())->metaObject()->className() << " "
        << m.childAt(button.center())->objectName().toStdString();
    for (int i = 0; i < 3 && !m.focusModes().isFullscreen(); ++i)
        m.focusModes().cycle();
    drainEvents();
    EXPECT_FALSE(fab->isVisible());
}

// Rebuilds the strip's lines from the places of its visible children, so the test needs no
// knowledge of the layout inside. It then compares the free room left and right of each line.
TEST_F(HomeScreenFixture, TheRapidFireStripIsACentredRowInsideTheGridsEdges) {
    Player p = screenPlayer();
    p.id = "player-25rf";
    p.eventType = EventType::rapidFire25m;
    db->insertPlayer(p);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        MatchConfig c = MatchConfig::fromMode(MatchMode::match60, p);
        c.includePrepTime = false;
        c.includeSightingTime = true;  // before the match phase: the skip button shows
        HomeScreen& s = open(c, std::nullopt, size);
        Range25TimerStrip* strip = s.range25Strip();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(strip->isVisible());
        auto* skip = s.findChild<QToolButton*>(QStringLiteral("skipPhaseButton"));
        ASSERT_NE(skip, nullptr);
        ASSERT_TRUE(skip->isVisible());
        auto* grid = s.findChild<SeriesGrid*>();
        ASSERT_NE(grid, nullptr);
        auto inScreen = [&s](const QWidget* w) {
            return QRect(w->mapTo(&s, QPoint(0, 0)), w->size());
        };
        const QRect skipRect = inScreen(skip);
        const QRect gridRect = inScreen(grid);
        EXPECT_GE(skipRect.left(), gridRect.left());
        EXPECT_LE(skipRect.right(), gridRect.right());
        // Each line of the strip (the skip button's included) stands centred in the strip.
        std::map<int, QRect> lines;  // by top edge... of the line's tallest item
        for (QWidget* w : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible())
                continue;
            const QRect r = inScreen(w);
            bool placed = false;
            for (auto& [centreY, line] : lines)
                if (std::abs(r.center().y() - centreY) <= r.height() / 2) {
                    line = line.united(r);
                    placed = true;
                    break;
                }
            if (!placed)
                lines.emplace(r.center().y(), r);
        }
        ASSERT_FALSE(lines.empty());
        const QRect area = inScreen(strip);
        for (const auto& [centreY, line] : lines) {
            const int left = line.left() - area.left();
            const int right = area.right() - line.right();
            // An odd number of free pixels cannot be shared out evenly, so a small difference is
            // allowed.
            EXPECT_LE(std::abs(left - right), 2) << "line at " << centreY;
        }
        // Each size gets a newly opened screen, so this one is closed and destroyed before the
        // next takes its place.
        s.close();
        screen.reset();
    }
}

// Checks both the sizes asked for and the pixels really drawn, since an icon can have the right
// size set and still be painted tiny or cut off. All expected values come from the window's own
// measures.
TEST_F(HomeScreenFixture, TheAppBarIconsFollowTheWindowsTier) {
    // Desktop, large desktop and TV.
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080), QSize(2560, 1440)}) {
        SCOPED_TRACE(size.width());
        HomeScreen& s = open(MatchConfig::fromMode(MatchMode::practice, screenPlayer()),
                             std::nullopt, size);
        ThemeToggleButton* toggle = s.appBar()->themeToggle();
        ASSERT_NE(toggle, nullptr);
        const ResponsiveUtils u(size.width(), size.height());
        EXPECT_DOUBLE_EQ(toggle->iconPixels(), 0.9 * u.smallIconSize());
        EXPECT_DOUBLE_EQ(toggle->cornerRadius(), u.cardRadius());
        // The drawn sun or moon spans most of that size, and fits inside the button (taken on
        // the bar's dark grey).
        const QImage picture = s.appBar()->grab(toggle->geometry()).toImage();
        // The starting values are the wrong way round on purpose. If no bright pixel is found,
        // right stays below left and the check after the loop reports an empty icon.
        int left = picture.width(), right = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        const int drawn = right - left + 1;
        // With an icon size of 21.6, for example, the drawing must be 13 to 23 px wide: at least
        // 0.6 of it, and at most 2 px more for soft edges.
        EXPECT_GE(drawn, 0.6 * toggle->iconPixels());
        EXPECT_LE(drawn, toggle->iconPixels() + 2);
        EXPECT_GE(toggle->height(), static_cast<int>(toggle->iconPixels()));
        // Mode and Exit take the toggle's size; Exit is at least 1.8 small icons square, and
        // both show whole within the bar.
        const int side = static_cast<int>(std::lround(0.9 * u.smallIconSize()));
        QToolButton* mode = s.appBar()->modeButton();
        QToolButton* exit = s.appBar()->exitButton();
        EXPECT_EQ(mode->iconSize(), QSize(side, side));
        EXPECT_EQ(exit->iconSize(), QSize(side, side));
        EXPECT_GE(exit->width(), 1.8 * u.smallIconSize());
        EXPECT_GE(exit->height(), 1.8 * u.smallIconSize());
        for (QToolButton* b : {mode, exit}) {
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_TRUE(s.appBar()->rect().contains(b->geometry())) << b->geometry().y();
        }
        // The close mark drawn spans most of the icon.
        const QImage cross = exit->grab().toImage();
        // Both bounds are put back for the second scan; otherwise the toggle's values would remain
        // and an empty cross would pass.
        left = cross.width();
        right = -1;
        for (int y = 0; y < cross.height(); ++y)
            for (int x = 0; x < cross.width(); ++x)
                if (qGray(cross.pixel(x, y)) > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        EXPECT_GE(right - left + 1, 0.5 * side);
        EXPECT_LE(right - left + 1, side + 2);
    }
}

// The screen lends its skip button to the 25 m strip, which becomes its Qt parent. The screen must
// take it back before the strip is deleted, because a parent deletes its children.
TEST_F(HomeScreenFixture, TheSkipButtonOutlivesTheTwentyFiveMetreStripThatHoldsIt) {
    Player p = screenPlayer();
    p.id = "player-25skip";
    p.eventType = EventType::rapidFire25m;
    db->insertPlayer(p);
    MatchConfig c = MatchConfig::fromMode(MatchMode::match60, p);
    c.includePrepTime = false;
    c.includeSightingTime = true;
    HomeScreen& s = open(c);
    Range25TimerStrip* strip = s.range25Strip();
    ASSERT_NE(strip, nullptr);
    // Turns null by itself when the button is deleted, so the checks after the teardown do not
    // touch freed memory.
    QPointer<QToolButton> skip = s.skipButton();
    ASSERT_TRUE(skip && strip->isAncestorOf(skip));
    // The strip goes first in the screen's teardown; the screen's own button must not go with
    // it while the teardown may still reach it. The strip tells it is going before it deletes
    // its children, so the button being alive then says nothing: it must no longer be among
    // them.
    std::optional<bool> skipThereWhenTheStripWent;
    QObject::connect(strip, &QObject::destroyed, [&, strip] {
        skipThereWhenTheStripWent = !skip.isNull() && !strip->isAncestorOf(skip);
    });
    screen.reset();
    ASSERT_TRUE(skipThereWhenTheStripWent.has_value());
    EXPECT_TRUE(*skipThereWhenTheStripWent);
    // It goes with the screen, not later.
    EXPECT_TRUE(skip.isNull());
}

// The target has to be one that runs 25 m events, with its range mode switched on, before the link
// is made. Starting from the strip then goes the whole way: dialog, command to the target, and the
// red phase it reports back.
TEST_F(HomeScreenFixture, ATwentyFiveMetreMatchShowsItsStripInPlaceOfTheClock) {
    Player p = screenPlayer();
    p.id = "player-25m";
    p.eventType = EventType::sportsPistol25m;
    db->insertPlayer(p);
    MatchConfig c = MatchConfig::fromMode(MatchMode::match60, p);
    c.includePrepTime = false;
    c.includeSightingTime = false;
    emu.setIdentityField("MODEL", Json(2));
    emu.range25().setEnabled(true);
    HomeScreen& s = open(c);
    // The cast doubles as a check that this event got the 25 m flow; with another flow the result
    // is null.
    auto* flow = dynamic_cast<Range25Flow*>(&s.session().flow());
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(s.range25Strip(), nullptr);
    EXPECT_TRUE(s.range25Strip()->isVisible());
    EXPECT_FALSE(s.matchTimer()->isVisible());
    ASSERT_TRUE(s.range25Strip()->startButton()->isVisible());

    connect();
    // The strip's button opens the start dialog; its START starts the series on the target.
    s.range25Strip()->startButton()->click();
    drainEvents();
    Range25StartDialog* dialog = s.range25Strip()->startDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->startButton()->click();
    // The phase follows from the target's answer, not from the click, so it takes a trip over the
    // link before it can be seen.
    ASSERT_TRUE(waitUntil([&] { return flow->phase25m() == CompetitionPhase25m::red; }));
    drainEvents();
    EXPECT_EQ(s.range25Strip()->plan().phase, CompetitionPhase25m::red);
    EXPECT_FALSE(s.range25Strip()->countdownLabel()->text().isEmpty());
    EXPECT_TRUE(s.range25Strip()->stopButton()->isVisible());
    EXPECT_FALSE(s.matchTimer()->isVisible());
}

// The flow's own messages are handed to it directly, without a target. What is checked is that the
// counter given to the screen is the one the flow uses.
TEST_F(HomeScreenFixture, TheTwentyFiveMetreFlowGetsTheScreensHaptics) {
    struct CountingHaptics : Haptics {
        void impact(Impact) override { ++count; }
        int count = 0;
    } haptics;
    Player p = screenPlayer();
    p.id = "player-25h";
    p.eventType = EventType::sportsPistol25m;
    db->insertPlayer(p);
    MatchConfig c = MatchConfig::fromMode(MatchMode::practice, p);
    // Only a pointer is handed over, and it has to be set before open(), when the screen passes it
    // on to the flow.
    hapticsForNextScreen = &haptics;
    HomeScreen& s = open(c);
    auto* flow = dynamic_cast<Range25Flow*>(&s.session().flow());
    ASSERT_NE(flow, nullptr);
    std::vector<std::string> sent;
    // Catches the commands in a list, so a series can be started although no target is connected.
    flow->setCommandSink([&](const std::string& t) { sent.push_back(t); });
    flow->doStart25mSeries();
    flow->handle25mMessage(R"({"STATE":"GREEN","C":150,"SERIES":1,"SHOTS":0})");
    flow->handle25mMessage(R"({"STATE":"COMPLETE","C":0,"SERIES":1,"SHOTS":5})");
    // The exact number is left open: which steps of a series give a pulse may change, but a full
    // run from start to COMPLETE must give at least one.
    EXPECT_GT(haptics.count, 0);
}

}  // namespace
}  // namespace korvex::test
