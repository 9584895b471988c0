// The calibration wizard against a stand-in target: the reset, the shot hook, the marks, the
// exact commands of an apply, and what happens when the link is down or lost.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "calibration/calibration_geometry.h"
#include "calibration/calibration_wizard.h"
#include "emulator_fixture.h"

namespace korvex {
namespace {

using test::waitUntil;

constexpr double kSide = 960;  // air rifle at zoom 1: 20 px per mm

// Helpers for driving a whole calibration: fire() sends shots through the emulator, and markAt()
// and markAll() place the paper marks that the wizard compares with them. The aim lists and the
// marks share one planted fault, a centre error of (2, 1) mm plus 1 mm of extra radius on white
// shots, so the commands expected from an apply can be worked out by hand.
class WizardTest : public test::EmulatorLinkTest {
protected:
    // Marks a pair at this millimetre point through a tap on the square.
    void markAt(CalibrationWizard& w, double x, double y) {
        // The inverse of tapToMillimetres, with y growing downwards. At 20 px per mm a mark 50 mm
        // right of the centre is a tap at 480 + 1000 = 1480, outside the 960 px square, so the far
        // marks need markTap to take points beyond the edge without clamping them.
        const double scale = calibration::effectiveScale(w.eventType(), kSide, w.zoom());
        w.markTap(kSide / 2 + x * scale, kSide / 2 + y * scale, kSide);
    }
    // Fires the shots from the target (its own y: the link turns the sign).
    void fire(const std::vector<std::pair<double, double>>& at) {
        // The y is negated here and turned back by the link, so the wizard reads the same numbers
        // as the list passed in.
        for (auto [x, y] : at)
            control("shot " + std::to_string(x) + " " + std::to_string(-y));
    }
    // Centre error (2, 1) on every sensor shot; white shots read 1 mm too far out at r = 50.
    void markAll(CalibrationWizard& w) {
        // The index i picks the reading while markTap works on the wizard's current pair, so the
        // two must advance together: marking has to start at the first pair.
        for (int i = 0; i < w.shotTotal(); ++i) {
            const auto& p = w.shotPairs()[static_cast<std::size_t>(i)];
            if (p.shotType == CalibrationShotType::sensorOffset) {
                markAt(w, p.electronicX + 2, p.electronicY + 1);
            } else {
                // Adding the centre error first gives the true direction from the centre, and the
                // scaling then takes 1 mm off the radius. A reading of (49, -1) becomes (51, 0), r
                // = 51, and is marked at (50, 0).
                const double ex = p.electronicX + 2, ey = p.electronicY + 1;
                const double r = std::hypot(ex, ey);
                markAt(w, ex * (r - 1) / r, ey * (r - 1) / r);
            }
            // On the last pair canNext() is false, and the walk ends there.
            if (w.canNext())
                w.next();
        }
    }
    // The order matters, not the place: areas are given out as shots arrive, NORTH, EAST, SOUTH,
    // WEST, then CENTER. A y below zero is above the centre.
    static std::vector<std::pair<double, double>> sensorAim() {
        return {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}, {0.5, -0.5}};
    }
    // White shots that, with the centre error (2, 1), lie 51 mm out.
    static std::vector<std::pair<double, double>> whiteAim() {
        // With (2, 1) added these become (0, -51), (51, 0), (0, 51) and (-51, 0), one on each
        // axis, in the order D_NORTH, D_EAST, D_SOUTH, D_WEST.
        return {{-2, -52}, {49, -1}, {-2, 50}, {-53, -1}};
    }
};

TEST_F(WizardTest, WholeCalibrationSendsTheCommandsInOrderWithTheDefaultDopplerAsBase) {
    // Set before connecting, so that the first device info already carries a value different from
    // the 55.0 expected after the reset. Equal values could not show which of the two became the
    // base.
    control("identity doppler=62.5");
    connectLink();
    ASSERT_EQ(t->link->deviceInfo()->doppler, 62.5);
    // Held by pointer so that the test can destroy the wizard at the end and look at the link
    // afterwards.
    auto w = std::make_unique<CalibrationWizard>(EventType::airRifle10m, *t->link, true);
    EXPECT_EQ(w->currentDoppler(), 62.5);  // what the target reports before the reset
    // This has to come before start(), since the choice is ignored outside preparation. It raises
    // the total from five shots to nine.
    w->setIncludeDoppler(true);

    const auto notice = w->start();
    EXPECT_EQ(notice, (WizardNotice{"Previous calibration reset. Fire shot 1 when ready.",
                                    WizardNotice::Kind::plain, 2000}));
    EXPECT_EQ(w->step(), CalibrationWizard::Step::shooting);
    // The reset put the target back to its default: that is what the white shots are read with.
    EXPECT_EQ(w->currentDoppler(), 55.0);
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(commands()[0], R"({"INIT":1})");

    auto aim = sensorAim();
    for (auto a : whiteAim())
        aim.push_back(a);
    aim.push_back({1, 1});  // a tenth shot: beyond the total
    fire(aim);
    ASSERT_TRUE(waitUntil([&] { return w->shotsReceived() == 9; }));
    // Waiting for nine would also succeed just before a tenth was counted, so pending events run
    // first and the count is then checked again.
    test::drainEvents();
    EXPECT_EQ(w->shotsReceived(), 9);
    EXPECT_TRUE(t->rec.shots.empty()) << "calibration shots must not reach the session";
    const char* areas[] = {"NORTH",   "EAST",   "SOUTH",   "WEST",  "CENTER",
                           "D_NORTH", "D_EAST", "D_SOUTH", "D_WEST"};
    for (int i = 0; i < 9; ++i) {
        const auto& p = w->shotPairs()[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.shotNumber, i + 1);
        EXPECT_EQ(p.area, areas[i]);
        EXPECT_NEAR(p.electronicX, aim[static_cast<std::size_t>(i)].first, 1e-9);
        EXPECT_NEAR(p.electronicY, aim[static_cast<std::size_t>(i)].second, 1e-9);
    }

    ASSERT_TRUE(w->goToMarking());
    // A value here is the notice that refuses to go on; an empty result means that the marks are
    // complete. The same call is made before and after markAll() to see both answers.
    EXPECT_TRUE(w->confirmMarkings().has_value());
    markAll(*w);
    EXPECT_FALSE(w->confirmMarkings().has_value());
    ASSERT_FALSE(w->calculateAndShowResults().has_value());
    ASSERT_TRUE(w->result());
    EXPECT_EQ(w->result()->currentDoppler, 55.0);
    // The base must be the 55.0 in force when the white shots were fired. Their 1 mm of extra
    // radius raises it to 59.0; starting from the old 62.5 would give another figure.
    EXPECT_NEAR(w->result()->newDoppler, 59.0, 1e-6);

    EXPECT_TRUE(w->needsLeaveConfirmation());
    const auto applied = w->apply();
    EXPECT_TRUE(applied.close);
    EXPECT_EQ(applied.notice.text, "Sensor and Doppler calibration applied");
    EXPECT_EQ(applied.notice.kind, WizardNotice::Kind::success);
    EXPECT_FALSE(w->needsLeaveConfirmation());
    ASSERT_TRUE(waitForCommands(10));
    // The mark lies (2, 1) from the reading, yet the X command carries -1 and the Y command 2: the
    // axes are swapped and the y error changes sign. One reset, two commands for each of four
    // sensors and the Doppler value make ten, with no offsets for CENTER.
    EXPECT_EQ(commands(),
              (std::vector<std::string>{R"({"INIT":1})", R"({"NORTH_X":-1})", R"({"NORTH_Y":2})",
                                        R"({"EAST_X":-1})", R"({"EAST_Y":2})", R"({"SOUTH_X":-1})",
                                        R"({"SOUTH_Y":2})", R"({"WEST_X":-1})", R"({"WEST_Y":2})",
                                        R"({"DOPPLER":59.0})"}));
    EXPECT_EQ(emu.calibration().offsets()["SOUTH_Y"], 2);
    EXPECT_EQ(emu.identity()["DOPPLER"], 59.0);

    // Closed: the next shot is the session's again.
    w.reset();
    // Destroying the wizard must clear the hook; while it is set, shots go to calibration and not
    // to the session.
    EXPECT_FALSE(t->link->onCalibrationShot);
    fire({{3, 3}});
    ASSERT_TRUE(waitUntil([&] { return t->rec.shots.size() == 1; }));
}

TEST_F(WizardTest, FiveShotCalibrationSendsEightCommandsAndAReplyAfterTheResetSetsTheBase) {
    connectLink();
    // The emulator's default becomes 60 while the wizard still assumes 55.0 right after the reset,
    // so the later change to 60.0 can come only from the reply.
    control("calibration default 60");
    CalibrationWizard w(EventType::airRifle10m, *t->link, true);
    ASSERT_EQ(w.start().kind, WizardNotice::Kind::plain);
    EXPECT_EQ(w.currentDoppler(), 55.0);
    ASSERT_TRUE(waitForCommands(1));
    // The target's identity reply after the reset carries its Doppler value: that is the base.
    control("echo");
    ASSERT_TRUE(waitUntil([&] { return w.currentDoppler() == 60.0; }));

    fire(sensorAim());
    ASSERT_TRUE(waitUntil([&] { return w.allShotsIn(); }));
    ASSERT_TRUE(w.goToMarking());
    markAll(w);
    ASSERT_FALSE(w.calculateAndShowResults());
    const auto applied = w.apply();
    EXPECT_EQ(applied.notice.text, "Sensor calibration applied");
    ASSERT_TRUE(waitForCommands(9));
    // One reset and eight sensor offsets. Without the Doppler option there is no tenth command,
    // and the last one is WEST_Y.
    EXPECT_EQ(commands().size(), 9u);
    EXPECT_EQ(commands().back(), R"({"WEST_Y":2})");
}

TEST_F(WizardTest, StartAndApplyWithTheLinkDownSayNotConnectedAndStay) {
    // Opened as connected, but the link is down: the link's own answer counts.
    CalibrationWizard w(EventType::airPistol10m, *t->link, true);
    // A refused start leaves the wizard in preparation with nothing to lose, so the same object
    // can start again once the link is up.
    EXPECT_EQ(w.start(),
              (WizardNotice{"Not connected to target", WizardNotice::Kind::error, 4000}));
    EXPECT_EQ(w.step(), CalibrationWizard::Step::preparation);
    EXPECT_FALSE(w.needsLeaveConfirmation());
    EXPECT_EQ(w.resetToFactory().text, "Not connected to target");

    connectLink(EventType::airPistol10m);
    ASSERT_EQ(w.start().kind, WizardNotice::Kind::plain);
    fire(sensorAim());
    ASSERT_TRUE(waitUntil([&] { return w.allShotsIn(); }));
    w.goToMarking();
    for (int i = 0; i < 5; ++i) {
        // Nudging an unmarked pair starts from its electronic reading, so one nudge is enough to
        // mark it.
        w.nudge(0.1, 0);  // marks the pair 0.1 mm right of where it was read
        if (w.canNext())
            w.next();
    }
    ASSERT_FALSE(w.calculateAndShowResults());
    emu.abort();
    // The link must have noticed the loss before apply() is called, or the commands might still be
    // accepted for sending.
    ASSERT_TRUE(waitUntil([&] { return !t->link->isConnected(); }));
    const auto applied = w.apply();
    EXPECT_FALSE(applied.close);
    EXPECT_EQ(applied.notice, (WizardNotice{"Calibration not applied: target not connected",
                                            WizardNotice::Kind::error, 4000}));
    EXPECT_EQ(w.step(), CalibrationWizard::Step::review);
    EXPECT_TRUE(w.needsLeaveConfirmation());
}

TEST_F(WizardTest, ShotsOutsideTheShootingStepAreIgnoredAndTheDisconnectDialogComesOnce) {
    CalibrationWizard w(EventType::airRifle10m, *t->link, true);
    QSignalSpy dialogs(&w, &CalibrationWizard::disconnectDialogRequested);
    Shot s;
    s.x = 1;
    w.handleCalibrationShot(s);  // preparation
    EXPECT_EQ(w.shotsReceived(), 0);
    w.onConnectionChanged({false, false});
    EXPECT_EQ(dialogs.count(), 0);  // nothing to lose before Start

    connectLink();
    w.start();
    // Shots are handed straight to the wizard here, without the emulator. Of the seven, the last
    // two exceed the total of five and are dropped.
    for (int i = 0; i < 7; ++i)
        w.handleCalibrationShot(s);
    EXPECT_EQ(w.shotsReceived(), 5);
    EXPECT_EQ(w.shotPairs()[1].area, "EAST");
    w.goToMarking();
    w.handleCalibrationShot(s);  // marking
    EXPECT_EQ(w.shotsReceived(), 5);

    // Two reports of the same loss, now that there are shots to lose, must open a single dialog.
    w.onConnectionChanged({false, false});
    w.onConnectionChanged({false, false});
    EXPECT_EQ(dialogs.count(), 1);
    w.setIncludeDoppler(true);  // not outside preparation
    EXPECT_FALSE(w.includeDoppler());
    w.backToPreparation();
    EXPECT_EQ(w.step(), CalibrationWizard::Step::preparation);
    EXPECT_TRUE(w.shotPairs().empty());
    EXPECT_TRUE(w.needsLeaveConfirmation()) << "the target stays reset";
}

TEST_F(WizardTest, MarkingNavigationNudgeAndRedo) {
    connectLink();
    CalibrationWizard w(EventType::airRifle10m, *t->link, true);
    w.start();
    Shot s;
    for (int i = 0; i < 5; ++i) {
        s.x = i;
        w.handleCalibrationShot(s);
    }
    w.goToMarking();
    EXPECT_FALSE(w.canPrevious());
    EXPECT_FALSE(w.currentMarked());
    w.markTap(kSide / 2, kSide / 2, kSide);
    EXPECT_EQ(*w.shotPairs()[0].markedX, 0.0);
    // Ten steps of 0.1 do not add up to exactly 1.0 in binary, hence the tolerance.
    for (int i = 0; i < 10; ++i)
        w.nudge(0.1, 0);
    EXPECT_NEAR(*w.shotPairs()[0].markedX, 1.0, 1e-9);
    // A long press: one nudge as it starts, one per repeat tick, none at its end.
    w.pressNudge(0, -0.1, 500);
    EXPECT_FALSE(w.isNudgeRepeating());
    // The press itself has not nudged yet. This call gives the first -0.1 and the repeat tick the
    // second; the click that follows the release must add nothing, which leaves -0.2.
    w.onNudgeLongPress();
    EXPECT_TRUE(w.isNudgeRepeating());
    w.onNudgeRepeat();
    w.releaseNudge();
    w.clickNudge();
    EXPECT_NEAR(*w.shotPairs()[0].markedY, -0.2, 1e-9);
    for (int i = 0; i < 4; ++i)
        w.next();
    EXPECT_FALSE(w.canNext());
    // Just the first of five pairs is marked. Reaching the last pair does not count as marking
    // those passed on the way.
    EXPECT_EQ(w.confirmMarkings()->text, "Please mark all 5 shots first");
    EXPECT_TRUE(w.calculateAndShowResults().has_value());
    EXPECT_EQ(w.step(), CalibrationWizard::Step::marking);
    w.redoShots();
    EXPECT_EQ(w.step(), CalibrationWizard::Step::shooting);
    EXPECT_EQ(w.shotsReceived(), 0);
    test::drainEvents();
    EXPECT_EQ(commands().size(), 1u) << "Redo Shots sends nothing";
}

TEST(CalibrationGeometry, TapScaleZoomAndDashes) {
    struct Case {
        EventType event;
        double side, zoom, tapDx;
        double mm;
    };
    // For the air rifle a 600 px side gives 12.5 px per mm, so 100 px is 8 mm, and 4 mm at zoom 2.
    // At the clamped zoom of 10 the scale is 125 px per mm, which makes 125 px exactly 1 mm; an
    // unclamped 20 would give 0.5.
    const Case cases[] = {
        {EventType::airPistol10m, 600, 1, 100, 27.2},
        {EventType::airRifle10m, 600, 1, 100, 8.0},
        {EventType::airRifle10m, 600, 2, 100, 4.0},
        {EventType::rapidFire25m, 550, 1, 9, 10.0},
        {EventType::rifleProne50m, 300, 1, 18, 10.0},
        {EventType::freePistol50m, 522.5, 1, 10, 10.0},
        {EventType::airRifle10m, 600, 20, 125, 1.0},  // zoom clamped to 10
    };
    for (const auto& c : cases) {
        const auto mm = calibration::tapToMillimetres(c.event, c.side / 2 + c.tapDx,
                                                      c.side / 2 - 50, c.side, c.zoom);
        EXPECT_NEAR(mm.x, c.mm, 1e-9) << static_cast<int>(c.event);
    }
    // A tap 50 px above the centre gives -50 / 12.5 = -4 mm.
    const auto up = calibration::tapToMillimetres(EventType::airRifle10m, 300, 250, 600, 1);
    EXPECT_NEAR(up.y, -4.0, 1e-9);
    EXPECT_NEAR(calibration::effectiveScale(EventType::airRifle10m, 300, 1), 6.25, 1e-12);

    double z = 1.0;
    // Stepping stops at 4.0 and 0.5, a narrower range than the clamp at 10 in the conversion
    // above. Twenty steps are more than enough to reach either end.
    for (int i = 0; i < 20; ++i)
        z = calibration::zoomedIn(z);
    EXPECT_EQ(z, 4.0);
    EXPECT_FALSE(calibration::canZoomIn(z));
    for (int i = 0; i < 20; ++i)
        z = calibration::zoomedOut(z);
    EXPECT_EQ(z, 0.5);
    EXPECT_FALSE(calibration::canZoomOut(z));
    EXPECT_EQ(calibration::zoomPercentText(1.25), "125%");

    using Dashes = std::vector<std::pair<double, double>>;
    // Dashes of 4 with gaps of 3, so they start at 0, 7 and 14. The last one is cut at the line's
    // end, even to 0.5, yet a whole line of 0.9 gives none.
    EXPECT_EQ(calibration::dashSegments(10), (Dashes{{0, 4}, {7, 10}}));
    EXPECT_EQ(calibration::dashSegments(14.5), (Dashes{{0, 4}, {7, 11}, {14, 14.5}}));
    EXPECT_TRUE(calibration::dashSegments(0.9).empty());
}

}  // namespace
}  // namespace korvex
