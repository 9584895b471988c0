// The Shadow Finals history page on the offscreen platform over a temporary database.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QLabel>
#include <QListView>
#include <QPushButton>

#include "database/database_helper.h"
#include "shadow/ui/shadow_finals_history_screen.h"
#include "shadow/ui/shadow_finals_widgets.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"

namespace korvex {
namespace {

using Filter = ShadowFinalsHistory::ResultFilter;

QString labelText(QWidget* root, const char* name) {
    auto* l = root->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// The largest of the three channel differences, so one channel far off is enough to tell two
// colours apart. Alpha is not compared.
int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Whether `image` holds a pixel near `colour` inside `area`.
bool holdsColour(const QImage& image, const QRect& area, const QColor& colour) {
    // QRect's bottom() and right() are inclusive, hence <=. A row's rectangle may reach past the
    // picture, so each point is tested against the image before its pixel is read; an empty area
    // runs no step and gives false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && distance(image.pixelColor(x, y), colour) <= 10)
                return true;
    return false;
}

// Each test gets its own empty database. Races go in through store() before open() builds the page
// over them, and the row numbers used in the tests count from the race stored last.
class ShadowFinalsHistoryScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::useSourceAssets();
        AppFonts::ensureLoaded();
        db = std::make_unique<DatabaseHelper>(QString::fromStdString(folder.path("db")));
        // The history reads only this table: the races are stored without their sessions.
        db->database().exec("PRAGMA foreign_keys = OFF");
    }
    // Stored oldest first; the page shows the newest first.
    void store(const std::string& opponent, double margin, const std::string& code = "ARW",
               const std::string& stages = "[]") {
        // The clock moves on a minute before each insert, so no two races share a time and the
        // newest-first order that the tests index by is definite.
        ScopedClock clock(fake);
        fake.advance(std::chrono::seconds(60));
        ShadowFinalsSessionInput in;
        in.sessionId = "s" + std::to_string(++stored);
        in.playerId = "p1";
        in.eventType = "airRifle10m";
        in.eventCode = code;
        in.opponentName = opponent;
        in.opponentNation = "NOR";
        in.competitionName = "World Cup";
        in.competitionCity = "Lima";
        in.competitionDate = "2024-04-12";
        in.competitionTier = "international";
        // The opponent stays at 250.0 and the margin moves only the shooter's total: -0.8 stores
        // 249.2 against 250.0.
        in.userTotal = 250.0 + margin;
        in.opponentTotal = 250.0;
        in.margin = margin;
        // The tie is settled first and rules out a win. A margin of -0.03 is a tie, 1.42 a win,
        // and -0.3 sets neither flag, which makes it a loss.
        in.isTied = std::abs(margin) < 0.05;
        in.isWin = !in.isTied && margin > 0;
        in.stageResultsJson = stages;
        db->insertShadowFinalsSession(in);
    }
    // The page is really shown, because isVisible() is false for every child of a window that is
    // not. The back callback captures the fixture, so a test must let go of the screen before the
    // fixture ends.
    std::unique_ptr<ShadowFinalsHistoryScreen> open() {
        auto screen = std::make_unique<ShadowFinalsHistoryScreen>(
            ShadowFinalsHistoryScreen::Services{.database = db.get(), .back = [this] { ++backs; }},
            "p1");
        screen->resize(1024, 768);
        screen->show();
        test::drainEvents();
        return screen;
    }

    // Declared before the database so that it is destroyed after it: the folder must still be
    // there when the database closes its file.
    test::TempFolder folder;
    std::unique_ptr<DatabaseHelper> db;
    FakeClock fake;
    int stored = 0;
    int backs = 0;
};

TEST_F(ShadowFinalsHistoryScreenTest, NoRacesShowTheEmptyStateAndAFailedReadSaysSo) {
    {
        auto screen = open();
        EXPECT_TRUE(screen->findChild<QWidget*>("emptyState")->isVisible());
        EXPECT_FALSE(screen->findChild<QWidget*>("trackRecordCard")->isVisible());
    }
    // Without the table the next read fails. That must show as a failure text and not pass for an
    // empty history, so the empty state has to stay hidden.
    db->database().exec("DROP TABLE shadow_finals_sessions");
    auto screen = open();
    EXPECT_FALSE(screen->findChild<QWidget*>("emptyState")->isVisible());
    EXPECT_TRUE(labelText(screen.get(), "failureText")
                    .startsWith("Failed to load Shadow Finals history: "));
}

// Eight races: one win, one tie and six losses, the newest being the win. "Far Loss" is the only
// one under APW, which the filter steps below rely on.
TEST_F(ShadowFinalsHistoryScreenTest, TheRecordFiltersAndTilesFollowTheStoredRaces) {
    store("Far Loss", -0.8, "APW");
    store("Close Loss", -0.3, "ARW");
    store("Even", -0.03, "ARW");
    for (int i = 0; i < 4; ++i)
        store("Loss " + std::to_string(i), -1.0, "ARW");
    store("Big Win", 1.42, "ARW");
    auto screen = open();
    EXPECT_EQ(labelText(screen.get(), "recordTotal"), "8");
    EXPECT_EQ(labelText(screen.get(), "recordWins"), "1");
    EXPECT_EQ(labelText(screen.get(), "recordTies"), "1");
    EXPECT_EQ(labelText(screen.get(), "recordLosses"), "6");
    // One win in eight races is 12.5%, shown as 13%. The tie counts among the races; left out, one
    // in seven would give 14%.
    EXPECT_EQ(labelText(screen.get(), "recordWinRate"), "13%");
    EXPECT_EQ(labelText(screen.get(), "bestWin"), "vs Big Win by 1.4");
    // "Even" ended nearer, at -0.03, but is a tie and so no candidate. Among the losses 0.3 is the
    // smallest gap.
    EXPECT_EQ(labelText(screen.get(), "closestLoss"), "vs Close Loss by 0.3");

    QAbstractItemModel* model = screen->raceList()->model();
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Big Win");  // newest first
    ASSERT_TRUE(screen->eventFilterRow()->isVisible());
    ASSERT_TRUE(screen->eventChip("APW"));
    EXPECT_TRUE(screen->eventChip("")->isChecked());

    // The newest race, a win, has a green badge; the next, a loss, a red one.
    const QImage list = screen->raceList()->viewport()->grab().toImage();
    // visualRect() is in viewport coordinates and the picture is of the viewport, so the rectangle
    // can index the picture directly.
    const QRect first = screen->raceList()->visualRect(model->index(0, 0));
    const QRect second = screen->raceList()->visualRect(model->index(1, 0));
    // Moving the right edge in by half the width leaves the left half of the row, so a colour in
    // the right half can neither satisfy nor spoil the check.
    EXPECT_TRUE(
        holdsColour(list, first.adjusted(0, 0, -first.width() / 2, 0), shadow_widgets::win()));
    EXPECT_TRUE(
        holdsColour(list, second.adjusted(0, 0, -second.width() / 2, 0), shadow_widgets::loss()));
    EXPECT_FALSE(
        holdsColour(list, first.adjusted(0, 0, -first.width() / 2, 0), shadow_widgets::loss()));

    // The result chips and the event chips narrow the list together: wins leave one race, wins
    // within APW none, losses within APW one.
    screen->resultChip(Filter::wins)->click();
    EXPECT_EQ(model->rowCount(), 1);
    screen->eventChip("APW")->click();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(screen->findChild<QLabel*>("noMatchText")->isVisible());
    screen->resultChip(Filter::losses)->click();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Far Loss");
    // Both filters have to be reset before all eight races return; the chip with the empty code
    // stands for every event.
    screen->resultChip(Filter::all)->click();
    screen->eventChip("")->click();
    EXPECT_EQ(model->rowCount(), 8);  // the tie only here

    auto findings = test::atEachSize(screen.get(), test::screenSizes(), [&] {
        auto found = test::missingGlyphs(screen.get());
        const auto cut = test::clippedTexts(screen.get(), QStringLiteral("shadow-history"));
        found.insert(found.end(), cut.begin(), cut.end());
        return found;
    });
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(findings.empty()) << findings.front();
}

// Both races take the default code ARW. With a single code there is nothing to choose between, so
// the row is hidden.
TEST_F(ShadowFinalsHistoryScreenTest, OneEventCodeHasNoEventRow) {
    store("A", 1.0);
    store("B", -1.0);
    auto screen = open();
    EXPECT_FALSE(screen->eventFilterRow()->isVisible());
}

// "Staged" is stored last and is therefore row 0; "Unreadable", whose stage index is a string, is
// row 1.
TEST_F(ShadowFinalsHistoryScreenTest, TheDetailSheetShowsTheStagesWhenTheyCanBeRead) {
    store("Unreadable", -0.5, "ARW", R"([{"stageIndex":"x"}])");
    store("Staged", 0.6, "ARW",
          R"([{"stageIndex":0,"shotCount":5,"userScore":52.0,"opponentScore":51.4},)"
          R"({"stageIndex":7,"shotCount":2,"userScore":20.0,"opponentScore":20.04},)"
          R"({"stageIndex":8,"shotCount":2,"userScore":19.0,"opponentScore":20.0}])");
    auto screen = open();
    DraggableSheet* sheet = screen->showDetail(0);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->fraction(), 0.7, 1e-9);
    EXPECT_NEAR(sheet->extent().minimum, 0.4, 1e-9);
    EXPECT_NEAR(sheet->extent().maximum, 0.95, 1e-9);
    EXPECT_EQ(labelText(sheet, "detailOpponent"), "vs Staged (NOR)");
    EXPECT_EQ(labelText(sheet, "detailPlace"), QStringLiteral("Lima  \u00b7  2024-04-12"));
    EXPECT_EQ(labelText(sheet, "stageLabel0"), "Series 1");
    // The number in the object name is the place in the list, while the text comes from
    // stageIndex: the second entry has index 7 and reads "S8".
    EXPECT_EQ(labelText(sheet, "stageLabel1"), "S8");
    EXPECT_TRUE(sheet->findChild<QLabel*>("stageMedal1"));
    EXPECT_EQ(labelText(sheet, "stageUser0"), "52.0");
    // Ahead by more than 0.05: green and bold; within it: dim.
    auto* ahead = sheet->findChild<QLabel*>("stageUser0");
    EXPECT_TRUE(ahead->font().bold());
    EXPECT_TRUE(ahead->styleSheet().contains(shadow_widgets::css(shadow_widgets::win())));
    // In the second stage 20.04 leads 20.0 by only 0.04, so it is not bold. In the third, 20.0
    // against 19.0 is a clear lead for the opponent.
    EXPECT_FALSE(sheet->findChild<QLabel*>("stageOpponent1")->font().bold());
    EXPECT_TRUE(sheet->findChild<QLabel*>("stageOpponent2")->font().bold());
    auto cut = test::clippedTexts(sheet, QStringLiteral("shadow-detail"));
    EXPECT_TRUE(cut.empty()) << cut.front();
    sheet->closeSheet();
    test::drainEvents();

    DraggableSheet* plain = screen->showDetail(1);
    ASSERT_TRUE(plain);
    // Stages that cannot be read cost only their card; the sheet itself still opens.
    EXPECT_FALSE(plain->findChild<QWidget*>("stageCard"));
}

}  // namespace
}  // namespace korvex
