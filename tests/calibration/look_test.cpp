// The command console and the calibration wizard at the window sizes the program is laid out
// for: each character of each shown text has a glyph in the font it is drawn with, and no text
// is cut, and every text stands out from what is behind it. (The wizard's targets show only once a target is connected.)
#include <gtest/gtest.h>

#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <ostream>

#include "calibration/console_gate.h"
#include "calibration/ui/calibration_ui_kit.h"
#include "calibration/ui/calibration_wizard_screen.h"
#include "calibration/ui/command_console_screen.h"
#include "core/ui_metrics/responsive_utils.h"
#include "emulator_fixture.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"

namespace korvex::test {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

ConsoleInputs consoleInputs() {
    ConsoleInputs in;
    in.connected = false;
    in.initialLines = {R"(>> SHOT JSON: {"x":1,"y":2,"shot":1})",
                       ">> SHOT DETECTED: Score=9.5 distance=3.00",
                       R"(>> SENT JSON: {"LED_BRIGHT":50})", "Player loaded"};
    in.subscribe = [](QObject*, std::function<void(const std::string&)>) {
        return QMetaObject::Connection();
    };
    in.sendMap = [](const Json&) { return false; };
    in.sendText = [](const std::string&) { return false; };
    in.addMessage = [](const std::string&) {};
    in.checkAdminPassword = [](const std::string&) { return false; };
    in.eventType = EventType::airRifle10m;
    return in;
}

// Which screen, opened in the program's themed page, and what is shown on it.
struct ToolCase {
    const char* name;
    std::function<QWidget*(RecordedLink&)> open;
    std::function<void(QWidget* screen)> then = {};
    bool linked = false;  // the stand-in target is connected first
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolScreensLook : public EmulatorLinkTest, public ::testing::WithParamInterface<ToolCase> {
protected:
    void SetUp() override {
        EmulatorLinkTest::SetUp();
        useSourceAssets();
        ASSERT_TRUE(AppFonts::ensureLoaded()) << "the shipped fonts load once per process: run "
                                                 "each case in a process of its own, as ctest does";
        applyAppTheme(&page, static_cast<int>(ResponsiveUtils(1280, 800).bodySize()));
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        page.resize(1280, 800);
        if (GetParam().linked)
            connectLink();
        QWidget* screen = GetParam().open(*t);
        layout->addWidget(screen);
        page.show();
        drainEvents();
        if (GetParam().then)
            GetParam().then(screen);
        finishRunningAnimations(&page);
    }

    QWidget page;
};

TEST_P(ToolScreensLook, EveryCharacterHasAGlyphInItsFont) {
    const auto missing = atEachSize(&page, screenSizes(), [&] { return missingGlyphs(&page); });
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

TEST_P(ToolScreensLook, EveryTextReads) {
    const auto unreadable = atEachSize(&page, screenSizes(), [&] {
        finishRunningAnimations(&page);
        std::vector<LookFinding> found = checkContrast(&page);
        for (LookFinding& f : checkPaintedContrast(&page))
            found.push_back(std::move(f));
        return describe(found);
    });
    EXPECT_TRUE(unreadable.empty()) << joined(unreadable);
}

// Marks (a check, an open circle, a message's sign, the wizard's tuning picture) are the icon
// face's, and show against their ground.
TEST_P(ToolScreensLook, NoTextCharacterStandsForAnIcon) {
    const auto found = atEachSize(&page, screenSizes(), [&] {
        finishRunningAnimations(&page);
        std::vector<LookFinding> marks = checkTextMarks(&page);
        for (LookFinding& f : checkIconContrast(&page))
            marks.push_back(std::move(f));
        return describe(marks);
    });
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST_P(ToolScreensLook, NoTextIsCut) {
    const auto cut = atEachSize(&page, screenSizes(), [&] {
        finishRunningAnimations(&page);
        std::vector<std::string> found =
            clippedTexts(&page, QStringLiteral("look-") + QString::fromLatin1(GetParam().name));
        for (const std::string& line : describe(checkPaintedFit(&page)))
            found.push_back("painted: " + line);
        return found;
    });
    EXPECT_TRUE(cut.empty()) << joined(cut);
}

const ToolCase kCases[] = {
    {"consoleShots",
     [](RecordedLink&) -> QWidget* { return new CommandConsoleScreen(consoleInputs()); }},
    {"consoleLog",
     [](RecordedLink&) -> QWidget* { return new CommandConsoleScreen(consoleInputs()); },
     [](QWidget* screen) {
         drainEvents();
         QPushButton* log = calibration_ui::findButton(screen, QStringLiteral("Console"));
         ASSERT_NE(log, nullptr);
         log->click();
         drainEvents();
     }},
    {"calibrationWizard",
     [](RecordedLink& link) -> QWidget* {
         return new CalibrationWizardScreen(EventType::airRifle10m, *link.link, false);
     }},
    // Linked: the requirement met; two shots in, the rest awaited.
    {"calibrationShooting",
     [](RecordedLink& link) -> QWidget* {
         return new CalibrationWizardScreen(EventType::airRifle10m, *link.link, true);
     },
     [](QWidget* screen) {
         CalibrationWizard& w = static_cast<CalibrationWizardScreen*>(screen)->wizard();
         w.start();
         for (int i = 0; i < 2; ++i) {
             Shot s;
             s.x = 3 * i;
             s.y = -i;
             w.handleCalibrationShot(s);
         }
         drainEvents();
     },
     true},
    // Every shot marked well off its electronic place: the review's results with their notes.
    {"calibrationReview",
     [](RecordedLink& link) -> QWidget* {
         return new CalibrationWizardScreen(EventType::airRifle10m, *link.link, true);
     },
     [](QWidget* screen) {
         CalibrationWizard& w = static_cast<CalibrationWizardScreen*>(screen)->wizard();
         w.start();
         for (int i = 0; i < w.shotTotal(); ++i) {
             Shot s;
             s.x = 3 * i;
             s.y = -i;
             w.handleCalibrationShot(s);
         }
         ASSERT_TRUE(w.goToMarking());
         constexpr double side = 600;
         for (int i = 0; i < w.shotTotal(); ++i) {
             w.markTap(side / 2 + 40, side / 2 - 25, side);
             w.next();
         }
         ASSERT_FALSE(w.calculateAndShowResults());
         drainEvents();
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Screens, ToolScreensLook, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
