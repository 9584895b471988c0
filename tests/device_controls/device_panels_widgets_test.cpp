// The paper, LED, training and troubleshooting widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "core/clock.h"
#include "database/database_helper.h"
#include "device_controls/advanced_features_service.h"
#include "device_controls/ui/hardware_panels_ui.h"
#include "device_controls/ui/training_controls_panel.h"
#include "device_controls/ui/troubleshooting_ui.h"
#include "support/test_support.h"
#include "ui/transient_message.h"

namespace korvex::device_controls {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Gives a null QString when no message is up, so a test comparing the text fails with a readable
// difference instead of following a null pointer.
QString shownMessage(QWidget* w) {
    TransientMessage* bar = TransientMessage::shownIn(w);
    return bar ? bar->text() : QString();
}

// Tests create their panels with `new` and hand them `&window` as parent, so Qt's parent-child
// ownership deletes them with the window and a test needs no cleanup. The panels' callbacks write
// into `sent` and `log` by reference; these members are destroyed before the window, so a panel
// must not call back while it is being torn down.
class PanelWidgetsTest : public ::testing::Test {
protected:
    PanelWidgetsTest() {
        window.resize(900, 900);
        // The window must be on screen first: a child widget's isVisible() is true only when every
        // ancestor is visible too.
        window.show();
    }
    QWidget window;
    std::vector<Json> sent;
    Strings log;
};

TEST_F(PanelWidgetsTest, PaperPanelDisconnectedOnlySwitchesTheDrive) {
    std::vector<bool> modes;
    // The inputs are filled by position: the connected flag, the send and log callbacks, three
    // starting values, whether the drive is V2, and the callback for a change of drive. The
    // starting values are all 0 here, yet the panel opens at 15 steps, so a zero start ends as a
    // usable default.
    PaperControls::Inputs in{false,
                             [&](const Json& m) { sent.push_back(m); },
                             [&](const std::string& l) { log.push_back(l); },
                             0,
                             0,
                             0,
                             true,
                             [&](bool v2) { modes.push_back(v2); }};
    auto* panel = new PaperControlsPanel(in, &window);
    panel->show();
    EXPECT_EQ(panel->valueLabel()->text(), "15 step");
    EXPECT_FALSE(panel->slider()->isEnabled());
    for (QPushButton* b : panel->presetButtons())
        EXPECT_FALSE(b->isEnabled());
    // `false` picks the V1 drive. The label changes from steps to milliseconds and the mode
    // callback hears one `false`, while nothing is sent or logged because the panel is not
    // connected.
    panel->driveButton(false)->click();
    EXPECT_EQ(panel->valueLabel()->text(), "250 ms");
    EXPECT_EQ(modes, std::vector<bool>{false});
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(PanelWidgetsTest, PaperPanelPresetSendsAndHighlights) {
    // A connected V1 panel starting at 180 ms. This test never changes the drive, so the callback
    // for that is left empty.
    PaperControls::Inputs in{true,
                             [&](const Json& m) { sent.push_back(m); },
                             [&](const std::string& l) { log.push_back(l); },
                             180,
                             15,
                             1,
                             false,
                             {}};
    auto* panel = new PaperControlsPanel(in, &window);
    panel->show();
    EXPECT_FALSE(panel->controls().highlightedPreset());  // 180 ms matches no preset
    panel->presetButtons()[1]->click();                   // "Standard"
    EXPECT_EQ(panel->valueLabel()->text(), "175 ms");
    EXPECT_EQ(panel->controls().highlightedPreset(), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::dump(sent[0]), R"({"PAPER_TIME":175})");
    // The slider must land exactly on the preset: 175 is 7 x 25, so the 25 ms stops of the V1
    // slider do not shift it.
    EXPECT_EQ(panel->slider()->value(), 175);
}

TEST_F(PanelWidgetsTest, LedPanelPresetAndClampedStart) {
    std::vector<int> reported;
    // The start of 140 is beyond the scale and has to show as 100%. The last callback receives the
    // new brightness as a plain number, beside the JSON command and the log line.
    LedControls::Inputs in{true, [&](const Json& m) { sent.push_back(m); },
                           [&](const std::string& l) { log.push_back(l); }, 140,
                           [&](int n) { reported.push_back(n); }};
    auto* panel = new LedControlsPanel(in, &window);
    panel->show();
    EXPECT_EQ(panel->valueLabel()->text(), "100%");
    panel->presetButtons()[2]->click();  // "High"
    EXPECT_EQ(panel->valueLabel()->text(), "75%");
    // One click has to reach three listeners with the same 75: the target, the log and the
    // brightness callback. at(0) throws if nothing was sent, where operator[] would read past the
    // end.
    EXPECT_EQ(json::dump(sent.at(0)), R"({"LED_BRIGHT":75})");
    EXPECT_EQ(log, Strings{">> LED_BRIGHT:75"});
    EXPECT_EQ(reported, std::vector<int>{75});
}

// Where the thumb of `slider` is drawn now, in the slider's own coordinates.
QRect thumbOf(QSlider* slider) {
    // QSlider fills such an option itself when it paints, but through a protected method, so the
    // same fields are copied here and the style is asked for the handle's rectangle. The range and
    // position decide where that rectangle lies, so leaving one out would aim the mouse at the
    // wrong place.
    QStyleOptionSlider o;
    o.initFrom(slider);
    o.orientation = slider->orientation();
    o.minimum = slider->minimum();
    o.maximum = slider->maximum();
    o.sliderPosition = slider->sliderPosition();
    o.sliderValue = slider->value();
    o.singleStep = slider->singleStep();
    o.pageStep = slider->pageStep();
    // Taking the inverted appearance as it stands suits a horizontal slider laid out left to
    // right; QSlider itself uses the opposite sense for a vertical one.
    o.upsideDown = slider->invertedAppearance();
    o.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, slider);
}

// Every road that moves a panel slider's thumb: the value shown, the preset lit and the target
// follow it, and the target hears of the change once, when it ends; the paper drive's V1 slider
// stops only at its 25 ms steps.
TEST_F(PanelWidgetsTest, EveryRoadThatMovesASliderMovesTheValueAndSendsItOnce) {
    enum class Road { drag, arrowKey, pageKey, wheel, grooveClick };
    const std::pair<Road, const char*> roads[] = {{Road::drag, "a drag of the thumb"},
                                                  {Road::arrowKey, "the Right arrow key"},
                                                  {Road::pageKey, "Page Up"},
                                                  {Road::wheel, "a wheel notch"},
                                                  {Road::grooveClick, "a click on the groove"}};
    // Ten passes, two panels by five roads, each with a fresh panel and emptied records, so a
    // command from one pass cannot count in the next.
    for (const bool paper : {true, false})
        for (const auto& [road, what] : roads) {
            SCOPED_TRACE(std::string(paper ? "paper V1, " : "LED, ") + what);
            sent.clear();
            log.clear();
            // Owns the panel although the window is its parent: deleting a child widget takes it
            // off its parent's list, so it is not deleted twice, and no panel from an earlier pass
            // remains in the window.
            std::unique_ptr<QWidget> panel;
            QSlider* slider = nullptr;
            QLabel* label = nullptr;
            // Hides the panel's type: both branches fill in the slider, the label and this
            // function, and the rest of the pass works on those alone. It holds a bare pointer to
            // the panel, so it must not be called after the panel is gone.
            std::function<std::optional<int>()> lit;
            if (paper) {
                // The start of 250 ms is already a whole step (10 x 25) and leaves room above it,
                // since all five roads raise the value.
                auto* p = new PaperControlsPanel({true,
                                                  [&](const Json& m) { sent.push_back(m); },
                                                  [&](const std::string& l) { log.push_back(l); },
                                                  250,
                                                  15,
                                                  1,
                                                  false,
                                                  {}},
                                                 &window);
                slider = p->slider();
                label = p->valueLabel();
                lit = [p] { return p->controls().highlightedPreset(); };
                panel.reset(p);
            } else {
                auto* p = new LedControlsPanel({true,
                                                [&](const Json& m) { sent.push_back(m); },
                                                [&](const std::string& l) { log.push_back(l); },
                                                60,
                                                {}},
                                               &window);
                slider = p->slider();
                label = p->valueLabel();
                lit = [p] { return p->controls().highlightedPreset(); };
                panel.reset(p);
            }
            panel->resize(600, 400);
            panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // The value and the thumb are read after the panel is shown and before any input:
            // earlier the layout would not be final, later the thumb would have moved.
            const int before = slider->value();
            const QRect thumb = thumbOf(slider);
            // Four pixels short of the right end and level with the thumb, so a click there meets
            // the groove beyond the thumb.
            const QPoint towardsEnd(slider->width() - 4, thumb.center().y());
            switch (road) {
                case Road::drag: {
                    QTest::mousePress(slider, Qt::LeftButton, {}, thumb.center());
                    // Two moves, so the drag passes through a value on its way to the last one; a
                    // panel that sent during the drag would be caught by the check below. The
                    // events are built by hand to carry the left button as held.
                    for (const int x : {thumb.center().x() + 40, slider->width() * 3 / 4 + 3}) {
                        QMouseEvent move(QEvent::MouseMove, QPointF(x, thumb.center().y()),
                                         slider->mapToGlobal(QPointF(x, thumb.center().y())),
                                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                        QApplication::sendEvent(slider, &move);
                    }
                    // Shown while dragging, nothing sent yet.
                    EXPECT_NE(slider->value(), before);
                    EXPECT_TRUE(sent.empty());
                    // Released where the last move ended, so the release itself brings no further
                    // change of value and only ends the drag.
                    QTest::mouseRelease(slider, Qt::LeftButton, {},
                                        QPoint(slider->width() * 3 / 4 + 3, thumb.center().y()));
                    break;
                }
                case Road::arrowKey:
                    slider->setFocus();
                    QTest::keyClick(slider, Qt::Key_Right);
                    break;
                case Road::pageKey:
                    slider->setFocus();
                    QTest::keyClick(slider, Qt::Key_PageUp);
                    break;
                case Road::wheel: {
                    // An angle of 120 is one notch of an ordinary mouse wheel (15 degrees, counted
                    // in eighths). The pixel distance is left empty and there is no scroll phase,
                    // as with a plain wheel rather than a touchpad.
                    QWheelEvent wheel(QPointF(thumb.center()),
                                      slider->mapToGlobal(QPointF(thumb.center())), QPoint(),
                                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QApplication::sendEvent(slider, &wheel);
                    break;
                }
                case Road::grooveClick:
                    QTest::mousePress(slider, Qt::LeftButton, {}, towardsEnd);
                    QTest::mouseRelease(slider, Qt::LeftButton, {}, towardsEnd);
                    break;
            }
            const int value = slider->value();
            // Only the direction is fixed here, because how far a key, a notch or a groove click
            // moves the thumb is not what this test is about.
            EXPECT_GT(value, before);
            if (paper) {
                EXPECT_EQ(value % PaperControls::kPaperTimeStep, 0) << value;
                EXPECT_EQ(label->text(), QStringLiteral("%1 ms").arg(value));
            } else {
                EXPECT_EQ(label->text(), QStringLiteral("%1%").arg(value));
            }
            // Must stop the test on failure, as the next line reads the first element. Exactly one
            // command also shows that a drag's passing values were not sent.
            ASSERT_EQ(sent.size(), 1u) << value;
            EXPECT_EQ(json::dump(sent[0]),
                      paper ? QStringLiteral(R"({"PAPER_TIME":%1})").arg(value).toStdString()
                            : QStringLiteral(R"({"LED_BRIGHT":%1})").arg(value).toStdString());
            // The highlight follows the value: lit exactly when a preset holds it.
            const std::optional<int> shown = lit();
            // Worked out afresh from the preset table instead of trusting the panel: 175 ms on the
            // paper panel gives index 1, and a value between two presets leaves it empty, which
            // then demands that no preset is lit.
            std::optional<int> expected;
            for (int i = 0; i < 4; ++i)
                if ((paper ? PaperControls::presets()[i].paperTime
                           : LedControls::presets()[i].value) == value)
                    expected = i;
            EXPECT_EQ(shown, expected);
        }
}

TEST_F(PanelWidgetsTest, TrainingPanelFieldsButtonsAndRefusals) {
    TrainingPanel::Inputs in;
    in.isConnected = true;
    in.onSendCommand = [&](const Json& m) { sent.push_back(m); };
    in.onAddMessage = [&](const std::string& l) { log.push_back(l); };
    auto* panel = new TrainingControlsPanel(in, &window);
    panel->resize(800, 800);
    panel->show();
    for (QToolButton* h : panel->sectionHeaders())
        EXPECT_FALSE(h->isChecked());
    // A stamina session cannot start before a mode is chosen, even when connected; choosing one is
    // enough to enable the button.
    EXPECT_FALSE(panel->button("Start Stamina")->isEnabled());
    panel->button("Focused Mode")->click();
    EXPECT_TRUE(panel->button("Start Stamina")->isEnabled());

    QLineEdit* ft = panel->field(TrainingPanel::Field::followThrough);
    ft->clear();
    // Letters instead of a number do not block the command: it goes out with 1. A negative number,
    // tried below, is refused instead.
    QTest::keyClicks(ft, "abc");
    panel->button("Apply")->click();
    EXPECT_EQ(json::dump(sent.back()), R"({"FOLLOW_THROUGH":1})");
    EXPECT_EQ(ft->text(), "1");  // the field shows what went to the target

    // The count is kept because earlier clicks have already sent commands; a refusal must leave it
    // as it was and explain itself in the window's message.
    const std::size_t before = sent.size();
    ft->clear();
    QTest::keyClicks(ft, "-3");
    panel->button("Apply")->click();
    EXPECT_EQ(sent.size(), before);
    EXPECT_EQ(shownMessage(&window), "Follow through must be 0 or more seconds");
}

// Whether two icons draw differently.
bool drawnAlike(const QIcon& a, const QIcon& b) {
    return a.pixmap(18).toImage() == b.pixmap(18).toImage();
}

// The follow-through presets and the stamina modes: each button with an icon of its own, in rows
// that wrap where the sheet is narrow rather than squeeze or cut their buttons.
TEST_F(PanelWidgetsTest, TrainingPresetAndModeRowsCarryTheirIconsAndWrap) {
    TrainingPanel::Inputs in;
    in.isConnected = true;
    auto* panel = new TrainingControlsPanel(in, &window);
    panel->show();
    // Opens each section, since the buttons of a closed one have no place on the sheet to measure.
    for (QToolButton* h : panel->sectionHeaders())
        h->click();
    const std::vector<std::vector<const char*>> rows = {
        {"Off", "3 Seconds", "5 Seconds"}, {"Focused Mode", "Progressive Mode", "Pyramid Mode"}};
    std::vector<QPushButton*> all;
    for (const auto& row : rows)
        for (const char* text : row) {
            QPushButton* b = panel->button(QString::fromLatin1(text));
            ASSERT_NE(b, nullptr) << text;
            EXPECT_FALSE(b->icon().isNull()) << text;
            all.push_back(b);
        }
    // Compares each pair once, 15 pairs for the six buttons, across both rows and not only within
    // one.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(drawnAlike(all[i]->icon(), all[j]->icon()))
                << all[i]->text().toStdString() << " and " << all[j]->text().toStdString();

    struct Width {
        int width;
        bool wraps;
    };
    for (const Width& w : {Width{800, false}, Width{280, true}}) {
        SCOPED_TRACE(w.width);
        // The height is asked for at this width, because wrapped rows need more of it; with a
        // fixed height the lower buttons could fall outside the panel and fail the check for
        // reasons other than wrapping.
        panel->resize(w.width, panel->heightForWidth(w.width));
        QCoreApplication::processEvents();
        for (const auto& row : rows) {
            // Collects the distinct top edges: one means that the row stayed on a single line,
            // more than one that it wrapped.
            std::set<int> tops;
            for (const char* text : row) {
                QPushButton* b = panel->button(QString::fromLatin1(text));
                // The buttons sit in nested widgets, so their corners are mapped into the panel's
                // coordinates before being compared with its rectangle.
                const QRect r(b->mapTo(panel, QPoint()), b->size());
                EXPECT_TRUE(panel->rect().contains(r)) << text;
                EXPECT_GE(b->width(), b->sizeHint().width()) << text << " squeezed";
                tops.insert(r.top());
            }
            EXPECT_EQ(tops.size() > 1, w.wraps) << row.front();
        }
    }
}

// The stamina fields take the form of the chosen mode: none while no mode is chosen; focused, a
// row of hold, rest and fire with the alert alone in the first third under them; progressive and
// pyramid, a framed box under its title with minimum, maximum and step over rest, fire and alert.
TEST_F(PanelWidgetsTest, TrainingStaminaFieldsFollowTheChosenModesForm) {
    TrainingPanel::Inputs in;
    in.isConnected = true;
    auto* panel = new TrainingControlsPanel(in, &window);
    panel->resize(800, 800);
    panel->show();
    // Opens the third section, which holds the stamina fields; while it is closed, none of them
    // could be visible in any mode.
    panel->sectionHeaders().at(2)->click();
    using F = TrainingPanel::Field;
    // All seven fields, so each case also checks that the ones its mode does not use are hidden.
    const F stamina[] = {F::staminaHold, F::staminaRest, F::staminaFire, F::staminaAlert,
                         F::minHold,     F::maxHold,     F::step};
    // Looked up once, before a mode is chosen, and used in every case: the box has to exist from
    // the start and be shown or hidden, not built anew for each mode.
    auto* box = panel->findChild<QFrame*>(QStringLiteral("progressionBox"));
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* mode;  // the button pressed; none: as the panel opens
        std::vector<std::vector<F>> rows;
        const char* boxTitle;  // none: no box
    };
    // The order matters, as one panel goes through all the cases: from no box to the box, from one
    // title to the other, and then back out of it.
    const Case cases[] = {
        {nullptr, {}, nullptr},
        {"Focused Mode",
         {{F::staminaHold, F::staminaRest, F::staminaFire}, {F::staminaAlert}},
         nullptr},
        {"Pyramid Mode",
         {{F::minHold, F::maxHold, F::step}, {F::staminaRest, F::staminaFire, F::staminaAlert}},
         "Pyramid Mode Settings"},
        {"Progressive Mode",
         {{F::minHold, F::maxHold, F::step}, {F::staminaRest, F::staminaFire, F::staminaAlert}},
         "Progressive Mode Settings"},
        // Back from the box: rest, fire and alert leave it again.
        {"Focused Mode",
         {{F::staminaHold, F::staminaRest, F::staminaFire}, {F::staminaAlert}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "no mode");
        if (c.mode)
            panel->button(QString::fromLatin1(c.mode))->click();
        QCoreApplication::processEvents();
        // The rows flattened into a set. With no mode chosen it is empty, so all seven fields must
        // be hidden.
        std::set<F> shown;
        for (const auto& row : c.rows)
            shown.insert(row.begin(), row.end());
        for (F f : stamina)
            EXPECT_EQ(panel->field(f)->isVisible(), shown.count(f) > 0)
                << panel->field(f)->accessibleName().toStdString();

        EXPECT_EQ(box->isVisible(), c.boxTitle != nullptr);
        if (c.boxTitle) {
            QStringList texts;
            for (QLabel* l : box->findChildren<QLabel*>())
                texts << l->text();
            EXPECT_TRUE(texts.contains(QString::fromLatin1(c.boxTitle)));
        }
        // Measures the widget that directly holds the field, not the field itself, in the panel's
        // coordinates, so cells inside and outside the box can be compared.
        auto cell = [&](F f) {
            QWidget* w = panel->field(f)->parentWidget();
            return QRect(w->mapTo(panel, QPoint()), w->size());
        };
        // The lowest edge reached so far. Each row has to start below it, which proves the order
        // of the rows from top to bottom without fixing any pixel positions.
        int below = 0;
        for (const auto& row : c.rows) {
            const QRect first = cell(row.front());
            EXPECT_GT(first.top(), below);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const QRect r = cell(row[i]);
                EXPECT_EQ(r.top(), first.top());
                EXPECT_NEAR(r.width(), first.width(), 1);  // the thirds, as the pixels divide
                if (i > 0) {
                    EXPECT_GT(r.left(), cell(row[i - 1]).right());
                }
                // Holds for every field of the case, so rest, fire and alert must change parent
                // whenever the mode moves between the plain form and the box.
                EXPECT_EQ(box->isAncestorOf(panel->field(row[i])), c.boxTitle != nullptr);
                below = std::max(below, r.bottom());
            }
        }
        // The field alone in its row keeps the width and place of the first in the row above.
        if (c.rows.size() == 2 && c.rows[1].size() == 1) {
            EXPECT_EQ(cell(c.rows[1][0]).left(), cell(c.rows[0][0]).left());
            EXPECT_EQ(cell(c.rows[1][0]).width(), cell(c.rows[0][0]).width());
        }
    }
}

// --- Troubleshooting ----------------------------------------------------------------------------

class TroubleshootingWidgetsTest : public PanelWidgetsTest {
protected:
    test::TempFolder dir;
    DatabaseHelper db{QString::fromStdString(dir.path("db"))};
    AdvancedFeaturesService service{QString::fromStdString(dir.path("prefs.ini")), db};
    FakeClock clock;
    ScopedClock scoped{clock};
};

TEST_F(TroubleshootingWidgetsTest, HoldDrawsTheRingAndOpensTheDialogThatUnlocks) {
    // A dark background keeps the window's own colour out of the count of amber pixels below.
    window.setStyleSheet(QStringLiteral("background: #202020;"));
    auto* indicator = new AdvancedLedIndicator(service, nullptr, 60, &window);
    indicator->show();
    // The hold is driven by hand: the press is reported, the fake clock moves 5 s and a tick is
    // called, so half of the 10 s hold passes without waiting.
    indicator->longPressRecognised();
    clock.advance(5s);
    indicator->hold().onTick();
    const QImage half = indicator->grab().toImage();
    int amber = 0;
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x) {
            const QColor c = half.pixelColor(x, y);
            // A band around amber rather than one exact colour, because smoothed edges blend with
            // the background; the low bar of 20 pixels asks only that a ring is really drawn.
            if (c.red() > 230 && c.green() > 170 && c.green() < 215 && c.blue() < 60)
                ++amber;
        }
    EXPECT_GT(amber, 20);  // half a ring in amber at 50 %

    // The clock now stands at 10 s. The tick and the second impact are again called directly, and
    // only then is the dialog looked for.
    clock.advance(5s);
    indicator->hold().onTick();
    indicator->hold().onSecondImpact();
    auto* dialog = window.findChild<ActivationDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->enableButton()->click();
    EXPECT_TRUE(service.isUnlocked());
    EXPECT_TRUE(shownMessage(&window).startsWith(QStringLiteral("✅ Advanced features unlocked!")));
    // It stays until dismissed; its SETTINGS action only dismisses it.
    TransientMessage* unlocked = TransientMessage::shownIn(&window);
    // Both pointers are checked before use. A duration of 0 is what makes the message stay until
    // it is dismissed.
    ASSERT_TRUE(unlocked && unlocked->actionButton());
    EXPECT_EQ(unlocked->durationMs(), 0);
    EXPECT_EQ(unlocked->actionButton()->text(), "SETTINGS");
    unlocked->actionButton()->click();
    EXPECT_EQ(TransientMessage::shownIn(&window), nullptr);
    EXPECT_TRUE(service.isUnlocked());

    // Unlocked: a long press opens the developer tool at once.
    int devTools = 0;
    indicator->onDevTool = [&] { ++devTools; };
    // Ends the earlier press before starting a new one. The clock is not moved this time, so the
    // tool has to open without any hold.
    indicator->hold().longPressEnd();
    indicator->longPressRecognised();
    EXPECT_EQ(devTools, 1);
}

TEST_F(TroubleshootingWidgetsTest, PasswordDialogIsExactAndUnlimited) {
    auto* dialog = new DevToolPasswordDialog(
        SettingsService(QString::fromStdString(dir.path("prefs.ini")), nullptr), &window);
    dialog->show();
    QSignalSpy accepted(dialog, &DevToolPasswordDialog::accepted);
    // Three near misses: a different case, a trailing blank and a missing last character. Each
    // must clear the field and show the error, and the right entry must still be accepted after
    // them.
    for (const char* wrong : {"kelp80736", "Kelp80736 ", "Kelp8073"}) {
        dialog->passwordField()->setText(QString::fromLatin1(wrong));
        dialog->enter();
        EXPECT_EQ(dialog->errorLabel()->text(), "Wrong password");
        EXPECT_TRUE(dialog->passwordField()->text().isEmpty());
    }
    EXPECT_EQ(accepted.count(), 0);
    dialog->passwordField()->setText(QStringLiteral("Kelp80736"));
    dialog->enter();
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(TroubleshootingWidgetsTest, InjectorSheetShowsErrorsAndFires) {
    // A fixed seed makes the random choices the same on every run.
    DevToolRandom random(3);
    auto* sheet = new ShotInjectorSheet(58, random, &window);
    sheet->show();
    std::vector<ShotInjectorForm::FireRequest> fired;
    QObject::connect(sheet, &ShotInjectorSheet::fireRequested,
                     [&](const ShotInjectorForm::FireRequest& r) { fired.push_back(r); });
    sheet->form().shots = "0";
    sheet->fire();
    EXPECT_EQ(sheet->errorLabel()->text(), "Shot count must be ≥ 1");
    // Changing the mode must also clear the error left by the previous one, as it concerned a
    // field that the new mode does not ask for.
    sheet->setMode(ShotInjectorForm::Mode::targetScore);
    EXPECT_TRUE(sheet->errorLabel()->text().isEmpty());
    // Many number parsers accept "inf", so this checks that a target must be finite and not merely
    // readable as a number.
    sheet->form().target = "inf";
    sheet->fire();
    EXPECT_EQ(sheet->errorLabel()->text(), "Enter a valid target score");
    sheet->form().target = "560";
    sheet->fire();
    // Exactly one request after three attempts shows that the two refused ones emitted nothing.
    // The planned shots number 58, the count given to the sheet when it was built.
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].planned->size(), 58u);
}

}  // namespace
}  // namespace korvex::device_controls
