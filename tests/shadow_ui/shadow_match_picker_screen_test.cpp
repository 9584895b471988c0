/*
 * Drives the Shadow Match picker page and its opponent browser with services held in memory. The
 * opponents of each level and the stored favourites sit in maps of the fixture, and what the page
 * asks for and starts is recorded there. The first level is loaded while the page opens, so a test
 * must fill the maps and set the draw before open(). A second fixture adds a large level and opens
 * the browser over it. Stars write to the stored favourites at once, while a chosen row reaches
 * the picker only through the confirm button.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <map>
#include <set>

#include "shadow/ui/shadow_match_browser_sheet.h"
#include "shadow/ui/shadow_match_look.h"
#include "shadow/ui/shadow_match_picker_screen.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"
#include "ui/tap_area.h"

namespace korvex::test {
namespace {

using Kind = ShadowMatchBrowser::Row::Kind;

// Every opponent has the same rank, series and inner tens, so tests differ only in what they pass.
// Empty competition and date stand for a record without a source.
CompetitorResult opponent(const std::string& name, const std::string& nation, double total,
                          const std::string& competition = "World Cup",
                          const std::string& date = "2023-06-01") {
    CompetitorResult r;
    r.rank = 7;
    r.name = name;
    r.nation = nation;
    r.totalNumeric = total;
    // The cast drops the decimals: 581.3 becomes "581-21x".
    r.total = std::to_string(static_cast<int>(total)) + "-21x";
    r.innerTens = 21;
    r.series = {96, 97, 98, 95, 99, 97};
    r.competition = competition;
    r.date = date;
    r.shots = {CompetitionShot{10.2, true, 0.0, 0.0}};
    return r;
}

// Each channel has to lie within the tolerance on its own; alpha is ignored.
bool nearColour(QRgb pixel, const QColor& c, int tolerance = 40) {
    return std::abs(qRed(pixel) - c.red()) <= tolerance &&
           std::abs(qGreen(pixel) - c.green()) <= tolerance &&
           std::abs(qBlue(pixel) - c.blue()) <= tolerance;
}

// How many pixels of `image` inside `area` are near `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    // The area is cut to the image first, since pixel() needs coordinates inside it. Without an
    // overlap the loops do not run and the count is 0.
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += nearColour(image.pixel(x, y), colour, tolerance);
    return n;
}

// Holds the window and all that the services read or record. The services work on these members at
// the time of the call, so a test can change `draw`, `failWrites` or a map while the page is open.
class PickerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssets();
        AppFonts::ensureLoaded();
        window_.resize(1024, 768);
        layout_ = new QVBoxLayout(&window_);
        // Without margins the page gets the full size of the window, which the size checks depend
        // on.
        layout_->setContentsMargins(0, 0, 0, 0);
    }

    ShadowMatchPicker::Services loads() {
        ShadowMatchPicker::Services s;
        s.initialize = [](std::function<void()> done) { done(); };
        s.loadOpponents = [this](const std::string& code, const std::string& level,
                                 std::function<void(ShadowMatchPicker::Opponents)> done) {
            // Code and level of each request in order, for example "ARW Beginner", so a test can
            // tell which levels were loaded and how often.
            asked.push_back(code + " " + level);
            // Keeps the callback and does not call it. The page stays in its loading state until
            // the test calls `held` itself.
            if (holdLoads) {
                held = std::move(done);
                return;
            }
            // A level the test did not fill is created empty by operator[], which is how an empty
            // level comes about.
            done(byLevel[level]);
        };
        // Favourites are kept by level alone; the player and the event code are ignored, since a
        // test uses one of each.
        s.favourites = [this](const std::string&, const std::string&, const std::string& level) {
            return std::vector<std::string>(stored[level].begin(), stored[level].end());
        };
        s.writeFavourite = [this](const std::string&, const std::string& name, const std::string&,
                                  const std::string& level, bool add) {
            // Thrown before the set is touched, so a failed write leaves the stored favourites as
            // they were.
            if (failWrites)
                throw std::runtime_error("database is locked");
            if (add)
                stored[level].insert(name);
            else
                stored[level].erase(name);
        };
        return s;
    }

    // Event and sex together give the event code the page loads: ARW for the defaults, APM for a
    // man with the air pistol.
    ShadowMatchScreen* open(EventType event = EventType::airRifle10m, bool male = false) {
        Player p;
        p.id = "p1";
        p.name = "Ana Lind";
        p.isMale = male;
        p.activeEventType = event;
        ShadowMatchScreen::Services s;
        s.sampleData = true;
        s.back = [this] { ++backs; };
        s.start = [this](const CompetitorResult& o, const MatchConfig& c) {
            started.emplace_back(o, c);
        };
        // The remainder keeps the index within the list: with three opponents a draw of 1 gives
        // the second. `draw` is read at each call, so setting it later steers the next shuffle.
        s.random = [this](std::size_t n) { return draw % n; };
        s.loads = loads();
        screen = new ShadowMatchScreen(s, p);
        // The layout hands the page to the window, which then owns it; `screen` is only a plain
        // pointer to it.
        layout_->addWidget(screen);
        window_.show();
        drainEvents();
        finishRunningAnimations(screen);
        return screen;
    }

    template <class T>
    T* find(const char* name) const {
        return window_.findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const {
        auto* l = find<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Compares the full text and not the part that fits, so the result does not depend on the
    // width of the label.
    QString elided(const char* name) const {
        auto* l = find<ElidedLabel>(name);
        return l ? l->fullText() : QStringLiteral("<none>");
    }
    // Asks whether the widget is hidden within the window, by itself or by a parent. A widget that
    // does not exist counts as not shown.
    bool shown(const char* name) const {
        auto* w = find<QWidget>(name);
        return w && w->isVisibleTo(&window_);
    }

    QWidget window_;
    QVBoxLayout* layout_ = nullptr;
    ShadowMatchScreen* screen = nullptr;
    std::map<std::string, std::vector<CompetitorResult>> byLevel;
    std::map<std::string, std::set<std::string>> stored;
    std::vector<std::string> asked;
    bool holdLoads = false;
    bool failWrites = false;
    // The callback of a load that is being held back. A test has to check that it is set before
    // calling it.
    std::function<void(ShadowMatchPicker::Opponents)> held;
    std::size_t draw = 0;
    int backs = 0;
    std::vector<std::pair<CompetitorResult, MatchConfig>> started;
};

TEST_F(PickerScreen, ContentShowsTheDrawnOpponentAndStartHandsItOn) {
    // The third has neither competition nor date, for the check of the missing source line after
    // the shuffle.
    byLevel["Beginner"] = {opponent("Ida Holm", "NOR", 580), opponent("Lena Berg", "SWE", 575),
                           opponent("Ewa Nowak", "POL", 570, "", "")};
    draw = 1;
    open();
    // Opening asks for the starting level only; other levels are not loaded in advance.
    EXPECT_EQ(asked, std::vector<std::string>{"ARW Beginner"});
    auto* levels = find<QComboBox>("difficultyDropdown");
    ASSERT_TRUE(levels && levels->isVisible());
    EXPECT_EQ(levels->currentText(), "Beginner (3)");
    // Only the selected level carries the count; the others show their name and description.
    EXPECT_EQ(levels->itemData(0, Qt::UserRole + 2).toString(), "Club-level shooters (3 athletes)");
    EXPECT_EQ(levels->itemText(2), "Pro");
    EXPECT_EQ(levels->itemData(2, Qt::UserRole + 2).toString(), "International competitors");
    EXPECT_NE(text("headerText").indexOf("sample athlete"), -1);

    EXPECT_EQ(elided("fieldNation"), "SWE");
    EXPECT_EQ(elided("fieldName"), "Lena Berg");
    EXPECT_EQ(text("fieldTotal"), "575-21x");
    EXPECT_EQ(elided("cardName"), "Lena Berg");
    EXPECT_EQ(elided("cardRank"), "SWE  \u2022  Rank #7");
    // Only the year of the date "2023-06-01" is shown.
    EXPECT_EQ(elided("cardSource"), "2023 \u00b7 World Cup");
    // The record made above holds a single shot, so this text is not a count of its shots.
    EXPECT_EQ(text("cardShots"), "60 shots with per-shot coordinates");
    EXPECT_EQ(find<QWidget>("seriesRow")->findChildren<QLabel*>().size(), 6);

    // Another draw; an opponent without competition and date has no source line.
    draw = 2;
    find<QPushButton>("shuffleButton")->click();
    EXPECT_EQ(elided("cardName"), "Ewa Nowak");
    EXPECT_FALSE(shown("cardSource"));

    auto* start = find<QPushButton>("startButton");
    ASSERT_TRUE(start->isEnabled());
    // The pixel lies four from the left edge at half height, clear of the label, and so shows the
    // button's fill.
    const QImage image = start->grab().toImage();
    // The blue, in the shade white text reads on.
    EXPECT_TRUE(
        nearColour(image.pixel(4, image.height() / 2), shadow_match_look::blueUnderWhite(), 8));
    start->click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first.name, "Ewa Nowak");
    // The opponent is handed on twice, as an argument of its own and inside the match
    // configuration, and both must be the one on the card.
    EXPECT_EQ(started[0].second.mode, MatchMode::shadowMatch);
    EXPECT_EQ(started[0].second.shadowMatchOpponent->name, "Ewa Nowak");
    EXPECT_EQ(started[0].second.competitionEventCode, "ARW");
    EXPECT_EQ(started[0].second.eventType, EventType::airRifle10m);
}

TEST_F(PickerScreen, StartIsGreyAndInactiveUntilAnOpponentIsDrawn) {
    byLevel["Beginner"] = {opponent("Ida Holm", "NOR", 580)};
    // Has to be set before open(), because the load is requested while the page opens.
    holdLoads = true;
    open();
    auto* start = find<QPushButton>("startButton");
    EXPECT_FALSE(start->isEnabled());
    const QImage grey = start->grab().toImage();
    EXPECT_TRUE(nearColour(grey.pixel(4, grey.height() / 2), QColor(0x61, 0x61, 0x61)));
    // Called directly, past the disabled button: the method itself must do nothing while there is
    // no opponent.
    screen->startMatch();
    EXPECT_TRUE(started.empty());
    ASSERT_TRUE(held);
    // Delivering the list draws an opponent within the same call, so the button is enabled without
    // draining events.
    held(byLevel["Beginner"]);
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(PickerScreen, AnEmptyLevelShowsOnlyTheErrorView) {
    byLevel["Beginner"] = {opponent("Ida Holm", "NOR", 580)};
    // Opens on Beginner, which has an opponent, so the page is in its normal state before the
    // empty level is chosen.
    open(EventType::airPistol10m, true);
    auto* levels = find<QComboBox>("difficultyDropdown");
    levels->setCurrentIndex(3);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. The test therefore emits it itself.
    emit levels->activated(3);
    drainEvents();
    EXPECT_EQ(asked.back(), "APM Elite");
    EXPECT_TRUE(shown("errorView"));
    EXPECT_FALSE(levels->isVisibleTo(&window_));
    EXPECT_FALSE(shown("startButton"));
    EXPECT_EQ(text("errorText"), "No opponents with shot data found for Elite level");
    // The red error icon over the dark ground.
    const QImage image = find<QWidget>("errorView")->grab().toImage();
    // A minimum count of pixels, since the exact number depends on how the glyph's edges are
    // smoothed.
    EXPECT_GT(pixelsNear(image, image.rect(), QColor(0xF4, 0x43, 0x36), 30), 50);
    // The back arrow still leads out.
    auto* back = find<QPushButton>("backButton");
    ASSERT_TRUE(back && back->isVisible());
    back->click();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(atEachSize(&window_, screenSizes(), [&] { return clippedTexts(&window_); }).empty());
}

// With a draw of 1 the malformed record is the one on the card, and the long but regular name
// stays in the level beside it.
TEST_F(PickerScreen, TextsFitAtEverySizeAndEveryGlyphIsInItsFont) {
    byLevel["Beginner"] = {opponent("Maximiliane Alexandra von Hohenberg-Wartenstein", "GER",
                                    581.3, "ISSF World Championship in All Olympic Events",
                                    "2024-09-12")};
    // A broken file's texts: long where they are short, and markup that stays text.
    CompetitorResult odd = opponent("<b>Bold</b> &amp; Name", "GERMANY-OF-OLD", 570);
    odd.total = "570-18x (equal second after a shoot-off in the final round)";
    // Twelve series, twice the usual six, to strain the row that shows them.
    odd.series = {95, 96, 97, 95, 96, 97, 95, 96, 97, 95, 96, 97};
    byLevel["Beginner"].push_back(odd);
    draw = 1;
    open();
    // Tags and entity must come out letter for letter; read as rich text, the name would lose
    // them.
    EXPECT_EQ(elided("cardName"), "<b>Bold</b> &amp; Name");
    const auto findings =
        atEachSize(&window_, screenSizes(), [&] { return clippedTexts(&window_, "vr_picker"); });
    EXPECT_TRUE(findings.empty()) << findings.front();
    EXPECT_TRUE(missingGlyphs(&window_).empty()) << missingGlyphs(&window_).front();
    // A long name is cut in the field, not widening the page.
    EXPECT_LE(screen->width(), 1920);
}

// Opens the browser over a Pro level of 254 opponents with three favourites, enough to need more
// than one page of rows. The other levels stay small or empty.
class BrowserScreen : public PickerScreen {
protected:
    void SetUp() override {
        // googletest calls only the overriding SetUp(), so the base's window and assets have to be
        // prepared from here.
        PickerScreen::SetUp();
        std::vector<CompetitorResult> level;
        // 253 opponents, best total first in reverse of file order.
        for (int i = 0; i < 253; ++i)
            level.push_back(opponent("Shooter " + std::to_string(i), i % 2 ? "GER" : "KOR",
                                     500 + i * 0.1));
        // Last by total, in no region, and with "ger" in the name but not in the nation. That
        // separates a match by name from one by nation.
        level.push_back(opponent("Gerda Lone", "XYZ", 400));
        byLevel["Pro"] = level;
        byLevel["Beginner"] = {opponent("Ida Holm", "NOR", 580)};
        stored["Pro"] = {"Shooter 1", "Shooter 2", "Shooter 3"};
    }
    // Switches to Pro as a user would, then opens the sheet. `sheet` keeps the frame around the
    // list, and the browser inside it is returned.
    OpponentBrowserSheet* openBrowser() {
        open();
        auto* levels = find<QComboBox>("difficultyDropdown");
        levels->setCurrentIndex(2);
        emit levels->activated(2);
        drainEvents();
        sheet = screen->openOpponentBrowser();
        drainEvents();
        return screen->browser();
    }
    // The view's rectangle of model row `row`, scrolled into view.
    QRect rowRect(OpponentBrowserSheet* b, int row) {
        // The rectangle holds only until the list scrolls or its rows change, so a test asks for
        // it again before each click that follows such a change.
        QListView* list = b->list();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index, QAbstractItemView::PositionAtCenter);
        drainEvents();
        return list->visualRect(index);
    }
    // An item view takes its mouse events on the viewport, and visualRect() gives its points in
    // the same coordinates.
    void click(OpponentBrowserSheet* b, const QPoint& at) {
        QTest::mouseClick(b->list()->viewport(), Qt::LeftButton, {}, at);
        drainEvents();
    }
    QString rowText(OpponentBrowserSheet* b, int row) {
        return b->list()->model()->index(row, 0).data().toString();
    }
    DraggableSheet* sheet = nullptr;
};

TEST_F(BrowserScreen, GroupsPagesAndOnlyTheRowsInView) {
    auto* b = openBrowser();
    ASSERT_TRUE(b);
    EXPECT_NEAR(sheet->fraction(), 0.85, 1e-9);
    EXPECT_NEAR(sheet->extent().minimum, 0.5, 1e-9);
    EXPECT_NEAR(sheet->extent().maximum, 0.95, 1e-9);
    auto* count = b->findChild<QLabel*>("browserCount");
    EXPECT_EQ(count->text(), "254 of 254");
    QAbstractItemModel* model = b->list()->model();
    // Headings, 3 favourites, 100 others and "Show more": the model never holds more.
    EXPECT_EQ(model->rowCount(), 1 + 3 + 1 + 100 + 1);
    EXPECT_EQ(rowText(b, 0), "Favorites (3)");
    EXPECT_EQ(rowText(b, 4), "Top 100 by Score");
    // 254 opponents less the 3 favourites and the 100 listed leave 151.
    EXPECT_EQ(rowText(b, 105), "Show more (151 remaining)");
    // No widget per row.
    EXPECT_LT(b->list()->viewport()->findChildren<QWidget*>().size(), 5);

    // The last row works as a button: it raises the limit by another hundred, and the heading and
    // the remainder follow.
    click(b, rowRect(b, 105).center());
    EXPECT_EQ(rowText(b, 4), "Top 200 by Score");
    EXPECT_EQ(model->rowCount(), 1 + 3 + 1 + 200 + 1);
    EXPECT_EQ(rowText(b, 205), "Show more (51 remaining)");
}

TEST_F(BrowserScreen, SearchChipsAndPositionsUnderAFilter) {
    auto* b = openBrowser();
    auto* search = b->searchField();
    search->setFocus();
    // The mixed case shows that the search takes no account of case.
    QTest::keyClicks(search, "gEr");
    drainEvents();
    // Nation GER and the name that holds "ger"; positions stay those of the whole level.
    EXPECT_EQ(b->browser().filteredCount(), 127u);
    // 126 odd-numbered shooters are from GER, and Gerda Lone matches by name: 127.
    EXPECT_EQ(b->findChild<QLabel*>("browserCount")->text(), "127 of 254");
    const auto first = b->browser().row(0);
    EXPECT_EQ(first.kind, Kind::favouritesHeading);
    // Shooter 1 and 3 (GER) are favourites; the best non-favourite GER is Shooter 251, 2nd.
    const auto top = b->browser().row(4);
    ASSERT_EQ(top.kind, Kind::opponent);
    EXPECT_EQ(b->browser().opponent(top.sorted).name, "Shooter 251");
    // Shooter 252 from KOR leads the level with 525.2. The search hides that entry, but it still
    // holds first place.
    EXPECT_EQ(b->browser().position(top.sorted), 2);

    // A chip with the search: Europe has the GER entries; XYZ is in no region.
    b->chip("Europe")->click();
    // The region drops Gerda Lone and leaves the 126 from GER, so the chip and the search apply
    // together.
    EXPECT_EQ(b->browser().filteredCount(), 126u);
    EXPECT_TRUE(b->chip("Europe")->isChecked());
    EXPECT_FALSE(b->chip("All")->isChecked());
    // Pressing the selected chip again goes back to All.
    b->chip("Europe")->click();
    EXPECT_TRUE(b->chip("All")->isChecked());
    EXPECT_EQ(b->browser().filteredCount(), 127u);

    b->chip("Oceania")->click();
    EXPECT_TRUE(b->findChild<QWidget*>("noMatches")->isVisible());
    EXPECT_EQ(b->findChild<QLabel*>("noMatchesText")->text(), "No opponents match your search");
    // Goes back to all regions but leaves the search text, so the clear icon is still there to be
    // pressed.
    b->chip("All")->click();
    // The clear icon empties the field.
    auto* clear = search->findChild<QAction*>("clearSearch");
    ASSERT_TRUE(clear && clear->isVisible());
    clear->trigger();
    drainEvents();
    EXPECT_EQ(b->browser().filteredCount(), 254u);
    EXPECT_FALSE(clear->isVisible());
}

TEST_F(BrowserScreen, StarsFollowTheStoredFavouritesAndAFailedWriteChangesNothing) {
    auto* b = openBrowser();
    // Row 5: the best non-favourite, Shooter 252.
    const QRect r = rowRect(b, 5);
    // `sorted` is the place in the list ordered by total and not the model row, because the
    // headings and the favourites group shift the rows.
    ASSERT_EQ(b->browser().opponent(b->browser().row(5).sorted).name, "Shooter 252");
    // Taken from the delegate that paints the star, so the click lands where the star is drawn.
    const QRect star = b->delegate()->starRect(r);
    // An outlined dimmed star: no amber.
    QImage before = b->list()->viewport()->grab().toImage();
    EXPECT_EQ(pixelsNear(before, star, QColor(0xFF, 0xC1, 0x07), 30), 0);
    click(b, star.center());
    EXPECT_EQ(stored["Pro"].count("Shooter 252"), 1u);
    EXPECT_EQ(rowText(b, 0), "Favorites (4)");
    EXPECT_TRUE(screen->picker().favoriteNames()->count("Shooter 252"));
    // Its tile now stands first among the favourites (best total), with a filled amber star.
    const QRect favourite = rowRect(b, 1);
    // Its 525.2 beats the next favourite, Shooter 3 with 500.3. The rows were regrouped by the
    // click, so the position had to be looked up again.
    ASSERT_EQ(b->browser().opponent(b->browser().row(1).sorted).name, "Shooter 252");
    const QImage after = b->list()->viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(after, b->delegate()->starRect(favourite), QColor(0xFF, 0xC1, 0x07), 30),
              20);

    failWrites = true;
    // This tap would remove the favourite. As the write throws, neither the stored set nor the
    // heading may change.
    click(b, b->delegate()->starRect(rowRect(b, 1)).center());
    EXPECT_EQ(stored["Pro"].count("Shooter 252"), 1u);
    EXPECT_EQ(rowText(b, 0), "Favorites (4)");
}

TEST_F(BrowserScreen, ChoosingARowAndConfirmingSelectsInThePicker) {
    auto* b = openBrowser();
    const std::string before = screen->picker().selectedOpponent()->name;
    auto* confirm = b->confirmButton();
    EXPECT_FALSE(confirm->isVisible());  // nothing chosen yet
    const QRect r = rowRect(b, 7);
    const std::string name = b->browser().opponent(b->browser().row(7).sorted).name;
    // A quarter of the width left of the centre, on the body of the tile.
    click(b, r.center() - QPoint(r.width() / 4, 0));
    ASSERT_TRUE(confirm->isVisible());
    EXPECT_EQ(confirm->text().toStdString(), "START MATCH vs " + name);
    // The chosen tile's total turns blue, and its row takes a faint blue ground once the
    // 200 ms transition has run.
    finishRunningAnimations(b);
    const QImage image = b->list()->viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(image, r, QColor(0x21, 0x96, 0xF3), 30), 10);
    // The neighbouring row serves as the plain ground to compare with. It is not scrolled to, as
    // that would move the rows away from the picture already taken.
    const QRect other = b->list()->visualRect(b->list()->model()->index(8, 0));
    const QRgb chosenGround = image.pixel(r.left() + 2, r.top() + 2);
    const QRgb otherGround = image.pixel(other.left() + 2, other.top() + 2);
    // Two pixels in from the corner there is only ground. The tint is faint, so it is measured
    // against the other row and not against a fixed colour.
    EXPECT_GT(qBlue(chosenGround), qBlue(otherGround) + 5);
    EXPECT_GT(qBlue(chosenGround), qRed(chosenGround));
    EXPECT_TRUE(clippedTexts(b).empty()) << clippedTexts(b).front();
    confirm->click();
    drainEvents();
    EXPECT_EQ(screen->picker().selectedOpponent()->name, name);
    EXPECT_NE(name, before);
    EXPECT_TRUE(started.empty());  // choosing only selects

    // Dismissed without a choice: the picker keeps its opponent.
    screen->openOpponentBrowser();
    drainEvents();
    auto* again = screen->browser();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->browser().selection());  // the picker's opponent is not carried over
    // The frame is looked up from the new browser, because `sheet` still points to the first one.
    DraggableSheet::containing(again)->closeSheet();
    drainEvents();
    EXPECT_EQ(screen->picker().selectedOpponent()->name, name);
}

TEST_F(BrowserScreen, SheetTextsFitAtEverySize) {
    auto* b = openBrowser();
    b->chip("Europe")->click();
    // Under this filter row 2 is the second favourite from GER. Choosing it brings up the confirm
    // button, so its text is part of the check as well.
    click(b, rowRect(b, 2).center());
    const auto findings =
        atEachSize(&window_, screenSizes(), [&] { return clippedTexts(b, "vr_browser"); });
    EXPECT_TRUE(findings.empty()) << findings.front();
    EXPECT_TRUE(missingGlyphs(b).empty()) << missingGlyphs(b).front();
}

}  // namespace
}  // namespace korvex::test
