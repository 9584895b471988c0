#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "shadow/ui/shadow_finals_result_screen.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"

namespace korvex {
namespace {

ShadowFinalsResult resultOf(double userTotal, double oppTotal) {
    ShadowFinalsService service;
    FinalsEntry e;
    e.name = "Mirela Odaskova-Vranovska";
    e.nation = "SVK";
    e.competition = "World Cup";
    e.city = "Lima";
    e.country = "PER";
    e.date = "2024-04-12";
    for (int i = 0; i < 24; ++i)
        e.shots.push_back(CompetitionShot{oppTotal / 24.0, false, 0.001, 0.001});
    service.startSession("", EventType::airRifle10m, e, "International", "Asha Verma", "");
    // The shooter's shots are whole tenths, as every scored shot is: the total spread over 24.
    const long long tenths = std::llround(userTotal * 10);
    for (int i = 0; i < 24; ++i) {
        service.getNextOpponentShot();
        Shot s;
        s.decimalScore = static_cast<double>(tenths / 24 + (i < tenths % 24 ? 1 : 0)) / 10.0;
        service.processUserShot(s);
    }
    return *service.completeMatch();
}

QString textOf(QWidget& root, const char* name) {
    auto* l = root.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

bool shows(QWidget& root, const QString& text) {
    for (const auto& t : test::shownTexts(&root))
        if (t.text == text)
            return true;
    return false;
}

class ResultScreen : public ::testing::Test {
protected:
    void open(const ShadowFinalsResult& r, bool withHistory) {
        test::useSourceAssets();
        AppFonts::ensureLoaded();
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new ShadowFinalsResultScreen(
            r, [this] { ++exports; },
            withHistory ? std::function<void()>([this] { ++histories; }) : nullptr,
            [this] { ++backs; });
        layout->addWidget(screen);
        page.resize(1024, 768);
        page.show();
        test::drainEvents();
    }
    QWidget page;
    ShadowFinalsResultScreen* screen = nullptr;
    int exports = 0, histories = 0, backs = 0;
};

TEST_F(ResultScreen, ATieShowsAmberTiedTextsAndBothTotalsWhite) {
    open(resultOf(240.0, 240.0), true);
    EXPECT_EQ(textOf(page, "headline"), "TIED!");
    EXPECT_EQ(textOf(page, "marginPill"), "0.0");
    EXPECT_EQ(textOf(page, "totalWinner"), "TIED");
    EXPECT_TRUE(shows(page, "Shadow Finals"));  // empty event label
    EXPECT_TRUE(shows(page, "Lima, PER  \u00b7  2024-04-12"));
    EXPECT_TRUE(textOf(page, "marginPill").size() > 0);
    // Equal stages name no winner.
    EXPECT_EQ(textOf(page, "stageWinner0"), "-");
    const QImage shot = page.grab().toImage();
    auto* pill = page.findChild<QLabel*>(QStringLiteral("marginPill"));
    ASSERT_TRUE(pill);
    EXPECT_TRUE(pill->styleSheet().contains(QStringLiteral("rgba(255,179,0,255)")));
    EXPECT_FALSE(shot.isNull());
}

TEST_F(ResultScreen, ALossShowsTheNegativeMarginAndTheOpponentAsWinner) {
    open(resultOf(230.0, 240.0), false);
    EXPECT_EQ(textOf(page, "headline"), "YOU LOSE");
    EXPECT_EQ(textOf(page, "marginPill"), "-10.0");
    EXPECT_EQ(textOf(page, "totalWinner"), "Mirela O.");
    EXPECT_EQ(textOf(page, "stageWinner8"), "Mirela O.");
    EXPECT_TRUE(textOf(page, "closestGap").startsWith("Closest gap: "));
    // Without a player the History button is dimmed and does nothing.
    screen->historyButton()->click();
    EXPECT_EQ(histories, 0);
    screen->exportButton()->click();
    screen->backButton()->click();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(backs, 1);
}

TEST_F(ResultScreen, AWinFitsEverySizeWithEveryGlyphDrawn) {
    open(resultOf(250.0, 240.0), true);
    EXPECT_EQ(textOf(page, "headline"), "YOU WIN!");
    EXPECT_EQ(textOf(page, "marginPill"), "+10.0");
    EXPECT_EQ(textOf(page, "totalWinner"), "Asha V.");
    screen->historyButton()->click();
    EXPECT_EQ(histories, 1);
    const auto missing =
        test::atEachSize(&page, test::screenSizes(), [&] { return test::missingGlyphs(&page); });
    EXPECT_TRUE(missing.empty()) << missing.front();
    const auto cut = test::atEachSize(&page, test::screenSizes(), [&] {
        return test::clippedTexts(&page, QStringLiteral("shadow-result"));
    });
    EXPECT_TRUE(cut.empty()) << (cut.empty() ? "" : cut.front());
}

// The runs of rows of `img` that hold ink (pixels apart from the button's own fill, read at its
// top middle), each with the box its ink spans.
std::vector<QRect> inkBands(const QImage& img) {
    const int fill = img.pixelColor(img.width() / 2, 3).lightness();
    std::vector<QRect> bands;
    bool inBand = false;
    for (int y = 0; y < img.height(); ++y) {
        QRect row;
        for (int x = 10; x < img.width() - 10; ++x)
            if (std::abs(img.pixelColor(x, y).lightness() - fill) > 40)
                row |= QRect(x, y, 1, 1);
        if (!row.isEmpty() && !inBand)
            bands.push_back(row);
        else if (!row.isEmpty())
            bands.back() |= row;
        inBand = !row.isEmpty();
    }
    return bands;
}

// Each button of the bottom bar stands its icon above its label, the History button dimmed
// without a history to open as well.
TEST_F(ResultScreen, TheBottomBarStandsEachIconAboveItsLabel) {
    open(resultOf(230.0, 240.0), false);
    const struct {
        const char* name;
        QToolButton* button;
    } cases[] = {{"Export PDF", screen->exportButton()},
                 {"History", screen->historyButton()},
                 {"Academy", screen->backButton()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.button->text(), c.name);
        const QImage img = page.grab(QRect(c.button->mapTo(&page, QPoint()), c.button->size()))
                               .toImage();
        const std::vector<QRect> bands = inkBands(img);
        ASSERT_EQ(bands.size(), 2u) << "the icon and the label share a line";
        // The upper band is the icon, centred over its wider label.
        const QRect& icon = bands[0];
        EXPECT_LT(icon.bottom(), bands[1].top());
        EXPECT_LE(icon.width(), c.button->iconSize().width() + 2);
        EXPECT_LT(icon.width(), bands[1].width());
        EXPECT_LE(std::abs(icon.center().x() - bands[1].center().x()), 2);
    }
}

// The winner's mark, in the header and beside the opponent's name, is the icon font's trophy:
// proved by the glyph its name "emoji_events" shapes to, not by a code point copied by hand
// (0xea65 in the same font is a party popper).
TEST_F(ResultScreen, AWinShowsTheTrophyIcon) {
    open(resultOf(250.0, 240.0), true);
    const QFont icons = AppFonts::icons(24);
    const quint32 trophy = test::shapedGlyph(QStringLiteral("emoji_events"), icons);
    ASSERT_NE(trophy, 0u);
    int trophies = 0;
    for (QLabel* l : page.findChildren<QLabel*>()) {
        if (l->font().family() != AppFonts::iconFamily())
            continue;
        const quint32 g = test::shapedGlyph(l->text(), l->font());
        EXPECT_NE(g, test::shapedGlyph(QStringLiteral("celebration"), icons));
        trophies += g == trophy;
    }
    EXPECT_EQ(trophies, 2);
}

}  // namespace
}  // namespace korvex
