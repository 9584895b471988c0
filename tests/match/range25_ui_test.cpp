/*
 * Checks what a shooter sees and presses during 25 m series: the countdown's text and colours, the
 * strip that follows the flow, and the start and stage dialogs opened from it. Tests play the
 * range by feeding JSON messages to the flow and then read the strip's labels and buttons; in the
 * other direction they click buttons and read the commands that land in sent. A start dialog keeps
 * the user's choice to itself until START hands it to the flow. Closed dialogs are deleted through
 * queued events, so pump has to run before a test checks that one is gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "home/ui/timer_widgets.h"
#include "match/range25_controls.h"
#include "match/range25_test_support.h"
#include "match/ui/range25_widgets.h"
#include "support/look_checks.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

using namespace korvex;
using namespace korvex::test;

namespace {

constexpr auto SP = EventType::sportsPistol25m;
constexpr auto ST = EventType::standardPistol25m;
constexpr auto RF = EventType::rapidFire25m;

// Below 60 the text is two digits of seconds with an s; from 60 on it is minutes and seconds, so
// 125 gives 02:05. The rows 59 and 60 pin the switch between the two forms.
TEST(Range25Countdown, Texts) {
    const std::pair<int, const char*> rows[] = {{0, "00s"},    {5, "05s"},     {59, "59s"},
                                                {60, "01:00"}, {125, "02:05"}, {240, "04:00"}};
    for (const auto& [s, text] : rows)
        EXPECT_EQ(format25mCountdown(s), QString::fromUtf8(text)) << s;
}

// The colours group the phases: a finished series and a finished stage share one blue, while idle,
// load and ready share one grey. The values are ARGB with a leading FF, so they are opaque.
TEST(Range25Countdown, ColoursOfEveryPhase) {
    using P = CompetitionPhase25m;
    const std::pair<P, Argb> rows[] = {{P::red, 0xFFDC2626},
                                       {P::green, 0xFF15803D},
                                       {P::seriesComplete, 0xFF2563EB},
                                       {P::stageComplete, 0xFF2563EB},
                                       {P::matchComplete, 0xFF7C3AED},
                                       {P::stopped, 0xFFC2410C},
                                       {P::idle, 0xFF374151},
                                       {P::load, 0xFF374151},
                                       {P::ready, 0xFF374151}};
    for (const auto& [phase, colour] : rows)
        EXPECT_EQ(countdownColor25m(phase), colour) << enumName(phase);
}

// Strips created with new take host as their parent and are deleted with it, which is why the
// tests keep plain pointers to them and never delete them.
class Range25Views : public Range25Fixture {
protected:
    // Call this after a click and before looking at the widgets again. The order matters: ordinary
    // queued work runs first, as it may be what schedules a deletion, and deferred deletes are
    // then asked for by type because a plain sendPostedEvents leaves them queued while no event
    // loop is running.
    void pump() {
        QCoreApplication::sendPostedEvents();
        drainEvents();
        // A closed dialog goes with its layer, which is deleted later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window the strip stands in: its dialogs open in the window's layer, at its size.
    std::unique_ptr<QWidget> host = [] {
        auto w = std::make_unique<QWidget>();
        w->resize(1024, 768);
        return w;
    }();
};

// Walks one strip through a whole series, so each block starts from the state the one before it
// left behind. The start button is offered only when there is something to start, and its text
// names what comes next: SIGHT, then S1, then S4 once series 3 completes.
TEST_F(Range25Views, StripTextsButtonsAndColours) {
    Range25Flow& f = start25m(ST, MatchMode::match60);
    host->resize(800, 120);
    auto* strip = new Range25TimerStrip(f, host.get());
    host->show();
    // Before any shot: sighting first.
    EXPECT_TRUE(strip->startButton()->isVisibleTo(host.get()));
    EXPECT_EQ(strip->startButton()->text(), "SIGHT");
    EXPECT_FALSE(strip->stopButton()->isVisibleTo(host.get()));
    EXPECT_EQ(strip->seriesLabel()->text(), "S1 • 150s");
    EXPECT_EQ(strip->shotsLabel()->text(), "0/5");
    EXPECT_EQ(strip->phaseChip()->chip().label, phaseChip(CompetitionPhase25m::idle).label);

    // A started sighting series: the button offers the first series.
    f.doStart25mSighting();
    EXPECT_EQ(strip->seriesLabel()->text(), "SIGHT1 • 150s");
    // Until the range answers the START, the sighting is under way: nothing to start again.
    EXPECT_FALSE(strip->startButton()->isVisibleTo(host.get()));
    EXPECT_FALSE(strip->stopButton()->isVisibleTo(host.get()));
    // An IDLE report counts as the range's answer, so the pending sighting start is cleared and
    // the button returns.
    message(R"({"STATE":"IDLE"})");
    EXPECT_EQ(strip->startButton()->text(), "S1");
    // A new link forgets a START the old one never answered: the strip offers it again.
    f.doStart25mSighting();
    EXPECT_FALSE(strip->startButton()->isVisibleTo(host.get()));
    // Called directly to play the part of a fresh link; no message from the range is needed for
    // the button to come back.
    f.sendEventCommandIfNeeded();
    EXPECT_TRUE(strip->startButton()->isVisibleTo(host.get()));

    // Green: STOP only, the countdown on green.
    f.doStart25mSeries();
    // The report overrules the flow's own count: the flow had started its first series and no shot
    // was filed, yet the strip moves to series 3 and shows 2 of 5 shots, because those numbers
    // come from the message.
    message(R"({"STATE":"GREEN","C":125,"SERIES":3,"SHOTS":2,"SIGHTING":false})");
    EXPECT_EQ(strip->countdownLabel()->text(), "02:05");
    // Series 3 is still in the 150 second stage because this is a match60; in a match40 the same
    // series already belongs to the 20 second stage.
    EXPECT_EQ(strip->seriesLabel()->text(), "S3 • 150s");
    EXPECT_EQ(strip->shotsLabel()->text(), "2/5");
    EXPECT_FALSE(strip->startButton()->isVisibleTo(host.get()));
    EXPECT_TRUE(strip->stopButton()->isVisibleTo(host.get()));
    pump();
    const QImage img = strip->countdownChip()->grab().toImage();
    // The sample is taken three pixels in from the right edge at half height, to hit the chip's
    // background and not the digits. The colour is the green phase's 15803D from the table above.
    EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() / 2), QColor(0x15, 0x80, 0x3D));

    // After STOP no button until the range is idle or a series completes.
    QTest::mouseClick(strip->stopButton(), Qt::LeftButton);
    EXPECT_EQ(sent.back(), R"({"STOP":true})");
    EXPECT_FALSE(strip->startButton()->isVisibleTo(host.get()));
    EXPECT_FALSE(strip->stopButton()->isVisibleTo(host.get()));
    message(R"({"STATE":"COMPLETE","SERIES":3})");
    EXPECT_TRUE(strip->startButton()->isVisibleTo(host.get()));
    EXPECT_EQ(strip->startButton()->text(), "S4");
}

// Follows a choice from the dialog to the wire: the click changes only the dialog's label, and
// START then sets the flow's stage and sends the command.
TEST_F(Range25Views, StartDialogInSportsPracticeChoosesTheRapidStage) {
    Range25Flow& f = start25m(SP, MatchMode::practice);
    auto* strip = new Range25TimerStrip(f, host.get());
    host->show();
    // start25mSeries asks through the dialog, whereas doStart25mSeries, used in the strip test,
    // starts the series at once.
    f.start25mSeries();
    Range25StartDialog* d = strip->startDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isWindow()) << "in the window's layer";
    EXPECT_EQ(d->window(), host.get());
    EXPECT_EQ(d->titleLabel()->text(), "Start Practice Series");
    EXPECT_NE(d->freeRow(), nullptr);
    EXPECT_NE(d->customRow(), nullptr);
    ASSERT_EQ(d->stageRows().size(), 2u);
    EXPECT_TRUE(d->contentTexts().contains("Select timing:"));
    EXPECT_TRUE(d->contentTexts().contains("ISSF Stages:"));
    EXPECT_TRUE(d->contentTexts().contains("Get ready. 7 second RED phase will begin."));
    EXPECT_EQ(d->startButton()->text(), "START 240s");
    QTest::mouseClick(d->stageRows()[1].second, Qt::LeftButton);
    pump();
    EXPECT_EQ(d->startButton()->text(), "START 3s");
    ASSERT_EQ(d->stageRows().size(), 2u);
    EXPECT_TRUE(d->stageRows()[1].second->isSelected());
    EXPECT_FALSE(d->stageRows()[0].second->isSelected());
    // Nothing reaches the flow before START.
    EXPECT_EQ(f.stage25m(), StageType25m::precision240s);
    QTest::mouseClick(d->startButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(f.stage25m(), StageType25m::rapid3s);
    // Comparing the whole list also proves that opening the dialog and picking a row sent nothing.
    // The 3 second stage goes out with MODE CYCLE, unlike the SERIES of the longer timings.
    EXPECT_EQ(
        sent,
        std::vector<std::string>{
            R"({"START_SERIES":true,"SERIES_NUM":1,"RED_TIME":7,"GREEN_TIME":3,"MODE":"CYCLE"})"});
    // The strip must report null once the dialog is closed and deleted, not keep a pointer to a
    // dead widget.
    EXPECT_EQ(strip->startDialog(), nullptr);
}

// Each row's radio mark is the icon face's radio button, as large as the stage icon beside it,
// and only the chosen row's is filled: it follows the choice.
TEST_F(Range25Views, RadioMarksAreIconFaceRingsFilledOnTheChosenRow) {
    Range25Flow& f = start25m(SP, MatchMode::practice);
    auto* strip = new Range25TimerStrip(f, host.get());
    host->show();
    f.start25mSeries();
    Range25StartDialog* d = strip->startDialog();
    ASSERT_NE(d, nullptr);
    // Looks the rows up again on each call, so no row or label pointer is carried across a click
    // and the pump after it.
    const auto marks = [d] {
        std::vector<std::pair<Range25OptionRow*, QLabel*>> out;
        std::vector<Range25OptionRow*> rows{d->freeRow(), d->customRow()};
        for (const auto& [stage, row] : d->stageRows())
            rows.push_back(row);
        // A missing row is kept as a null entry instead of being skipped, so that the assertions
        // below report it.
        for (Range25OptionRow* row : rows)
            out.emplace_back(row, row ? row->findChild<QLabel*>("radioMark") : nullptr);
        return out;
    };
    // The first pass, -1, clicks nothing and checks the choice the dialog opens with; the second
    // picks the 3 second stage and checks that the mark has moved.
    for (const int choose : {-1, 1}) {
        if (choose >= 0) {
            QTest::mouseClick(d->stageRows()[std::size_t(choose)].second, Qt::LeftButton);
            pump();
        }
        int filled = 0;
        for (const auto& [row, mark] : marks()) {
            ASSERT_NE(row, nullptr);
            ASSERT_NE(mark, nullptr) << "a row without its radio mark";
            EXPECT_EQ(mark->font().family(), AppFonts::iconFamily());
            EXPECT_GE(mark->font().pixelSize(), 20);
            const QChar expected(row->isSelected() ? MaterialIcons::kRadioButtonChecked
                                                   : MaterialIcons::kRadioButtonUnchecked);
            EXPECT_EQ(mark->text(), QString(expected));
            // The bool adds 0 or 1, so over the free, custom and two stage rows the sum must be
            // exactly 1: neither no choice nor two at once passes.
            filled += row->isSelected();
        }
        EXPECT_EQ(filled, 1);
        EXPECT_EQ(describe(checkTextMarks(d)), std::vector<std::string>{});
    }
}

// Custom timing starts at 60 seconds and 5 shots. Picking 45 seconds and pressing minus twice
// gives 5 - 2 = 3 shots, so the label reads START 45s x3 and the flow receives the same two
// numbers.
TEST_F(Range25Views, CustomRowChoosesTimeAndShots) {
    Range25Flow& f = start25m(ST, MatchMode::practice);
    auto* strip = new Range25TimerStrip(f, host.get());
    host->show();
    f.start25mSeries();
    Range25StartDialog* d = strip->startDialog();
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->customRow(), Qt::LeftButton);
    pump();
    EXPECT_EQ(d->startButton()->text(), "START 60s x5");
    ASSERT_EQ(d->timeChips().size(), 12u);
    EXPECT_EQ(d->timeChips().front().second->text(), "5s");
    EXPECT_EQ(d->timeChips().back().second->text(), "240s");
    for (const auto& [s, chip] : d->timeChips())
        if (s == 45)
            chip->click();
    pump();
    // The shots' minus and plus are the icon face's, not the text's signs.
    EXPECT_EQ(d->minusButton()->text(), QString(QChar(MaterialIcons::kRemove)));
    EXPECT_EQ(d->plusButton()->text(), QString(QChar(MaterialIcons::kAdd)));
    for (QPushButton* b : {d->minusButton(), d->plusButton()})
        EXPECT_EQ(b->font().family(), AppFonts::iconFamily());
    EXPECT_EQ(describe(checkTextMarks(d)), std::vector<std::string>{});
    // The minus button is fetched anew for each press, after a pump, so the second click does not
    // rely on the first one's pointer.
    for (int i = 0; i < 2; ++i) {
        d->minusButton()->click();
        pump();
    }
    EXPECT_EQ(d->startButton()->text(), "START 45s x3");
    d->startButton()->click();
    pump();
    EXPECT_TRUE(f.use25mCustomSeries());
    EXPECT_EQ(f.customGreenTime25m(), 45);
    EXPECT_EQ(f.customShotsPerSeries25m(), 3);
    EXPECT_EQ(json::parse(sent.back())["GREEN_TIME"], 45);
    EXPECT_EQ(json::parse(sent.back())["MODE"], "SERIES");
    EXPECT_EQ(strip->shotsLabel()->text(), "0/5");
}

// The shot count is limited to 1 through 10 by disabling the button that would step past the
// limit. Setting the flow's timing beforehand lets each dialog open right at a limit, without
// clicking its way there.
TEST_F(Range25Views, ShotButtonsStopAtOneAndTen) {
    Range25Flow& f = start25m(ST, MatchMode::practice);
    f.applyTiming(Range25Flow::Timing::custom, StageType25m::precision150s, 60, 1);
    // The second argument tells a sighting dialog (true) from a series dialog (false).
    Range25StartDialog d(f, false);
    ASSERT_NE(d.minusButton(), nullptr);
    EXPECT_FALSE(d.minusButton()->isEnabled());
    EXPECT_TRUE(d.plusButton()->isEnabled());
    f.applyTiming(Range25Flow::Timing::custom, StageType25m::precision150s, 60, 10);
    Range25StartDialog d10(f, false);
    EXPECT_TRUE(d10.minusButton()->isEnabled());
    EXPECT_FALSE(d10.plusButton()->isEnabled());
}

// The label already reads START FREE when the dialog is cancelled, so the choice had been made but
// lived only in the dialog; the flow keeps its 150 second stage and nothing is sent.
TEST_F(Range25Views, CancelLeavesTheFlowAsItWas) {
    Range25Flow& f = start25m(ST, MatchMode::practice);
    Range25StartDialog d(f, false);
    d.show();
    QTest::mouseClick(d.freeRow(), Qt::LeftButton);
    pump();
    EXPECT_EQ(d.startButton()->text(), "START FREE");
    d.cancelButton()->click();
    EXPECT_FALSE(f.use25mFreePractice());
    EXPECT_FALSE(f.use25mCustomSeries());
    EXPECT_EQ(f.stage25m(), StageType25m::precision150s);
    EXPECT_TRUE(sent.empty());
}

// The START label and title for each timing choice and kind of dialog.
TEST_F(Range25Views, StartLabels) {
    // The texts come from the model alone, so no widget is built here. Each check creates a new
    // model after applyTiming and therefore does not depend on a model noticing later changes to
    // the flow.
    Range25Flow& f = start25m(ST, MatchMode::practice);
    EXPECT_EQ(Range25StartDialogModel(f, true).startLabel(), "START SIGHT");
    EXPECT_EQ(Range25StartDialogModel(f, true).title(), "Start Sighting");
    EXPECT_EQ(Range25StartDialogModel(f, true).hint(), "Get ready. Press START when prepared.");
    EXPECT_EQ(Range25StartDialogModel(f, false).startLabel(), "START 150s");
    f.applyTiming(Range25Flow::Timing::timed, StageType25m::timed20s, 60, 5);
    EXPECT_EQ(Range25StartDialogModel(f, false).startLabel(), "START 20s");
    // With free timing the stage, time and shots passed along do not show in the label; with
    // custom timing, time and shots do, as in 90s x7.
    f.applyTiming(Range25Flow::Timing::free, StageType25m::timed20s, 60, 5);
    EXPECT_EQ(Range25StartDialogModel(f, false).startLabel(), "START FREE");
    f.applyTiming(Range25Flow::Timing::custom, StageType25m::timed20s, 90, 7);
    EXPECT_EQ(Range25StartDialogModel(f, false).startLabel(), "START 90s x7");
}

TEST_F(Range25Views, MatchAndRapidFireFinalDialogsOfferNoChoice) {
    Range25Flow& f = start25m(RF, MatchMode::finals);
    // An IDLE report that carries a series number moves the flow to that series, which gives the
    // dialog its title and the 4 second timing without playing the first two series.
    message(R"({"STATE":"IDLE","SERIES":3})");
    Range25StartDialog d(f, false);
    EXPECT_EQ(d.titleLabel()->text(), "Start Series 3");
    EXPECT_TRUE(d.stageRows().empty());
    EXPECT_EQ(d.freeRow(), nullptr);
    const QStringList t = d.contentTexts();
    EXPECT_TRUE(t.contains("Series 3 of 12")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("4 Seconds"));
    EXPECT_TRUE(t.contains("5 shots • 7s RED → 4s GREEN"));
    EXPECT_EQ(d.startButton()->text(), "START S3");
}

// This event's practice has neither free nor custom timing, so those rows are null and the heading
// that sets the stages apart from them is absent as well.
TEST_F(Range25Views, RapidFirePracticeOffersOnlyItsThreeStages) {
    Range25Flow& f = start25m(RF, MatchMode::practice);
    Range25StartDialog d(f, false);
    EXPECT_EQ(d.freeRow(), nullptr);
    EXPECT_EQ(d.customRow(), nullptr);
    std::vector<StageType25m> stages;
    for (const auto& [s, row] : d.stageRows())
        stages.push_back(s);
    EXPECT_EQ(stages,
              (std::vector<StageType25m>{StageType25m::rapidFire8s, StageType25m::rapidFire6s,
                                         StageType25m::rapidFire4s}));
    EXPECT_FALSE(d.contentTexts().contains("ISSF Stages:"));
}

// Reporting series 6 complete ends the precision stage of a match60, and it does so without series
// 1 to 5 being reported. The stage score is the sum of the shots filed, here 5 x 9.5 = 47.5.
TEST_F(Range25Views, StageTransitionDialogAfterThePrecisionStage) {
    Range25Flow& f = start25m(SP, MatchMode::match60);
    host->resize(900, 700);
    auto* strip = new Range25TimerStrip(f, host.get());
    host->show();
    f.doStart25mSeries();
    shoot(5, 9.5);
    complete(6);
    Range25StageTransitionDialog* d = strip->transitionDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    const QStringList t = d->contentTexts();
    EXPECT_TRUE(t.contains("Precision (4 min) Stage Complete")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("Stage Score:"));
    EXPECT_TRUE(t.contains("47.5"));
    EXPECT_TRUE(t.contains("NEXT STAGE"));
    EXPECT_TRUE(t.contains("Rapid (3s)"));
    EXPECT_TRUE(t.contains("3 seconds per series • 5 shots"));
    EXPECT_TRUE(
        t.contains("Take sighting shots on the RAPID FIRE target (larger rings) before starting."));
    EXPECT_EQ(d->startButton()->text(), "START 3s");
    // A click outside leaves it open.
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(5, 5));
    pump();
    EXPECT_TRUE(d->isVisible());
    // Its buttons send nothing: SIGHTING opens the sighting start dialog.
    sent.clear();
    d->sightingButton()->click();
    pump();
    EXPECT_TRUE(sent.empty());
    ASSERT_NE(strip->startDialog(), nullptr);
    EXPECT_TRUE(strip->startDialog()->model().isSighting());
}

// The score is shown with one decimal. 371.25 is exactly representable in binary and so a true
// tie; it has to round up to 371.3, whereas rounding ties to even would give 371.2.
TEST(Range25Transition, OtherStagesHint) {
    const StageTransitionTexts t =
        stageTransitionTexts(StageType25m::precision150s, StageType25m::timed20s, 371.25);
    EXPECT_EQ(t.title, "150 Seconds Stage Complete");
    EXPECT_EQ(t.score, "371.3");
    EXPECT_EQ(t.hint, "You can take sighting shots before starting the next stage.");
    EXPECT_EQ(t.startLabel, "START 20s");
}

}  // namespace

namespace {

// Compares two widths, each with the height the strip itself asks for: at 900 the items share one
// row, and at 160 the start button drops below the phase chip and the strip needs more height.
TEST_F(Range25Views, StripCentresItsItemsAndWrapsWhenNarrow) {
    Range25Flow& f = start25m(ST, MatchMode::match60);
    Range25TimerStrip strip(f);
    strip.resize(900, strip.heightForWidth(900));
    strip.show();
    pump();
    // Despite its name, top is the vertical centre of the chip, so items of different heights
    // still compare as being on one row.
    const int top = strip.phaseChip()->geometry().center().y();
    EXPECT_EQ(strip.startButton()->geometry().center().y(), top);
    // Centred: the space left of the first item equals the space right of the last.
    const int left = strip.phaseChip()->geometry().left();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: with a width of
    // 900 and a right of 799, 100 pixels remain. The check allows 6 pixels of difference between
    // the two sides.
    const int right = strip.width() - strip.startButton()->geometry().right() - 1;
    EXPECT_NEAR(left, right, 6);
    strip.resize(160, strip.heightForWidth(160));
    pump();
    EXPECT_GT(strip.startButton()->geometry().top(), strip.phaseChip()->geometry().bottom());
    EXPECT_GT(strip.heightForWidth(160), strip.heightForWidth(900));
}

}  // namespace
