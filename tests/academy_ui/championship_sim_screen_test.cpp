/*
 * Checks how competitions are labelled, grouped, searched and counted, first through the picker's
 * plain functions and then through a live screen. The screen tests write a small JSON into a
 * temporary assets folder, open the screen for a player and wait for loading to end before
 * touching widgets. The order matters: the JSON has to be on disk before the screen is opened.
 * Choices then travel from the sheet to the screen's selection, and from the Start button to a
 * callback that records the match configuration instead of playing it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "academy/asset_text.h"
#include "academy/championship_sim_picker.h"
#include "academy/competition_data_service.h"
#include "academy/ui/championship_sim_screen.h"
#include "competition_field_check.h"
#include "ui/material_icons.h"
#include "pixel_check.h"
#include "core/assets_dir.h"
#include "support/mouse_drag.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"

namespace korvex::test {
namespace {

namespace cp = championship_picker;

// City is the same for every competition built here, so a search test can tell them apart by name
// or country alone. The defaults, senior and ARM, let a case spell out just what it is about.
SimCompetition comp(const std::string& id, const std::string& name, const std::string& category,
                    const std::string& date, const std::string& age = "senior",
                    const std::string& country = "ARM") {
    SimCompetition c;
    c.id = id;
    c.name = name;
    c.city = "New Town";
    c.country = country;
    c.category = category;
    c.date = date;
    c.ageGroup = age;
    return c;
}

// The pairs matter more than the single rows: an international event gets the trophy as the
// Olympic Games but the medal as a junior World Cup, and a junior national one keeps the label
// "NATIONAL / OPEN" without a junior suffix while still taking the school icon.
TEST(ChampionshipPicker, LabelsColoursIconsInTheirOrder) {
    struct Case {
        SimCompetition c;
        const char* label;
        std::uint32_t colour;
        cp::CompetitionIcon icon;
    } cases[] = {
        {comp("1", "Olympic Games", "international", "2024-07-01"), "INTERNATIONAL", 0xFFFBBF24,
         cp::CompetitionIcon::trophy},
        {comp("2", "World Cup", "international", "2024-05-01", "junior"), "INTERNATIONAL JUNIOR",
         0xFFA855F7, cp::CompetitionIcon::medal},
        {comp("3", "Cup", "continental", "2024-05-01", "junior"), "CONTINENTAL JUNIOR", 0xFF3B82F6,
         cp::CompetitionIcon::school},
        {comp("4", "Cup", "national", "2024-05-01", "junior"), "NATIONAL / OPEN", 0xFF14B8A6,
         cp::CompetitionIcon::school},
        {comp("5", "Cup", "regional", "2024-05-01"), "REGIONAL", 0xFFF97316,
         cp::CompetitionIcon::target},
        {comp("6", "Cup", "club", "2024-05-01"), "CLUB", 0xFF9CA3AF, cp::CompetitionIcon::target},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp::categoryLabel(c.c), c.label) << c.c.id;
        EXPECT_EQ(cp::competitionColour(c.c), c.colour) << c.c.id;
        EXPECT_EQ(cp::competitionIcon(c.c), c.icon) << c.c.id;
    }
}

// The input is deliberately out of date order. By newest competition the groups run c
// (2024-06-10), b (2024-06-01), d (2024-01-01), which gives national, international, international
// junior; a, listed first, has to move behind c inside its group.
TEST(ChampionshipPicker, GroupsLatestFirstSearchIgnoresCaseAndHidesEmptyGroups) {
    const std::vector<SimCompetition> all{
        comp("a", "Autumn Open", "national", "2023-11-02"),
        comp("b", "Grand Prix", "international", "2024-06-01", "senior", "fra"),
        comp("c", "Spring Open", "national", "2024-06-10"),
        comp("d", "Junior Cup", "international", "2024-01-01", "junior"),
    };
    auto groups = cp::groupForSheet(all, "");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].label, "NATIONAL / OPEN");
    EXPECT_EQ(groups[0].competitions[0].id, "c");  // June 2024 before November 2023
    EXPECT_EQ(groups[1].label, "INTERNATIONAL");
    EXPECT_EQ(groups[2].label, "INTERNATIONAL JUNIOR");
    // Upper-case search against the country stored as "fra". No name or city here contains those
    // letters, so the match proves that the country is searched too, and the two groups left
    // without a match vanish.
    groups = cp::groupForSheet(all, "FRA");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].competitions[0].id, "b");
    // "International" contains "national", so a substring match that ignores case would count 4
    // here. The expected 2 requires the whole category to match, whatever its case.
    EXPECT_EQ(cp::categoryCount(all, "National"), 2);
    EXPECT_EQ(cp::categoryCount(all, "All"), 4);
    EXPECT_EQ(cp::groupForSheet(cp::filterByCategory(all, "Regional"), "").size(), 0u);
}

class ChampionshipSimScreenTest : public ::testing::Test {
protected:
    // Fonts load while the source assets are still in force, because the temporary folder holds
    // just what a test writes. The variable is saved after useSourceAssets(), so TearDown returns
    // to the state that call left. The cache is cleared last, so that text read from the earlier
    // folder can't answer for the new one.
    void SetUp() override {
        useSourceAssets();
        AppFonts::ensureLoaded();
        previous_ = qgetenv(kAssetsDirVariable);
        qputenv(kAssetsDirVariable, QByteArray::fromStdString(dir_.path()));
        QDir().mkpath(QString::fromStdString(dir_.path("competitions")));
        asset_text::clearCache();
    }
    void TearDown() override {
        // qgetenv gives an empty array for an unset variable, so empty is restored by unsetting
        // it.
        if (previous_.isEmpty())
            qunsetenv(kAssetsDirVariable);
        else
            qputenv(kAssetsDirVariable, previous_);
        asset_text::clearCache();
    }
    // Call before open(), since the screen reads its data while loading. WriteOnly truncates, so a
    // second call replaces the text, and the file is flushed and closed when f leaves scope.
    void writeChampionship(const std::string& text) {
        QFile f(QString::fromStdString(dir_.path("competitions/10m_championship_sim.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Event and sex together decide the event code: men's air rifle gives ARM, women's air pistol
    // APW. The screen keeps a pointer to the fixture's data and a callback that captures the
    // fixture, so it must not outlive the test body. The wait uses EXPECT because ASSERT can't be
    // used in a function that returns a value.
    std::unique_ptr<ChampionshipSimScreen> open(EventType event, bool male) {
        Player p;
        p.id = "p1";
        p.name = "Ana";
        p.isMale = male;
        p.activeEventType = event;
        ChampionshipSimScreen::Services s;
        s.data = &data;
        s.start = [this](const MatchConfig& c) { started.push_back(c); };
        auto screen = std::make_unique<ChampionshipSimScreen>(s, p);
        screen->resize(1024, 768);
        screen->show();
        ChampionshipSimScreen* raw = screen.get();
        EXPECT_TRUE(waitUntil([raw] { return !raw->isLoading(); }, 30000));
        return screen;
    }

    TempFolder dir_;
    QByteArray previous_;
    CompetitionDataService data;
    // Each configuration handed over by Start, in order.
    std::vector<MatchConfig> started;
};

// Each competition has its own role: c1 has two recorded entries, c2 is newer but has none, and c3
// lists APM alone, so an ARM screen leaves it out and counts 2 of the 3.
constexpr const char* kChampionship = R"({
  "competitions": [
    {"id": "c1", "name": "Spring Open", "city": "New Town", "country": "ARM", "date": "2024-03-01",
     "category": "national", "age_group": "senior", "events": ["ARM"]},
    {"id": "c2", "name": "Grand Prix", "city": "Old Town", "country": "FRA", "date": "2024-06-01",
     "category": "international", "age_group": "senior", "events": ["ARM"]},
    {"id": "c3", "name": "Pistol Cup", "city": "Elsewhere", "country": "ARM", "date": "2024-06-01",
     "category": "national", "age_group": "senior", "events": ["APM"]}
  ],
  "entries": {"ARM": [
    {"name": "A", "nation": "ARM", "rank": 1, "total": "630.1-50x", "total_numeric": 630.1,
     "inner_tens": 50, "series": [105, 105, 105, 105, 105, 105], "competition_id": "c1"},
    {"name": "B", "nation": "ARM", "rank": 2, "total": "629.0-48x", "total_numeric": 629.0,
     "inner_tens": 48, "series": [105, 105, 105, 105, 105, 104], "competition_id": "c1"}]}
})";

TEST_F(ChampionshipSimScreenTest, FirstCompetitionChosenCountsStayAndStartHandsOnTheId) {
    writeChampionship(kChampionship);
    auto screen = open(EventType::airRifle10m, true);
    EXPECT_EQ(screen->eventCode(), "ARM");
    ASSERT_TRUE(screen->selected());
    EXPECT_EQ(screen->selected()->id, "c1");
    EXPECT_EQ(screen->fieldSize(), 2);
    EXPECT_EQ(screen->findChild<QLabel*>("detailsField")->text(),
              "2 competitors in qualification field");
    auto* categories = screen->findChild<QComboBox*>("categoryDropdown");
    ASSERT_EQ(categories->count(), 5);
    EXPECT_EQ(categories->itemText(0), "All (2)");
    EXPECT_EQ(categories->itemText(1), "International (1)");

    // A category without competitions keeps the choice; counts never change.
    screen->filterByCategory("Regional");
    EXPECT_EQ(screen->selected()->id, "c1");
    EXPECT_EQ(categories->itemText(0), "All (2)");

    // The sheet: search, then a tap chooses and closes; no recorded field disables Start.
    screen->filterByCategory("All");
    QListWidget* list = screen->openPickerSheet();
    ASSERT_TRUE(list);
    // A draggable sheet at 0.7 of the window; its handle drags it down to 0.4 and up to 0.9.
    DraggableSheet* sheet = DraggableSheet::containing(list);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->fraction(), 0.7, 1e-9);
    // The way down is 768 * 3 / 10 = 230 pixels in whole numbers, or 0.2995 of the window, so the
    // sheet ends near 0.4005; hence the looser tolerance.
    test::drag(sheet->handle(), QPoint(20, 10), QPoint(20, 10 + 768 * 3 / 10));
    EXPECT_NEAR(sheet->fraction(), 0.4, 0.01);
    // 710 pixels up is about 0.92 of the window, which from 0.4 would pass the top. The sheet must
    // stop at its limit, so the tolerance is tight again.
    test::drag(sheet->handle(), QPoint(20, 10), QPoint(20, -700));
    EXPECT_NEAR(sheet->fraction(), 0.9, 1e-9);
    auto* search = list->parentWidget()->findChild<QLineEdit*>("competitionSearch");
    search->setText("GRAND");
    ASSERT_EQ(list->count(), 2);  // heading and one tile
    EXPECT_EQ(list->item(0)->text(), "INTERNATIONAL (1)");
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(screen->selected()->id, "c2");
    EXPECT_EQ(screen->fieldSize(), 0);
    EXPECT_FALSE(screen->findChild<QPushButton*>("startButton")->isEnabled());
}

TEST_F(ChampionshipSimScreenTest, TheCategoryListIsTheDarkFieldTheCompetitionFieldIs) {
    writeChampionship(kChampionship);
    auto screen = open(EventType::airRifle10m, true);
    expectDarkDropdown(screen.get(), "categoryDropdown");
}

// On the sheet each competition is a tile of its own; only the chosen one is tinted with its
// colour, outlined in it and ends in the icon face's check (no check character in its text).
TEST_F(ChampionshipSimScreenTest, OnlyTheChosenTileIsOutlinedAndEndsInACheck) {
    writeChampionship(kChampionship);
    auto screen = open(EventType::airRifle10m, true);
    // Picks the competition the screen does not open on, so the outline has to follow the
    // selection and not the default.
    const auto grandPrix = data.getSimCompetition("c2");
    ASSERT_TRUE(grandPrix);
    screen->selectCompetition(*grandPrix);
    QListWidget* list = screen->openPickerSheet();
    ASSERT_TRUE(list);
    // Lets the sheet lay out its tiles, since the pixel and geometry checks below need their final
    // sizes.
    QApplication::processEvents();
    int tiles = 0, checks = 0;
    QColor chosenFill, otherFill;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->flags() == Qt::NoItemFlags)
            continue;  // a group's heading
        ++tiles;
        QWidget* tile = list->itemWidget(item);
        ASSERT_TRUE(tile);
        EXPECT_TRUE(item->text().isEmpty());
        // Reads the full text, as an elided label could have cut a trailing check character out of
        // sight.
        auto* name = tile->findChild<competition_picker::ElidingLabel*>("tileName");
        ASSERT_TRUE(name);
        EXPECT_FALSE(name->fullText().contains(QChar(0x2713)));
        const bool chosen = item->data(Qt::UserRole + 1).toString() == "c2";
        EXPECT_EQ(tile->property("chosen").toBool(), chosen);
        const QImage t = tile->grab().toImage();
        // Two samples per tile: the fill near the bottom edge at mid-width, and the leftmost
        // column at mid-height, where an outline would show.
        const QRgb fill = drawnPixel(t, QPoint(tile->width() / 2, tile->height() - 4));
        const QRgb edge = drawnPixel(t, QPoint(0, tile->height() / 2));
        QLabel* check = tile->findChild<QLabel*>("tileCheck");
        if (chosen) {
            ++checks;
            chosenFill = QColor(fill);
            ASSERT_TRUE(check);
            EXPECT_EQ(check->text(), QString(QChar(MaterialIcons::kCheckCircle)));
            EXPECT_EQ(check->font().family(), AppFonts::icons(24).family());
            EXPECT_GT(check->geometry().left(), tile->width() * 3 / 4);
            // Outlined in the competition's colour, which also tints its fill.
            EXPECT_FALSE(nearColour(edge, fill, 24)) << colourName(edge).toStdString();
            EXPECT_TRUE(nearColour(edge, check->palette().color(QPalette::WindowText).rgb(), 40))
                << colourName(edge).toStdString();
        } else {
            otherFill = QColor(fill);
            EXPECT_FALSE(check);
            EXPECT_TRUE(nearColour(edge, fill, 6)) << colourName(edge).toStdString();
        }
    }
    // Two tiles and one check also guarantee that both fill colours were set before they are
    // compared.
    EXPECT_EQ(tiles, 2);
    EXPECT_EQ(checks, 1);
    EXPECT_NE(chosenFill, otherFill);
}

TEST_F(ChampionshipSimScreenTest, StartGivesTheCompetitionAndCode) {
    writeChampionship(kChampionship);
    auto screen = open(EventType::airRifle10m, true);
    // click() does nothing on a disabled button, so this also relies on c1 having a recorded
    // field.
    screen->findChild<QPushButton*>("startButton")->click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].mode, MatchMode::championshipSim);
    EXPECT_EQ(started[0].competitionId, "c1");
    EXPECT_EQ(started[0].competitionEventCode, "ARM");
    EXPECT_FALSE(started[0].difficultyLevel.has_value());
    auto findings = missingGlyphs(screen.get());
    auto clipped = clippedTexts(screen.get(), QStringLiteral("championship_picker"));
    findings.insert(findings.end(), clipped.begin(), clipped.end());
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(findings.empty()) << findings.front();
}

// The chosen competition's name is cut at the width its field has, on every resize, not once
// before the page is laid out.
TEST_F(ChampionshipSimScreenTest, TheChosenNameIsElidedAtTheFieldsWidthOnEveryResize) {
    std::string text = kChampionship;
    const std::string longName = "Grand Prix of the Nations and World Cup Final in Rifle";
    // Replaces the first "Spring Open" in the JSON, the name of c1, which is the competition the
    // screen opens on.
    text.replace(text.find("Spring Open"), std::string("Spring Open").size(), longName);
    writeChampionship(text);
    auto screen = open(EventType::airRifle10m, true);
    ASSERT_TRUE(screen->selected());
    expectNameElidedAtTheFieldsWidth(screen.get(),
                                     QString::fromStdString(screen->selected()->displayName()));
    EXPECT_NE(screen->selected()->displayName().find(longName), std::string::npos);
}

// No JSON is written, so the competitions folder is empty; loading must still finish, or open()
// reports a failure.
TEST_F(ChampionshipSimScreenTest, NoCompetitionsShowTheEmptyStates) {
    auto screen = open(EventType::airPistol10m, false);
    EXPECT_EQ(screen->eventCode(), "APW");
    EXPECT_FALSE(screen->selected());
    auto* field = screen->findChild<competition_picker::CompetitionField*>("competitionField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->lines(), QStringList{"Select a competition"});
    EXPECT_FALSE(screen->findChild<QPushButton*>("startButton")->isEnabled());
}

}  // namespace
}  // namespace korvex::test
