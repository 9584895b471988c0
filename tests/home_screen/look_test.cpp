// The scoring screen and its device panels at the window sizes the program is laid out for: each
// character of each shown text has a glyph in the font it is drawn with, no text is cut, and the
// target face stays square.
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <ostream>

#include "core/ui_metrics/responsive_utils.h"
#include "device_controls/ui/connection_controls.h"
#include "home/ui/home_views.h"
#include "home/ui/target_face_view.h"
#include "home_screen/home_screen_test_support.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"

namespace korvex::test {
namespace {

using device_controls::ConnectionControls;

// What is shown on the scoring screen before it is checked.
struct ScoringCase {
    const char* name;
    std::function<void(HomeScreen&)> show;
    MatchMode mode = MatchMode::practice;
    bool withPhases = false;  // preparation and sighting before the match: the skip button shows
};

void PrintTo(const ScoringCase& c, std::ostream* os) {
    *os << c.name;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

void setLink(HomeScreen& s, bool connected, std::optional<std::string> name) {
    auto* controls = s.findChild<ConnectionControls*>();
    ASSERT_NE(controls, nullptr);
    ConnectionControls::Inputs in;
    in.isConnected = connected;
    in.host = "127.0.0.1";
    in.targetName = std::move(name);
    in.isVerified = true;
    controls->setInputs(in);
}

void openPanel(HomeScreen& s, const char* button) {
    QToolButton* b = s.toolbar()->button(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr);
    b->click();
    drainEvents();
    ASSERT_NE(s.openDevicePanel(), nullptr) << button;
}

class ScoringScreenLook : public HomeScreenFixture,
                          public ::testing::WithParamInterface<ScoringCase> {
protected:
    ~ScoringScreenLook() override {
        if (screen)
            screen->setParent(nullptr);  // the fixture deletes the screen, after the page
    }

    // The program's themed page the screen is shown in; the destructor above takes the screen
    // out of it before it goes.
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();

    HomeScreen& openScreen() {
        useSourceAssets();
        EXPECT_TRUE(AppFonts::ensureLoaded()) << "the shipped fonts load once per process: run "
                                                 "each case in a process of its own, as ctest does";
        // The target status box, as the program puts it in the toolbar.
        SettingsService plan = settings();
        adjustServices = [plan](HomeScreenServices& hs) {
            hs.makeConnectionControls = [plan](HomeScreen&) -> QWidget* {
                return new ConnectionControls(plan, plan.getAddressPlan(), {});
            };
        };
        MatchConfig c = MatchConfig::fromMode(GetParam().mode, screenPlayer());
        c.includePrepTime = GetParam().withPhases;
        c.includeSightingTime = GetParam().withPhases;
        // In the program the screen lives in the application's themed page.
        page->setLayout(new QVBoxLayout);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        // The program picks its body face once, for the window it opens (1280x800).
        applyAppTheme(page.get(), static_cast<int>(ResponsiveUtils(1280, 800).bodySize()));
        host = page.get();
        // The bars slide in as time passes, not by the screen's own shortcut.
        finishAnimationsOnOpen = false;
        HomeScreen& s = open(c);
        GetParam().show(s);
        drainEvents();
        finishRunningAnimations(&s);
        return s;
    }
};

TEST_P(ScoringScreenLook, EveryCharacterHasAGlyphInItsFont) {
    openScreen();
    const auto missing =
        atEachSize(page.get(), screenSizes(), [&] { return missingGlyphs(page.get()); });
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

// The finals phase strip over the clock ("Sighting", "Series 2") and the device panels' titles
// stand out from what is behind them in both themes (the strip was slate on the dark panel, the
// titles black on the dark sheet).
TEST_P(ScoringScreenLook, PhaseStripAndPanelTitlesReadInBothThemes) {
    HomeScreen& s = openScreen();
    std::vector<QWidget*> parts;
    if (auto* strip = s.findChild<QLabel*>("finalsInfoStrip"); strip && strip->isVisible())
        parts.push_back(strip);
    if (QWidget* panel = s.openDevicePanel())
        for (QLabel* l : panel->findChildren<QLabel*>())
            if (l->font().bold() && l->font().pixelSize() == 18)
                parts.push_back(l);
    if (parts.empty())
        GTEST_SKIP() << "no phase strip and no device panel on this screen";
    for (const bool dark : {true, false}) {
        useTheme(*theme, dark);
        const auto unreadable = atEachSize(page.get(), screenSizes(), [&] {
            finishRunningAnimations(page.get());
            std::vector<LookFinding> found;
            for (QWidget* part : parts) {
                const auto more = checkContrast(part);
                found.insert(found.end(), more.begin(), more.end());
            }
            return describe(found);
        });
        EXPECT_TRUE(unreadable.empty()) << (dark ? "dark" : "light") << " theme:\n"
                                        << joined(unreadable);
    }
}

// Every unticked switch shows its box (the header's were the style's pale grey on the light
// theme's white) and no "&" turns into a shortcut mark, in both themes.
TEST_P(ScoringScreenLook, BoxesShowAndAmpersandsReadInBothThemes) {
    openScreen();
    for (const bool dark : {true, false}) {
        useTheme(*theme, dark);
        const auto found = atEachSize(page.get(), screenSizes(), [&] {
            finishRunningAnimations(page.get());
            std::vector<std::string> lines = describe(checkIndicators(page.get()));
            for (const std::string& line : describe(checkShortcutMarks(page.get())))
                lines.push_back(line);
            return lines;
        });
        EXPECT_TRUE(found.empty()) << (dark ? "dark" : "light") << " theme:\n" << joined(found);
    }
}

// What the screen paints itself (the face's numbers, the shot column, the series grid, the
// see-through shot card over the rings) stands out from the pixels around its glyphs in both
// themes: the card's small white lines were lost on its translucent fill over the paper.
TEST_P(ScoringScreenLook, PaintedTextsReadInBothThemes) {
    openScreen();
    for (const bool dark : {true, false}) {
        useTheme(*theme, dark);
        const auto unreadable = atEachSize(page.get(), screenSizes(), [&] {
            finishRunningAnimations(page.get());
            return describe(checkPaintedContrast(page.get()));
        });
        EXPECT_TRUE(unreadable.empty()) << (dark ? "dark" : "light") << " theme:\n"
                                        << joined(unreadable);
    }
}

TEST_P(ScoringScreenLook, NoTextIsCut) {
    openScreen();
    const auto cut = atEachSize(page.get(), screenSizes(), [&] {
        finishRunningAnimations(page.get());
        std::vector<std::string> found = clippedTexts(
            page.get(), QStringLiteral("look-scoring-") + QString::fromLatin1(GetParam().name));
        // The texts the screen's panels paint themselves: the grid's cells, the shot column's
        // rows and statistics, the cards and chips.
        for (const std::string& line : describe(checkPaintedFit(page.get())))
            found.push_back("painted: " + line);
        return found;
    });
    EXPECT_TRUE(cut.empty()) << joined(cut);
}

TEST_P(ScoringScreenLook, TargetFaceStaysSquare) {
    openScreen();
    auto* face = page->findChild<TargetFaceView*>();
    ASSERT_TRUE(face && face->isVisible());
    const auto squeezed = atEachSize(
        page.get(), screenSizes(), [&] { return notSquare(page.get(), "korvex::TargetFaceView"); });
    EXPECT_TRUE(squeezed.empty()) << joined(squeezed);
}

const ScoringCase kCases[] = {
    {"notConnected", [](HomeScreen&) {}},
    {"authenticating", [](HomeScreen& s) { setLink(s, true, std::nullopt); }},
    {"connectedTarget", [](HomeScreen& s) { setLink(s, true, "KORVEX-T1-0042"); }},
    {"systemPanel", [](HomeScreen& s) { openPanel(s, "System"); }},
    {"ledPanel", [](HomeScreen& s) { openPanel(s, "LED"); }},
    {"paperPanel", [](HomeScreen& s) { openPanel(s, "Paper"); }},
    {"trainingPanel", [](HomeScreen& s) { openPanel(s, "Training"); }},
    {"matchPreparation", [](HomeScreen&) {}, MatchMode::match60, true},
    {"finalsSighting", [](HomeScreen&) {}, MatchMode::finals, true},
};

INSTANTIATE_TEST_SUITE_P(Screens, ScoringScreenLook, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
