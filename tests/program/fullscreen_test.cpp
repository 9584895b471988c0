// The scoring screen's fullscreen target as a shooter reaches it (the Focus button, from the
// immersive mode): it shows the match as the frame's target view does, for every event, alone
// (the headband's panel waits), and a double tap beside the face takes the shooter back.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <sstream>

#include "faces/target_faces.h"
#include "home/ui/home_screen.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "home_screen/home_screen_test_support.h"
#include "match/event_flows.h"
#include "match/finals_controller.h"
#include "match/match_session.h"
#include "match/range25_flow.h"
#include "match/ui/range25_widgets.h"
#include "target_emulator/range_mode_25m.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// Everything a target view is given that is the match's, not the view's own: the fullscreen view
// differs from the frame's only in its size, its series row and its shot column.
std::string matchInputs(const TargetDisplayInputs& in) {
    std::ostringstream o;
    o << "series";
    for (const Series& s : in.series)
        o << " " << s.shots.size() << "+" << s.sightingShots.size();
    auto opt = [&o](const char* name, const std::optional<double>& v) {
        o << " " << name << "=" << (v ? std::to_string(*v) : "none");
    };
    o << " current=" << in.currentSeriesIndex << " zoom=" << in.zoomLevel
      << " type=" << static_cast<int>(in.targetType)
      << " event=" << (in.eventType ? static_cast<int>(*in.eventType) : -1)
      << " analysis=" << in.showGroupAnalysis << " sighting=" << in.showSightingShots
      << " connected=" << in.isConnected << " mode=" << static_cast<int>(in.matchMode)
      << " phase=" << static_cast<int>(in.currentPhase) << " finalsSighting=" << in.finalsInSighting
      << " stage=" << (in.stageType25m ? static_cast<int>(*in.stageType25m) : -1)
      << " rings=" << in.showRings << " headband=" << in.focusHeadbandConnected;
    opt("spread", in.spreadCircleRadius);
    opt("threshold", in.spreadThreshold);
    opt("mecX", in.previousMecX);
    opt("mecY", in.previousMecY);
    o << " spreadShots=" << (in.spreadShots ? static_cast<int>(in.spreadShots->size()) : -1)
      << " opponents="
      << (in.opponentShotsBySeries ? static_cast<int>(in.opponentShotsBySeries->size()) : -1);
    return o.str();
}

// The Focus button tapped until the screen shows its fullscreen target (from the normal mode it
// takes two taps, from the immersive mode a timed match's shot left it in, one).
bool enterFullscreen(Tour& tour, HomeScreen& home) {
    for (int i = 0; i < 2 && !home.focusModes().isFullscreen(); ++i)
        if (!tour.tap(QStringLiteral("focusCycleButton"), &home))
            return false;
    drainEvents();
    home.finishAnimations();
    return home.focusModes().isFullscreen() && home.fullscreenTarget()->isVisible();
}

// Hits fired through the stand-in range into a 25 m series the shooter starts from the strip
// (after the last series has run out its time).
bool fire25m(Tour& tour, HomeScreen& home, int hits) {
    auto& range = tour.emu.range25();
    for (int i = 0; i < 600 && range.phase() != emulator::RangeMode25m::Phase::idle; ++i)
        range.tick();
    if (!tour.startRange25Series(home))
        return false;
    for (int i = 0; i < hits; ++i) {
        const int before = Tour::filedShots(home);
        if (range.fireShot(8.0 * i - 16.0, 5.0 - 3.0 * i))
            return false;
        if (!waitUntil([&] { return Tour::filedShots(home) > before; }, 15000))
            return false;
    }
    drainEvents();
    home.finishAnimations();
    return true;
}

TEST(Fullscreen, ARapidFireMatchShowsItsSeriesOnTheRapidFireFace) {
    Tour tour;
    tour.emu.range25().setEnabled(true);
    // The range runs out a series' seconds in one burst: its writes go out unpaced.
    tour.emu.setGapMs(0);
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Ben Okafor", EventType::rapidFire25m), MatchMode::match60);
    ASSERT_NE(home, nullptr);
    for (int i = 0; i < 4 && home->session().currentPhase() != MatchPhase::match; ++i)
        ASSERT_TRUE(tour.tap(QStringLiteral("skipPhaseButton"), home));
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::match);
    tour.link(*home, 2);
    ASSERT_TRUE(tour.linkHeadband(*home));
    ASSERT_TRUE(tour.tap(QStringLiteral("analysisSwitch"), home));
    // The strip's sighting series, then three hits of the match's first series.
    ASSERT_TRUE(fire25m(tour, *home, 5));
    ASSERT_TRUE(fire25m(tour, *home, 3));
    const Series& current = home->session().series()[home->session().currentSeriesIndex()];
    ASSERT_EQ(current.shots.size(), 3u);

    ASSERT_TRUE(enterFullscreen(tour, *home));
    TargetDisplay* full = home->fullscreenTarget();
    const TargetDisplayInputs& in = full->model().inputs();
    EXPECT_EQ(in.eventType, EventType::rapidFire25m);
    EXPECT_EQ(in.matchMode, MatchMode::match60);
    EXPECT_EQ(in.currentPhase, MatchPhase::match);
    // The paper as the linked target has it, the header's switches and the headband's column.
    EXPECT_TRUE(in.isConnected);
    EXPECT_TRUE(in.showGroupAnalysis);
    EXPECT_EQ(in.showSightingShots, home->session().showSightingPage());
    EXPECT_TRUE(full->model().showFocus());
    // The current series' page, on the event's own face, with no sighting corner in a match's
    // series.
    ASSERT_EQ(full->pager().currentSeries(), home->session().currentSeriesIndex());
    EXPECT_EQ(full->model().shotsForPage(full->pager().currentPage()).size(), 3u);
    EXPECT_EQ(full->model().columnShots(false).size(), 3u);
    ASSERT_NE(full->faceView()->face(), nullptr);
    EXPECT_EQ(full->faceView()->face()->kind(), FaceKind::rapidFire);
    EXPECT_FALSE(full->model().isSightingTarget(full->pager().currentPage()));
    EXPECT_FALSE(sightingCorner(*full));
    EXPECT_EQ(full->titleText(),
              QStringLiteral("Series %1").arg(home->session().currentSeriesIndex() + 1));
}

TEST(Fullscreen, A60ShotMatchShowsWhatTheFramesTargetViewShows) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Lena Vogt", EventType::airRifle10m), MatchMode::match60);
    ASSERT_NE(home, nullptr);
    tour.link(*home);
    ASSERT_TRUE(tour.tap(QStringLiteral("analysisSwitch"), home));
    tour.fire(*home, 1.0, 0.5);
    tour.fire(*home, -0.8, 1.2);
    for (int i = 0; i < 4 && home->session().currentPhase() != MatchPhase::match; ++i)
        ASSERT_TRUE(tour.tap(QStringLiteral("skipPhaseButton"), home));
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::match);
    for (int i = 0; i < 3; ++i)
        tour.fire(*home, 0.6 * i, -0.4 * i);
    // The shots hid the bars: the frame's view lost its series row and its column.
    ASSERT_TRUE(home->focusModes().barsHidden());

    ASSERT_TRUE(enterFullscreen(tour, *home));
    const TargetDisplayInputs& normal = home->targetDisplay()->model().inputs();
    const TargetDisplayInputs& full = home->fullscreenTarget()->model().inputs();
    EXPECT_EQ(matchInputs(full), matchInputs(normal));
    EXPECT_TRUE(full.showGroupAnalysis);
    EXPECT_TRUE(full.isConnected);
    // Only the view's own: larger, its series row shown, its column open and without a handle.
    EXPECT_TRUE(normal.hideSeriesHeader);
    EXPECT_TRUE(normal.isShotColumnCollapsed);
    EXPECT_TRUE(normal.hasShotColumnHandle);
    EXPECT_FALSE(full.hideSeriesHeader);
    EXPECT_FALSE(full.isShotColumnCollapsed);
    EXPECT_FALSE(full.hasShotColumnHandle);
    EXPECT_DOUBLE_EQ(full.targetSize, 0.95 * home->height());
    EXPECT_EQ(home->fullscreenTarget()->titleText(), QStringLiteral("Series 1"));
    EXPECT_FALSE(sightingCorner(*home->fullscreenTarget()));

    // A new shot reaches both alike.
    tour.fire(*home, 0.2, 0.2);
    EXPECT_EQ(matchInputs(home->fullscreenTarget()->model().inputs()),
              matchInputs(home->targetDisplay()->model().inputs()));
}

TEST(Fullscreen, AFinalsNextSeriesIsShownFromItsLoadCommand) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Lena Vogt", EventType::airRifle10m), MatchMode::finals);
    ASSERT_NE(home, nullptr);
    tour.link(*home);
    ASSERT_TRUE(enterFullscreen(tour, *home));
    FinalsController& c = finalsFlowOf(home->session())->controller();
    // The first series of the first stage, shot at its commands.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(runFinalsToFire(*home)) << "no fire command before shot " << i + 1;
        tour.fire(*home, 0.3 * i, -0.2 * i);
    }
    ASSERT_EQ(home->session().currentSeriesIndex(), 0);
    // The commands run on to the next series' LOAD.
    for (int guard = 0; guard < 5000 && home->session().currentSeriesIndex() == 0; ++guard) {
        if (c.isCommandPending())
            c.onCommandDelay();
        else
            c.onTick();
        drainEvents();
    }
    ASSERT_EQ(home->session().currentSeriesIndex(), 1);
    ASSERT_TRUE(c.state().isLoadCommand);
    TargetDisplay* full = home->fullscreenTarget();
    EXPECT_EQ(full->pager().currentSeries(), 1);
    EXPECT_EQ(full->titleText(), "Series 2");
    EXPECT_TRUE(full->model().shotsForPage(full->pager().currentPage()).empty());
}

TEST(Fullscreen, TheHeadbandsPanelWaitsWhileTheTargetStandsAlone) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Noor Hale", EventType::airRifle10m), MatchMode::practice);
    ASSERT_NE(home, nullptr);
    tour.link(*home);
    ASSERT_TRUE(tour.linkHeadband(*home));
    ASSERT_NE(tour.shownKind("korvex::FloatingFocusWidget"), nullptr);

    ASSERT_TRUE(enterFullscreen(tour, *home));
    EXPECT_EQ(tour.shownKind("korvex::FloatingFocusWidget", 0), nullptr);
    // Still linked: the target's column reads the headband.
    EXPECT_TRUE(home->fullscreenTarget()->model().showFocus());

    ASSERT_TRUE(tour.tap(QStringLiteral("focusCycleButton"), home));
    home->finishAnimations();
    ASSERT_FALSE(home->focusModes().isFullscreen());
    EXPECT_NE(tour.shownKind("korvex::FloatingFocusWidget", 0), nullptr);
}

TEST(Fullscreen, ADoubleTapOnTheFaceZoomsAndBesideItGoesBackToImmersive) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Ida Berg", EventType::airPistol10m), MatchMode::practice);
    ASSERT_NE(home, nullptr);
    tour.link(*home);
    tour.fire(*home, 3.0, -2.0);
    ASSERT_TRUE(enterFullscreen(tour, *home));
    TargetDisplay* full = home->fullscreenTarget();
    TargetFaceView* face = full->faceView();

    // On the face: its zoom, and fullscreen stays.
    QTest::mouseDClick(face, Qt::LeftButton, {}, face->rect().center());
    ASSERT_TRUE(waitUntil([home] { return home->zoomLevel() == 5.0; }));
    EXPECT_TRUE(home->focusModes().isFullscreen());

    // Beside the face, in the page's area: back to immersive, zoom as it was.
    const QRect area = full->pageArea();
    const QRect faceBox = face->geometry().translated(area.topLeft());
    ASSERT_GT(faceBox.left() - area.left(), 8) << "no room beside the face";
    const QPoint beside(area.left() + (faceBox.left() - area.left()) / 2, area.center().y());
    QWidget* under = full->childAt(beside);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(under, face);
    QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFrom(full, beside));
    drainEvents();
    EXPECT_FALSE(home->focusModes().isFullscreen());
    EXPECT_TRUE(home->focusModes().barsHidden());
    EXPECT_EQ(home->zoomLevel(), 5.0);
}

}  // namespace
}  // namespace korvex::test
