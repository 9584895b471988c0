// Every player screen at the window sizes the program is laid out for: each character of each
// shown text has a glyph in the font it is drawn with, and no text is cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <ostream>

#include "platform/player_dialogs.h"
#include "players/ui/match_selector_screen.h"
#include "support/placeholder_screens.h"
#include "players/ui/player_list_screen.h"
#include "players/ui/player_profile_screen.h"
#include "players/ui/session_resume_screen.h"
#include "players_test_support.h"
#include "store_test_support.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// The date and picture choosers here answer at once with nothing chosen, inside the call itself,
// so a form that asked for one carries on as after a cancel and no chooser window covers the
// screen being measured.
struct NoDates : DatePicker {
    void pickDate(QWidget*, QDate, QDate, QDate,
                  std::function<void(std::optional<QDate>)> done) override {
        done(std::nullopt);
    }
};

struct NoImages : ImageFilePicker {
    void pickImage(QWidget*, std::function<void(std::optional<QString>)> done) override {
        done(std::nullopt);
    }
};

struct NoExit : AppExit {
    void exitApplication() override {}
};

// Which screen, and how to open it on a navigator that already holds two stored players.
struct ScreenCase {
    const char* name;
    std::function<void(PlayerScreens&, Navigator&, const Player&)> open;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerScreensLook : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        // The documents folder is a setting outside the fixture: SetUp points it into the temp
        // folder, and TearDown clears it so that the path does not outlive the folder.
        setDocumentsFolderOverride(QString::fromStdString(folder.path("documents")));
        useSourceAssets();
        ASSERT_TRUE(AppFonts::ensureLoaded()) << "the shipped fonts load once per process: run "
                                                 "each case in a process of its own, as ctest does";
        // The theme is put on before the screen is opened and measured, since the fonts and sizes
        // it sets decide whether a text fits.
        applyAppTheme(&nav, 14);
        nav.resize(1280, 800);
        nav.show();
        screens.db = &store.helper();
        screens.navigator = &nav;
        const QString ini = QString::fromStdString(folder.path("settings.ini"));
        // A new SettingsService is built over the same ini path at each call, so the calls have
        // the file in common and not an object.
        screens.settings = [ini] { return SettingsService(ini, nullptr); };
        screens.datePicker = &dates;
        screens.imagePicker = &images;
        screens.appExit = &appExit;
        screens.home = &placeholders;
        screens.academy = &placeholders;
        screens.analysis = &placeholders;
        screens.review = &placeholders;
        // A long name with two events is the hard case for the width checks; "Bo" beside it is the
        // short one.
        ana = store.store(completePlayer("p1", "Anastasia Konstantinopoulou",
                                         {EventType::airPistol10m, EventType::airRifle10m}));
        store.store(completePlayer("p2", "Bo"));
        // One match60 session for p1, the player and mode that the resumeList case opens, so its
        // list has a card to check.
        save(store.helper(), storedSession("s1", "p1", MatchMode::match60));
        // The case is opened last: the bundle must be filled and the rows stored before a screen
        // is built from them.
        GetParam().open(screens, nav, ana);
        drainEvents();
    }
    void TearDown() override { setDocumentsFolderOverride({}); }

    // Members are built from the top down and destroyed from the bottom up: nav must stand above
    // placeholders, which is built from it, and the folder goes last, after the store and the
    // window.
    TempFolder folder;
    PlayersDb store;
    Navigator nav;
    NoDates dates;
    NoImages images;
    NoExit appExit;
    PlaceholderScreens placeholders{nav};
    PlayerScreens screens;
    Player ana;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

TEST_P(PlayerScreensLook, EveryCharacterHasAGlyphInItsFont) {
    // The lambda runs at each window size and its findings come back in one list, so a single
    // failure names what is wrong at the sizes together.
    const auto missing = atEachSize(&nav, screenSizes(), [&] { return missingGlyphs(&nav); });
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

TEST_P(PlayerScreensLook, NoTextIsCut) {
    // Two ways of looking are joined: the texts clippedTexts reports, and the fit of what is
    // painted. The second kind is prefixed "painted: " to tell them apart in the output.
    const auto cut = atEachSize(&nav, screenSizes(), [&] {
        std::vector<std::string> found =
            clippedTexts(&nav, QStringLiteral("look-") + QString::fromLatin1(GetParam().name));
        for (const std::string& line : describe(checkPaintedFit(&nav)))
            found.push_back("painted: " + line);
        return found;
    });
    EXPECT_TRUE(cut.empty()) << joined(cut);
}

// To cover another screen, add a row: the name also becomes part of the test's name, and the
// function must leave the screen open on the navigator.
const ScreenCase kScreens[] = {
    {"playerList", [](PlayerScreens& s, Navigator& nav,
                      const Player&) { nav.push([s] { return new PlayerManagementScreen(s); }); }},
    {"addForm",
     [](PlayerScreens& s, Navigator& nav, const Player&) {
         // The list is made before the push, not inside the factory, because the form is opened
         // through this pointer afterwards.
         auto* list = new PlayerManagementScreen(s);
         nav.push([list] { return list; });
         // The push is settled first, so the form opens over a list that is already in place.
         drainEvents();
         list->addPlayerDialog();
     }},
    {"profile",
     [](PlayerScreens& s, Navigator& nav, const Player& p) {
         nav.push([s, p] { return new PlayerProfileScreen(s, p); });
     }},
    {"selector",
     [](PlayerScreens& s, Navigator& nav, const Player& p) {
         nav.push([s, p] { return new MatchSelectorScreen(s, p); });
     }},
    {"resumeList",
     [](PlayerScreens& s, Navigator& nav, const Player& p) {
         nav.push([s, p] { return new SessionResumeScreen(s, p, MatchMode::match60); });
     }},
};

// GoogleTest wants these names unique and made of letters, digits and underscores, so a ScreenCase
// name can hold no space or hyphen.
INSTANTIATE_TEST_SUITE_P(Screens, PlayerScreensLook, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
