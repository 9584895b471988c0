// The calibration painter's picture and the wizard and console screens on the offscreen platform.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <memory>
#include <ostream>

#include "calibration/console_gate.h"
#include "calibration/ui/calibration_target_painter.h"
#include "calibration/ui/calibration_target_view.h"
#include "calibration/ui/calibration_ui_kit.h"
#include "calibration/ui/calibration_wizard_screen.h"
#include "calibration/ui/command_console_screen.h"
#include "calibration/ui/console_access_dialog.h"
#include "calibration/ui/console_shot_view.h"
#include "core/format.h"
#include "core/settings/settings_service.h"
#include "core/theme/readable_colour.h"
#include "core/theme/theme_service.h"
#include "emulator_fixture.h"
#include "support/look_checks.h"
#include "support/wheel_check.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/bottom_sheet.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"
#include "ui/transient_message.h"

namespace korvex {
namespace {

// A visible button of the window by its text, once pending layout work has run.
QPushButton* findButton(QWidget* root, const QString& text) {
    // Runs queued events first, because a button added or shown by a queued event would not be
    // found yet.
    test::drainEvents();
    return calibration_ui::findButton(root, text);
}

// The visible line edit of that name (closed panels linger until deleted).
QLineEdit* visibleLine(QWidget& window, const char* name) {
    // Several line edits can bear the same name while a closed panel waits for deletion, so the
    // search goes on past the hidden ones. The result is null when none is visible, and callers
    // check it before use.
    test::drainEvents();
    for (auto* f : window.findChildren<QLineEdit*>(QString::fromLatin1(name)))
        if (f->isVisible())
            return f;
    return nullptr;
}

// Clicks a button that must be there.
#define CLICK(root, text)                                         \
    do {                                                          \
        QPushButton* b_ = findButton(root, QStringLiteral(text)); \
        ASSERT_TRUE(b_) << text;                                  \
        b_->click();                                              \
    } while (0)

// The margin of ten levels per channel lets a faint trace of antialiasing pass as white, while
// dots, dashes and tints count as drawn.
bool isWhite(QRgb p) {
    return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

// The painter draws on plain white with no target face beneath it, so a pixel that is not white
// was put there by the painter. The side of 300 px is the one that the pixel positions in the
// painter test are worked out for.
QImage paintOverlay(const CalibrationTargetPainter& painter, int side = 300) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paint(p, QSizeF(side, side));
    return image;
}

// The pair is shot number 1, which is the number the painter's current shot must equal for the
// ring to appear. Passing empty optionals for mx and my makes a shot that has not been marked.
CalibrationShotPair pairAt(double ex, double ey, std::optional<double> mx, std::optional<double> my,
                           CalibrationShotType type = CalibrationShotType::sensorOffset) {
    CalibrationShotPair p;
    p.shotNumber = 1;
    p.shotType = type;
    p.electronicX = ex;
    p.electronicY = ey;
    p.markedX = mx;
    p.markedY = my;
    return p;
}

TEST(CalibrationPainter, DotsDashedLineRingAndZone) {
    // Air rifle, 300 px, zoom 1: 6.25 px per mm, dots of about 14 px radius.
    const CalibrationTargetPainter painter({pairAt(0, 0, 8, 0)}, 1, 1.0, EventType::airRifle10m);
    // At 6.25 px per mm the mark at 8 mm lies 50 px right of the centre, so its dot is round x =
    // 200 and the electronic one round x = 150.
    EXPECT_DOUBLE_EQ(painter.effectiveScale(300), 6.25);
    const QImage img = paintOverlay(painter);
    // Eight pixels across and eight down is about 11.3 px from the dot's middle: inside the 14 px
    // radius, yet off the horizontal line that joins the two dots.
    const QRgb electronic = img.pixel(150 - 8, 150 + 8);
    EXPECT_GT(qRed(electronic), 200);
    EXPECT_LT(qBlue(electronic), 100);  // red
    const QRgb marked = img.pixel(200 + 8, 150 + 8);
    EXPECT_GT(qBlue(marked), 200);
    EXPECT_LT(qRed(marked), 100);  // blue
    // Between the dots: a dash at 14..18 px from the electronic point, a gap at 18..21.
    EXPECT_FALSE(isWhite(img.pixel(166, 150)));
    // x = 169 is 19 px from the electronic point and falls in the gap from 18 to 21; x = 173 is 23
    // px out and falls in the dash after it. A solid line would fail at the first, a line that
    // stops early at the second.
    EXPECT_TRUE(isWhite(img.pixel(169, 150)));
    EXPECT_FALSE(isWhite(img.pixel(173, 150)));
    // The ring round the shot being marked, 28 px out.
    EXPECT_FALSE(isWhite(img.pixel(150, 150 - 28)));
    // Twelve pixels beyond the ring the ground is white again, so a ring drawn much too large or
    // too thick is caught.
    EXPECT_TRUE(isWhite(img.pixel(150, 150 - 40)));

    // Unmarked: only the electronic dot; no ring for shot 0 or beyond the list.
    for (std::optional<int> current : {std::optional<int>(0), std::optional<int>(2)}) {
        // Shot numbers start at 1 and the list holds one pair, so 0 and 2 lie just below and just
        // above the valid range. The pixels tested are those where the first picture had its
        // marked dot and its ring.
        const QImage plain = paintOverlay(
            CalibrationTargetPainter({pairAt(0, 0, {}, {})}, current, 1.0, EventType::airRifle10m));
        EXPECT_TRUE(isWhite(plain.pixel(200, 150)));
        EXPECT_TRUE(isWhite(plain.pixel(150, 150 - 28)));
    }

    // Zones: index 0 lies top-left in orange, 9 draws nothing.
    const QImage zone =
        paintOverlay(CalibrationTargetPainter({}, {}, 1.0, EventType::airPistol10m, true, 0));
    // Pixels per millimetre for the air pistol at this size: 300 / 204 * 1.25 is about 1.838.
    // Thirty millimetres are then about 55.1 px, so the sample is pixel (94, 94), up and left of
    // the centre at (150, 150).
    const double s = 300.0 / 204 * 1.25;
    const QRgb tint = zone.pixel(static_cast<int>(150 - 30 * s), static_cast<int>(150 - 30 * s));
    EXPECT_FALSE(isWhite(tint));
    // Orange has more red than blue. The comparison holds for a translucent tint too, where exact
    // colour values would depend on the blending.
    EXPECT_GT(qRed(tint), qBlue(tint));
    const QImage none =
        paintOverlay(CalibrationTargetPainter({}, {}, 1.0, EventType::airPistol10m, true, 9));
    EXPECT_TRUE(
        isWhite(none.pixel(static_cast<int>(150 - 30 * s), static_cast<int>(150 - 30 * s))));
    // Zoom 20 draws as 10.
    EXPECT_DOUBLE_EQ(
        CalibrationTargetPainter({}, {}, 20, EventType::airRifle10m).effectiveScale(300),
        CalibrationTargetPainter({}, {}, 10, EventType::airRifle10m).effectiveScale(300));
}

class WizardScreenTest : public test::EmulatorLinkTest {};

TEST_F(WizardScreenTest, StartShootMarkAndLeaveWithTheQuestions) {
    QWidget window;
    window.resize(1200, 800);
    auto* screen = new CalibrationWizardScreen(EventType::airRifle10m, *t->link, true, &window);
    screen->resize(window.size());
    window.show();
    QSignalSpy left(screen, &CalibrationWizardScreen::left);

    // The link is down although the console said connected: Start refuses and stays.
    CLICK(screen, "Start Calibration");
    EXPECT_EQ(TransientMessage::shownIn(screen)->text(), QStringLiteral("Not connected to target"));
    EXPECT_EQ(screen->wizard().step(), CalibrationWizard::Step::preparation);

    connectLink();
    CLICK(screen, "Start Calibration");
    EXPECT_EQ(screen->wizard().step(), CalibrationWizard::Step::shooting);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("stepText"))->text(),
              QStringLiteral("Step 2 of 4"));
    // These shots are fired at the emulator and reach the wizard over the connection, so they
    // arrive some time later; the wait below is what makes the heading check valid.
    for (const char* at : {"-30 30", "30 30", "30 -30", "-30 -30", "0 0.5"})
        control(std::string("shot ") + at);
    ASSERT_TRUE(test::waitUntil([&] { return screen->wizard().allShotsIn(); }));
    test::drainEvents();
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("shotHeading"))->text(),
              QStringLiteral("All 5 shots received!"));
    CLICK(screen, "Next: Mark Holes");
    test::drainEvents();

    // A tap at the centre of the square marks (0, 0).
    auto* view = screen->targetView(2);
    ASSERT_TRUE(view && view->isVisible());
    // The click goes through the widget's own mouse handling, so the conversion from pixels to
    // millimetres is tested as well as the marking.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->square().center() + QPoint(1, 1));
    const auto& first = screen->wizard().shotPairs()[0];
    ASSERT_TRUE(first.isMarked());
    // A click lands on a whole pixel, so the mark may be a fraction of a millimetre off zero; 0.2
    // mm allows for that.
    EXPECT_NEAR(*first.markedX, 0, 0.2);
    test::drainEvents();
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("error"))
                    ->text()
                    .startsWith(QStringLiteral("Error: ")));

    // Leaving after Start asks first; "Stay" keeps the wizard.
    screen->findChild<QToolButton*>(QStringLiteral("back"))->click();
    ASSERT_TRUE(findButton(screen, QStringLiteral("Stay")));
    CLICK(screen, "Stay");
    test::drainEvents();
    EXPECT_EQ(left.count(), 0);

    // A lost link: one dialog, its Exit asks about the reset target too.
    screen->wizard().onConnectionChanged({false, false});
    screen->wizard().onConnectionChanged({false, false});
    test::drainEvents();
    // The search covers the whole window and also finds hidden buttons, so a second dialog stacked
    // on the first would make the count 2.
    EXPECT_EQ(window.findChildren<QPushButton*>(QStringLiteral("Exit")).size(), 1);
    CLICK(screen, "Exit");
    test::drainEvents();
    ASSERT_TRUE(findButton(screen, QStringLiteral("Leave")));
    CLICK(screen, "Leave");
    EXPECT_EQ(left.count(), 1);
    // Delivers pending deleteLater() requests at once, so that a closed wizard is really destroyed
    // before the next line looks at the link's hook.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(t->link->onCalibrationShot) << "the shot hook is released with the wizard";
}

// The wizard on its marking step with five shots, the first two marked at the centre.
class MarkingScreenTest : public test::EmulatorLinkTest {
protected:
    // The link is connected before the wizard starts, since Start refuses without a connection.
    // The shots are then handed to the wizard directly, which needs no waiting. At the end the
    // wizard is back on the first shot, with marks on shots 0 and 1 and none on 2, 3 and 4.
    void SetUp() override {
        test::EmulatorLinkTest::SetUp();
        connectLink();
        window.resize(1200, 800);
        screen = new CalibrationWizardScreen(EventType::airRifle10m, *t->link, true, &window);
        screen->resize(window.size());
        window.show();
        CalibrationWizard& w = screen->wizard();
        w.start();
        Shot s;
        // Gives the electronic positions (0, 0), (3, -1), (6, -2), (9, -3) and (12, -4). The test
        // of the coordinate line relies on the third of them.
        for (int i = 0; i < 5; ++i) {
            s.x = 3 * i;
            s.y = -i;
            w.handleCalibrationShot(s);
        }
        ASSERT_TRUE(w.goToMarking());
        constexpr double side = 600;
        // A tap in the middle of a 600 px square marks (0, 0), so both marks start at exactly
        // zero. next() after each tap leaves the wizard on shot 2, and the two previous() calls
        // bring it back to shot 0.
        for (int i = 0; i < 2; ++i) {
            w.markTap(side / 2, side / 2, side);
            w.next();
        }
        w.previous();
        w.previous();
        test::drainEvents();
    }
    // Reads the wizard's list afresh on each call, with an index from 0 to 4. It must not be used
    // once redoShots() has emptied the list.
    const CalibrationShotPair& pair(int i) const {
        return screen->wizard().shotPairs()[static_cast<std::size_t>(i)];
    }
    // Looks the label up each time, because the panel is redrawn as marks change and a kept
    // pointer could go stale. Null comes back when the row or its part is missing.
    QLabel* rowPart(const char* row, const char* part) const {
        QWidget* line = screen->findChild<QWidget*>(QLatin1String(row));
        return line ? line->findChild<QLabel*>(QLatin1String(part)) : nullptr;
    }

    // The window owns the screen as its child. Members of this class are destroyed before those of
    // the base fixture, so the wizard is gone while the link it refers to still exists.
    QWidget window;
    CalibrationWizardScreen* screen = nullptr;
};

// The timers of one object on a clock of the test's: none fires by itself, and advance() fires
// them in the order and number that that much time would, as they start and stop each other. A
// timer counts as started when look() (or advance()) first finds it running, at the clock's now.
class TimerClock : public QObject {
public:
    // A filter on the application sees an event before the object it is meant for, which is how
    // the real timer events are held back. Timers already running are entered at once, dated from
    // clock time 0. The owner must outlive the clock, and so must its timers, as the map keeps
    // plain pointers to them.
    explicit TimerClock(QObject& owner) : owner_(owner) {
        QCoreApplication::instance()->installEventFilter(this);
        look();
    }
    ~TimerClock() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Brings the table in line with the timers. A stopped timer loses its entry; a new one gets
    // now plus its interval, so 500 ms first seen at 200 is due at 700. One still running under
    // the same id keeps its due time, so calling this again does not put it off.
    void look() {
        for (QTimer* t : owner_.findChildren<QTimer*>()) {
            const auto it = due_.find(t);
            if (!t->isActive()) {
                // Once the entry is gone, a later start is treated as a new timer with a full
                // interval ahead of it.
                if (it != due_.end())
                    due_.erase(it);
            } else if (it == due_.end() || it->second.id != t->timerId()) {
                // A timer id that differs from the stored one means the timer was restarted in
                // between, so its time is counted anew.
                due_[t] = {t->timerId(), now_ + t->interval()};
            }
        }
    }

    // Moves the clock from one due timer to the next. With a press timer of 800 ms that starts a
    // 100 ms repeat, advance(1100) fires at 800, 900, 1000 and 1100: a timer due exactly at the
    // end still fires.
    void advance(int ms) {
        const int until = now_ + ms;
        for (;;) {
            // The table is read again on every turn, because the handler that has just run may
            // have started, stopped or restarted timers.
            look();
            // Timers due at the same moment fire in the map's order, which is by pointer, so a
            // test must not depend on the order of such ties.
            auto next = std::min_element(
                due_.begin(), due_.end(),
                [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
            if (next == due_.end() || next->second.at > until)
                break;
            // The clock stands at the due moment while the handler runs. A timer started there is
            // thus dated from that moment and not from the end of the whole step.
            now_ = next->second.at;
            QTimer* t = next->first;
            // Set before the event is sent, so that the next look() can still correct it: a
            // single-shot timer stops itself and drops out of the table. The minimum of 1 ms keeps
            // a repeating timer with interval 0 from holding the clock still and the loop running
            // for ever.
            next->second.at += std::max(1, t->interval());  // a repeating timer's next turn
            // QTimer reacts only to an event that carries its own timer id, so the event is built
            // with the id it has now.
            QTimerEvent tick(t->timerId());
            // Lets this one event past the filter below, which would otherwise swallow it like a
            // real one. The flag is lowered as soon as the handler has returned.
            firing_ = true;
            QCoreApplication::sendEvent(t, &tick);
            firing_ = false;
        }
        // The clock reaches the end even if nothing was due, so two steps of 50 ms add up to 100
        // ms.
        now_ = until;
    }

protected:
    // Returning true drops the event. That happens only to timer events of QTimer objects directly
    // under the owner, and only when advance() is not the sender; other timers, such as those
    // inside Qt's widgets, run on in real time.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::Timer && !firing_ && watched->parent() == &owner_ &&
               qobject_cast<QTimer*>(watched);
    }

private:
    // The id tells a restart from a timer that simply went on running; the time is in milliseconds
    // on this clock, not the system's.
    struct Due {
        int id;
        int at;
    };
    QObject& owner_;
    std::map<QTimer*, Due> due_;
    int now_ = 0;
    bool firing_ = false;
};

// One way of pressing the right arrow and the shift it must cause. The shift is in millimetres
// along x, at 0.1 for each nudge, and is the total over all the presses of the row: ten clicks
// make 1.0.
struct NudgePress {
    const char* name;
    int presses;
    int heldMs;           // how long each press lasts
    bool pastLongPress;   // ... counted from the platform's press-and-hold interval
    int nextShotAfterMs;  // "Next Shot" pressed this long into the press (-1: never), then
                          // the arrow stays down as long again
    double movedBy;
};

void PrintTo(const NudgePress& c, std::ostream* os) {
    *os << c.name;
}

// The marking fixture already derives from the framework's Test class, so only the parameter
// interface is added; TestWithParam would bring in a second Test base.
class NudgeTest : public MarkingScreenTest, public ::testing::WithParamInterface<NudgePress> {};

TEST_P(NudgeTest, AClickNudgesOnceALongPressRepeatsAndNothingElseMovesAMark) {
    const NudgePress& c = GetParam();
    CalibrationWizard& w = screen->wizard();
    // From here the wizard's timers stand still until the test moves the clock, so the number of
    // nudges does not depend on how fast the machine is.
    TimerClock clock(w);
    // The platform decides this interval, so it is read here and the rows are given relative to
    // it.
    const int longPressMs = QGuiApplication::styleHints()->mousePressAndHoldInterval();
    // The values are copied, because the marks themselves change during the presses.
    const auto first = std::pair(*pair(0).markedX, *pair(0).markedY);
    const auto second = std::pair(*pair(1).markedX, *pair(1).markedY);
    // A QPointer turns null when its button is deleted. If a redraw replaced the arrow while it is
    // held down, the check after the press would notice.
    QPointer<QPushButton> right = screen->findChild<QPushButton*>(QStringLiteral("nudgeRight"));
    ASSERT_TRUE(right && right->isVisible() && right->isEnabled());

    for (int p = 0; p < c.presses; ++p) {
        QTest::mousePress(right, Qt::LeftButton, {}, right->rect().center());
        // Enters the timers that the press started, dated from the moment of the press.
        clock.look();
        // If the interval were 800 ms, the row with 1000 would be held for 1800 ms and the row
        // with -1 for 799 ms, the longest press that is still a click.
        const int held = c.heldMs + (c.pastLongPress ? longPressMs : 0);
        if (c.nextShotAfterMs >= 0) {
            // The other button is clicked while the arrow is still down. The arrow's press then
            // belongs to a shot that is no longer the current one, so neither the time that
            // follows nor the release may nudge: the row expects a shift of 0.
            clock.advance(c.nextShotAfterMs);
            QPushButton* next = screen->findChild<QPushButton*>(QStringLiteral("Next Shot"));
            QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
            EXPECT_EQ(w.markingIndex(), 1);
            EXPECT_FALSE(w.isNudgePressed()) << "a new shot ends the press";
            clock.advance(c.nextShotAfterMs);
        } else {
            clock.advance(held);
        }
        // The nudges redraw the panel; the arrow under the pointer stays and stays down (unless
        // another button took the focus, which lets it go).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The deferred deletes have just been delivered, so a button that a redraw had scheduled
        // for deletion would be null by now.
        ASSERT_TRUE(right && right->isVisible());
        EXPECT_TRUE(right->isDown() || c.nextShotAfterMs >= 0);
        QTest::mouseRelease(right, Qt::LeftButton, {}, right->rect().center());
        clock.look();
        EXPECT_FALSE(w.isNudgePressed());
        clock.advance(1000);  // nothing left running moves the mark after the release
    }
    test::drainEvents();

    // Repeated steps of 0.1 do not add up exactly in binary, hence the small tolerance. The second
    // shot's mark is compared exactly below, since nothing may have touched it.
    EXPECT_NEAR(*pair(0).markedX, first.first + c.movedBy, 1e-9);
    EXPECT_NEAR(*pair(0).markedY, first.second, 1e-9);
    EXPECT_EQ(std::pair(*pair(1).markedX, *pair(1).markedY), second);
    // The panel shows the mark where it is.
    const auto& shown = pair(w.markingIndex());
    // The current shot is the first one, except in the row that pressed "Next Shot", where the
    // panel must show the second.
    EXPECT_EQ(rowPart("Marked", "value")->text(),
              QStringLiteral("X=%1  Y=%2")
                  .arg(QString::fromStdString(format::fixed(*shown.markedX, 1)),
                       QString::fromStdString(format::fixed(*shown.markedY, 1))));
}

// A long press nudges once as it starts and then every 100 ms: held a second past the
// press-and-hold interval that is 1 + 10 nudges.
INSTANTIATE_TEST_SUITE_P(
    Presses, NudgeTest,
    ::testing::Values(NudgePress{"click", 1, 0, false, -1, 0.1},
                      NudgePress{"clickHeld150ms", 1, 150, false, -1, 0.1},
                      NudgePress{"tenClicksHeld150msMakeTheHeadingsMillimetre", 10, 150, false, -1,
                                 1.0},
                      NudgePress{"clickHeldJustShortOfALongPress", 1, -1, true, -1, 0.1},
                      NudgePress{"heldASecondPastTheLongPress", 1, 1000, true, -1, 1.1},
                      NudgePress{"clickThenNextShotWhileDown", 1, 0, false, 50, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes three events that must stop a running repeat: moving to another shot, tapping a new mark
// and starting the shots over. After each, the clock runs on for a second, in which a repeat still
// alive would add about ten nudges.
TEST_F(MarkingScreenTest, ALongPressEndsWithANextShotATapAndTheStep) {
    CalibrationWizard& w = screen->wizard();
    TimerClock clock(w);
    const int longPressMs = QGuiApplication::styleHints()->mousePressAndHoldInterval();
    QPushButton* right = screen->findChild<QPushButton*>(QStringLiteral("nudgeRight"));
    const double x0 = *pair(0).markedX;
    // Leaves the arrow held down with the repeat running, so each use tests what ends it. The
    // caller sends the release where its effect matters.
    auto longPress = [&] {
        QTest::mousePress(right, Qt::LeftButton, {}, right->rect().center());
        clock.look();
        clock.advance(longPressMs + 300);  // 1 + 3 nudges
        EXPECT_TRUE(w.isNudgeRepeating());
    };

    longPress();
    QPushButton* next = screen->findChild<QPushButton*>(QStringLiteral("Next Shot"));
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    clock.advance(1000);
    EXPECT_FALSE(w.isNudgeRepeating());
    QTest::mouseRelease(right, Qt::LeftButton, {}, right->rect().center());
    // The 1 + 3 nudges give 0.4. The second that passed after the click on "Next Shot" and the
    // release of the arrow added nothing.
    EXPECT_NEAR(*pair(0).markedX, x0 + 0.4, 1e-9);
    EXPECT_EQ(*pair(1).markedX, 0) << "the shot the press did not begin on stays";

    // Goes back to the first shot, whose mark stands at 0.4; the second long press takes it to 0.8
    // before the tap.
    w.previous();
    longPress();
    // The middle of a 600 px square is (0, 0), so the mark jumps from 0.8 to 0. Any nudge after
    // that would show as a value other than zero.
    w.markTap(300, 300, 600);  // a tap puts the mark anew
    EXPECT_FALSE(w.isNudgeRepeating());
    clock.advance(1000);
    EXPECT_EQ(*pair(0).markedX, 0);
    QTest::mouseRelease(right, Qt::LeftButton, {}, right->rect().center());
    EXPECT_EQ(*pair(0).markedX, 0) << "nor does its release nudge";

    longPress();
    // Starting over empties the list of shots, so a repeat left running would have no mark to
    // move. The clock is run on to show that nothing fires.
    w.redoShots();
    EXPECT_FALSE(w.isNudgePressed());
    clock.advance(1000);
    EXPECT_TRUE(w.shotPairs().empty());
}

TEST_F(MarkingScreenTest, TheCoordinateLineHasItsDotInColourAndItsValueInBoldBlack) {
    test::drainEvents();
    // Without Doppler every shot is a sensor shot: a red dot, a blue dot.
    screen->wizard().next();
    screen->wizard().next();
    test::drainEvents();
    // Two steps from shot 0 lead to shot 2, the first without a mark. Its electronic position (6,
    // -2) gives the text expected below, and its other row shows the invitation to tap.
    ASSERT_FALSE(pair(2).isMarked());
    const QImage picture = window.grab().toImage();
    // Reads a widget's pixel from one picture of the whole window, so what is tested is the label
    // on its real ground. The coordinates match as long as a picture pixel is one window pixel.
    auto pixelOf = [&](QWidget* w, QPoint at) { return picture.pixelColor(w->mapTo(&window, at)); };
    struct Line {
        const char* row;
        QColor dot;
        QString value;
        bool boldBlack;
    } lines[] = {{"Electronic", QColor(0xF4, 0x43, 0x36), QStringLiteral("X=6.0  Y=-2.0"), true},
                 {"Marked", QColor(0x21, 0x96, 0xF3), QStringLiteral("Tap on target to mark"),
                  false}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.row);
        QLabel* dot = rowPart(l.row, "dot");
        QLabel* name = rowPart(l.row, "name");
        QLabel* value = rowPart(l.row, "value");
        ASSERT_TRUE(dot && name && value);
        EXPECT_EQ(value->text(), l.value);
        EXPECT_EQ(name->text(), QString::fromLatin1(l.row) + QStringLiteral(": "));
        // A round dot: its colour at the middle, the panel's ground at a corner.
        EXPECT_EQ(pixelOf(dot, dot->rect().center()), l.dot);
        EXPECT_NE(pixelOf(dot, QPoint(0, 0)), l.dot);
        // The texts' darkest ink: black for a position, a mid grey for the invitation, and
        // never the dot's colour.
        for (QLabel* text : {name, value}) {
            // Starts at the sum for pure white, so the first darker pixel replaces it. Antialiased
            // edges are lighter than the ink, so the darkest pixel is the nearest to the colour
            // the text is drawn in.
            int darkest = 255 * 3;
            QColor ink;
            for (int y = 0; y < text->height(); ++y)
                for (int x = 0; x < text->width(); ++x) {
                    const QColor p = pixelOf(text, QPoint(x, y));
                    if (p.red() + p.green() + p.blue() < darkest) {
                        darkest = p.red() + p.green() + p.blue();
                        ink = p;
                    }
                }
            // Black and grey have nearly equal red and blue. In the red dot they differ by 190 and
            // in the blue one by 210, so a text drawn in a dot's colour fails clearly.
            EXPECT_LT(std::abs(ink.red() - ink.blue()), 24) << ink.name().toStdString();
            // The sums compare with an average channel of 60 and of 80. The name is black in both
            // rows; only the invitation may be lighter, and the gap between the limits keeps the
            // two from being confused.
            if (text == name || l.boldBlack)
                EXPECT_LT(darkest, 3 * 60) << ink.name().toStdString();
            else
                EXPECT_GT(darkest, 3 * 80) << ink.name().toStdString();
        }
        // A style sheet's font is applied when the widget is polished, so this comes before the
        // font is read.
        value->ensurePolished();
        EXPECT_EQ(value->font().bold(), l.boldBlack);
    }
}

// Qt counts 120 units of wheel angle as one step, so the steps are multiplied by it. sendEvent
// delivers at once, and the effect can be checked right after the call.
void wheel(QWidget* w, QPoint at, int steps) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// The move event is made by hand so that it states the left button as held; a move without it
// would count as hovering and not as a drag.
void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

TEST_F(WizardScreenTest, ShootingAndReviewTargetsDragAndZoomTheMarkingTargetStaysPut) {
    auto* screen = new CalibrationWizardScreen(EventType::airRifle10m, *t->link, true);
    // The screen has no parent here, so this pointer owns it. Each view is made inside the loop
    // and destroyed there, before the wizard it refers to.
    std::unique_ptr<QWidget> owner(screen);
    using Mode = CalibrationTargetView::Mode;
    for (Mode mode : {Mode::shooting, Mode::review, Mode::marking}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CalibrationTargetView view(screen->wizard(), mode);
        view.resize(400, 400);
        view.show();
        test::drainEvents();
        // The picture before any gesture serves twice: to show that the view changed, and that the
        // double click brings back exactly the same pixels.
        const QImage before = view.grab().toImage();
        const QPoint centre(200, 200);  // the square fills the view

        wheel(&view, centre, 4);  // four steps: twice the size
        drag(&view, centre, centre + QPoint(60, -30));
        const QImage moved = view.grab().toImage();
        // Comparing the picture as well as the transform also catches a view that keeps an
        // identity transform but still draws itself moved.
        if (mode == Mode::marking) {
            EXPECT_TRUE(view.panZoom().isIdentity());
            EXPECT_EQ(moved, before);
            continue;
        }
        EXPECT_NEAR(view.panZoom().scale(), 2.0, 1e-9);
        // Doubling the size about (200, 200) takes an offset of 200 - 2 * 200 = -200, which keeps
        // that point in place. The drag then adds 60 and -30, so the offset ends at (-140, -230).
        EXPECT_NEAR(view.panZoom().offset().x(), -200 + 60, 1e-9);
        EXPECT_NEAR(view.panZoom().offset().y(), -200 - 30, 1e-9);
        EXPECT_NE(moved, before);
        // The drawn centre follows the drag: the white centre dot of the face lies there now.
        const QRgb dot = moved.pixel(centre + QPoint(60, -30));
        EXPECT_EQ(dot, before.pixel(centre));
        EXPECT_TRUE(screen->wizard().shotPairs().empty() ||
                    !screen->wizard().shotPairs()[0].isMarked())
            << "dragging marks nothing";

        // A double click undoes both the zoom and the shift.
        QTest::mouseDClick(&view, Qt::LeftButton, {}, centre);
        EXPECT_TRUE(view.panZoom().isIdentity());
        EXPECT_EQ(view.grab().toImage(), before);
    }
}

class ConsoleScreenTest : public ::testing::Test {
protected:
    ConsoleInputs inputs(bool connected = true) {
        ConsoleInputs in;
        in.connected = connected;
        in.initialLines = {R"(>> SHOT JSON: {"x":1,"y":2,"shot":1})",
                           ">> SHOT DETECTED: Score=9.5 distance=3.00",
                           R"(>> SENT JSON: {"LED_BRIGHT":50})", "Player loaded"};
        // Keeps the screen's listener, so a test can push a line into the console by calling
        // feed(). It is empty until a screen has been made, and a second screen would replace it.
        // No signal is behind it, hence the empty connection.
        in.subscribe = [this](QObject*, std::function<void(const std::string&)> f) {
            feed = f;
            return QMetaObject::Connection();
        };
        // The prefix records which way a command took: "map" for parsed JSON, "text" for a string
        // passed on as it is. Both report success.
        in.sendMap = [this](const Json& m) {
            sent.push_back("map " + json::dump(m));
            return true;
        };
        in.sendText = [this](const std::string& t) {
            sent.push_back("text " + t);
            return true;
        };
        in.addMessage = [this](const std::string& l) { logged.push_back(l); };
        in.checkAdminPassword = [](const std::string& e) { return e == "vault846"; };
        in.eventType = EventType::airRifle10m;
        return in;
    }
    std::function<void(const std::string&)> feed;
    std::vector<std::string> sent, logged;
};

TEST_F(ConsoleScreenTest, GridLogViewAndCommandField) {
    QWidget window;
    window.resize(1000, 700);
    auto* screen = new CommandConsoleScreen(inputs(), &window);
    screen->resize(window.size());
    window.show();
    EXPECT_TRUE(screen->shotView()->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("shotCount"))->text(),
              QStringLiteral("1 shots"));
    // This shot arrives through the listener and not with the starting lines, so the list and the
    // counter must both grow while the screen is open.
    feed(R"(>> SHOT JSON: {"x":0,"y":0,"miss":1})");
    EXPECT_EQ(screen->shotView()->model()->rowCount(), 2);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("shotCount"))->text(),
              QStringLiteral("2 shots"));
    EXPECT_FALSE(screen->shotView()->grab().isNull());

    CLICK(screen, "Console");
    EXPECT_TRUE(screen->logView()->isVisible());
    EXPECT_TRUE(screen->filterField()->isVisible());
    // Shots only: the two shot JSON lines and the score line.
    EXPECT_EQ(screen->logView()->model()->rowCount(), 3);
    // The text filter works on top of the shots-only one: of the three lines left, only the shot
    // fed in above contains the word.
    screen->filterField()->setText(QStringLiteral("miss"));
    ASSERT_EQ(screen->logView()->model()->rowCount(), 1);
    // The shot JSON shows as a block: its prefix over the indented JSON, one text line each.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 0);
    const QModelIndex row = screen->logView()->model()->index(0, 0);
    // The JSON has three keys, so its indented form takes five lines with the braces, and the
    // prefix makes six. Requiring more than five line heights shows that the prefix has a line of
    // its own.
    const int lineHeight = QFontMetrics(AppFonts::mono(12)).height();
    EXPECT_GT(screen->logView()->itemDelegate()->sizeHint(option, row).height(), 5 * lineHeight);
    EXPECT_FALSE(screen->logView()->grab().isNull());

    // An array is valid JSON but not a command object. It is refused with a message, and the text
    // stays in the field so that it can be corrected.
    screen->commandField()->setText(QStringLiteral("[1]"));
    screen->sendCommand();
    EXPECT_TRUE(
        TransientMessage::shownIn(screen)->text().startsWith(QStringLiteral("Invalid JSON: ")));
    EXPECT_EQ(screen->commandField()->text(), QStringLiteral("[1]"));
    screen->commandField()->setText(QStringLiteral(R"({"TEST":1})"));
    screen->sendCommand();
    EXPECT_TRUE(screen->commandField()->text().isEmpty());
    // Only the second entry is in the record, so the refused one never reached the sending
    // function.
    EXPECT_EQ(sent, (std::vector<std::string>{R"(map {"TEST":1})"}));
}

TEST_F(ConsoleScreenTest, ALineWiderThanTheLogViewWrapsAndShowsInFull) {
    QWidget window;
    window.resize(700, 600);
    auto in = inputs();
    QString longLine = QStringLiteral(">> ERROR: ");
    for (int i = 0; i < 40; ++i)
        longLine += QStringLiteral("word%1 ").arg(i);
    longLine += QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"
                               "0123456789ABCDEF0123456789ABCDEFEND");  // no place to break
    in.initialLines = {"short line", longLine.toStdString(), "after"};
    auto* screen = new CommandConsoleScreen(in, &window);
    screen->resize(window.size());
    window.show();
    CLICK(screen, "Console");
    // None of these three lines is a shot, so the filter that the log starts with has to be
    // switched off before they show.
    CLICK(screen, "Shots Only");
    test::drainEvents();
    QListView* view = screen->logView();
    ASSERT_EQ(view->model()->rowCount(), 3);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

    const QFontMetrics fm(AppFonts::mono(12));
    const int width = view->viewport()->width();
    // The fewest lines the text can take at this width: a text of 1700 px in a view of 600 px
    // needs 1700 / 600 + 1 = 3. Breaking at words can only add to that. The check below makes sure
    // the line is long enough to test wrapping at all.
    const int lines = fm.horizontalAdvance(longLine) / width + 1;
    ASSERT_GE(lines, 3);
    const QRect shortRow = view->visualRect(view->model()->index(0, 0));
    const QRect longRow = view->visualRect(view->model()->index(1, 0));
    // Less than two line heights means that the short line takes a single line, so rows are sized
    // one by one and not all like the tallest.
    EXPECT_LT(shortRow.height(), 2 * fm.lineSpacing());
    EXPECT_GE(longRow.height(), lines * fm.lineSpacing());
    EXPECT_LE(longRow.right(), width);
    // The bottom of a QRect is its last pixel row, so the next row starts one further down, with
    // neither gap nor overlap.
    EXPECT_EQ(view->visualRect(view->model()->index(2, 0)).top(), longRow.bottom() + 1)
        << "the next line starts below the wrapped one";

    // Red ink on every line band of the row, none past the view's right edge.
    const QImage picture = view->viewport()->grab().toImage();
    // The error line is drawn in red. Asking for red well above the other channels ignores the
    // background and grey or white pixels.
    auto reddish = [](QColor p) { return p.red() > p.green() + 60 && p.red() > p.blue() + 60; };
    std::vector<bool> inked;
    // Walks down the row one text line at a time and notes whether each band holds any red. A band
    // that does not fit whole into the row is left out.
    for (int top = longRow.top(); top + fm.height() <= longRow.bottom() + 1;
         top += fm.lineSpacing()) {
        bool ink = false;
        for (int y = top; y < top + fm.height() && !ink; ++y)
            for (int x = 0; x < picture.width() && !ink; ++x)
                ink = reddish(picture.pixelColor(x, y));
        inked.push_back(ink);
    }
    EXPECT_GE(inked.size(), static_cast<std::size_t>(lines));
    // A blank band would mean that the row was given its height but the wrapped text was not drawn
    // there.
    EXPECT_TRUE(std::all_of(inked.begin(), inked.end(), [](bool b) { return b; }));

    // A narrower window wraps the line onto more lines.
    window.resize(500, 600);
    screen->resize(window.size());
    test::drainEvents();
    EXPECT_GT(view->visualRect(view->model()->index(1, 0)).height(), longRow.height());
    EXPECT_LE(view->visualRect(view->model()->index(1, 0)).right(), view->viewport()->width());
}

// A formatted JSON block wraps at the view's width like a plain line, and its JSON is text the
// reader can select and copy: plain text in the shipped fixed-width face, never markup.
TEST_F(ConsoleScreenTest, AJsonBlockWrapsInTheViewAndItsTextIsSelectable) {
    QWidget window;
    window.resize(700, 600);
    auto in = inputs();
    // A run of letters without a space can only be folded in the middle, which is the hardest case
    // for wrapping.
    const std::string raw(150, 'A');  // no place to break
    const std::string longShot =
        R"(>> SHOT JSON: {"x":1,"y":2,"shot":1,"note":"<b>bold</b>","raw":")" + raw + R"("})";
    in.initialLines = {longShot};
    // Adds shots 2 to 39, which with the long one makes 39 rows. They also make the log taller
    // than the view, which the scrolling below needs.
    for (int i = 2; i < 40; ++i)
        in.initialLines.push_back(R"(>> SHOT JSON: {"x":1,"y":2,"shot":)" + std::to_string(i) +
                                  "}");
    auto* screen = new CommandConsoleScreen(in, &window);
    screen->resize(window.size());
    window.show();
    CLICK(screen, "Console");
    test::drainEvents();
    ConsoleLogView* view = screen->logView();
    ASSERT_EQ(view->model()->rowCount(), 39);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

    // The block's text is a widget that the view supplies for a row on show, and null for a row
    // without one.
    QPlainTextEdit* text = view->jsonText(0);
    ASSERT_TRUE(text && text->isVisible());
    const QString json = text->toPlainText();
    EXPECT_TRUE(json.startsWith(QStringLiteral("{\n  \""))) << json.toStdString();
    EXPECT_TRUE(json.contains(QStringLiteral("\"<b>bold</b>\""))) << "shown as it stands";
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(text->font().family(), AppFonts::monoFamily());

    // Inside its row and the view, the long value folded onto further lines and every line
    // shown: the field has nothing left to scroll to.
    const int width = view->viewport()->width();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    EXPECT_TRUE(row.contains(text->geometry())) << text->geometry().bottom() << " " << row.bottom();
    EXPECT_LE(text->geometry().right(), width);
    const QFontMetrics fm(AppFonts::mono(12));
    // Guards the test itself: if the field were wider than the 150 letters, nothing would have to
    // fold.
    ASSERT_GT(fm.horizontalAdvance(QString::fromStdString(raw)), text->width());
    // Five keys and two braces make seven lines. The long value must fold at least once, so the
    // field has to be at least eight lines high.
    const int paragraphs = static_cast<int>(json.count(QLatin1Char('\n'))) + 1;
    EXPECT_GE(text->height(), (paragraphs + 1) * fm.height());
    // A scroll range of zero means that the whole text fits. Otherwise the last lines would be
    // hidden inside the field.
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(text->horizontalScrollBar()->maximum(), 2) << "no more than a glyph's overhang";
    // ... and drawn: the block's ink reaches the lines below the first JSON lines.
    const QImage picture = text->grab().toImage();
    // The corner pixel gives the ground colour, and a pixel that differs from it counts as ink.
    auto inkedRow = [&](int y) {
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) != picture.pixelColor(0, 0))
                return true;
        return false;
    };
    int lastInk = 0;
    for (int y = 0; y < picture.height(); ++y)
        if (inkedRow(y))
            lastInk = y;
    // With seven lines the lowest ink must lie below the height of six, so the text was drawn to
    // its end and the height is not just empty space.
    EXPECT_GT(lastInk, (paragraphs - 1) * fm.lineSpacing());

    // A drag over it selects its text.
    QTest::mousePress(text->viewport(), Qt::LeftButton, {}, QPoint(1, fm.height() / 2));
    // The drag runs from the first line to the far corner, so the folded letters are inside the
    // selection.
    QTest::mouseMove(text->viewport(), QPoint(text->width() - 2, text->height() - 2));
    QTest::mouseRelease(text->viewport(), Qt::LeftButton, {},
                        QPoint(text->width() - 2, text->height() - 2));
    EXPECT_TRUE(text->textCursor().hasSelection());
    EXPECT_TRUE(text->textCursor().selectedText().contains(QStringLiteral("AAAAAAAA")));
    EXPECT_EQ(json, text->toPlainText()) << "selecting changes nothing";

    // The wheel over the block still scrolls the log.
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    // The text field lies over the log and receives the wheel first. It has nothing to scroll
    // itself, so the turn must reach the log behind it.
    test::turnWheel(text->viewport(), QPoint(5, 5), -120);
    EXPECT_GT(bar->value(), 0);

    // Scrolled to the end the first block's field is given back, the blocks shown have theirs.
    bar->setValue(bar->maximum());
    // The fields are given out and taken back as events are handled after the scroll, so these
    // must run before the rows are asked.
    test::drainEvents();
    EXPECT_EQ(view->jsonText(0), nullptr);
    const int last = view->model()->rowCount() - 1;
    ASSERT_TRUE(view->jsonText(last));
    EXPECT_TRUE(view->jsonText(last)->toPlainText().contains(QStringLiteral("\"shot\": 39")));
}

TEST_F(ConsoleScreenTest, TheToggleOfTheShownViewIsHighlighted) {
    // On the program's dark page, where Qt's own checked shade is a step from its unchecked one.
    QWidget window;
    applyAppTheme(&window, 14);
    window.resize(1000, 700);
    auto* screen = new CommandConsoleScreen(inputs(), &window);
    screen->resize(window.size());
    window.show();
    test::drainEvents();
    auto* grid = screen->findChild<QPushButton*>(QStringLiteral("Grid"));
    auto* console = screen->findChild<QPushButton*>(QStringLiteral("Console"));
    ASSERT_TRUE(grid && console);
    // The fill inside a toggle's top edge, above its text.
    auto fill = [&window](QPushButton* b) {
        // Takes a new picture on each call, because the highlight moves between the calls. Two
        // pixels below the edge lies above the text, so a letter cannot be mistaken for the fill.
        return window.grab().toImage().pixelColor(b->mapTo(&window, QPoint(b->width() / 2, 2)));
    };
    // Adds up the differences of the three channels, from 0 for equal colours to 765 for black
    // against white.
    auto apart = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue());
    };
    // The grid is the view shown at first, so its toggle gives the highlighted colour and the
    // other the plain one. After the click the two must have changed places, within 12 levels.
    const QColor on = fill(grid);
    const QColor off = fill(console);
    EXPECT_GT(apart(on, off), 120) << on.name().toStdString() << " " << off.name().toStdString();

    CLICK(screen, "Console");
    EXPECT_LT(apart(fill(console), on), 12);
    EXPECT_LT(apart(fill(grid), off), 12);
}

TEST_F(ConsoleScreenTest, TheLogGlidesToItsEndOnlyWithAutoScrollInTheLogView) {
    QWidget window;
    window.resize(800, 600);
    auto in = inputs();
    // Two hundred more shots make the log much taller than the window, so that there is a distance
    // to glide over.
    for (int i = 0; i < 200; ++i)
        in.initialLines.push_back(R"(>> SHOT JSON: {"x":1,"y":2,"shot":)" + std::to_string(i) +
                                  "}");
    auto* screen = new CommandConsoleScreen(in, &window);
    screen->resize(window.size());
    window.show();
    test::drainEvents();
    EXPECT_FALSE(screen->scrollAnimation()) << "no scrolling in the grid view";

    CLICK(screen, "Console");
    test::drainEvents();
    QScrollBar* bar = screen->logView()->verticalScrollBar();
    // Starts from the top, so the halfway check below measures the whole distance.
    bar->setValue(0);
    feed(R"(>> SHOT JSON: {"x":3,"y":4,"shot":201})");
    test::drainEvents();
    QPropertyAnimation* glide = screen->scrollAnimation();
    ASSERT_TRUE(glide);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(glide->duration(), 300);
    EXPECT_EQ(glide->endValue().toInt(), bar->maximum());
    // The animation's time is set by hand, so the test neither waits nor depends on the machine's
    // speed.
    glide->setCurrentTime(150);  // halfway in time, past halfway in distance: easing out
    EXPECT_GT(bar->value(), bar->maximum() / 2);
    EXPECT_LT(bar->value(), bar->maximum());
    glide->setCurrentTime(300);
    EXPECT_EQ(bar->value(), bar->maximum());

    // At the end already: the next row, laid out after the glide began, is still reached.
    const int oldEnd = bar->maximum();
    feed(R"(>> SHOT JSON: {"x":4,"y":4,"shot":202})");
    test::drainEvents();
    // The row's height is known only once it has been laid out. A glide that kept the end it was
    // first given would stop at oldEnd, one row short.
    ASSERT_GT(bar->maximum(), oldEnd);
    glide->setCurrentTime(300);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Auto-scroll off: a new line leaves the list where the reader put it.
    QAction* autoScroll = nullptr;
    // The entry is found by the data attached to it and not by its caption, so a change of wording
    // does not break the test.
    for (QAction* a : screen->settingsMenu()->actions())
        if (a->data().toString() == QLatin1String("toggle_autoscroll"))
            autoScroll = a;
    ASSERT_TRUE(autoScroll);
    autoScroll->trigger();
    // Neither the top nor the end, so a jump in either direction would show.
    bar->setValue(10);
    feed(R"(>> SHOT JSON: {"x":5,"y":6,"shot":203})");
    test::drainEvents();
    EXPECT_NE(glide->state(), QAbstractAnimation::Running);
    EXPECT_EQ(bar->value(), 10);
}

TEST_F(ConsoleScreenTest, TheWheelOverTheAdminPanelsNameListScrollsThePanel) {
    QWidget window;
    // The window is low on purpose: the panel must not fit, or there would be nothing for the
    // wheel to scroll.
    window.resize(1000, 420);
    auto* screen = new CommandConsoleScreen(inputs(), &window);
    screen->resize(window.size());
    window.show();
    screen->showAdminPanel();
    test::drainEvents();
    ASSERT_TRUE(screen->adminPanel());
    const test::WheelCheck check = test::wheelOverChoicesScrollsThePage(screen->adminPanel());
    // Without this count the test would pass if the check had found no list at all.
    EXPECT_EQ(check.controls, 1);
    for (const QString& fault : check.faults)
        ADD_FAILURE() << fault.toStdString();
}

TEST_F(ConsoleScreenTest, AdminPasswordFactoryResetQuestionAndWizardInPracticeOnly) {
    QWidget window;
    window.resize(1000, 800);
    auto in = inputs();
    // Any mode but practice must refuse the calibration wizard; the last step of this test depends
    // on it.
    in.matchMode = MatchMode::finals;
    auto* screen = new CommandConsoleScreen(in, &window);
    screen->resize(window.size());
    window.show();

    screen->showAdminPasswordDialog();
    auto* field = visibleLine(window, "adminPassword");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    field->setText(QStringLiteral("vault847"));
    CLICK(screen, "Login");
    test::drainEvents();
    EXPECT_EQ(TransientMessage::shownIn(screen)->text(), QStringLiteral("Incorrect password"));
    EXPECT_FALSE(screen->adminPanel());

    screen->showAdminPasswordDialog();
    // Looked up again, since the field of the closed dialog may still exist. The new one must be
    // empty, so a failed entry is not kept.
    field = visibleLine(window, "adminPassword");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty());
    field->setText(QStringLiteral("vault846"));
    // Return confirms in this dialog, while the first attempt used the button; both ways are
    // covered.
    QTest::keyClick(field, Qt::Key_Return);
    test::drainEvents();
    ASSERT_TRUE(screen->adminPanel());

    CLICK(screen, "Factory Reset");
    test::drainEvents();
    // The first click may only open the question. The command goes out with the second button, and
    // exactly once.
    EXPECT_TRUE(sent.empty()) << "a factory reset is asked about first";
    ASSERT_TRUE(findButton(screen, QStringLiteral("Yes, Factory Reset")));
    CLICK(screen, "Yes, Factory Reset");
    EXPECT_EQ(sent, (std::vector<std::string>{R"(text {"FACTORY_RESET":1})"}));

    sent.clear();
    screen->showAdminPanel();
    test::drainEvents();
    CLICK(screen, "Paper Test");
    EXPECT_EQ(sent, (std::vector<std::string>{R"(text {"TEST":6})"}));

    screen->showAdminPanel();
    test::drainEvents();
    QLineEdit* angle = nullptr;
    for (auto* f : window.findChildren<QLineEdit*>(QStringLiteral("angle")))
        if (f->isVisible())
            angle = f;
    ASSERT_TRUE(angle);
    // Pasted unchecked into the command, this text would close the ANGLE value and add a second
    // key: {"ANGLE":1,"FACTORY_RESET":1}. It must be refused as not being a number.
    angle->setText(QStringLiteral(R"(1,"FACTORY_RESET":1)"));
    CLICK(screen, "Set Angle");
    // The one entry is still the paper test from above, so nothing was sent for the angle. The
    // refusal is written to the log, and the field keeps its text for correction.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(logged, (std::vector<std::string>{"Error sending command: ANGLE must be a number"}));
    EXPECT_FALSE(angle->text().isEmpty());

    CLICK(screen, "Calibrate Target");
    test::drainEvents();
    EXPECT_EQ(TransientMessage::shownIn(screen)->text(),
              QStringLiteral("Calibration is only available in Practice mode"));
    EXPECT_FALSE(screen->wizardScreen());
}

// A left-button mouse event on `w` at the point `y` pixels down the sheet, in its middle.
void dragEvent(DraggableSheet* sheet, QWidget* w, QEvent::Type type, double y) {
    const QPointF at = w->mapFrom(sheet, QPointF(sheet->width() / 2.0, y));
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Drags the sheet's grab handle by `dy` pixels (upwards when negative) and lets go.
void dragHandle(DraggableSheet* sheet, double dy) {
    const double y = sheet->handle()->mapTo(sheet, sheet->handle()->rect().center()).y();
    dragEvent(sheet, sheet->handle(), QEvent::MouseButtonPress, y);
    dragEvent(sheet, sheet->handle(), QEvent::MouseMove, y + dy / 2);
    dragEvent(sheet, sheet->handle(), QEvent::MouseMove, y + dy);
    dragEvent(sheet, sheet->handle(), QEvent::MouseButtonRelease, y + dy);
    test::drainEvents();
}

TEST_F(ConsoleScreenTest, TheAdminPanelOpensAtItsHeightAndDragsWithinItsBounds) {
    struct Case {
        QSize window;
        double initial, minimum;
    };
    // A wide window opens the panel at 0.8 of its height with 0.6 as the least, a tall one at 0.7
    // with 0.5.
    for (const Case& c : {Case{{1000, 700}, 0.8, 0.6}, Case{{600, 900}, 0.7, 0.5}}) {
        SCOPED_TRACE(c.window.width() > c.window.height() ? "landscape" : "portrait");
        QWidget window;
        window.resize(c.window);
        auto* screen = new CommandConsoleScreen(inputs(), &window);
        screen->resize(window.size());
        window.show();
        screen->showAdminPanel();
        test::drainEvents();
        DraggableSheet* sheet = screen->adminPanel();
        ASSERT_TRUE(sheet);
        const double h = sheet->height();
        // The sheet itself covers the whole window and only the panel inside it changes its
        // height, so shares are measured against the sheet.
        ASSERT_EQ(h, c.window.height());
        // Measures what is really on the screen, so that the stored fraction and the layout are
        // checked against each other.
        auto shownShare = [sheet, h] { return sheet->panel()->height() / h; };
        EXPECT_DOUBLE_EQ(sheet->fraction(), c.initial);
        EXPECT_NEAR(shownShare(), c.initial, 0.01);
        EXPECT_DOUBLE_EQ(sheet->extent().minimum, c.minimum);

        dragHandle(sheet, -h);  // far past the top: it stops at its largest height
        EXPECT_DOUBLE_EQ(sheet->fraction(), 0.95);
        EXPECT_NEAR(shownShare(), 0.95, 0.01);
        // In the window 700 px high this is 0.2 * 700 = 140 px downwards, from 0.95 to 0.75.
        dragHandle(sheet, (0.95 - 0.75) * h);  // anywhere in between stays where it is let go
        EXPECT_NEAR(sheet->fraction(), 0.75, 0.01);
        EXPECT_NEAR(shownShare(), 0.75, 0.01);
        // A little below its smallest height it springs back to it...
        dragHandle(sheet, (0.75 - c.minimum + 0.05) * h);
        EXPECT_DOUBLE_EQ(sheet->fraction(), c.minimum);
        EXPECT_NEAR(shownShare(), c.minimum, 0.01);
        EXPECT_TRUE(sheet->isVisible());
        // ...pulled well down it goes.
        QSignalSpy closed(sheet, &ModalOverlay::closed);
        // This pull would leave only a tenth of the height in both cases, far under the minimum,
        // and the panel closes once.
        dragHandle(sheet, (c.minimum - 0.1) * h);
        EXPECT_EQ(closed.count(), 1);
    }
}

// What a button draws: the icon face's glyph of `glyph`, which the face really holds.
void expectIconGlyph(QToolButton* b, char16_t glyph) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), QString(QChar(glyph)));
    EXPECT_EQ(b->font().family(), AppFonts::iconFamily());
    // Qt quietly takes a missing character from another font, so the family name alone would not
    // prove that the icon face has the glyph.
    EXPECT_TRUE(QFontMetrics(b->font()).inFont(QChar(glyph)));
    // The button shows no word, so its tooltip is the only text that tells what it does.
    EXPECT_FALSE(b->toolTip().isEmpty());
}

TEST_F(ConsoleScreenTest, TheAdminPanelsIconsAreTheIconFacesAndTheSendIconsSend) {
    QWidget window;
    window.resize(1000, 700);
    auto* screen = new CommandConsoleScreen(inputs(), &window);
    screen->resize(window.size());
    window.show();
    screen->showAdminPanel();
    test::drainEvents();
    ASSERT_TRUE(screen->adminPanel());
    QWidget* panel = screen->adminPanel()->content();
    expectIconGlyph(panel->findChild<QToolButton*>(QStringLiteral("adminClose")),
                    MaterialIcons::kClose);
    // Every offset has its own send button, named after its key with "_send" added; NORTH_X gives
    // NORTH_X_send.
    for (const auto key : console_admin::kOffsetKeys)
        expectIconGlyph(
            panel->findChild<QToolButton*>(QString::fromLatin1(key.data(), key.size()) + "_send"),
            MaterialIcons::kSend);

    // The glyph shows: white ink on the button's blue.
    auto* send = panel->findChild<QToolButton*>(QStringLiteral("NORTH_X_send"));
    const QImage picture = send->grab().toImage();
    int ink = 0, blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor p = picture.pixelColor(x, y);
            // Each condition adds 1 when it holds. A button without its glyph would have hardly
            // any white, and one with lost styling too little blue.
            ink += p.red() > 240 && p.green() > 240 && p.blue() > 240;
            blue += p.blue() > 200 && p.red() < 60;
        }
    EXPECT_GT(ink, 20);
    EXPECT_GT(blue, picture.width() * picture.height() / 3);

    // Empty, it sends nothing; filled, the key with the text as typed, and the field keeps it.
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("NORTH_X"));
    send->click();
    EXPECT_TRUE(sent.empty());
    field->setText(QStringLiteral("1.5"));
    send->click();
    // The number goes out as it was typed, over the text path and not as parsed JSON.
    EXPECT_EQ(sent, (std::vector<std::string>{R"(text {"NORTH_X":1.5})"}));
    EXPECT_EQ(field->text(), QStringLiteral("1.5"));

    QSignalSpy closed(screen->adminPanel(), &ModalOverlay::closed);
    panel->findChild<QToolButton*>(QStringLiteral("adminClose"))->click();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ConsoleScreenTest, TheAdminPanelWearsTheThemeAndFollowsASwitch) {
    test::TempFolder dir;
    ThemeService theme(QString::fromStdString(dir.path("theme.ini")));
    ThemeService::setInstance(&theme);
    // Takes the theme service out again even when an ASSERT ends the test early. It is declared
    // after the service and before the window, so at the end the window goes first, then the
    // registration, then the service itself.
    struct Reset {
        ~Reset() { ThemeService::setInstance(nullptr); }
    } reset;
    QWidget window;
    applyAppTheme(&window, 14);
    window.resize(1000, 700);
    auto* screen = new CommandConsoleScreen(inputs(), &window);
    screen->resize(window.size());
    window.show();
    test::useTheme(theme, true);
    screen->showAdminPanel();
    test::drainEvents();
    ASSERT_TRUE(screen->adminPanel());
    // The panel stays open through all three rounds, so both switches, dark to light and back,
    // must recolour widgets that already exist.
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::useTheme(theme, dark);
        const QColor surface = QColor::fromRgba(
            (dark ? HomeScreenThemeColors::dark() : HomeScreenThemeColors::light()).surface);
        const QImage shown = window.grab().toImage();
        DraggableSheet* sheet = screen->adminPanel();
        // The sheet's fill beside its grab handle and beside its title.
        EXPECT_EQ(shown.pixelColor(sheet->panel()->mapTo(&window, QPoint(4, 4))), surface);
        QLabel* title = nullptr;
        for (auto* l : sheet->content()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Admin Panel"))
                title = l;
        ASSERT_TRUE(title);
        // The last pixel of the title's top line lies clear of the letters, so it shows the ground
        // the title stands on.
        EXPECT_EQ(shown.pixelColor(title->mapTo(&window, QPoint(title->width() - 1, 1))), surface);
        // The title's ink stands out from it.
        double best = 1;
        const QRect r(title->mapTo(&window, QPoint(0, 0)), title->size());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                best = std::max(best, contrastRatio(shown.pixel(x, y), surface.rgba()));
        EXPECT_GT(best, 7.0);
        // So do the section titles, all drawn alike.
        std::vector<QLabel*> sections;
        for (auto* l : sheet->content()->findChildren<QLabel*>())
            if (l->property("adminRole").toString() == QLatin1String("section"))
                sections.push_back(l);
        // Fixes the number of titles found by their property, so that the comparison below cannot
        // pass on an empty or shortened list.
        ASSERT_EQ(sections.size(), 4u);
        for (QLabel* l : sections) {
            EXPECT_EQ(l->font(), sections.front()->font()) << l->text().toStdString();
            EXPECT_EQ(l->palette().color(QPalette::WindowText),
                      sections.front()->palette().color(QPalette::WindowText));
            EXPECT_GT(
                contrastRatio(l->palette().color(QPalette::WindowText).rgba(), surface.rgba()),
                4.5);
        }
    }
}

TEST(ConsoleAccessDialog, ThePasswordFieldIsSevenTenthsOfTheWindowWide) {
    QWidget window;
    window.resize(1024, 768);
    window.show();
    test::TempFolder dir;
    test::RecordedLink link;
    // No hooks are given, since this test only measures the dialog and never submits an entry.
    ConsoleGate gate(*link.link,
                     SettingsService(QString::fromStdString(dir.path("p.ini")), nullptr), {});
    showCommandConsolePasswordDialog(&window, gate);
    for (QSize size : {QSize(1024, 768), QSize(1920, 1080), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);  // also while the dialog is open
        test::drainEvents();
        QLineEdit* field = visibleLine(window, "consolePassword");
        ASSERT_TRUE(field);
        // For the three windows this is 716.8, 1344 and 560 px. Widths are whole pixels, hence the
        // tolerance of one.
        EXPECT_NEAR(field->width(), 0.7 * size.width(), 1.0);
        // All of it on the dialog's panel, which is on the window.
        const QRect onWindow(field->mapTo(&window, QPoint(0, 0)), field->size());
        EXPECT_TRUE(window.rect().contains(onWindow));
        QWidget* panel = field->parentWidget();
        EXPECT_TRUE(panel->rect().contains(field->geometry()));
        EXPECT_LE(panel->width(), field->width() + 40) << "the dialog hugs its field";
    }
}

TEST(ConsoleAccessDialog, WrongThenRightPassword) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    test::TempFolder dir;
    test::RecordedLink link;
    int opened = 0;
    ConsoleGateHooks hooks;
    // The gate reports its outcome only through these hooks: the counter shows how often the
    // console was opened, and the message goes to the same window that the test reads it from.
    hooks.openConsole = [&] { ++opened; };
    hooks.showMessage = [&](const std::string& text, bool error) {
        showTransientMessage(&window, QString::fromStdString(text), error);
    };
    ConsoleGate gate(*link.link,
                     SettingsService(QString::fromStdString(dir.path("p.ini")), nullptr), hooks);
    // The first entry differs from the second only by a trailing space, so it must be compared as
    // typed, without trimming. Each round opens a new dialog with an empty field.
    for (const char* entry : {"TW583 ", "TW583"}) {
        showCommandConsolePasswordDialog(&window, gate);
        QLineEdit* field = visibleLine(window, "consolePassword");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(field->hasFocus());
        EXPECT_TRUE(field->text().isEmpty());
        field->setText(QString::fromLatin1(entry));
        QTest::keyClick(field, Qt::Key_Return);  // Enter does nothing
        // The dialog must still be open after Return; if the key had submitted, the click below
        // would find no button.
        ASSERT_TRUE(visibleLine(window, "consolePassword"));
        CLICK(&window, "Access");
        test::drainEvents();
        // The dialog closes after either answer, so a wrong entry cannot be corrected in place and
        // the dialog has to be opened again.
        EXPECT_FALSE(visibleLine(window, "consolePassword"));
    }
    EXPECT_EQ(opened, 1);
    // This message stems from the first attempt. The accepted one put no other in its place.
    EXPECT_EQ(TransientMessage::shownIn(&window)->text(), QStringLiteral("Incorrect password"));
}

}  // namespace
}  // namespace korvex
