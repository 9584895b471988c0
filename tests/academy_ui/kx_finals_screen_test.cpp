/*
 * Checks the choice of a final to shoot in, from the picker's plain rules to the screen that loads
 * finals, previews the opponents and hands a match configuration on. The fixture points the assets
 * variable at a temporary folder, where a test writes its finals before opening the screen.
 * Opening waits until loading is over, and configurations handed on by the start callback collect
 * in a list the tests inspect. The look is judged from label palettes and from pixels of grabbed
 * widgets, so those tests depend on fonts loaded and styles applied beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "academy/asset_text.h"
#include "academy/competition_data_service.h"
#include "academy/kx_finals_picker.h"
#include "academy/ui/competition_picker.h"
#include "academy/ui/kx_finals_screen.h"
#include "core/theme/readable_colour.h"
#include "ui/material_icons.h"
#include "competition_field_check.h"
#include "pixel_check.h"
#include "core/assets_dir.h"
#include "support/mouse_drag.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"

namespace korvex::test {
namespace {

namespace kp = kx_finals_picker;

// The picker's rules without a screen. A month that is not a number from 1 to 12 gives no month
// name but keeps the space before the year, so "2024-13-01" reads " 2024", while a bare year has
// no space.
TEST(KXFinalsPicker, DatesTiersSearchAndStart) {
    struct Case {
        const char* date;
        const char* shown;
    } cases[] = {{"2024-03-15", "Mar 2024"}, {"2024", "2024"}, {"2024-13-01", " 2024"},
                 {"2023-xx-01", " 2023"}};
    for (const auto& c : cases)
        EXPECT_EQ(kp::formatDate(c.date), c.shown) << c.date;
    EXPECT_EQ(kp::tierLabel(FinalsCompetitionTier::nationalOpen), "National / Open");

    // The international tier is in the map but has an empty list, so picking the first key would
    // be wrong; the search has to go on to the first tier that holds a final.
    std::map<FinalsCompetitionTier, std::vector<FinalsCompetitionInfo>> byTier;
    byTier[FinalsCompetitionTier::international] = {};
    byTier[FinalsCompetitionTier::nationalOpen] = {{"Open", "Lyon", "2024-01-01"}};
    EXPECT_EQ(kp::firstTierWithFinals(byTier), FinalsCompetitionTier::nationalOpen);

    const std::vector<FinalsCompetitionInfo> finals{{"Open", "Lyon", "2024-01-01"},
                                                    {"Cup", "Paris", "2023-01-01"},
                                                    {"Cup", "LYON", "2022-01-01"}};
    // The search looks at the city and ignores case: "lyon" finds both "Lyon" and "LYON" and
    // leaves out Paris. An empty search keeps the whole list.
    EXPECT_EQ(kp::filter(finals, "lyon").size(), 2u);
    EXPECT_EQ(kp::filter(finals, "").size(), 3u);
    // Six opponents are one short of the seven that the screen hands on below.
    EXPECT_FALSE(kp::canStart(std::vector<FinalsEntry>(6)));
}

class KXFinalsScreenTest : public ::testing::Test {
protected:
    // The order matters: the fonts are loaded while the program's assets are in use, and the
    // variable is then turned to the temporary folder, which has no fonts. The cache is emptied
    // last, so that text read from the earlier folder is not served in place of this test's files.
    void SetUp() override {
        useSourceAssets();
        AppFonts::ensureLoaded();
        previous_ = qgetenv(kAssetsDirVariable);
        qputenv(kAssetsDirVariable, QByteArray::fromStdString(dir_.path()));
        QDir().mkpath(QString::fromStdString(dir_.path("competitions")));
        asset_text::clearCache();
    }
    // qgetenv() gives an empty array for an unset variable, so empty is put back as unset. The
    // cache is emptied again so that this folder's text does not reach the next test.
    void TearDown() override {
        if (previous_.isEmpty())
            qunsetenv(kAssetsDirVariable);
        else
            qputenv(kAssetsDirVariable, previous_);
        asset_text::clearCache();
    }
    // Eight finalists of each final.
    void writeFinals(const std::string& code,
                     const std::vector<std::tuple<std::string, std::string, std::string>>& finals) {
        // One list runs across the finals, so the comma goes before an entry whenever something is
        // already there, not once per final.
        std::string entries;
        for (const auto& [name, city, date] : finals)
            for (int rank = 1; rank <= 8; ++rank) {
                if (!entries.empty())
                    entries += ",";
                // The city is part of the athlete's name, which lets a test tell from a name which
                // final is previewed, even when two finals share a title. Totals run from 249 for
                // rank 1 down to 242 for rank 8.
                entries += R"({"name": "Athlete )" + std::to_string(rank) + " " + city +
                           R"(", "nation": "ARM", "rank": )" + std::to_string(rank) +
                           R"(, "total_numeric": )" + std::to_string(250 - rank) +
                           R"(, "series": [50.1, 50.2], "competition": ")" + name +
                           R"(", "city": ")" + city + R"(", "date": ")" + date + R"("})";
            }
        QFile f(QString::fromStdString(dir_.path("competitions/10m_finals_" + code + ".json")));
        // A failure here leaves this helper, not the test that called it. The file is closed when
        // `f` goes out of scope, so its text is complete on disk before a screen is opened.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string text = R"({"entries": [)" + entries + "]}";
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Opens the screen for a shooter of the given event and sex, and returns it loaded. The screen
    // uses the fixture's `data` and writes to its `started`, so it must not outlive the fixture;
    // the tests hold it in a local pointer, which goes first.
    std::unique_ptr<KXFinalsScreen> open(EventType event, bool male) {
        Player p;
        p.id = "p1";
        p.name = "Ana";
        p.isMale = male;
        p.activeEventType = event;
        KXFinalsScreen::Services s;
        s.data = &data;
        s.start = [this](const MatchConfig& c) { started.push_back(c); };
        auto screen = std::make_unique<KXFinalsScreen>(s, p);
        screen->resize(1024, 768);
        screen->show();
        KXFinalsScreen* raw = screen.get();
        // Loading ends some time after show(), so the events are run until it does, for up to 30
        // seconds. On a timeout the test is marked failed but still gets the screen.
        EXPECT_TRUE(waitUntil([raw] { return !raw->isLoading(); }, 30000));
        return screen;
    }

    TempFolder dir_;
    QByteArray previous_;
    CompetitionDataService data;
    std::vector<MatchConfig> started;
};

// Follows a whole choice: the final opened at first, the sheet, a search, another final, then the
// start. The two finals share a name, so the city is what tells them apart.
TEST_F(KXFinalsScreenTest, LatestFinalPreviewedOnlyTheChosenTileMarkedStartHandsOnSeven) {
    writeFinals("ARW", {{"World Cup", "Lyon", "2024-05-01"},
                        {"World Cup", "Baku", "2023-05-01"}});
    auto screen = open(EventType::airRifle10m, false);
    // The code comes from event and sex: air rifle for a woman gives "ARW", the same code the file
    // was written under.
    EXPECT_EQ(screen->eventCode(), "ARW");
    EXPECT_EQ(screen->selectedTier(), FinalsCompetitionTier::international);
    ASSERT_TRUE(screen->selected());
    // The file has eight athletes for this final, and seven are kept as opponents.
    ASSERT_EQ(screen->finalists().size(), 7u);
    // The expected name follows the city the screen says is selected, so the preview and the
    // selection are checked to belong to the same final.
    EXPECT_EQ(screen->finalists()[0].name, screen->selected()->city == "Lyon"
                                               ? "Athlete 1 Lyon"
                                               : "Athlete 1 Baku");
    auto* tiers = screen->findChild<QComboBox*>("tierDropdown");
    // One entry, since both finals fall into the international tier and tiers without finals are
    // not listed. The number in the entry counts finals, not athletes.
    ASSERT_EQ(tiers->count(), 1);
    EXPECT_EQ(tiers->itemText(0), "International (2)");

    QListWidget* list = screen->openPickerSheet();
    ASSERT_EQ(list->count(), 2);
    // A draggable sheet at 0.7 of the window: pulling its list up at the top grows it to 0.9.
    DraggableSheet* sheet = DraggableSheet::containing(list);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->fraction(), 0.7, 1e-9);
    EXPECT_NEAR(sheet->extent().minimum, 0.4, 1e-9);
    // The drag goes up 420 pixels. Growing from 0.7 to 0.9 of a 768 pixel window takes about 154,
    // so the sheet must stop at its upper limit and not follow the pointer further.
    test::drag(list->viewport(), QPoint(40, 20), QPoint(40, -400));
    EXPECT_NEAR(sheet->fraction(), 0.9, 1e-9);
    int marked = 0;
    for (int i = 0; i < list->count(); ++i)
        marked += list->itemWidget(list->item(i))->findChild<QLabel*>("tileCheck") ? 1 : 0;
    EXPECT_EQ(marked, 1);  // two finals of the same name, only the chosen one marked
    // The search is in capitals while the city is written "Baku", so the sheet's own field is
    // shown to ignore case as the plain filter does.
    list->parentWidget()->findChild<QLineEdit*>("competitionSearch")->setText("BAKU");
    ASSERT_EQ(list->count(), 1);
    // The signal is sent directly, which tests what the screen does with a chosen row; a real
    // mouse click through the tile is tried in the test of the tiles' look.
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(screen->selected()->city, "Baku");
    EXPECT_EQ(screen->finalists()[0].name, "Athlete 1 Baku");

    screen->findChild<QPushButton*>("startButton")->click();
    // Stops the test here if nothing was started, as the lines below read the first configuration.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].mode, MatchMode::kxFinalsComp);
    ASSERT_TRUE(started[0].kxFinalsOpponents);
    EXPECT_EQ(started[0].kxFinalsOpponents->size(), 7u);
    EXPECT_EQ(started[0].competitionEventCode, "ARW");

    auto findings = missingGlyphs(screen.get());
    auto clipped = clippedTexts(screen.get(), QStringLiteral("kx_finals_picker"));
    findings.insert(findings.end(), clipped.begin(), clipped.end());
    EXPECT_TRUE(findings.empty()) << findings.front();
}

// The chosen final's name is cut at the width its field has, on every resize, not once before
// the page is laid out.
TEST_F(KXFinalsScreenTest, TheChosenNameIsElidedAtTheFieldsWidthOnEveryResize) {
    // Long on purpose: a name that fits its field would look the same whether it was cut at the
    // right width or not at all.
    const std::string name =
        "Grand Prix of the Nations, World Cup Final in Rifle and Pistol, Championship of the "
        "Americas and Oceania";
    writeFinals("ARW", {{name, "Lyon", "2024-05-01"}});
    auto screen = open(EventType::airRifle10m, false);
    ASSERT_TRUE(screen->selected());
    expectNameElidedAtTheFieldsWidth(screen.get(), QString::fromStdString(name));
}

// The colour a label's text is drawn in (its style sheet's, once polished).
QColor inkOf(QLabel* label) {
    // Style sheet colours reach the palette when the widget is polished. Without this, a label not
    // yet shown could report an inherited colour.
    label->ensurePolished();
    return label->palette().color(label->foregroundRole());
}

double contrast(const QColor& a, const QColor& b) {
    return contrastRatio(a.rgba(), b.rgba());
}

// The lightest pixel of `widget` as drawn.
int lightestIn(QWidget* widget) {
    // A single fully inked pixel settles the result, so the half-tones at the edges of thin
    // strokes do no harm. Lightness runs from 0 to 255.
    const QImage image = widget->grab().toImage();
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
    return lightest;
}

// The field on the dark page: a dark fill under the chosen name in white bold and its city line
// dimmed, with a drop-down arrow at its end. In the sheet, only the chosen final's tile is
// outlined in amber and ends in a check; every name semi-bold, every city line dimmer than its
// name and still readable, every medal standing out from its tile.
TEST_F(KXFinalsScreenTest, TheFieldAndTheSheetsTilesAreDrawnAsMeant) {
    writeFinals("ARW", {{"World Cup", "Lyon", "2024-05-01"},
                        {"World Cup", "Baku", "2023-05-01"},
                        {"World Cup", "Osijek", "2022-05-01"}});
    auto screen = open(EventType::airRifle10m, false);
    ASSERT_TRUE(screen->selected());
    QApplication::processEvents();

    auto* field = screen->findChild<competition_picker::CompetitionField*>("competitionField");
    ASSERT_TRUE(field);
    const QColor fill = competition_picker::CompetitionField::darkLook().fill;
    const QImage picture = field->grab().toImage();
    // Three pixels below the top edge at half the width, above the text, where the fill shows by
    // itself.
    EXPECT_TRUE(nearColour(picture.pixel(field->width() / 2, 3), fill.rgb()))
        << QColor(picture.pixel(field->width() / 2, 3)).name().toStdString();
    EXPECT_LT(fill.lightness(), 64);
    QLabel* name = field->nameLabel();
    EXPECT_EQ(name->text(), QString::fromStdString(screen->selected()->name));
    EXPECT_TRUE(name->font().bold());
    EXPECT_EQ(inkOf(name), QColor(Qt::white));
    EXPECT_GE(lightestIn(name), 240);  // white ink drawn, not dark text
    QLabel* city = field->captionLabel();
    ASSERT_TRUE(city->isVisible());
    EXPECT_TRUE(city->text().startsWith(QString::fromStdString(screen->selected()->city)));
    // The city must be dimmer than the name yet keep a contrast of 4.5 with the fill: the first
    // bound keeps the order of importance, the second keeps it readable.
    EXPECT_LT(contrast(inkOf(city), fill), contrast(inkOf(name), fill));
    EXPECT_GE(contrast(inkOf(city), fill), 4.5);
    EXPECT_LT(city->font().pixelSize(), name->fontInfo().pixelSize());
    QLabel* arrow = field->arrowLabel();
    ASSERT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->text(), QString(QChar(MaterialIcons::kArrowDropDown)));
    // The arrow is a character of the icon font, so the right text in another font would not draw
    // an arrow.
    EXPECT_EQ(arrow->font().family(), AppFonts::icons(24).family());
    EXPECT_GE(contrast(inkOf(arrow), fill), 3.0);
    // The palette tells which colour is meant; this tells that it was drawn, with some pixel at
    // least 80 lighter than the fill.
    EXPECT_GE(lightestIn(arrow), fill.lightness() + 80);

    QListWidget* list = screen->openPickerSheet();
    ASSERT_EQ(list->count(), 3);
    QApplication::processEvents();
    int checks = 0;
    for (int i = 0; i < list->count(); ++i) {
        QWidget* tile = list->itemWidget(list->item(i));
        ASSERT_TRUE(tile);
        SCOPED_TRACE(i);
        const bool chosen = tile->property("chosen").toBool();
        const QImage t = tile->grab().toImage();
        // Taken from the drawn tile, four pixels above its bottom edge and clear of the text, so
        // the contrasts below are measured against what is on the screen.
        const QColor tileFill(t.pixel(t.width() / 2, t.height() - 4));
        // The outline: the tile's left edge at half its height.
        const QRgb edge = t.pixel(1, t.height() / 2);
        QLabel* check = tile->findChild<QLabel*>("tileCheck");
        if (chosen) {
            ++checks;
            EXPECT_EQ(tile->toolTip(), QString::fromStdString(screen->selected()->name));
            // Stops here when the chosen tile has no check, since its ink and place are read next.
            ASSERT_TRUE(check);
            EXPECT_EQ(check->text(), QString(QChar(MaterialIcons::kCheckCircle)));
            EXPECT_EQ(check->font().family(), AppFonts::icons(24).family());
            // Amber, a shade deep enough to stand out from the tile.
            const QColor mark = inkOf(check);
            EXPECT_TRUE(nearColour(edge, mark.rgb())) << QColor(edge).name().toStdString();
            // Amber has far more red than blue; asking for a gap of 80 rules out a grey or white
            // mark without fixing the exact shade.
            EXPECT_GT(mark.red(), mark.blue() + 80);
            EXPECT_GE(contrast(mark, tileFill), 3.0);
            EXPECT_GT(check->geometry().left(), tile->width() * 3 / 4);  // at the right end
        } else {
            EXPECT_FALSE(check);
            // A narrower tolerance than the default 24, so that even a faint outline on a tile
            // that was not chosen is noticed.
            EXPECT_TRUE(nearColour(edge, tileFill.rgb(), 6)) << QColor(edge).name().toStdString();
        }
        QLabel* tileName = tile->findChild<QLabel*>("tileName");
        QLabel* tileCity = tile->findChild<QLabel*>("tileCity");
        QLabel* medal = tile->findChild<QLabel*>("tileMedal");
        ASSERT_TRUE(tileName && tileCity && medal);
        EXPECT_EQ(tileName->font().weight(), QFont::DemiBold);
        EXPECT_LT(contrast(inkOf(tileCity), tileFill), contrast(inkOf(tileName), tileFill));
        EXPECT_GE(contrast(inkOf(tileCity), tileFill), 4.5);
        EXPECT_GE(contrast(inkOf(tileName), tileFill), 4.5);
        EXPECT_EQ(medal->text(), QString(QChar(MaterialIcons::kMilitaryTech)));
        EXPECT_GE(contrast(inkOf(medal), tileFill), 3.0);
    }
    // The loop accepts whatever tiles say they are chosen, so this is what makes sure there is
    // exactly one.
    EXPECT_EQ(checks, 1);

    // A tap on a tile's text, where the window finds the widget under it, reaches its row.
    QWidget* third = list->itemWidget(list->item(2));
    // The third row is expected to be Osijek, the oldest of the three finals.
    QLabel* thirdName = third->findChild<QLabel*>("tileName");
    QWidget* window = screen->window();
    // The click is sent to the window and not to the label, so Qt looks up the widget under the
    // point as it does for a user. A label that kept the click to itself would leave the selection
    // unchanged and fail the test.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      thirdName->mapTo(window, thirdName->rect().center()));
    QApplication::processEvents();
    EXPECT_EQ(screen->selected()->city, "Osijek");
}

TEST_F(KXFinalsScreenTest, TheTierListIsTheDarkFieldTheCompetitionFieldIs) {
    writeFinals("ARW", {{"World Cup", "Lyon", "2024-05-01"}});
    auto screen = open(EventType::airRifle10m, false);
    expectDarkDropdown(screen.get(), "tierDropdown");
    auto* field = screen->findChild<competition_picker::CompetitionField*>("competitionField");
    ASSERT_TRUE(field);
    // fontInfo() gives the size of the font really in use, which is compared with the pixel size
    // shared through the picker's constant.
    EXPECT_EQ(field->nameLabel()->fontInfo().pixelSize(), competition_picker::kFieldPixels);
}

TEST_F(KXFinalsScreenTest, NoFinalsShowTheEmptyStateAndStartDisabled) {
    // No finals are written, so the folder is empty and the screen has to finish loading with
    // nothing. A man's 25 m pistol event is given the code "APM".
    auto screen = open(EventType::sportsPistol25m, true);
    EXPECT_EQ(screen->eventCode(), "APM");
    EXPECT_EQ(screen->findChild<QComboBox*>("tierDropdown")->count(), 0);
    // An empty list has nothing to open.
    EXPECT_FALSE(screen->findChild<QComboBox*>("tierDropdown")->isEnabled());
    auto* field = screen->findChild<competition_picker::CompetitionField*>("competitionField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->lines(), QStringList{"No competitions available"});
    // Nothing to choose: no arrow offers a list.
    EXPECT_FALSE(field->arrowLabel()->isVisible());
    EXPECT_FALSE(screen->findChild<QPushButton*>("startButton")->isEnabled());
    // Called directly, past the disabled button, so the method itself has to refuse to start
    // without a final.
    screen->startFinals();
    EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace korvex::test
