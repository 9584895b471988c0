/*
 * Checks the gate that holds a user at the safety guidelines until they are read and accepted,
 * first as bare decisions and then through the real screen. Scrolling far enough opens the box,
 * ticking the box opens the continue button, and continuing stores the acceptance. The steps work
 * only in that order, and the gate remembers that it was opened. The screen tests drive the same
 * path with a scroll bar and mouse clicks, and count the stores and the continued signals.
 */
#include "core/safety/safety_guidelines.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "ui/screens/safety_guidelines_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace korvex {
namespace {

// ---- the gate's decisions -------------------------------------------------------------------

struct ScrollCase {
    // The extent is the furthest the text can be scrolled, like a scroll bar's maximum, and not
    // the height of the text. It is 0 when everything fits.
    double position, extent;
    bool opens;
};

class SafetyGateScroll : public ::testing::TestWithParam<ScrollCase> {};

// Each row needs a gate of its own: once opened, a gate stays open, and a shared one would let an
// earlier row decide a later one.
TEST_P(SafetyGateScroll, OpensTheBoxFromNinetyPercentOfTheExtent) {
    const ScrollCase c = GetParam();
    SafetyGate gate({});
    EXPECT_EQ(gate.onScrollMetrics(c.position, c.extent), c.opens);
    EXPECT_EQ(gate.canTick(), c.opens) << c.position << " of " << c.extent;
}

// The edge itself counts: 900 of 1000 opens, 899.9 does not. With an extent of 0 there is nothing
// to scroll, so the gate opens at once. A NaN position must leave it closed; comparisons with NaN
// are false, so a condition turned round to "not below 90 %" would open it.
INSTANTIATE_TEST_SUITE_P(
    Positions, SafetyGateScroll,
    ::testing::Values(ScrollCase{0, 1000, false}, ScrollCase{890, 1000, false},     // 89 %
                      ScrollCase{899.9, 1000, false}, ScrollCase{900, 1000, true},  // 90 %
                      ScrollCase{1000, 1000, true}, ScrollCase{0, 0, true},         // the text fits
                      ScrollCase{NAN, 1000, false}));

TEST(SafetyGate, StaysOpenWhenScrolledBackAndTicksOnlyOnceOpen) {
    SafetyGate gate({});
    // The result tells whether the change was taken, not whether the box is now ticked: here it is
    // false, while unticking an open box further down gives true.
    EXPECT_FALSE(gate.setAccepted(true));  // disabled box: the tap is ignored
    EXPECT_FALSE(gate.accepted());

    gate.onScrollMetrics(950, 1000);
    // A position of 0 would not open the gate by itself, so canTick() stays true only because the
    // 950 before it was remembered.
    gate.onScrollMetrics(0, 1000);
    EXPECT_TRUE(gate.canTick());
    EXPECT_FALSE(gate.canContinue());

    EXPECT_TRUE(gate.setAccepted(true));
    EXPECT_TRUE(gate.canContinue());
    EXPECT_TRUE(gate.setAccepted(false));
    EXPECT_FALSE(gate.canContinue());
    gate.setAccepted(true);
    EXPECT_TRUE(gate.setAccepted(std::nullopt));  // undecided counts as unticked
    EXPECT_FALSE(gate.canContinue());
}

TEST(SafetyGate, ContinueStoresTheAcceptanceOnlyWhenTicked) {
    int stored = 0;
    SafetyGate gate([&] { ++stored; });
    // An extent of 0 opens the gate without scrolling, which leaves the missing tick as the one
    // thing that can stop continueNow().
    gate.onScrollMetrics(0, 0);
    EXPECT_FALSE(gate.continueNow());
    EXPECT_EQ(stored, 0);
    gate.setAccepted(true);
    EXPECT_TRUE(gate.continueNow());
    EXPECT_EQ(stored, 1);
}

// The exception from the store must end inside continueNow(), which still answers true. A failed
// write costs the record of the acceptance, not the use of the program.
TEST(SafetyGate, AFailingStoreDoesNotKeepTheUserAtTheGate) {
    SafetyGate gate([] { throw std::runtime_error("preferences store is read-only"); });
    gate.onScrollMetrics(0, 0);
    gate.setAccepted(true);
    EXPECT_TRUE(gate.continueNow());
}

TEST(SafetyText, SectionsRulesAndLinesAreTheFixedText) {
    const auto& s = safetySections();
    // The counts are asserted before the entries are indexed, since reading past the end of the
    // list would be undefined behaviour and not a test failure.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].heading, "Mandatory Safety Rules");
    ASSERT_EQ(s[0].rules.size(), 3u);
    EXPECT_EQ(s[0].rules[0].title, "1. Always treat every gun as if it were loaded");
    EXPECT_EQ(s[0].rules[0].lines,
              QStringList({"Keep the muzzle pointed in a safe direction at all times",
                           "Never point your air pistol or rifle at another person"}));
    EXPECT_EQ(s[0].rules[1].title, "2. Trigger discipline");
    // There are two lines here, not three: the last two literals have no comma between them and
    // join into one string, so the space after "ready to" is part of the text.
    EXPECT_EQ(s[0].rules[1].lines,
              QStringList({"Keep your finger off the trigger until ready to shoot",
                           "Only place your finger on the trigger when in position and ready to "
                           "fire"}));
    EXPECT_EQ(s[0].rules[2].title, "3. Equipment safety");
    EXPECT_EQ(s[0].rules[2].lines,
              QStringList({"Ensure your air pistol/rifle is in proper working condition",
                           "Use only appropriate ammunition for your specific air gun",
                           "Guns must be unloaded and have actions open when not on firing line"}));
    EXPECT_EQ(s[1].heading, "Equipment Safety");
    ASSERT_EQ(s[1].rules.size(), 1u);
    EXPECT_EQ(s[1].rules[0].title, "Proper Equipment Care");
    EXPECT_EQ(s[1].rules[0].lines,
              QStringList({"Ensure adequate backstop behind your Korvex 10.9 target system",
                           "Store air guns and ammunition separately when not in use",
                           "Install proper backstops that can fully stop pellets/BBs"}));
    EXPECT_EQ(s[2].heading, "Range Safety");
    ASSERT_EQ(s[2].rules.size(), 1u);
    EXPECT_EQ(s[2].rules[0].title, "Range Conduct");
    EXPECT_EQ(s[2].rules[0].lines,
              QStringList({"Always follow Range Officer commands immediately",
                           "Stop shooting immediately upon the \"STOP\" or \"CEASE FIRE\" command",
                           "Keep spectators behind the firing line at all times",
                           "Be aware of your target and what lies beyond it"}));
}

// ---- the screen -----------------------------------------------------------------------------

class SafetyScreenTest : public ::testing::Test {
protected:
    // Each test calls this first, with the size it needs, because screen is empty until then. The
    // size is set before the window is shown, and the events are drained last so that the layout
    // and the scroll range are settled when the test reads them. A failed ASSERT here leaves this
    // function only, not the test that called it.
    void open(int width, int height) {
        screen = std::make_unique<SafetyGuidelinesScreen>([this] { ++stored; });
        screen->resize(width, height);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        test::drainEvents();
    }
    QScrollBar* bar() const { return screen->guidelinesArea()->verticalScrollBar(); }

    // Declared before screen, so it outlives it: the callback given to the screen writes to this
    // counter through the fixture.
    int stored = 0;
    std::unique_ptr<SafetyGuidelinesScreen> screen;
};

TEST_F(SafetyScreenTest, ShowsTheTextsInOrder) {
    open(1280, 800);
    EXPECT_EQ(screen->titleLabel()->text(), "SAFETY GUIDELINES");
    EXPECT_EQ(screen->acceptBox()->text(), "I have read and accept the safety guidelines");
    EXPECT_EQ(screen->continueButton()->text(), "CONTINUE");

    // The labels are gathered from the widget tree and compared as one list, so a missing, extra
    // or misplaced label fails too.
    QStringList shown;
    for (QLabel* l : screen->guidelinesArea()->widget()->findChildren<QLabel*>()) {
        shown << l->text();
    }
    // Built from safetySections(), whose wording is pinned in the SafetyText test; what is added
    // here is the order on the screen, the bullets and the disclaimer.
    QStringList expected;
    for (const auto& section : safetySections()) {
        expected << section.heading;
        for (const auto& rule : section.rules) {
            expected << rule.title;
            for (const auto& line : rule.lines)
                expected << QString::fromUtf8("\u2022 ") + line;
        }
    }
    expected << "LIABILITY DISCLAIMER"
             << "By proceeding, you acknowledge that you have read, understood, and will comply "
                "with these safety guidelines.";
    EXPECT_EQ(shown, expected);
}

TEST_F(SafetyScreenTest, ScrollingThroughOpensTheBoxAndTickingOpensContinue) {
    open(1000, 620);
    ASSERT_GT(bar()->maximum(), 100) << "the text must not fit for this test";
    EXPECT_FALSE(screen->acceptBox()->isEnabled());
    EXPECT_FALSE(screen->continueButton()->isEnabled());

    // Rounding down keeps this position under the threshold, and rounding up puts the next one on
    // or over it. With a maximum of 333 they are 296 and 300, on either side of 299.7.
    bar()->setValue(static_cast<int>(std::floor(0.89 * bar()->maximum())));
    EXPECT_FALSE(screen->acceptBox()->isEnabled());
    bar()->setValue(static_cast<int>(std::ceil(0.9 * bar()->maximum())));
    EXPECT_TRUE(screen->acceptBox()->isEnabled());
    bar()->setValue(0);
    EXPECT_TRUE(screen->acceptBox()->isEnabled());

    // Clicks near the left edge, on the box's mark. The default point is the widget's centre,
    // which can miss the part that reacts when the box is laid out wider than its label.
    QTest::mouseClick(screen->acceptBox(), Qt::LeftButton, {},
                      QPoint(8, screen->acceptBox()->height() / 2));
    EXPECT_TRUE(screen->acceptBox()->isChecked());
    EXPECT_TRUE(screen->continueButton()->isEnabled());
    QTest::mouseClick(screen->acceptBox(), Qt::LeftButton, {},
                      QPoint(8, screen->acceptBox()->height() / 2));
    EXPECT_FALSE(screen->continueButton()->isEnabled());
    QTest::mouseClick(screen->acceptBox(), Qt::LeftButton, {},
                      QPoint(8, screen->acceptBox()->height() / 2));

    QSignalSpy continued(screen.get(), &SafetyGuidelinesScreen::continued);
    QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(continued.count(), 1);
}

// Once it can be ticked, the box shows where to tick before it is ticked (its style drew it in
// the card's colour: only the label showed), and ticking it does not move the label.
TEST_F(SafetyScreenTest, TheBoxShowsBeforeItIsTickedAndTickingKeepsItsPlace) {
    open(1000, 620);
    bar()->setValue(bar()->maximum());
    ASSERT_TRUE(screen->acceptBox()->isEnabled());
    ASSERT_FALSE(screen->acceptBox()->isChecked());
    const auto found = test::checkIndicators(screen.get());
    // The message is evaluated only when the check fails, that is when found has entries, so
    // front() is not called for an empty result.
    EXPECT_TRUE(found.empty()) << test::describe(found).front();
    // The size hint covers the mark and the label together, so a ticked mark drawn larger or with
    // another border would change it.
    const QSize unticked = screen->acceptBox()->sizeHint();
    QTest::mouseClick(screen->acceptBox(), Qt::LeftButton, {},
                      QPoint(8, screen->acceptBox()->height() / 2));
    ASSERT_TRUE(screen->acceptBox()->isChecked());
    EXPECT_EQ(screen->acceptBox()->sizeHint(), unticked);
}

TEST_F(SafetyScreenTest, ContinueCannotBeTakenBeforeTheBoxIsTicked) {
    open(1000, 620);
    QSignalSpy continued(screen.get(), &SafetyGuidelinesScreen::continued);
    QTest::mouseClick(screen->acceptBox(), Qt::LeftButton);  // disabled
    QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(continued.count(), 0);
}

// Nothing is scrolled here and the bar has no range, so the screen has to tell the gate about its
// extent without waiting for a scroll.
TEST_F(SafetyScreenTest, TextThatFitsOpensTheBoxAtOnce) {
    open(1280, 2200);
    ASSERT_EQ(bar()->maximum(), 0) << "the text must fit for this test";
    EXPECT_TRUE(screen->acceptBox()->isEnabled());
    EXPECT_FALSE(screen->continueButton()->isEnabled());
}

// The position stays at 0 and only the range shrinks to nothing, so the screen must react to a
// change of range as well as to scrolling.
TEST_F(SafetyScreenTest, GrowingTheWindowUntilTheTextFitsOpensTheBox) {
    open(1000, 620);
    EXPECT_FALSE(screen->acceptBox()->isEnabled());
    screen->resize(1280, 2200);
    test::drainEvents();
    EXPECT_TRUE(screen->acceptBox()->isEnabled());
}

struct SafetySizeCase {
    int width, height;
    int titlePixels, buttonHeight, margin;
};

// The second base adds GetParam() to the plain fixture, so these cases share open() with the other
// screen tests.
class SafetyScreenSizes : public SafetyScreenTest,
                          public ::testing::WithParamInterface<SafetySizeCase> {};

// Opening at one size and then resizing shows that the sizes are worked out again, not just once
// at construction.
TEST_P(SafetyScreenSizes, FollowTheTierAsTheWindowIsResized) {
    open(1280, 800);
    const SafetySizeCase c = GetParam();
    screen->resize(c.width, c.height);
    test::drainEvents();
    EXPECT_EQ(screen->titleLabel()->font().pixelSize(), c.titlePixels);
    EXPECT_EQ(screen->continueButton()->height(), c.buttonHeight);
    EXPECT_EQ(screen->layout()->contentsMargins().left(), c.margin);
}

// The products are rounded to whole pixels: 1.3 × 26 = 33.8 gives 34, 1.3 × 30.72 = 39.9 gives 40,
// and 1440 × 0.035 = 50.4 gives 50.
INSTANTIATE_TEST_SUITE_P(
    Windows, SafetyScreenSizes,
    ::testing::Values(
        SafetySizeCase{1280, 800, 34, 48, 28},     // desktop: 1.3 × 26, medium spacing
        SafetySizeCase{900, 500, 26, 48, 10},      // shorter side below 600: plain title, tiny
        SafetySizeCase{1920, 1080, 40, 54, 27},    // large desktop: 1.3 × 30.72; 1080 × 0.025
        SafetySizeCase{2560, 1440, 73, 86, 50}));  // TV: 1.3 × 56.32; 1440 × 0.06; 1440 × 0.035

}  // namespace
}  // namespace korvex
