// What the running scoring screen works out from the match for its views, as composed: a final's
// sighting phase and a 25 m stage on the target pages, the three-positions final's position
// chip, the developer tool's hold on the target's shots, and the training game's panel after the
// game's end.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "academy/academy_modes.h"
#include "core/settings/settings_service.h"
#include "device_controls/dev_tool.h"
#include "device_controls/ui/hardware_panels_ui.h"
#include "device_controls/ui/troubleshooting_ui.h"
#include "faces/target_faces.h"
#include "games/ui/game_panel.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "match/event_flows.h"
#include "match/finals_3p_controller.h"
#include "match/finals_controller.h"
#include "match/match_session.h"
#include "match/range25_flow.h"
#include "match/ui/range25_widgets.h"
#include "match/ui/rifle_3p_views.h"
#include "target_emulator/range_mode_25m.h"
#include "support/look_checks.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

TEST(ScoringInputs, AFinalsSightingPhaseHasItsOwnPageUntilThePhaseIsSkipped) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Lena Vogt", EventType::airRifle10m), MatchMode::finals);
    ASSERT_NE(home, nullptr);
    tour.link(*home);
    FinalsFlow* flow = finalsFlowOf(home->session());
    ASSERT_NE(flow, nullptr);
    ASSERT_EQ(flow->controller().state().currentPhase, FinalsPhase::sighting);
    TargetDisplay* target = home->targetDisplay();

    // Sighting: no series title, and the sighting corner on the face.
    EXPECT_EQ(target->titleText(), "");
    EXPECT_TRUE(sightingCorner(*target));

    // The panel's skip ends the sighting: the page is the first series' at once.
    tour.click(QStringLiteral("Skip Phase"));
    ASSERT_EQ(flow->controller().state().currentPhase, FinalsPhase::firstStage);
    home->finishAnimations();
    EXPECT_EQ(target->titleText(), "Series 1");
    EXPECT_FALSE(sightingCorner(*target));
}

// What the three-positions final's chip in the finals strip reads ("" when none shows).
QString finalsChip(HomeScreen& home) {
    PositionIndicator3PCompact* chip = home.finals3PIndicator();
    if (!chip || !chip->isVisible())
        return {};
    QString text = chip->label()->text();
    if (chip->countLabel())
        text += QStringLiteral(" ") + chip->countLabel()->text();
    return text;
}

TEST(ScoringInputs, TheThreePositionsFinalsStripLeadsWithThePositionBeingShot) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Mara Lind", EventType::rifle3P50m), MatchMode::finals);
    ASSERT_NE(home, nullptr);
    tour.link(*home, 3);
    Finals3PFlow* flow = finals3PFlowOf(home->session());
    ASSERT_NE(flow, nullptr);
    ASSERT_EQ(flow->controller().phase(), Finals3PPhase::kneelingSighting);
    // The opening sighting, beside the phase's own words.
    EXPECT_EQ(finalsChip(*home), "SIGHT");
    EXPECT_EQ(home->finalsInfoStrip()->text(), "Kneeling Sighting  -  5 min");

    // The sighting skipped: the kneeling match's count, shot by shot.
    tour.click(QStringLiteral("Skip Sighting"));
    ASSERT_EQ(flow->controller().phase(), Finals3PPhase::kneelingProneMatch);
    EXPECT_EQ(finalsChip(*home), "K-M 0/10");
    tour.fire(*home, 0.5, 0.5);
    tour.fire(*home, -0.5, 0.5);
    EXPECT_EQ(finalsChip(*home), "K-M 2/10");
    EXPECT_EQ(home->finalsInfoStrip()->text(), "Kneeling Match  -  2/10");
}

// One 25 m series as the shooter runs it: the strip's start and the dialog's, the range's red
// time, then five shots in the green and the range's end of the series.
void shootSeries(Tour& tour, HomeScreen& home, Range25Flow& flow) {
    const int before = Tour::filedShots(home);
    ASSERT_TRUE(tour.startRange25Series(home));
    auto& range = tour.emu.range25();
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(range.fireShot(1.0 + i, -2.0).has_value());
    for (int i = 0; i < 400 && range.phase() != emulator::RangeMode25m::Phase::idle; ++i)
        range.tick();
    // The station takes in the range's burst of reports (a sighting series' four minutes at
    // once) one by one; a loaded machine with the sanitizers needs seconds for them.
    const bool closed = waitUntil(
        [&] {
            return Tour::filedShots(home) == before + 5 &&
                   flow.phase25m() != CompetitionPhase25m::green;
        },
        30000);
    if (!closed) {
        std::string last;
        const auto& lines = home.session().messages();
        for (std::size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i)
            last += lines[i] + "\n";
        FAIL() << "the series did not close: " << Tour::filedShots(home) - before
               << " shots filed, phase " << int(flow.phase25m())
               << ", range: " << range.statusLine().toStdString()
               << ", writes waiting at the range: "
               << tour.emu.pendingWrites(emulator::TargetEmulator::kAllConnections)
               << "\nlast lines:\n"
               << last;
    }
    drainEvents();
}

TEST(ScoringInputs, TheSportsPistolRapidStageIsDrawnOnTheRapidFireFace) {
    Tour tour;
    tour.emu.range25().setEnabled(true);
    // The range's seconds are ticked here in bursts (a sighting series runs out its minutes at
    // once): its writes go out without the pause that keeps each in a chunk of its own, so a
    // loaded machine is not left pacing them out past the waits below.
    tour.emu.setGapMs(0);
    tour.start();
    HomeScreen* home = tour.openScoring(tour.addPlayer("Ben Okafor", EventType::sportsPistol25m),
                                        MatchMode::match40);
    ASSERT_NE(home, nullptr);
    while (home->session().currentPhase() != MatchPhase::match)
        home->session().skipPhase();
    tour.link(*home, 2);
    auto* flow = dynamic_cast<Range25Flow*>(&home->session().flow());
    ASSERT_TRUE(flow && home->range25Strip());
    TargetFaceView* face = home->targetDisplay()->faceView();
    ASSERT_NE(face->face(), nullptr);
    EXPECT_EQ(face->face()->kind(), FaceKind::precisionPistol);

    // The strip offers a sighting series first.
    shootSeries(tour, *home, *flow);
    if (HasFatalFailure())
        return;
    // The precision stage's three series, on the precision face throughout.
    for (int series = 1; series <= 3; ++series) {
        ASSERT_EQ(flow->stage25m(), StageType25m::precision240s);
        shootSeries(tour, *home, *flow);
        if (HasFatalFailure())
            return;
        if (series < 3) {
            EXPECT_EQ(face->face()->kind(), FaceKind::precisionPistol) << series;
        }
    }
    // The stage ends: the rapid series are shot, and shown, on the rapid-fire face.
    ASSERT_TRUE(waitUntil([flow] { return flow->stage25m() == StageType25m::rapid3s; }));
    drainEvents();
    EXPECT_EQ(face->face()->kind(), FaceKind::rapidFire);
    shootSeries(tour, *home, *flow);
    EXPECT_EQ(face->face()->kind(), FaceKind::rapidFire);
}

// Whether a line the stand-in target sent has reached the match (the message log keeps every
// line that came over the link).
bool lineReached(HomeScreen& home, const std::string& part) {
    const auto& lines = home.session().messages();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The LED button's bulb is a control of its own drawn in the icon's place: at every window
// size it stands where the other device buttons draw their icons, and the button's word on
// their words' line.
TEST(ScoringInputs, TheLedBulbAndWordStandOnTheToolbarsLines) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Ida Berg", EventType::airRifle10m), MatchMode::practice);
    ASSERT_NE(home, nullptr);
    auto* bulb = home->findChild<device_controls::AdvancedLedIndicator*>("ledIndicator");
    ASSERT_NE(bulb, nullptr);
    QToolButton* led = home->toolbar()->button(QStringLiteral("LED"));
    ASSERT_EQ(bulb->parentWidget(), led);
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        home->window()->resize(size);
        drainEvents();
        EXPECT_EQ(bulb->geometry(), HomeToolbar::iconRect(led));
        EXPECT_EQ(bulb->size(), led->iconSize());
        const auto found = checkToolButtonLines(home->toolbar());
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(describe(found));
    }
}

TEST(ScoringInputs, TheTargetsShotsAreDroppedWhileTheDeveloperToolFires) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Ida Berg", EventType::airRifle10m), MatchMode::practice);
    ASSERT_NE(home, nullptr);
    tour.link(*home);
    ASSERT_TRUE(SettingsService().setDevToolPassword("tour-dev"));

    // The developer tool as a user fires it: its password, then two shots 10 s apart from the
    // sheet.
    home->openDevTool();
    auto* password = tour.shown<device_controls::DevToolPasswordDialog>();
    ASSERT_NE(password, nullptr);
    password->passwordField()->setText(QStringLiteral("tour-dev"));
    password->enter();
    auto* sheet = tour.shown<device_controls::ShotInjectorSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(tour.type(QStringLiteral("Shots"), QStringLiteral("2"), sheet));
    auto* delay = sheet->findChild<QComboBox*>();
    ASSERT_NE(delay, nullptr);
    delay->setCurrentIndex(delay->findData(10.0));
    ASSERT_TRUE(tour.tap(sheet->fireButton(), QStringLiteral("Fire")));
    drainEvents();
    device_controls::DevToolRun* run = home->devToolRun();
    ASSERT_TRUE(run && run->isFiring());
    ASSERT_EQ(Tour::filedShots(*home), 1);

    // The target's own shot while the run waits for its next one: dropped.
    tour.emu.send(QByteArray(R"({"x":3.25,"y":-1.5})"));
    ASSERT_TRUE(waitUntil([&] { return lineReached(*home, "3.25"); }));
    drainEvents();
    EXPECT_EQ(Tour::filedShots(*home), 1);

    // A tap on the LED stops the run; the target's shots count again.
    ASSERT_TRUE(tour.tap(QStringLiteral("ledIndicator")));
    ASSERT_FALSE(run->isFiring());
    tour.fire(*home, 0.5, 0.25);
    EXPECT_EQ(Tour::filedShots(*home), 2);
    const std::vector<Shot>& shots = home->session().series().front().shots;
    ASSERT_FALSE(shots.empty());
    EXPECT_DOUBLE_EQ(shots.back().x, 0.5);
}

// A tap on the LED bulb is a press and a release on it: a finger that slides off the bulb
// before it lifts opens nothing, one that lifts on it opens the LED panel.
TEST(ScoringInputs, TheLedBulbTapsOnlyWhenReleasedOnTheBulb) {
    Tour tour;
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Ida Berg", EventType::airRifle10m), MatchMode::practice);
    ASSERT_NE(home, nullptr);
    QWidget* bulb = tour.control(QStringLiteral("ledIndicator"), home);
    ASSERT_NE(bulb, nullptr);
    const QPoint on = bulb->rect().center();
    for (const QPoint off : {QPoint(bulb->width() + 20, on.y()), QPoint(on.x(), -20)}) {
        QTest::mousePress(bulb, Qt::LeftButton, {}, on);
        QTest::mouseRelease(bulb, Qt::LeftButton, {}, off);
        drainEvents();
        EXPECT_EQ(home->openDevicePanel(), nullptr) << off.x() << "," << off.y();
    }
    QTest::mousePress(bulb, Qt::LeftButton, {}, on);
    QTest::mouseRelease(bulb, Qt::LeftButton, {}, on + QPoint(2, 2));
    drainEvents();
    EXPECT_NE(qobject_cast<device_controls::LedControlsPanel*>(home->openDevicePanel()), nullptr);
}

TEST(ScoringInputs, TheGamePanelFollowsTheProgressAWinLeaves) {
    Tour tour;
    tour.shotPaceSeconds = 2;
    const Player player = tour.addPlayer("Noa Lind", EventType::airRifle10m);
    tour.start();
    HomeScreen* home = tour.openGame(player, academy_modes::kChallenger);
    ASSERT_NE(home, nullptr);
    auto* panel = home->findChild<GamePanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([panel] { return panel->isVisible(); }));
    EXPECT_EQ(panel->headline()->text(), "0/1");

    // Sixty tens: the beginner's one win needed, which moves the player on to the next stage.
    const long long total = home->session().matchTotalShots();
    for (long long i = 0; i < total; ++i) {
        tour.fire(*home, 0.0, 0.0);
        if (HasFatalFailure())
            return;
    }
    ASSERT_NE(tour.shownNamed("gameResultPanel", 15000), nullptr);
    drainEvents();
    // Behind the result, the panel reads the progress as stored now.
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("gamePanelBadge"))->text(), "AMATEUR");
    EXPECT_EQ(panel->headline()->text(), "0/3");
}

}  // namespace
}  // namespace korvex::test
