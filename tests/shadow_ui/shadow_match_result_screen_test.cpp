/*
 * Checks what the shadow match result screen shows for a tie, a loss, a win and a match cut short,
 * and what its export and back buttons do. raceResult builds a result whose user total and inner
 * tens follow from the series passed in, and open puts a screen for it into a page, with callbacks
 * that record their calls. The tests then find labels by object name and compare their text, style
 * sheet colours and rendered pixels, so a renamed label or a differently written colour breaks
 * them.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "shadow/ui/shadow_match_result_screen.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {
namespace {

// The first innerTens of the n shots are marked; a count above n marks them all.
std::vector<Shot> shots(int n, int innerTens) {
    std::vector<Shot> list;
    for (int i = 0; i < n; ++i) {
        Shot s;
        s.isInnerTen = i < innerTens;
        list.push_back(s);
    }
    return list;
}

// A finished race: the shooter's series against six recorded series of the opponent.
ShadowMatchResult raceResult(bool pistol, std::vector<double> userSeries, double opponentTotal,
                             const std::string& userName = "Asha Verma") {
    ShadowMatchResult r;
    r.isIntegerScoring = pistol;
    r.eventType = pistol ? EventType::airPistol10m : EventType::airRifle10m;
    r.eventName = pistol ? "10m Air Pistol" : "10m Air Rifle";
    r.userName = userName;
    r.userCountry = "IND";
    r.userSeriesTotals = userSeries;
    std::vector<std::vector<Shot>> userShots;
    for (std::size_t i = 0; i < userSeries.size(); ++i) {
        r.userTotal += userSeries[i];
        // Series i holds i inner tens, so six series give 0+1+2+3+4+5 = 15, the "15x" the tests
        // expect behind the user's total.
        userShots.push_back(shots(10, static_cast<int>(i)));
        r.userInnerTens += static_cast<int>(i);
    }
    r.userSeriesShots = userShots;
    r.opponentTotal = opponentTotal;
    // Six equal series add up to 576 for pistol and 624.0 for rifle, but opponentTotal is passed
    // in separately and need not match them.
    r.opponentSeries = std::vector<double>(6, pistol ? 96.0 : 104.0);
    r.opponentSeriesShots = std::vector<std::vector<Shot>>(6, shots(10, 2));
    r.opponent.name = "Tavo Mirelson-Ostergaard";
    r.opponent.nation = "NOR";
    r.opponent.rank = 3;
    r.opponent.total = pistol ? "576-19x" : "624.0-50x";
    const double d = r.userTotal - r.opponentTotal;
    // The tie is decided before the win, so a tiny positive difference within the tie range does
    // not count as a win.
    r.isTied = shadowMatchIsTie(d);
    r.isWin = !r.isTied && d > 0;
    return r;
}

QLabel* label(QWidget& root, const QString& name) {
    return root.findChild<QLabel*>(name);
}

// A missing label gives a placeholder text, which keeps it apart from a label that exists but is
// empty.
QString textOf(QWidget& root, const QString& name) {
    QLabel* l = label(root, name);
    return l ? l->text() : QStringLiteral("<none>");
}

// Looks for the exact rgba text in the label's own style sheet, so the spacing and an alpha from 0
// to 255 must match; a missing label gives false.
bool coloured(QWidget& root, const QString& name, const QColor& c) {
    QLabel* l = label(root, name);
    return l && l->styleSheet().contains(QStringLiteral("color: rgba(%1,%2,%3,%4)")
                                             .arg(c.red())
                                             .arg(c.green())
                                             .arg(c.blue())
                                             .arg(c.alpha()));
}

// The mean colour of a widget's picture.
QColor meanColour(QWidget* w) {
    const QImage img = w->grab().toImage();
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    // An empty picture gives an invalid colour instead of a division by zero.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

const QColor kWhite(255, 255, 255);
// Alpha 179 of 255 is about 70 percent opacity.
const QColor kDimWhite(255, 255, 255, 179);

class MatchResultPage : public ::testing::Test {
protected:
    // Call it once per test, as it installs the page's layout. Assets and fonts are prepared
    // before the screen is built and drawn.
    void open(const ShadowMatchResult& r, bool withExport = true) {
        test::useSourceAssets();
        AppFonts::ensureLoaded();
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        ShadowMatchPdfExport exportPdf;
        if (withExport)
            exportPdf = [this](const ShadowMatchResult& given) {
                // Recorded before the throw, so a failing export still counts as a call.
                exported.push_back(given);
                if (failExport)
                    throw std::runtime_error("disk full");
            };
        screen = new ShadowMatchResultScreen(r, exportPdf, [this] { ++backs; });
        // Adding the screen to the layout makes the page its parent, so the page deletes it.
        layout->addWidget(screen);
        page.resize(1024, 768);
        page.show();
        test::drainEvents();
    }
    QWidget page;
    ShadowMatchResultScreen* screen = nullptr;
    std::vector<ShadowMatchResult> exported;
    bool failExport = false;
    int backs = 0;
};

TEST_F(MatchResultPage, ATieIsAmberWithAHandshakeAndBothTotalsWhite) {
    // The totals differ by about -0.009, which still counts as a tie and is shown as a margin of
    // 0.0.
    open(raceResult(false, {104.0, 104.0, 104.0, 104.0, 104.0, 104.0}, 624.009));
    EXPECT_EQ(textOf(page, "headline"), "TIED!");
    EXPECT_EQ(textOf(page, "outcomeIcon"), QString(QChar(0xebcb)));
    EXPECT_EQ(textOf(page, "marginPill"), "0.0");
    EXPECT_EQ(textOf(page, "totalVerdict"), "TIE");
    EXPECT_TRUE(coloured(page, "totalVerdict", ShadowMatchResultScreen::tieColor()));
    EXPECT_TRUE(coloured(page, "userTotal", kWhite));
    EXPECT_TRUE(coloured(page, "opponentTotal", kWhite));
    EXPECT_TRUE(coloured(page, "totalOpponent", kWhite));
    // Equal series name no winner and show both values plainly.
    EXPECT_EQ(textOf(page, "seriesWinner0"), "-");
    EXPECT_TRUE(coloured(page, "seriesUser0", kDimWhite));
    EXPECT_TRUE(coloured(page, "seriesOpp0", kDimWhite));
    // Amber has red and green both above blue. The mean also takes in the pill's text, so the
    // check asks for a gap and not for an exact colour.
    const QColor pill = meanColour(label(page, "marginPill"));
    EXPECT_GT(pill.red(), pill.blue() + 20);
    EXPECT_GT(pill.green(), pill.blue() + 10);
    EXPECT_TRUE(test::missingGlyphs(&page).empty());
}

TEST_F(MatchResultPage, AnAirPistolLossByThreeIsRedAndNamesTheOpponent) {
    // The series add up to 5 x 96 + 93 = 573, three below 576.
    open(raceResult(true, {96, 96, 96, 96, 96, 93}, 576));
    EXPECT_EQ(textOf(page, "headline"), "YOU LOSE");
    EXPECT_EQ(textOf(page, "outcomeIcon"), QString(QChar(MaterialIcons::kSportsScore)));
    EXPECT_EQ(textOf(page, "marginPill"), "-3");
    EXPECT_EQ(textOf(page, "userTotal"), "573-15x");
    EXPECT_EQ(textOf(page, "opponentTotal"), "576-19x");  // the recorded text
    EXPECT_EQ(textOf(page, "opponentNation"), "NOR  #3");
    EXPECT_TRUE(coloured(page, "opponentTotal", ShadowMatchResultScreen::lossColor()));
    EXPECT_TRUE(coloured(page, "userTotal", kWhite));
    // The verdict shortens a name to its first word and the initial of the next.
    EXPECT_EQ(textOf(page, "totalVerdict"), "Tavo M.");
    // Only the last series differs, 93 against 96, so it is the one row with a winner.
    EXPECT_EQ(textOf(page, "seriesWinner5"), "Tavo M.");
    EXPECT_EQ(textOf(page, "seriesOpp5"), "96-2x");
    EXPECT_TRUE(coloured(page, "seriesOpp5", ShadowMatchResultScreen::opponentWinColor()));
    EXPECT_EQ(textOf(page, "seriesUser5"), "93-5x");
    const QColor pill = meanColour(label(page, "marginPill"));
    EXPECT_GT(pill.red(), pill.green() + 20);
    EXPECT_TRUE(test::missingGlyphs(&page).empty());
}

TEST_F(MatchResultPage, AnAirRifleWinShowsThePlusMarginInGreen) {
    // The series add up to 625.3, so the margin is 625.3 - 624.0 = 1.3. Series 0 beats the
    // opponent's 104.0, while series 2 equals it and names no winner.
    open(raceResult(false, {104.5, 104.2, 104.0, 104.0, 104.0, 104.6}, 624.0));
    EXPECT_EQ(textOf(page, "headline"), "YOU WIN!");
    EXPECT_EQ(textOf(page, "outcomeIcon"), QString(QChar(MaterialIcons::kEmojiEvents)));
    EXPECT_EQ(textOf(page, "marginPill"), "+1.3");
    EXPECT_EQ(textOf(page, "userTotal"), "625.3-15x");
    EXPECT_TRUE(coloured(page, "userTotal", ShadowMatchResultScreen::winColor()));
    EXPECT_EQ(textOf(page, "totalVerdict"), "Asha V.");
    EXPECT_EQ(textOf(page, "seriesWinner0"), "Asha V.");
    EXPECT_TRUE(coloured(page, "seriesUser0", ShadowMatchResultScreen::winColor()));
    EXPECT_EQ(textOf(page, "seriesWinner2"), "-");
    const QColor pill = meanColour(label(page, "marginPill"));
    EXPECT_GT(pill.green(), pill.red() + 20);
    const auto missing =
        test::atEachSize(&page, test::screenSizes(), [&] { return test::missingGlyphs(&page); });
    // The streamed text is evaluated only when the check fails, and the list then has a first
    // entry.
    EXPECT_TRUE(missing.empty()) << missing.front();
    const auto cut = test::atEachSize(&page, test::screenSizes(), [&] {
        return test::clippedTexts(&page, QStringLiteral("shadow-match-result"));
    });
    EXPECT_TRUE(cut.empty()) << (cut.empty() ? "" : cut.front());
}

TEST_F(MatchResultPage, AMatchCutAfter45ShotsStillListsTheSixRecordedSeries) {
    // 4 x 104.0 + 52.0 = 468.0 equals the opponent total passed in, while the opponent still has
    // six recorded series of 104.0.
    ShadowMatchResult r = raceResult(false, {104.0, 104.0, 104.0, 104.0, 52.0}, 468.0, "");
    // raceResult gave the fifth series ten shots with four inner tens. Five shots with none
    // replace them, so the inner tens drop from 10 to 6.
    r.userSeriesShots->back() = shots(5, 0);
    r.userInnerTens = 6;
    open(r);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(textOf(page, QStringLiteral("seriesUser%1").arg(i)), "<none>") << i;
    EXPECT_EQ(textOf(page, "seriesUser6"), "<none>");
    // The user has no sixth series, so the row shows zeros and goes to the opponent's 104.0.
    EXPECT_EQ(textOf(page, "seriesUser5"), "0.0-0x");
    EXPECT_EQ(textOf(page, "seriesWinner5"), "Tavo M.");
    // Without a name the card's line is empty but the table calls the shooter YOU.
    EXPECT_EQ(textOf(page, "userName"), "");
    EXPECT_EQ(textOf(page, "seriesHeading1"), "YOU");
    EXPECT_EQ(textOf(page, "seriesWinner0"), "-");
}

TEST_F(MatchResultPage, ExportHandsOverTheResultAndAFailureIsOnlyLogged) {
    test::LogCapture log;
    const ShadowMatchResult r = raceResult(false, {104.5, 104.2, 104.0, 104.0, 104.0, 104.6}, 624);
    open(r);
    screen->exportButton()->click();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].userTotalDisplay(), r.userTotalDisplay());
    EXPECT_EQ(exported[0].opponentSeries, r.opponentSeries);
    // The callback reads this flag at each click, so it can be switched after the screen is built.
    failExport = true;
    screen->exportButton()->click();
    // The second entry shows that the click reached the callback before it threw.
    EXPECT_EQ(exported.size(), 2u);
    EXPECT_NE(log.read().find("Vovivi Rurad PDF export failed: disk full"), std::string::npos);
    EXPECT_TRUE(screen->isVisible());
    screen->backButton()->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(MatchResultPage, WithoutAnExportTheButtonIsDimmedAndInert) {
    open(raceResult(true, {96, 96, 96, 96, 96, 96}, 570), /*withExport=*/false);
    screen->exportButton()->click();
    EXPECT_TRUE(exported.empty());
    EXPECT_TRUE(screen->exportButton()->styleSheet().contains("rgba(66,66,66,120)"));
    EXPECT_EQ(screen->backButton()->text(), "Back to Academy");
}

}  // namespace
}  // namespace korvex
