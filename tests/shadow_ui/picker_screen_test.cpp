// The Shadow Finals picker and its opponent browser on the offscreen platform, over a fixture
// data folder and a temporary database.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "academy/academy_test_support.h"
#include "database/database_helper.h"
#include "shadow/shadow_data_support.h"
#include "shadow/ui/shadow_finals_browser_sheet.h"
#include "shadow/ui/shadow_finals_screen.h"
#include "support/click_check.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"

namespace korvex {
namespace {

using Tier = FinalsCompetitionTier;

QString labelText(QWidget* root, const char* name) {
    auto* l = root->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// How near a pixel is to a colour (largest channel difference).
int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The page runs over real competition data read from a fixture file and a real database. What it
// would start or open is only recorded, in `started` and `histories`. Fonts, assets and data are
// ready before a test calls open().
class ShadowFinalsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped fonts first; then the assets folder is the fixture's.
        test::useSourceAssets();
        AppFonts::ensureLoaded();
        assets = std::make_unique<test::AssetsFolder>();
        // Two of the three entries count as International, which is why the tests expect
        // "International  2" and "2 of 2". The very long name puts the page's layout under strain
        // in the clipping check.
        Json entries = Json::array(
            {test::shadowFinalist("Anna Berg", "World Cup", 251.0, "2022-05-01"),
             test::shadowFinalist("Carla Diaz-Villanueva de la Fuente Hohenzollern-Sigmaringen",
                                  "World Cup", 253.4, "2024-05-01"),
             test::shadowFinalist("Eva Fox", "Grand Prix", 249.9)});
        // Only ARW gets a file. A male shooter's event, ARM, therefore has no finals at all, and
        // one test depends on that.
        assets->write("10m_finals_ARW.json", Json{{"entries", entries}});
        test::loadAndWait(data);
        db = std::make_unique<DatabaseHelper>(QString::fromStdString(folder.path("db")));
    }
    // `male` picks the event code, ARM or ARW, and `sample` the wording of the header. The
    // callbacks capture the fixture, so the screen must not outlive the test body.
    std::unique_ptr<ShadowFinalsScreen> open(bool male, bool sample = false) {
        ShadowFinalsScreen::Services s;
        s.data = &data;
        s.database = db.get();
        s.sampleData = sample;
        s.start = [this](const MatchConfig& c) { started.push_back(c); };
        s.openHistory = [this](const std::string& id) { histories.push_back(id); };
        // A fixed draw of index 0 makes the first opponent the same in each run, here the entry
        // with 253.4.
        s.random = [](std::size_t) { return std::size_t{0}; };
        auto screen = std::make_unique<ShadowFinalsScreen>(
            s, test::shadowShooter(EventType::airRifle10m, male));
        screen->resize(1024, 768);
        screen->show();
        // Running animations are brought to their end first, so that pixels and visibility are
        // read from the settled page.
        test::finishRunningAnimations(screen.get());
        test::drainEvents();
        return screen;
    }

    std::unique_ptr<test::AssetsFolder> assets;
    // Stands before the database, so it is destroyed after it and the file's folder outlasts the
    // connection.
    test::TempFolder folder;
    CompetitionDataService data;
    std::unique_ptr<DatabaseHelper> db;
    std::vector<MatchConfig> started;
    std::vector<std::string> histories;
};

TEST_F(ShadowFinalsScreenTest, ShowsTheDrawnOpponentChipsAndStartsTheRace) {
    auto screen = open(false, true);
    ASSERT_FALSE(screen->picker().isLoading());
    EXPECT_EQ(screen->tierChip(Tier::international)->text(), "International  2");
    EXPECT_TRUE(screen->tierChip(Tier::international)->isChecked());
    // A tier without any gold medalist keeps its chip but cannot be chosen.
    EXPECT_FALSE(screen->tierChip(Tier::nationalOpen)->isEnabled());
    // Bundled sample data are never called real.
    EXPECT_TRUE(labelText(screen.get(), "headerText").startsWith("Race a sample gold medalist"));
    EXPECT_EQ(labelText(screen.get(), "opponentNation"), "NOR");
    // The total is the entry's own figure and not the sum of the stages beside it: 2 x 51.0 and 7
    // x 20.4 make 244.8, not 253.4.
    EXPECT_EQ(labelText(screen.get(), "opponentScores"),
              QStringLiteral("253.4  \u00b7  51.0 \u00b7 51.0 \u00b7 20.4 \u00b7 20.4 \u00b7 20.4 "
                             "\u00b7 20.4 \u00b7 20.4 \u00b7 20.4 \u00b7 20.4"));
    EXPECT_EQ(labelText(screen.get(), "opponentPlace"),
              QStringLiteral("Lima, PER  \u00b7  2024-05-01"));
    EXPECT_EQ(screen->startButton()->text(), "START SHADOW FINALS");

    // The selected chip is drawn gold.
    QPushButton* chip = screen->tierChip(Tier::international);
    // The sample is taken three rows below the top edge at mid-width, clear of the text, so it
    // reads the chip's fill. The tolerance of 12 allows for small rendering differences.
    const QImage picture = chip->grab().toImage();
    EXPECT_LE(distance(picture.pixelColor(picture.width() / 2, 3), QColor(0xFF, 0xC1, 0x07)), 12);

    screen->findChild<QPushButton*>("historyAction")->click();
    EXPECT_EQ(histories, std::vector<std::string>{"p1"});
    screen->startButton()->click();
    // An assertion, because the lines after it index started[0].
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].mode, MatchMode::shadowFinals);
    EXPECT_EQ(started[0].shadowFinalsOpponent->name, screen->picker().selected()->name);
    EXPECT_EQ(started[0].shadowFinalsTier, "international");
    EXPECT_EQ(started[0].competitionEventCode, "ARW");

    auto findings = test::atEachSize(screen.get(), test::screenSizes(), [&] {
        auto found = test::missingGlyphs(screen.get());
        const auto cut = test::clippedTexts(screen.get(), QStringLiteral("shadow-picker"));
        found.insert(found.end(), cut.begin(), cut.end());
        return found;
    });
    EXPECT_TRUE(findings.empty()) << findings.front();
}

// With nothing to race against, the error card replaces the start and browse buttons, and every
// tier chip is disabled.
TEST_F(ShadowFinalsScreenTest, AnEventWithoutFinalsShowsOnlyTheErrorCard) {
    auto screen = open(true);  // ARM has no file
    EXPECT_EQ(labelText(screen.get(), "errorText"), "No gold medalists in International for ARM");
    EXPECT_TRUE(labelText(screen.get(), "headerText").startsWith("Race a real ISSF"));
    EXPECT_FALSE(screen->startButton()->isVisible());
    EXPECT_FALSE(screen->findChild<QPushButton*>("browseButton")->isVisible());
    for (Tier t : kFinalsCompetitionTiers)
        EXPECT_FALSE(screen->tierChip(t)->isEnabled());
    // openBrowser() returns null when there is nothing to browse, so a caller has to test the
    // result.
    EXPECT_EQ(screen->openBrowser(), nullptr);
}

TEST_F(ShadowFinalsScreenTest, TheBrowserMarksFavouritesAndRaceChoosesTheOpponent) {
    auto screen = open(false);
    // A copy of the name, since the selection is replaced further down and the old one is compared
    // with the new at the end.
    const std::string before = screen->picker().selected()->name;
    DraggableSheet* sheet = screen->openBrowser();
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->fraction(), 0.85, 1e-9);
    EXPECT_NEAR(sheet->extent().minimum, 0.5, 1e-9);
    EXPECT_NEAR(sheet->extent().maximum, 0.95, 1e-9);
    auto* browser = sheet->findChild<ShadowFinalsBrowserSheet*>();
    ASSERT_TRUE(browser);
    EXPECT_EQ(labelText(browser, "browserCount"), "2 of 2");
    EXPECT_EQ(labelText(browser, "browserTier"), "INTERNATIONAL");
    EXPECT_FALSE(browser->raceButton()->isVisible());
    QAbstractItemModel* model = browser->list()->model();
    ASSERT_EQ(model->rowCount(), 3);  // "Sorted by Score" and two tiles
    EXPECT_EQ(model->index(0, 0).data().toString(), "Sorted by Score");

    // A star stores the favourite: the tile moves into the favourites group.
    browser->tapStar(2);
    // Favourites are stored per player, event code and tier; the prefix in the last key marks them
    // as belonging to the Shadow Finals.
    EXPECT_EQ(db->getFavoriteOpponents("p1", "ARW", "shadow_finals:international"),
              std::vector<std::string>{"Anna Berg"});
    // One row more than before: the favourites heading is added, while the two tiles remain two.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Favorites (1)");
    EXPECT_EQ(model->index(1, 0).data().toString(), "Anna Berg");

    // The search hides everything: the empty text instead of the list.
    browser->searchField()->setText("nobody");
    // The first number follows the search, the second stays at the size of the tier.
    EXPECT_EQ(labelText(browser, "browserCount"), "0 of 2");
    EXPECT_TRUE(browser->findChild<QLabel*>("browserNoMatch")->isVisible());
    // The list must be filled again before a tile's position is taken from it below.
    browser->searchField()->clear();

    // A tile takes a button's click only: no other gesture chooses it.
    QWidget* viewport = browser->list()->viewport();
    const QPoint tile = browser->list()->visualRect(model->index(1, 0)).center();
    // Each gesture that a button would ignore is tried on the tile, and RACE must stay hidden
    // after it. Those a button acts on are skipped, because they would rightly choose the tile.
    for (const test::Gesture g : test::kGestures) {
        if (test::buttonActsOn(g))
            continue;
        test::perform(g, viewport, tile);
        test::drainEvents();
        EXPECT_FALSE(browser->raceButton()->isVisible()) << test::gestureName(g);
    }
    // Nor a press on the other tile let go on this one.
    QTest::mousePress(viewport, Qt::LeftButton, {},
                      browser->list()->visualRect(model->index(2, 0)).center());
    // The release alone lands on Anna Berg's tile. A choice needs the press and the release on the
    // same one.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, tile);
    test::drainEvents();
    EXPECT_FALSE(browser->raceButton()->isVisible());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, tile);
    // From here on the button is clicked and its text compared, so the test stops if the tile was
    // not chosen.
    ASSERT_TRUE(browser->raceButton()->isVisible());
    EXPECT_EQ(browser->raceButton()->text(), "RACE ANNA BERG");
    auto cut = test::clippedTexts(browser, QStringLiteral("shadow-browser"));
    EXPECT_TRUE(cut.empty()) << cut.front();
    // The spy has to be attached before the click, or the signal could pass unseen. Exactly one
    // signal is expected.
    QSignalSpy finished(sheet, &DraggableSheet::finished);
    browser->raceButton()->click();
    test::drainEvents();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(screen->picker().selected()->name, "Anna Berg");
    EXPECT_NE(before, "Anna Berg");
    // The star was set in the browser, yet the picker knows of it too: its set of favourites has
    // to follow what the browser stored.
    EXPECT_EQ(screen->picker().favoriteNames(), std::set<std::string>{"Anna Berg"});

    // Closed without RACE, the opponent stays.
    DraggableSheet* again = screen->openBrowser();
    again->findChild<ShadowFinalsBrowserSheet*>()->tapRow(2);
    again->closeSheet();
    test::drainEvents();
    EXPECT_EQ(screen->picker().selected()->name, "Anna Berg");
}

// The page is a child of a plain window here, unlike in open(), so that it can be deleted while
// the window that carries the sheet lives on.
TEST_F(ShadowFinalsScreenTest, ABrowserOpenWhenThePageGoesGoesWithIt) {
    QWidget window;
    window.resize(1024, 768);
    // The other services keep their defaults; this test presses nothing that would call them.
    auto* page = new ShadowFinalsScreen({.data = &data, .database = db.get()},
                                        test::shadowShooter(EventType::airRifle10m, false), &window);
    page->resize(window.size());
    window.show();
    test::drainEvents();
    // A QPointer turns null when its object is destroyed, so the check after the delete never
    // touches a dangling pointer.
    QPointer<DraggableSheet> sheet = page->openBrowser();
    ASSERT_TRUE(sheet);
    // The sheet lives on the window and reads the page's favourites: it must not outlive them.
    delete page;
    EXPECT_FALSE(sheet);
    // Painting the window once more would draw a sheet left behind, and with it read favourites
    // that are gone.
    EXPECT_FALSE(window.grab().isNull());
}

}  // namespace
}  // namespace korvex
