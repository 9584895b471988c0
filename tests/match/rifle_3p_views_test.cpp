// The three-positions views on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "core/theme/readable_colour.h"
#include "match/ui/rifle_3p_views.h"
#include "support/test_support.h"

using namespace korvex;

namespace {

// The search goes through all descendants and takes hidden labels too, so a match in this list
// proves that a text exists in the widget, not that it can be seen. Empty labels are left out.
QStringList texts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

// A colour given by a style sheet reaches the palette only when the widget is polished. A label
// that has not been shown needs ensurePolished() before this is called, or its default colour
// comes back.
QColor textColour(const QLabel* l) {
    return l->palette().color(QPalette::WindowText);
}

}  // namespace

TEST(Rifle3PViews, PositionPromptWithAndWithoutTheCompletedPosition) {
    QWidget window;
    window.resize(1280, 800);
    int started = 0, skipped = 0;
    // No completed position is given, so the prompt must build no badge, whatever the count beside
    // it. The callbacks are null, and no button of this prompt is pressed.
    PositionSightingPrompt kneeling(RiflePosition::kneeling, std::nullopt, 0, nullptr, nullptr,
                                    &window);
    EXPECT_EQ(kneeling.completedBadge(), nullptr);
    EXPECT_TRUE(texts(kneeling).contains("Timer is running!"));
    EXPECT_TRUE(texts(kneeling).contains("Change to Kneeling"));

    // With a completed position and its count the badge appears: kneeling and 20 give "Kneeling:
    // 20 shots completed", while the heading names the position that comes next.
    PositionSightingPrompt prone(
        RiflePosition::prone, RiflePosition::kneeling, 20, [&] { ++started; }, [&] { ++skipped; },
        &window);
    ASSERT_NE(prone.completedBadge(), nullptr);
    EXPECT_EQ(prone.completedBadge()->text(), "Kneeling: 20 shots completed");
    EXPECT_EQ(prone.heading()->text(), "Change to Prone");
    // Neither widget is shown in this test, so the polish that a first show would bring is forced
    // here before the colour and the weight of the font are read.
    prone.ensurePolished();
    prone.heading()->ensurePolished();
    EXPECT_EQ(textColour(prone.heading()), QColor(0xFF15803Du));
    EXPECT_TRUE(prone.heading()->font().bold());
    const QStringList t = texts(prone);
    EXPECT_TRUE(t.contains("Sighting Phase"));
    EXPECT_TRUE(t.contains("Shoot sighting shots to adjust, then tap \"Start Match\" when ready"));
    EXPECT_EQ(prone.skipButton()->text(), "Skip Sighting");
    EXPECT_EQ(prone.startSightingButton()->text(), "Start Sighting");
    EXPECT_TRUE(prone.skipButton()->isEnabled());
    EXPECT_TRUE(prone.startSightingButton()->isEnabled());
    // The callbacks count instead of setting a flag, so one that ran twice for a single press
    // would show as 2.
    QTest::mouseClick(prone.startSightingButton(), Qt::LeftButton);
    QTest::mouseClick(prone.skipButton(), Qt::LeftButton);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(skipped, 1);
}

// The colour is checked twice, once as the button reports it and once as it is painted, because
// either could be right while the other is wrong.
TEST(Rifle3PViews, StartMatchButtonInThePositionsColour) {
    const std::pair<RiflePosition, QColor> cases[] = {
        {RiflePosition::kneeling, QColor(0xFF2563EBu)},
        {RiflePosition::prone, QColor(0xFF15803Du)},
        {RiflePosition::standing, QColor(0xFFDC2626u)},
    };
    for (const auto& [position, colour] : cases) {
        int pressed = 0;
        StartMatchFAB fab(position, [&] { ++pressed; });
        fab.resize(200, 56);
        fab.show();
        EXPECT_EQ(fab.text(), "Start Match");
        EXPECT_TRUE(fab.font().bold());
        EXPECT_EQ(fab.background(), colour);
        const QImage img = fab.grab().toImage();
        // The sample lies 4 pixels below the top edge, above the line of text, so it hits plain
        // fill. The middle is taken from the image and not from the 200 given to resize(), because
        // a grab at a device pixel ratio of 2 is 400 pixels wide.
        EXPECT_EQ(img.pixelColor(img.width() / 2, 4), colour);
        QTest::mouseClick(&fab, Qt::LeftButton);
        EXPECT_EQ(pressed, 1);
    }
}

// An extended floating button, round at both ends at whatever height it is given: a style
// sheet radius past half the height is drawn by Qt with square corners.
TEST(Rifle3PViews, StartMatchButtonIsRoundAtItsEnds) {
    QWidget window;
    // The white behind the button is what a cut-away corner lets through, and it differs from the
    // button's green, so the corner checks can tell the two apart.
    window.setStyleSheet(QStringLiteral("background: white;"));
    window.resize(400, 200);
    StartMatchFAB fab(RiflePosition::prone, nullptr, &window);
    fab.adjustSize();
    // This is the height that the button picks for itself. It is read before the loop because
    // setGeometry() replaces it.
    const int natural = fab.height();
    window.show();
    for (const int height : {natural, 42, 56}) {
        SCOPED_TRACE(height);
        // The same button is resized while its window is visible, so its shape has to follow each
        // new height and cannot be settled once when it is built.
        fab.setGeometry(20, 20, 220, height);
        // As it shows in its window (its own grab fills its corners with its fill).
        const QImage img = window.grab(fab.geometry()).toImage();
        const QColor colour = fab.background();
        // Clear at the corners, filled at the middle of each end.
        EXPECT_NE(img.pixelColor(2, 2), colour);
        EXPECT_NE(img.pixelColor(img.width() - 3, img.height() - 3), colour);
        // A round end reaches farthest out at half the height, so there even the third pixel from
        // the edge is filled, although the same column is clear near the corner.
        EXPECT_EQ(img.pixelColor(2, img.height() / 2), colour);
        EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() / 2), colour);
        // Round for the whole height: a sixth of the height in from a corner along the top
        // edge is still clear.
        EXPECT_NE(img.pixelColor(height / 6, 1), colour);
    }
}

// Each position wears one colour in every control that marks it, and the white texts on it
// read (4.5:1): prone's green once differed between the prompt and the button and the dialog.
TEST(Rifle3PViews, EveryControlOfAPositionWearsItsOneColourUnderReadableWhite) {
    QWidget window;
    window.resize(1280, 800);
    window.show();
    // A control's fill a little inside its top edge, clear of its text and its rounded corners.
    auto fill = [](QWidget* w) {
        const QImage img = w->grab().toImage();
        return img.pixelColor(img.width() / 2, 3);
    };
    for (const RiflePosition position :
         {RiflePosition::kneeling, RiflePosition::prone, RiflePosition::standing}) {
        SCOPED_TRACE(displayName(position));
        const QColor colour = positionColour(position);
        // Both arguments are packed as alpha, red, green and blue, white being the literal. The
        // ratio is checked on the colour from positionColour(), and the checks below tie each
        // control to that same colour.
        EXPECT_GE(contrastRatio(0xFFFFFFFFu, colour.rgba()), kReadableText);

        // The controls are local objects with the window as parent. Each is destroyed at the end
        // of its pass and leaves the window's list of children, so the window does not delete it a
        // second time.
        PositionSightingPrompt prompt(position, std::nullopt, 0, nullptr, nullptr, &window);
        prompt.adjustSize();
        // A child added to a window that is already visible stays hidden until it is shown itself,
        // so each painted control gets its own show() before its pixels are read.
        prompt.show();
        EXPECT_EQ(fill(prompt.startSightingButton()), colour);
        StartMatchFAB fab(position, nullptr, &window);
        fab.adjustSize();
        fab.show();
        EXPECT_EQ(fab.background(), colour);
        EXPECT_EQ(fill(&fab), colour);
        SkipSightingDialog dialog(position, nullptr, nullptr, &window);
        dialog.adjustSize();
        dialog.show();
        EXPECT_EQ(fill(dialog.confirmButton()), colour);
        PositionIndicator3PCompact chip(position, Position3PPhase::match, 3, false, 20, &window);
        EXPECT_EQ(chip.chipColour(), colour);
    }
}

TEST(Rifle3PViews, ProgressBarIn25ShotsOfA3x20Match) {
    // Prone is the current position with 5 shots of its own, and 25 is the total for the match.
    // The 20 other shots are kneeling's, which makes that segment complete, and the bar's total is
    // three times 20.
    PositionProgressBar bar(RiflePosition::prone, 5, 25, false, 20);
    const auto& k = bar.segment(0);
    EXPECT_EQ(k.count->text(), "20/20");
    ASSERT_NE(k.check, nullptr);
    // A completed segment gives up its position's colour: kneeling is blue elsewhere, yet its full
    // bar is green here. Standing, still to come, keeps its own red.
    EXPECT_EQ(k.bar->colour(), QColor(0xFF15803Du));
    EXPECT_DOUBLE_EQ(k.bar->fill(), 1.0);
    EXPECT_FALSE(k.letter->font().bold());
    const auto& p = bar.segment(1);
    EXPECT_EQ(p.count->text(), "5/20");
    EXPECT_EQ(p.check, nullptr);
    EXPECT_TRUE(p.letter->font().bold());
    // The fill is the share of this position's shots, 5 of 20, and not the share of the match,
    // which would be 25 of 60.
    EXPECT_DOUBLE_EQ(p.bar->fill(), 0.25);
    p.letter->ensurePolished();
    p.count->ensurePolished();
    EXPECT_EQ(textColour(p.letter), QColor(0xFF15803Du));
    EXPECT_EQ(textColour(p.count), QColor(0xFF111827u));
    const auto& s = bar.segment(2);
    EXPECT_EQ(s.count->text(), "0/20");
    EXPECT_EQ(s.bar->colour(), QColor(0xFFDC2626u));
    s.count->ensurePolished();
    EXPECT_EQ(textColour(s.count), QColor(0xFF4B5563u));
    EXPECT_EQ(bar.totalLabel()->text(), "25 / 60 shots");

    // The opening sighting: nothing active.
    PositionProgressBar opening(RiflePosition::kneeling, 0, 0, true, 20);
    // Kneeling is passed as the position, but the opening flag, which is true here, keeps even its
    // letter from being bold.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(opening.segment(i).letter->font().bold()) << i;
}

TEST(Rifle3PViews, CompactChip) {
    struct Case {
        const char* name;
        RiflePosition position;
        Position3PPhase phase;
        // The flag outranks the position. The kneeling case is set to opening, and its chip reads
        // "SIGHT" in grey instead of wearing kneeling's blue.
        bool opening;
        QString text;
        QString count;  // empty: none
        QColor colour;
    } cases[] = {
        {"opening sighting", RiflePosition::kneeling, Position3PPhase::sighting, true, "SIGHT", "",
         QColor(0xFF6B7280u)},
        {"prone sighting", RiflePosition::prone, Position3PPhase::sighting, false, "P-S", "",
         QColor(0xFF15803Du)},
        {"prone match just started", RiflePosition::prone, Position3PPhase::match, false, "P-M",
         "0/20", QColor(0xFF15803Du)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionIndicator3PCompact chip(c.position, c.phase, 0, c.opening, 20);
        chip.resize(chip.sizeHint());
        EXPECT_EQ(chip.label()->text(), c.text);
        // A chip without a count has no count label at all. The null string used for it equals the
        // empty text in the table, since Qt compares null and empty strings as equal. Zero shots
        // in the match phase still give "0/20".
        EXPECT_EQ(chip.countLabel() ? chip.countLabel()->text() : QString(), c.count);
        EXPECT_EQ(chip.chipColour(), c.colour);
        const QImage img = chip.grab().toImage();
        EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() / 2), c.colour);
    }
}

TEST(Rifle3PViews, SkipDialogAnswersOnceAndIgnoresAPressOutside) {
    QWidget window;
    window.resize(1280, 800);
    window.show();
    struct Case {
        const char* how;
        std::optional<bool> expected;
    } cases[] = {{"Cancel", false}, {"Skip & Start Match", true}, {"screen closed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Every answer is kept, so a second one would make the list longer and fail the comparison
        // at the end of the pass.
        std::vector<bool> answers;
        // The guarded pointer turns null when the overlay is destroyed, which is how the test sees
        // it go. The plain dialog pointer below belongs to the overlay and must not be used after
        // that.
        QPointer<QWidget> overlay = showSkipSightingDialog(
            &window, RiflePosition::standing, [&](bool yes) { answers.push_back(yes); });
        ASSERT_TRUE(overlay);
        auto* dialog = overlay->findChild<SkipSightingDialog*>();
        ASSERT_NE(dialog, nullptr);
        const QStringList t = texts(*dialog);
        EXPECT_TRUE(t.contains("Skip Sighting?"));
        EXPECT_TRUE(t.contains("Are you sure you want to skip sighting for Standing position?"));
        EXPECT_TRUE(t.contains("Match shots will start immediately. Timer is still running!"));
        EXPECT_EQ(dialog->cancelButton()->text(), "Cancel");
        // Shown as "Skip & Start Match" (a doubled ampersand is a literal one).
        EXPECT_EQ(dialog->confirmButton()->text(), "Skip && Start Match");
        // A press on the dimmed area and Escape leave it open.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(overlay, Qt::Key_Escape);
        // Events are drained before the checks, so a close that had only been queued by the press
        // or the key would show here.
        test::drainEvents();
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_TRUE(answers.empty());
        // The names are C strings, and comparing those with == would compare addresses, so one
        // side is made a std::string.
        if (std::string(c.how) == "Cancel")
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (std::string(c.how) == "Skip & Start Match")
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else
            delete overlay.data();
        // The overlay may be deleted later by the event loop, not inside the click, so the test
        // waits for the guarded pointer to clear.
        EXPECT_TRUE(test::waitUntil([&] { return !overlay; }));
        // The braces build a list with one element, so this asks for exactly one answer.
        // Destroying the overlay without pressing anything has to answer too, with false.
        EXPECT_EQ(answers, std::vector<bool>{*c.expected});
    }
}
