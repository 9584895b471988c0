/*
 * Checks the rules behind the home screen without building the screen itself. Plain functions are
 * fed tables of inputs, while the stateful helpers for focus modes, automatic zoom, the shot card
 * and the exit dialog are stepped by calling their timer handlers by hand, so no test waits for
 * real time. Where a helper needs to know about its surroundings it asks through hooks, which here
 * read variables of the fixture that a test changes between two calls. The order of calls in those
 * tests therefore stands for the order of events on the screen.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>

#include "core/clock.h"
#include "home/focus_modes.h"
#include "home/home_texts.h"
#include "home/shot_card.h"
#include "home/smart_zoom.h"
#include "home/target_view_inputs.h"

namespace korvex {
namespace {

// The decimal score copies the whole one, so a shot given score 0 is a miss in both.
Shot at(double x, double y, int score = 10) {
    return Shot{.x = x, .y = y, .score = score, .decimalScore = static_cast<double>(score)};
}

std::vector<Series> oneSeries(std::vector<Shot> shots) {
    return {Series{.id = "a", .index = 0, .shots = std::move(shots)}};
}

// --- Focus modes
// ------------------------------------------------------------------------------------

struct FocusFixture : ::testing::Test {
    // The hooks read these flags when they are called, so a test can stop the match or take the
    // screen away in mid-sequence without making a new FocusModes.
    bool timed = true;
    bool firing = true;
    bool shown = true;
    int hints = 0;
    FocusModes modes{FocusModes::Hooks{.timedMatchFiring = [this] { return timed && firing; },
                                       .timedMode = [this] { return timed; },
                                       .stillShown = [this] { return shown; }}};
    FocusFixture() {
        // Connected before any test body runs, so the count includes the first hide.
        QObject::connect(&modes, &FocusModes::hintWanted, [this] { ++hints; });
    }
};

TEST_F(FocusFixture, TheButtonCyclesThroughTheThreeModesAndBack) {
    // Starts with the label before any press, so three presses give four labels and the last must
    // equal the first.
    std::vector<QString> labels{modes.buttonLabel()};
    for (int i = 0; i < 3; ++i) {
        modes.cycle();
        labels.push_back(modes.buttonLabel());
    }
    EXPECT_EQ(labels, (std::vector<QString>{"Focus", "Full", "Exit", "Focus"}));
    EXPECT_FALSE(modes.barsHidden());
    EXPECT_FALSE(modes.shotColumnCollapsed());
    EXPECT_FALSE(modes.isFullscreen());
    // The cycle hides the bars without the hint.
    EXPECT_EQ(hints, 0);
}

TEST_F(FocusFixture, ShotsHideTheBarsOnlyWhileATimedMatchFires) {
    struct Case {
        bool timed, firing, hides;
    };
    for (const Case c :
         {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        // The hook stillShown is left unset here; afterShot() has to work without it. The lambdas
        // refer to the loop's own copy of the case, which lives as long as this object.
        FocusModes m{FocusModes::Hooks{.timedMatchFiring = [&] { return c.timed && c.firing; },
                                       .timedMode = [&] { return c.timed; }}};
        m.afterShot();
        EXPECT_EQ(m.barsHidden(), c.hides) << c.timed << c.firing;
        EXPECT_EQ(m.shotColumnCollapsed(), c.hides);
    }
}

TEST_F(FocusFixture, APageChangeShowsTheBarsAndTheTimerHidesThemAgain) {
    // A shot hides the bars and asks for the hint, a page change brings them back and starts the
    // wait, and the end of the wait hides them and asks again. That makes two hints in all.
    modes.afterShot();
    ASSERT_TRUE(modes.barsHidden());
    EXPECT_EQ(hints, 1);
    modes.seriesChanged();
    EXPECT_FALSE(modes.barsHidden());
    EXPECT_TRUE(modes.rehidePending());
    // Called directly in place of the timer running out.
    modes.onRehide();
    EXPECT_TRUE(modes.barsHidden());
    EXPECT_TRUE(modes.shotColumnCollapsed());
    // The hint is wanted at each rule hide; the screen shows it once per installation.
    EXPECT_EQ(hints, 2);

    // Outside a timed match a page change leaves the bars alone.
    timed = false;
    // The bars are still hidden from the step above, so the page change would visibly show them if
    // it ignored the mode.
    modes.seriesChanged();
    EXPECT_TRUE(modes.barsHidden());
    EXPECT_FALSE(modes.rehidePending());
}

TEST_F(FocusFixture, TheRehideDoesNothingWhenTheScreenIsGoneOrTheMatchStopped) {
    modes.afterShot();
    modes.seriesChanged();
    // The two conditions are turned off one at a time, so each must stop the hide by itself: first
    // the screen has gone while the match fires, then the screen is back but the match has
    // stopped.
    shown = false;
    modes.onRehide();
    EXPECT_FALSE(modes.barsHidden());
    shown = true;
    firing = false;
    modes.onRehide();
    EXPECT_FALSE(modes.barsHidden());
}

TEST_F(FocusFixture, ASwipeShowsTheBarsButKeepsTheColumnCollapsed) {
    // One press hides the bars and collapses the column. Showing the bars undoes half of that, and
    // the button offers "Focus" again, so the column's state cannot be worked out from the label
    // or the bars.
    modes.cycle();
    modes.showBars();
    EXPECT_FALSE(modes.barsHidden());
    EXPECT_TRUE(modes.shotColumnCollapsed());
    EXPECT_EQ(modes.buttonLabel(), "Focus");
}

TEST_F(FocusFixture, ADisconnectKeepsFullscreenAndOnePressReturnsToNormal) {
    // Two presses lead to fullscreen. Leaving the immersive view from there brings back the bars
    // but not the window frame, and since the button still reads "Exit", one press is enough to
    // reach normal.
    modes.cycle();
    modes.cycle();
    modes.leaveImmersiveView();
    EXPECT_TRUE(modes.isFullscreen());
    EXPECT_FALSE(modes.barsHidden());
    EXPECT_EQ(modes.buttonLabel(), "Exit");
    modes.cycle();
    EXPECT_EQ(modes.mode(), FocusModes::Mode::normal);
}

TEST_F(FocusFixture, ADoubleTapInFullscreenGoesBackToImmersive) {
    // Two presses reach fullscreen; the label "Full" afterwards shows that the step back was one
    // mode and not a return to the start.
    modes.cycle();
    modes.cycle();
    modes.leaveFullscreenToImmersive();
    EXPECT_EQ(modes.buttonLabel(), "Full");
}

TEST_F(FocusFixture, TheFocusButtonStaysInItsRange) {
    // The position is kept as distances from the right and bottom edges, so a drag to the right or
    // down makes them smaller and stops at 0. The other way the limits are 1280 - 80 = 1200 and
    // 800 - 40 = 760.
    modes.dragButton(5000, 5000, 1280, 800, 16);
    EXPECT_EQ(modes.buttonRight(), 0);
    EXPECT_EQ(modes.buttonBottom(), 0);
    modes.dragButton(-5000, -5000, 1280, 800, 16);
    EXPECT_EQ(modes.buttonRight(), 1200);
    EXPECT_EQ(modes.buttonBottom(), 760);
    // A window smaller than the range places it without failing.
    modes.dragButton(-10, -10, 50, 20, 16);
    // In a window of 50 by 20 the upper limits would be -30 and -20, below the lower limit of 0. A
    // plain clamp must not get such crossed bounds, so the result has to settle on 0.
    EXPECT_EQ(modes.buttonRight(), 0);
    EXPECT_EQ(modes.buttonBottom(), 0);
}

TEST(PageAfterShot, SightingShotsShowTheSightingPageMatchShotsTheCurrentSeries) {
    struct Case {
        ShotType type;
        bool hasSightingPage;
        bool sightingPage;
    };
    for (const Case c :
         {Case{ShotType::sighting, true, true}, Case{ShotType::match, true, false},
          Case{ShotType::sighting, false, false}, Case{ShotType::match, false, false}}) {
        // The sighting page is chosen when the shot is a sighter and such a page exists; if either
        // is lacking the series page is taken. The series index passes through unchanged.
        const PageTurn t = pageAfterShot(c.type, c.hasSightingPage, 2);
        EXPECT_EQ(t.sightingPage, c.sightingPage);
        EXPECT_EQ(t.seriesIndex, 2);
    }
    // A sighting page takes the first place and moves the series along by one, so series index 2
    // is page 3 with it and page 2 without.
    EXPECT_EQ(firstPageFor(2, true), 3);
    EXPECT_EQ(firstPageFor(2, false), 2);
}

// --- Target views
// -----------------------------------------------------------------------------------------

TEST(TargetViewInputs, BothViewsTakeTheMatchFullscreenKeepsItsOwnFrame) {
    // The state holds a pointer to this vector and not a copy, so the vector has to outlive both
    // calls below.
    const std::vector<Series> series = oneSeries({at(1, 2), at(-1, 0)});
    TargetViewState s;
    s.series = &series;
    s.zoom = 2.5;
    s.mode = MatchMode::match60;
    s.targetType = TargetType::custom;
    s.event = EventType::rapidFire25m;
    s.phase = MatchPhase::match;
    s.stage25m = StageType25m::rapidFire8s;
    // The values are set away from the likely defaults and differ between neighbouring flags, so a
    // field that is forgotten or swapped on the way shows up in the loop.
    s.showAnalysis = true;
    s.showSightingShots = false;
    s.connected = true;
    s.headbandConnected = true;
    s.barsHidden = true;
    s.shotColumnCollapsed = true;
    s.windowWidth = 1280;
    s.windowHeight = 800;
    s.opponentShots = std::vector<std::vector<Shot>>{{at(0, 0)}};

    const TargetDisplayInputs normal = targetViewInputs(s, TargetView::normal);
    const TargetDisplayInputs full = targetViewInputs(s, TargetView::fullscreen);
    // What describes the match must reach both views alike. What depends on the layout is checked
    // apart, after the loop.
    for (const TargetDisplayInputs* in : {&normal, &full}) {
        EXPECT_EQ(in->series.size(), 1u);
        EXPECT_EQ(in->series[0].shots.size(), 2u);
        EXPECT_EQ(in->zoomLevel, 2.5);
        EXPECT_EQ(in->eventType, EventType::rapidFire25m);
        EXPECT_EQ(in->matchMode, MatchMode::match60);
        EXPECT_EQ(in->stageType25m, StageType25m::rapidFire8s);
        EXPECT_TRUE(in->showGroupAnalysis);
        EXPECT_FALSE(in->showSightingShots);
        EXPECT_TRUE(in->isConnected);
        EXPECT_TRUE(in->focusHeadbandConnected);
        EXPECT_TRUE(in->showRings);
        ASSERT_TRUE(in->opponentShotsBySeries.has_value());
    }
    // The frame's view follows the bars and the column; fullscreen is larger and always whole.
    EXPECT_TRUE(normal.hideSeriesHeader);
    EXPECT_TRUE(normal.isShotColumnCollapsed);
    EXPECT_TRUE(normal.hasShotColumnHandle);
    // The shorter side of the window decides: 0.85 of 800 is 680, and fullscreen takes 0.95, which
    // is 760. In the portrait window below it is the width, 0.85 of 700 = 595.
    EXPECT_DOUBLE_EQ(normal.targetSize, 0.85 * 800);
    EXPECT_FALSE(full.hideSeriesHeader);
    EXPECT_FALSE(full.isShotColumnCollapsed);
    EXPECT_FALSE(full.hasShotColumnHandle);
    EXPECT_DOUBLE_EQ(full.targetSize, 0.95 * 800);

    // Without an event the face of the target type is drawn; ZA Zevore draws no rings; a
    // portrait window sizes the frame's view by its width.
    s.event.reset();
    s.targetType = TargetType::airRifle;
    s.mode = MatchMode::kxSpread;
    s.windowWidth = 700;
    s.windowHeight = 1000;
    const TargetDisplayInputs other = targetViewInputs(s, TargetView::normal);
    EXPECT_EQ(other.eventType, std::nullopt);
    EXPECT_EQ(other.targetType, TargetType::airRifle);
    EXPECT_FALSE(other.showRings);
    EXPECT_DOUBLE_EQ(other.targetSize, 0.85 * 700);
}

// --- Smart zoom
// -------------------------------------------------------------------------------------

TEST(SmartZoom, FramesTheCurrentSeries) {
    // The radii, 77.75 and 22.75 mm, come from the function itself, so the expected zooms follow
    // if a radius changes.
    const double ap = targetRadiusMm(EventType::airPistol10m);
    const double ar = targetRadiusMm(EventType::airRifle10m);
    struct Case {
        const char* what;
        std::vector<Shot> shots;
        double radius;
        double zoom;
    };
    // A single shot at distance d gives 6 - 5 d/R: 6 at the centre, 1 at the edge, and about 5.68
    // for (3, 4), where d is 5. A group gives R / (1.3 d) for its farthest shot from the centre,
    // so rifle shots at 1 and 3 mm give 22.75 / 3.9, about 5.83. The tight group would reach 175
    // and is held at 8. Misses are not framed, and with nothing to frame the zoom is 1.
    const std::vector<Case> cases{
        {"one shot at the centre", {at(0, 0)}, ap, 6},
        // 6 - 5 d/R would give 3.5 and put the shot 23 mm off the page; the group rule caps it.
        {"one shot half way out", {at(38.875, 0)}, ap, ap / (1.3 * 38.875)},
        {"one shot at the edge", {at(77.75, 0)}, ap, 1},
        {"one shot beyond the face", {at(0, 200)}, ap, 1},
        {"one shot close in", {at(3, 4)}, ap, 6 - 5 * 5 / ap},
        {"a miss", {at(1, 1, 0)}, ap, 1},
        {"two rifle shots", {at(-1, 0), at(3, 0)}, ar, ar / 3.9},
        {"a tight group", {at(0.1, 0), at(-0.1, 0)}, ar, 8},
        {"only misses", {at(30, 0, 0), at(-30, 0, 0)}, ap, 1},
        {"no shots", {}, ap, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(calculateSmartZoom(oneSeries(c.shots), 0, c.radius), c.zoom, 1e-9) << c.what;
    // Index 1 lies past the single series, which gives the neutral zoom of 1 and no access out of
    // range.
    EXPECT_EQ(calculateSmartZoom(oneSeries({at(0, 0)}), 1, ap), 1);
    // Sighting shots never enter.
    std::vector<Series> s = oneSeries({});
    s[0].sightingShots.push_back(at(0, 0));
    EXPECT_EQ(calculateSmartZoom(s, 0, ap), 1);
}

TEST(SmartZoom, RadiusByEventElseByTheSessionsFace) {
    // With neither event nor face the air pistol's radius is used.
    EXPECT_EQ(targetRadiusMm(std::nullopt), 77.75);
    EXPECT_EQ(targetRadiusMm(EventType::rifle3P50m), 77.2);
    EXPECT_EQ(targetRadiusMm(EventType::rapidFire25m), 250);
    EXPECT_EQ(targetRadiusMm(EventType::freePistol50m), 250);
    struct Case {
        std::optional<EventType> event;
        TargetType face;
        double radius;
    } cases[] = {
        // The event decides whenever there is one.
        {EventType::airPistol10m, TargetType::airPistol, 77.75},
        {EventType::rifleProne50m, TargetType::smallbore, 77.2},
        // Without one the face does: a rifle session is not framed on the pistol face.
        {std::nullopt, TargetType::airPistol, 77.75},
        {std::nullopt, TargetType::airRifle, 22.75},
        {std::nullopt, TargetType::smallbore, 77.2},
        {std::nullopt, TargetType::custom, 250},
    };
    // Exact comparison is fine here, since the radii are constants that are returned and not
    // computed.
    for (const Case& c : cases)
        EXPECT_EQ(targetRadiusMm(c.event, c.face), c.radius) << enumName(c.face);
}

TEST(SmartZoom, LabelTexts) {
    struct Case {
        bool autoOn;
        double zoom;
        const char* text;
    };
    // The figure appears when the automatic zoom is on and the zoom is away from 3.0. A zoom of
    // 3.005 already counts as 3.0, while 2.7 and 3.2 are shown with one decimal.
    for (const Case c :
         {Case{false, 3.2, "Zoom:"}, Case{true, 3.0, "Zoom:"}, Case{true, 3.2, "Zoom: 3.2x"},
          Case{true, 3.005, "Zoom:"}, Case{true, 6.0, "Zoom: 6.0x"}, Case{true, 2.7, "Zoom: 2.7x"}})
        EXPECT_EQ(zoomDisplayText(c.autoOn, c.zoom), c.text) << c.zoom;
    EXPECT_EQ(clampZoom(12), 8);
    EXPECT_EQ(clampZoom(0.5), 1);
}

// Stands in for the screen around the scheduler. Applying a zoom also updates the current one, as
// the real view would, so the next evaluation compares against what was last applied. Timers are
// replaced by direct calls to onDebounce() and onHeld(), with the fake clock moved by hand.
struct SchedulerFixture : ::testing::Test {
    FakeClock clock{DateTime::local(2024, 5, 1, 10)};
    ScopedClock scoped{clock};
    double computed = 3;
    double zoom = 1;
    std::vector<double> applied;
    AutoZoomScheduler scheduler{AutoZoomScheduler::Hooks{
        .compute = [this] { return computed; },
        .currentZoom = [this] { return zoom; },
        .apply =
            [this](double z) {
                applied.push_back(z);
                zoom = z;
            },
    }};
    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }
};

TEST_F(SchedulerFixture, ABurstIsEvaluatedOnceAndItsLastShotIsFramedWhenTheIntervalIsUp) {
    scheduler.setEnabled(true);  // the switch itself asks
    // Plays the end of the debounce wait. This first evaluation is applied at once and starts the
    // interval that the second request runs into.
    scheduler.onDebounce();
    ASSERT_EQ(applied, std::vector<double>{3});
    // A second request 300 ms later comes due inside the 500 ms: held, not dropped.
    advance(300);
    // The hook is asked at the moment of evaluation, so changing this value is how a later shot
    // enters the picture.
    computed = 5;
    scheduler.request();
    EXPECT_TRUE(scheduler.debouncePending());
    scheduler.onDebounce();
    EXPECT_EQ(applied.size(), 1u);
    ASSERT_TRUE(scheduler.heldPending());
    // Of the 500 ms interval 300 have passed, which leaves 200 to wait. Holding the request for
    // exactly that time lets the last shot of a burst be framed even if no other shot follows.
    EXPECT_EQ(scheduler.heldDelayMs(), 200);
    advance(200);
    scheduler.onHeld();
    EXPECT_EQ(applied, (std::vector<double>{3, 5}));
    // The attempt that was held does not count as an evaluation.
    EXPECT_EQ(scheduler.evaluations(), 2);
}

TEST_F(SchedulerFixture, SmallChangesManualMovesAndSwitchingOffChangeNothing) {
    scheduler.setEnabled(true);
    // The computed zoom is 3, so the difference is 0.05 and too small to move the picture.
    zoom = 2.95;
    scheduler.onDebounce();  // 3 is within 0.1
    EXPECT_TRUE(applied.empty());
    // Goes past the 500 ms interval, so the next request is not affected by the evaluation before
    // it.
    advance(600);
    scheduler.request();
    // Cancelling drops the waiting evaluation but leaves the automatic zoom switched on; a later
    // shot can ask again.
    scheduler.cancelPending();  // a slider moved
    EXPECT_FALSE(scheduler.debouncePending());
    EXPECT_TRUE(scheduler.enabled());
    // Once switched off, a request does not even start the debounce wait.
    scheduler.setEnabled(false);
    scheduler.request();
    EXPECT_FALSE(scheduler.debouncePending());
    scheduler.onDebounce();
    EXPECT_TRUE(applied.empty());
}

// --- Shot cards
// --------------------------------------------------------------------------------------

TEST(ShotCard, PlacesAndClampsTheCards) {
    // The card is not a fixed share of the window: 96 is 0.12 of the height 800, but 80 is 0.16 of
    // the height 500.
    const QSizeF card = shot_card::cardSize(1280, 800);
    EXPECT_EQ(card, QSizeF(160, 96));
    EXPECT_EQ(shot_card::cardSize(500, 500), QSizeF(75, 80));
    // The place is the card's top left corner: with a margin of 16 at the right and bottom it
    // comes to (1104, 688). The small square window below puts the card at y 175 instead, well
    // above the bottom.
    EXPECT_EQ(shot_card::defaultPosition(1280, 800, 16), QPointF(1280 - 16 - 160, 800 - 16 - 96));
    EXPECT_EQ(shot_card::defaultPosition(500, 500, 8).y(), 175);
    // A saved place beyond a smaller window is pulled back to its right edge.
    EXPECT_EQ(shot_card::clampNormal({1500, 300}, 1024, 700, card, 16), QPointF(1024 - 160, 300));
    // The lower bounds differ: the card may touch the left edge at 0, but keeps the margin of 16
    // from the top.
    EXPECT_EQ(shot_card::clampNormal({-20, -20}, 1024, 700, card, 16), QPointF(0, 16));
    // The limits leave 120 by 100 for the fullscreen card: 1280 - 120 = 1160 and 800 - 100 = 700.
    // The default place lies 10 and 20 inside them.
    EXPECT_EQ(shot_card::clampFullscreen({5000, 5000}, 1280, 800), QPointF(1160, 700));
    EXPECT_EQ(shot_card::fullscreenDefault(1280, 800), QPointF(1150, 680));
    // A window smaller than the card: the lower bounds win, without failing.
    EXPECT_EQ(shot_card::clampNormal({50, 50}, 40, 30, card, 16), QPointF(0, 16));
}

TEST(ShotCard, Texts) {
    // The fifth argument picks between two presentations: true gives the hint about dragging and
    // the short direction "12o", false leaves the hint empty and writes "12 o'clock".
    const shot_card::Texts waiting =
        shot_card::texts(std::nullopt, MatchPhase::match, 0, 60, true, false);
    EXPECT_EQ(waiting.headline, "Ready to Shoot");
    EXPECT_EQ(waiting.chip, "Shot 0/60");
    EXPECT_EQ(waiting.hint, "Hold & drag to move");
    EXPECT_TRUE(
        shot_card::texts(std::nullopt, MatchPhase::match, 0, 60, false, false).hint.isEmpty());
    // A resumed match waits for its next shot with the shots it has filed.
    EXPECT_EQ(shot_card::texts(std::nullopt, MatchPhase::match, 30, 60, true, false).chip,
              "Shot 30/60");

    // Coordinates are rounded to whole numbers, so -12.6 becomes -13. A negative y at 12 o'clock
    // means that y grows downwards, as on the screen; x = 1 tilts the direction by less than 5
    // degrees and does not reach the next hour.
    Shot s{.x = 1.0, .y = -12.6, .score = 9, .decimalScore = 9.7};
    shot_card::Texts t = shot_card::texts(s, MatchPhase::match, 1, 60, true, false);
    EXPECT_EQ(t.headline, "9");
    EXPECT_EQ(t.subline, "(9.7)");
    EXPECT_EQ(t.coordinates, "x=1, y=-13");
    EXPECT_EQ(t.direction, "12o");
    EXPECT_EQ(t.chip, "Shot 1/60");
    EXPECT_EQ(shot_card::texts(s, MatchPhase::match, 1, 60, false, false).direction, "12 o'clock");
    // Sighters are not counted towards the match, so there is no "Shot n/60" for them.
    EXPECT_TRUE(shot_card::texts(s, MatchPhase::sighting, 0, 60, true, false).chip.isEmpty());
    s.shotTime = 1.23;
    EXPECT_EQ(shot_card::texts(s, MatchPhase::match, 1, 60, true, true).shotTime, "1.2s");

    // The star for an inner ten follows the decimal and the whole score alike. Both indices count
    // from zero, so series 0 and shot 2 become "S1 #3".
    const Shot ten{.score = 10, .decimalScore = 10.6, .isInnerTen = true, .shotIndex = 2};
    EXPECT_EQ(shot_card::texts(ten, MatchPhase::match, 1, 60, true, false).subline, "(10.6*)");
    EXPECT_EQ(shot_card::fullscreenScore(ten, true), "10.6*");
    EXPECT_EQ(shot_card::fullscreenScore(ten, false), "10*");
    EXPECT_EQ(shot_card::fullscreenTitle(0, ten), "S1 #3");
}

TEST(ShotCard, TheFullscreenCardHidesTenSecondsAfterTheLastShot) {
    shot_card::FullscreenCardTimer timer;
    timer.shotFired();
    EXPECT_TRUE(timer.shown());
    EXPECT_TRUE(timer.pending());
    // Must leave a single wait running, and the card stays up until onHide() is called for it.
    timer.shotFired();  // a second shot restarts the count
    EXPECT_TRUE(timer.pending());
    timer.onHide();
    EXPECT_FALSE(timer.shown());
}

// --- Texts and figures
// ------------------------------------------------------------------------------

TEST(HomeTexts, FrameFigures) {
    using home_texts::bodyWeights;
    // The two weights need not add up to 100: 55 and 44 make 99, as do 57 and 42. What matters is
    // their proportion.
    EXPECT_EQ(bodyWeights(700, 800), std::make_pair(55, 44));
    EXPECT_EQ(bodyWeights(1000, 800), std::make_pair(65, 35));
    EXPECT_EQ(bodyWeights(800, 1000), std::make_pair(57, 42));
    EXPECT_EQ(bodyWeights(500, 800), std::make_pair(50, 50));
    EXPECT_EQ(home_texts::gridTextScale(350), 0.9);
    // A step includes its lower bound: 299 still has 0.8, 300 has 0.9, and 400 has 1.0.
    EXPECT_EQ(home_texts::gridTextScale(299), 0.8);
    EXPECT_EQ(home_texts::gridTextScale(300), 0.9);
    EXPECT_EQ(home_texts::gridTextScale(400), 1.0);
}

TEST(HomeTexts, ToolbarPlans) {
    struct Case {
        double w, h;
        bool is25m, competition;
        int zoomWeight, deviceWeight;
        bool zoomLabels, buttonLabels, training;
        int buttonSide = 34;  // 0.7 of the button height with labels, 0.5 without
    };
    // Each row changes one thing against 1280 by 800: a narrower window loses the zoom labels, a
    // low one the button labels as well, and a 25 m event or a competition lane removes the
    // training button. For the side of the button, a height of 48 gives 33.6, rounded to 34, with
    // labels and 24 without.
    for (const Case c : {Case{1000, 700, false, false, 4, 7, false, true, true},
                         Case{1200, 500, false, false, 4, 8, false, false, true, 24},
                         Case{1280, 800, false, false, 7, 7, true, true, true},
                         Case{1280, 800, true, false, 7, 7, true, true, false},
                         Case{1280, 800, false, true, 7, 7, true, true, false},
                         Case{1920, 1080, false, false, 7, 7, true, true, true, 38}}) {
        const auto p = home_texts::toolbarPlan(c.w, c.h, c.is25m, c.competition);
        EXPECT_EQ(p.zoomWeight, c.zoomWeight) << c.w << "x" << c.h;
        EXPECT_EQ(p.deviceWeight, c.deviceWeight);
        EXPECT_EQ(p.zoomLabels, c.zoomLabels);
        EXPECT_EQ(p.buttonLabels, c.buttonLabels);
        EXPECT_EQ(p.trainingButton, c.training);
        EXPECT_EQ(p.buttonSide, c.buttonSide);
    }
    // 48 is 0.06 of the height 800, but the same share of 500 would be 30, so a low window does
    // not shrink the bar in proportion.
    EXPECT_EQ(home_texts::appBarHeight(1200, 500, 40), 42);
    EXPECT_EQ(home_texts::appBarHeight(1280, 800, 40), 48);
}

TEST(HomeTexts, TheCommandChipStandsWhereNoRingNumberIs) {
    // The chip is 8 in from the page's edges. Centred it starts at 100 + (600 - 120) / 2 = 340, at
    // the left at 108, and at the right at 700 - 120 - 8 = 572. The places are tried in the order
    // centre, left, right; if a number overlaps each of them, the left one is used after all.
    const QRect page(100, 40, 600, 500);
    const QSize chip(120, 32);
    const QRect centred(340, 48, 120, 32), left(108, 48, 120, 32), right(572, 48, 120, 32);
    const QRectF topNumber(390, 50, 20, 20);  // the outer ring's number above the centre
    const QRectF inTheCorner(110, 50, 20, 20);
    struct Case {
        std::vector<QRectF> numbers;
        QRect expected;
    };
    const Case cases[] = {
        {{}, centred},                                // a face below the page's top: as drawn
        {{topNumber}, left},                          // the face's top number: to the corner
        {{topNumber, inTheCorner}, right},            // the left corner taken too
        {{QRectF(0, 0, 1000, 1000)}, left},           // nowhere free: the left corner
        {{QRectF(300, 200, 20, 20)}, centred},        // a number lower down is no matter
    };
    for (const Case& c : cases)
        EXPECT_EQ(home_texts::commandChipPlace(page, chip, c.numbers), c.expected);
}

TEST(HomeTexts, Clocks) {
    EXPECT_EQ(home_texts::appBarClock(DateTime::local(2025, 3, 3, 9, 5, 7)),
              "03-03-2025  09:05:07");
    // One second past the end of the year has to carry through minutes, hours, day, month and
    // year.
    EXPECT_EQ(home_texts::appBarClock(
                  DateTime::local(2025, 12, 31, 23, 59, 59).add(std::chrono::seconds(1))),
              "01-01-2026  00:00:00");
    EXPECT_EQ(home_texts::wallClock(DateTime::local(2025, 3, 3, 9, 5, 7)), "09:05");
}

TEST(HomeTexts, TitlePulse) {
    // The argument is in milliseconds and the cycle lasts 12000: up to 1 at 4000, a hold there,
    // half way down at 8000 and 0 again before the end. 16000 is one full cycle plus 4000 and so
    // gives 1. The holds are compared exactly, the slopes with a small tolerance.
    EXPECT_EQ(home_texts::titlePulse(0), 0);
    EXPECT_NEAR(home_texts::titlePulse(2000), 0.5, 1e-9);
    EXPECT_EQ(home_texts::titlePulse(4000), 1);
    EXPECT_EQ(home_texts::titlePulse(4900), 1);
    EXPECT_NEAR(home_texts::titlePulse(8000), 0.5, 1e-9);
    EXPECT_EQ(home_texts::titlePulse(11500), 0);
    EXPECT_EQ(home_texts::titlePulse(12000 + 4000), 1);
}

TEST(HomeTexts, HeaderTexts) {
    Player p;
    p.name = "Asha";
    EXPECT_EQ(home_texts::headerName(p, MatchMode::match60), "Asha");
    // Without a player the mode's own title takes the place of the name.
    EXPECT_EQ(home_texts::headerName(std::nullopt, MatchMode::practice), "Practice");
    EXPECT_EQ(home_texts::headerName(std::nullopt, MatchMode::catchMe), "Darir Ed");
    EXPECT_EQ(home_texts::headerName(std::nullopt, MatchMode::kxAcademy), "DU Ruzezuredo");
    EXPECT_EQ(home_texts::shotsLine(MatchMode::match60, 17, 60), "Shots: 17/60");
    // This mode has no such line at all, which is an empty optional and not an empty string.
    EXPECT_FALSE(home_texts::shotsLine(MatchMode::catchMe, 1, 60).has_value());
    // The first argument chooses the decimal total, cut to one place (583.44 to "583.4"), or the
    // whole one.
    EXPECT_EQ(home_texts::totalValue(true, 583.44, 561), "583.4");
    EXPECT_EQ(home_texts::totalValue(false, 583.44, 561), "561");
    EXPECT_EQ(home_texts::totalCaption(false), "Integer");
}

TEST(HomeTexts, TheFollowThroughSwitchIsOfferedOnlyWhileLinkedWithAPlayer) {
    // The switch is offered when linked, outside 25 m events and competition lanes, and with a
    // player, whose preference supplies the seconds in the label. Label and highlight follow the
    // switch even while it is not offered: the row without a link still reads "FT 4s".
    Player p;
    p.trainingPreferences.followThroughDuration = 4;
    struct Case {
        const char* name;
        bool connected, is25m, lane;
        std::optional<Player> player;
        bool on;
        bool shown;
        const char* label;
    };
    const Case cases[] = {
        {"linked, off", true, false, false, p, false, true, "FT "},
        {"linked, on", true, false, false, p, true, true, "FT 4s"},
        {"no link", false, false, false, p, true, false, "FT 4s"},
        {"25 m event", true, true, false, p, false, false, "FT "},
        {"competition lane", true, false, true, p, false, false, "FT "},
        {"no player", true, false, false, std::nullopt, false, false, "FT "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const home_texts::FollowThroughSwitch ft =
            home_texts::followThroughSwitch(c.connected, c.is25m, c.lane, c.player, c.on);
        EXPECT_EQ(ft.shown, c.shown);
        EXPECT_EQ(ft.label, QString::fromLatin1(c.label));
        EXPECT_EQ(ft.highlighted, c.on);
    }
    EXPECT_TRUE(home_texts::is25mEvent(EventType::rapidFire25m));
    EXPECT_FALSE(home_texts::is25mEvent(EventType::freePistol50m));
    EXPECT_FALSE(home_texts::is25mEvent(std::nullopt));
}

TEST(HomeTexts, OverlaysAndStrip) {
    // The maximum follows from the number of shots: 10.9 each for decimals, so 40 shots give 436.0
    // and 60 give 654.0, and 10 each for whole scores, so 40 give 400.
    EXPECT_EQ(home_texts::matchCompleteScore(true, 398.34, 374, 40), "398.3/436.0");
    EXPECT_EQ(home_texts::matchCompleteScore(false, 398.34, 374, 40), "374/400");
    EXPECT_EQ(home_texts::matchCompleteScore(true, 583.4, 561, 60), "583.4/654.0");
    EXPECT_EQ(home_texts::certificateButton(15), "Continue to Certificate (15)");
    EXPECT_EQ(home_texts::certificateButton(1), "Continue to Certificate (1)");
    // At zero the countdown is left out instead of showing "(0)".
    EXPECT_EQ(home_texts::certificateButton(0), "Continue to Certificate");
    EXPECT_EQ(home_texts::completeName(std::nullopt), "Shooter");

    using home_texts::FinalsStage;
    // A command comes back for the finals in a shooting stage. The three cases after these two
    // each change one condition, the stage, the second argument or the mode, and must give
    // nothing; the arrow may be used here because a result is expected.
    EXPECT_EQ(
        home_texts::finalsCommand(MatchMode::finals, false, FinalsStage::firstStage, true, false)
            ->text,
        "LOAD");
    EXPECT_EQ(
        home_texts::finalsCommand(MatchMode::finals, false, FinalsStage::secondStage, false, true)
            ->text,
        "START");
    EXPECT_FALSE(
        home_texts::finalsCommand(MatchMode::finals, false, FinalsStage::sighting, true, false));
    EXPECT_FALSE(
        home_texts::finalsCommand(MatchMode::finals, true, FinalsStage::firstStage, true, false));
    EXPECT_FALSE(
        home_texts::finalsCommand(MatchMode::match60, false, FinalsStage::firstStage, true, false));
    // The series index counts from zero and is shown from one; once the finals are completed it is
    // ignored.
    EXPECT_EQ(home_texts::finalsInfoText(FinalsStage::firstStage, 2, {}), "Series 3");
    EXPECT_EQ(home_texts::finalsInfoText(FinalsStage::completed, 2, {}), "Completed");

    // "Sighting" only while the sighting page is on screen.
    EXPECT_EQ(home_texts::immersivePageLabel(2, true, true), "Sighting");
    EXPECT_EQ(home_texts::immersivePageLabel(2, true, false), "Series 3");
    EXPECT_EQ(home_texts::immersivePageLabel(0, false, true), "Series 1");
    EXPECT_EQ(home_texts::immersiveTargetName(std::nullopt), "Disconnected");
    // The limit for a swipe lies between 150 and 250; the test leaves its exact place open.
    EXPECT_FALSE(home_texts::swipeShowsBars(150));
    EXPECT_TRUE(home_texts::swipeShowsBars(250));

    // The second argument decides which of the last two counts. With it true the third is ignored,
    // so the third case gives an empty label although that flag is set.
    EXPECT_EQ(home_texts::finalsSkipLabel(MatchMode::finals, false, true, false), "Skip Phase");
    EXPECT_EQ(home_texts::finalsSkipLabel(MatchMode::finals, true, false, true), "Skip Sighting");
    EXPECT_EQ(home_texts::finalsSkipLabel(MatchMode::finals, true, true, false), "");
    EXPECT_EQ(home_texts::finalsSkipLabel(MatchMode::match60, false, true, true), "");
}

TEST(HomeTexts, SightingToggleAndReview) {
    // The toggle needs sighting shots in the series on view and the match phase. The last of these
    // checks uses index 1, past the single series, and must answer false without reading it.
    std::vector<Series> s = oneSeries({at(0, 0)});
    EXPECT_FALSE(home_texts::sightingToggleShown(MatchPhase::match, s, 0));
    s[0].sightingShots.push_back(at(1, 1));
    EXPECT_TRUE(home_texts::sightingToggleShown(MatchPhase::match, s, 0));
    EXPECT_FALSE(home_texts::sightingToggleShown(MatchPhase::sighting, s, 0));
    EXPECT_FALSE(home_texts::sightingToggleShown(MatchPhase::match, s, 1));
    std::vector<Series> onlySighting = oneSeries({});
    onlySighting[0].sightingShots.push_back(at(0, 0));
    // Sighting shots alone do not make a match worth reviewing.
    EXPECT_FALSE(home_texts::hasMatchShots(onlySighting));
    EXPECT_TRUE(home_texts::hasMatchShots(s));
}

TEST(HomeTexts, BatteryReactions) {
    using home_texts::BatteryAlert;
    // The reactions build up: at 20 percent there is speech alone, at 10 the bars come back too,
    // and at 5 a dialog is added.
    const auto low = home_texts::batteryReaction(BatteryAlert::low20);
    EXPECT_EQ(low.speech, "Battery low, 20 percent");
    EXPECT_FALSE(low.showBars);
    const auto ten = home_texts::batteryReaction(BatteryAlert::critical10);
    EXPECT_EQ(ten.speech, "Battery critical, 10 percent");
    EXPECT_TRUE(ten.showBars);
    EXPECT_FALSE(ten.dialog);
    const auto five = home_texts::batteryReaction(BatteryAlert::critical5);
    EXPECT_EQ(five.speech, "Battery critical, save your session");
    EXPECT_TRUE(five.showBars && five.dialog);
}

TEST(ExitFlowTest, OneDialogAtATimeOnlyOverTheTopPage) {
    // The flow remembers whether a dialog is open. The two refused requests must not set that
    // memory, or the third would fail; after it is granted, further ones are refused until
    // dialogClosed() is called, so a caller that forgets this call could not ask again.
    ExitFlow flow;
    EXPECT_FALSE(flow.request(true, false));
    EXPECT_FALSE(flow.request(false, true));
    EXPECT_TRUE(flow.request(true, true));
    EXPECT_FALSE(flow.request(true, true));
    flow.dialogClosed();
    EXPECT_TRUE(flow.request(true, true));
}

}  // namespace
}  // namespace korvex
