// The Vovivi Rurad head-to-head report, read back with pdfinfo, pdftotext and pdfimages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shadow/pdf/shadow_match_pdf_generator.h"
#include "shadow_pdf_test_support.h"

namespace korvex::test {
namespace {

// The shooter's shot values per series, 10 a series; shot j of a series lies j mm left of the
// centre and the first `innerTens` of each series are inner tens.
struct Side {
    // Needs an entry for every ten shots begun, since seriesShots indexes it by i / 10 without a
    // check: 45 shots read entries 0 to 4, and further entries go unused.
    std::vector<double> shotValues;  // one value per series, every shot of it
    int shots = 60;
    int innerTens = 0;
    // A value of 1 mirrors the layout to the right of the centre, as the opponents below use it.
    double xSign = -1;
};

// A new list opens at every multiple of 10, so lists.back() exists before the first push. 45 shots
// give four lists of 10 and one of 5; 0 shots give no list.
std::vector<std::vector<Shot>> seriesShots(const Side& side) {
    std::vector<std::vector<Shot>> lists;
    for (int i = 0; i < side.shots; ++i) {
        if (i % 10 == 0)
            lists.emplace_back();
        const double value = side.shotValues[static_cast<std::size_t>(i / 10)];
        // The whole-ring score is cut, not rounded, so 9.7 counts 9. The inner-ten flag depends on
        // the position in the series alone, which lets even a 9.64 shot carry it and keeps the
        // expected x counts the same for every full series.
        lists.back().push_back(Shot{.x = side.xSign * (i % 10),
                                    .y = 1.0,
                                    .score = static_cast<int>(value),
                                    .decimalScore = value,
                                    .isInnerTen = i % 10 < side.innerTens,
                                    .shotIndex = i % 10});
    }
    return lists;
}

// Ten shots of 9.7 sum to 90 in whole rings and to 97.0 in decimals; the sums are left unrounded.
std::vector<double> seriesSums(const std::vector<std::vector<Shot>>& lists, bool wholeRings) {
    std::vector<double> sums;
    for (const auto& list : lists) {
        double sum = 0;
        for (const Shot& s : list)
            sum += wholeRings ? s.score : s.decimalScore;
        sums.push_back(sum);
    }
    return sums;
}

// A race as the scoring screen hands it over: the shooter's `user` shots against the
// opponent's; both sides' totals and series values are the sums of what they shot.
ShadowMatchResult raceInput(const Side& user, const Side& opponent, bool airPistol = false) {
    ShadowMatchResult in;
    in.isIntegerScoring = airPistol;
    in.eventType = airPistol ? EventType::airPistol10m : EventType::airRifle10m;
    in.eventName = airPistol ? "10m Air Pistol" : "10m Air Rifle";
    in.userName = "Tomas Verhoven";
    in.userCountry = "NED";
    in.opponent.name = "Jin Park";
    in.opponent.nation = "KOR";
    in.opponent.rank = 3;
    in.userSeriesShots = seriesShots(user);
    in.opponentSeriesShots = seriesShots(opponent);
    in.userSeriesTotals = seriesSums(*in.userSeriesShots, airPistol);
    in.opponentSeries = seriesSums(*in.opponentSeriesShots, airPistol);
    for (double v : in.userSeriesTotals)
        in.userTotal += v;
    // The race counts as many opponent shots as the shooter took.
    int counted = 0;
    // The count runs across the series lists, so a shooter with 45 shots meets the opponent's
    // first 45 only, while opponentSeries above still holds all six full sums.
    for (const auto& list : *in.opponentSeriesShots)
        for (const Shot& s : list)
            if (counted++ < user.shots)
                in.opponentTotal += airPistol ? s.score : s.decimalScore;
    // Full series each give innerTens, and a started one gives no more than its shots allow: with
    // 3 per series, 60 shots make 18 and 45 make 12 + 3 = 15.
    in.userInnerTens =
        user.innerTens * (user.shots / 10) + std::min(user.innerTens, user.shots % 10);
    // The tie is settled first so that a lead below 0.01 does not also count as a win.
    in.isTied = std::abs(in.userTotal - in.opponentTotal) < 0.01;
    in.isWin = !in.isTied && in.userTotal > in.opponentTotal;
    // This text is fixed and does not follow the `opponent` argument. The decimal one fits
    // kRifleOpponent, 60 x 10.49 = 629.4 with 6 x 4 inner tens, so tests that race another
    // opponent leave the printed total alone.
    in.opponent.total = airPistol ? "629-24x" : "629.4-24x";
    return in;
}

const Side kRifleUser{{10.49, 10.5, 9.64, 9.64, 9.64, 9.64}, 60, 3};
const Side kRifleOpponent{{10.49, 10.49, 10.49, 10.49, 10.49, 10.49}, 60, 4, 1};

// Page 1 is the summary, pages 2 and 3 hold three series each with one target per side, and page 4
// puts all shots on two targets. That is where the image counts of 0, 6, 6 and 2 come from.
TEST(ShadowMatchPdf, AFullRaceGivesFourLandscapePagesOfSummarySeriesAndAllShots) {
    const ShadowMatchResult in = raceInput(kRifleUser, kRifleOpponent);
    const HeadToHeadReport report = ShadowMatchPdfGenerator::build(in, reportDay());
    EXPECT_EQ(report.pageCount, 4);
    EXPECT_EQ(report.suggestedName, QStringLiteral("ShadowMatch_vs_Jin_Park.pdf"));
    PdfProbe pdf(report.bytes);
    ASSERT_EQ(pdf.pages(), 4);
    EXPECT_TRUE(pdf.pageSize().startsWith(QStringLiteral("842 x 595")));
    for (int page = 1; page <= 4; ++page) {
        const QString text = pdf.text(page);
        // lineWith wants the parts in order with nothing but white space between them, so each
        // match also proves that the pieces share one printed line.
        EXPECT_FALSE(
            lineWith(text, {"Vovivi", "Rurad", "-", "Head-to-Head", "10m Air Rifle"}).isEmpty())
            << page;
        EXPECT_FALSE(lineWith(text, {"Generated", "by", "Korvex", "15", "Mar", "2026"}).isEmpty())
            << page;
    }

    const QString summary = pdf.text(1);
    EXPECT_FALSE(lineWith(summary, {"Tomas Verhoven", "Jin Park"}).isEmpty())
        << summary.toStdString();
    EXPECT_FALSE(lineWith(summary, {"NED", "VS", "KOR", "Rank", "#3"}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"LOSS"}).isEmpty());
    // 104.9 + 105.0 + 4 x 96.4 = 595.5 against 629.4: 33.9 behind.
    EXPECT_FALSE(lineWith(summary, {"595.5-18x", "Margin:", "33.9", "pts", "629.4-24x"}).isEmpty());
    EXPECT_TRUE(summary.contains(QStringLiteral("Series Comparison")));
    // A tied series shows "-" as its winner. The names are shortened to the first name and an
    // initial here, unlike in the page headings.
    for (const QStringList& row : {QStringList{"Series", "Tomas V.", "Jin P.", "Winner"},
                                   QStringList{"1", "104.9-3x", "104.9-4x", "-"},
                                   QStringList{"2", "105.0-3x", "104.9-4x", "Tomas V."},
                                   QStringList{"3", "96.4-3x", "104.9-4x", "Jin P."},
                                   QStringList{"6", "96.4-3x", "104.9-4x", "Jin P."},
                                   QStringList{"Total", "595.5-18x", "629.4-24x", "Jin P."}})
        EXPECT_FALSE(lineWith(summary, row).isEmpty()) << row.join('|').toStdString();

    for (int page : {2, 3}) {
        const QString text = pdf.text(page);
        EXPECT_FALSE(lineWith(text, {"Tomas Verhoven", "Jin Park", "(KOR)"}).isEmpty()) << page;
        // Page 2 gives series 1 to 3 and page 3 gives 4 to 6, for example (3 - 2) * 3 + 1 = 4.
        for (int s = 1; s <= 3; ++s)
            EXPECT_TRUE(text.contains(QStringLiteral("Series %1").arg((page - 2) * 3 + s)));
        EXPECT_EQ(pdf.imageCount(page), 6);
    }
    EXPECT_FALSE(lineWith(pdf.text(2), {"105.0", "104.9"}).isEmpty());
    const QString all = pdf.text(4);
    EXPECT_TRUE(all.contains(QStringLiteral("All 60 Shots")));
    EXPECT_FALSE(lineWith(all, {"595.5-18x", "629.4-24x"}).isEmpty());
    EXPECT_EQ(pdf.imageCount(1), 0);
    EXPECT_EQ(pdf.imageCount(4), 2);
}

TEST(ShadowMatchPdf, WithoutShotListsTheReportIsItsSummaryPage) {
    ShadowMatchResult in = raceInput(kRifleUser, kRifleOpponent);
    // The series totals were already summed by raceInput and stay, so the table keeps its scores
    // and verdicts while the target pages drop out.
    in.userSeriesShots.reset();
    in.opponentSeriesShots.reset();
    PdfProbe pdf(ShadowMatchPdfGenerator::build(in, reportDay()).bytes);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_EQ(pdf.imageCount(), 0);
    // Without the lists there are no inner tens to count.
    EXPECT_FALSE(lineWith(pdf.text(1), {"2", "105.0-0x", "104.9-0x", "Tomas V."}).isEmpty());
}

// Air pistol in whole rings shows no decimals anywhere; air rifle one.
TEST(ShadowMatchPdf, ScoresAreShownInTheEventsOwnDecimals) {
    struct Case {
        bool airPistol;
        QStringList row3;
        QStringList captions;  // series 2's on page 2
        QString margin;
    };
    const Side pistolUser{{10.0, 9.7, 9.7, 9.7, 9.7, 9.7}, 60, 3};
    const Side pistolOpponent{{9.0, 10.0, 10.0, 10.0, 10.0, 10.0}, 60, 4, 1};
    // The same shots are read both ways. In whole rings the shooter has 100 + 5 x 90 = 550 against
    // 90 + 5 x 100 = 590, a margin of 40; in decimals it is 100 + 5 x 97.0 = 585 against 590, a
    // margin of 5.0.
    for (const Case& c :
         {Case{true, {"3", "90-3x", "100-4x", "Jin P."}, {"90", "100"}, "40"},
          Case{false, {"3", "97.0-3x", "100.0-4x", "Jin P."}, {"97.0", "100.0"}, "5.0"}}) {
        const ShadowMatchResult in = raceInput(pistolUser, pistolOpponent, c.airPistol);
        PdfProbe pdf(ShadowMatchPdfGenerator::build(in, reportDay()).bytes);
        const QString summary = pdf.text(1);
        EXPECT_FALSE(lineWith(summary, c.row3).isEmpty()) << c.airPistol << summary.toStdString();
        EXPECT_FALSE(lineWith(summary, {"Margin:", c.margin, "pts"}).isEmpty()) << c.airPistol;
        EXPECT_FALSE(lineWith(pdf.text(2), c.captions).isEmpty()) << c.airPistol;
    }
}

// The verdicts tie within 0.01, the race's own rule.
TEST(ShadowMatchPdf, SeriesAndRaceTieWithinOneHundredth) {
    ShadowMatchResult in = raceInput(kRifleUser, kRifleOpponent);
    // All three print as 100.0, so only the Winner column can tell them apart: 0.009 ahead is a
    // tie, while 0.01 ahead or behind already decides the series. This shows that the verdict uses
    // the unrounded values.
    in.userSeriesTotals = {100.009, 100.01, 99.99};
    in.opponentSeries = {100.0, 100.0, 100.0};
    in.userTotal = 300.009;
    in.opponentTotal = 300.0;
    in.isTied = true;
    in.isWin = false;
    const QString summary = PdfProbe(ShadowMatchPdfGenerator::build(in, reportDay()).bytes).text(1);
    EXPECT_FALSE(lineWith(summary, {"1", "100.0-3x", "100.0-4x", "-"}).isEmpty())
        << summary.toStdString();
    EXPECT_FALSE(lineWith(summary, {"2", "100.0-3x", "100.0-4x", "Tomas V."}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"3", "100.0-3x", "100.0-4x", "Jin P."}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"TIE"}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"Margin:", "0.0", "pts"}).isEmpty());
    // The total row spells out TIE where a tied series row has "-".
    EXPECT_TRUE(lineWith(summary, {"Total"}).trimmed().endsWith(QLatin1String("TIE")));
}

// A match that ended on time after 45 shots: six rows against the opponent's six series, the
// shooter's fifth series drawn from its 5 shots, the sixth an empty face captioned "-" even
// though the opponent's side of that row holds shots.
TEST(ShadowMatchPdf, EachTargetShowsOnlyItsOwnSideAndAnUnshotSeriesIsAnEmptyFace) {
    // Series 5 is left with 5 x 9.64 = 48.2, and there is no total for a sixth series, which the
    // table has to fill with 0.0-0x.
    Side user = kRifleUser;
    user.shots = 45;
    const ShadowMatchResult in = raceInput(user, kRifleOpponent);
    ASSERT_EQ(in.userSeriesTotals.size(), 5u);
    PdfProbe pdf(ShadowMatchPdfGenerator::build(in, reportDay()).bytes);
    ASSERT_EQ(pdf.pages(), 4);
    const QString summary = pdf.text(1);
    EXPECT_FALSE(lineWith(summary, {"5", "48.2-3x", "104.9-4x", "Jin P."}).isEmpty())
        << summary.toStdString();
    EXPECT_FALSE(lineWith(summary, {"6", "0.0-0x", "104.9-4x", "Jin P."}).isEmpty());
    EXPECT_FALSE(lineWith(pdf.text(3), {"48.2", "104.9"}).isEmpty());
    EXPECT_FALSE(lineWith(pdf.text(3), {"-", "104.9"}).isEmpty()) << pdf.text(3).toStdString();
    EXPECT_TRUE(pdf.text(4).contains(QStringLiteral("All 60 Shots")));

    // Page 3: series 4, 5 and 6, the shooter's picture left of the opponent's.
    const std::vector<QImage> images = pageImages(pdf, 3);
    ASSERT_EQ(images.size(), 6u);
    // Even indexes are the shooter's pictures and odd ones the opponent's, so i = 0, 2, 4 stand
    // for series 4, 5 and 6. Blue on an even picture or green on an odd one would mean that one
    // side's shots leaked onto the other's target.
    for (std::size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(pixelsNear(images[i], kBlue), 0) << i;
        EXPECT_GT(pixelsNear(images[i + 1], kBlue), 200) << i;
        EXPECT_EQ(pixelsNear(images[i + 1], kGreen), 0) << i;
    }
    EXPECT_GT(pixelsNear(images[2], kGreen), 50);
    // The unshot face is compared with one rendered from no shots at all. largestDifference gives
    // 255 for unequal sizes, so the limit of 8 also demands the same picture size; the series with
    // 5 shots must differ clearly.
    const QImage emptyFace = renderHeadToHeadTarget({}, EventType::airRifle10m, 400, false);
    EXPECT_LE(largestDifference(images[4], emptyFace), 8);
    EXPECT_GT(largestDifference(images[2], emptyFace), 100);

    const std::vector<QImage> all = pageImages(pdf, 4);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].width(), 500);
    EXPECT_EQ(pixelsNear(all[0], kBlue), 0);
    EXPECT_GT(pixelsNear(all[1], kBlue), 500);
}

// A recording with far more series than a page holds: the table carries on over a following
// page under its heading row, and nothing is lost or drawn past the footer.
TEST(ShadowMatchPdf, ATableTooLongForItsPageCarriesOnOverTheNext) {
    ShadowMatchResult in = raceInput(kRifleUser, kRifleOpponent);
    // Only the totals grow to 40 while the shot lists stay at six series, so the report gains a
    // second table page and no further target pages: 2 + 2 + 1 = 5.
    in.opponentSeries.assign(40, 99.0);
    PdfProbe pdf(ShadowMatchPdfGenerator::build(in, reportDay()).bytes);
    ASSERT_EQ(pdf.pages(), 5);
    const QString first = pdf.text(1);
    const QString second = pdf.text(2);
    EXPECT_FALSE(lineWith(second, {"Series", "Tomas V.", "Jin P.", "Winner"}).isEmpty())
        << second.toStdString();
    EXPECT_FALSE(lineWith(second, {"Total", "595.5-18x", "629.4-24x", "Jin P."}).isEmpty());
    EXPECT_FALSE(lineWith(second, {"Generated", "by", "Korvex"}).isEmpty());
    // The series number must follow white space or the start of the text, so that looking for 1
    // does not match the end of 11 or 21. The shooter's score may be anything, but the opponent's
    // has to be 99.0.
    const auto hasRow = [](const QString& text, int i) {
        return text.contains(
            QRegularExpression(QStringLiteral("(^|\\s)%1\\s+\\S+-\\d+x\\s+99\\.0-\\d+x").arg(i)));
    };
    // The inequality of the two results holds only when exactly one page has the row, which
    // catches a lost row as well as one printed twice.
    for (int i = 1; i <= 40; ++i)
        EXPECT_TRUE(hasRow(first, i) != hasRow(second, i)) << "series " << i;
    // The footer keeps its place below the last row of the first page.
    double lastRowBottom = 0;
    // Starts far below the page, so a footer that is never found fails the last check instead of
    // passing unnoticed.
    double footerTop = 1e9;
    for (const auto& w : pdf.words()) {
        if (w.page != 1)
            continue;
        // Score cells such as 105.0-3x end in x and contain a dash. The dash is needed because the
        // footer's own "Korvex" ends in x too.
        if (w.text == QStringLiteral("Generated"))
            footerTop = w.yMin;
        else if (w.text.endsWith(QStringLiteral("x")) && w.text.contains(QLatin1Char('-')))
            lastRowBottom = std::max(lastRowBottom, w.yMax);
    }
    EXPECT_LT(lastRowBottom, footerTop);
    EXPECT_LE(footerTop, 595 - 40);
}

TEST(ShadowMatchPdf, AShooterWithoutANameIsYouAndValuesThatAreNotFiniteReadAsZero) {
    ShadowMatchResult in = raceInput(kRifleUser, kRifleOpponent);
    in.userName.clear();
    const double inf = std::numeric_limits<double>::infinity();
    // The overrides come after raceInput has summed the totals, so userTotal stays at 595.5. With
    // the opponent's infinite total read as zero, the whole 595.5 becomes the margin, and each
    // spoilt series total loses its row as 0.0.
    in.userSeriesTotals[0] = inf;
    in.opponentSeries[1] = std::nan("");
    (*in.userSeriesShots)[0][0].x = inf;
    (*in.opponentSeriesShots)[0][0].y = -inf;
    in.opponentTotal = inf;
    PdfProbe pdf(ShadowMatchPdfGenerator::build(in, reportDay()).bytes);
    ASSERT_EQ(pdf.pages(), 4);
    const QString text = pdf.allText();
    for (const char* word : {"inf", "nan", "Infinity"})
        EXPECT_FALSE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
    const QString summary = pdf.text(1);
    EXPECT_FALSE(lineWith(summary, {"YOU", "Jin Park"}).isEmpty()) << summary.toStdString();
    EXPECT_FALSE(lineWith(summary, {"Series", "YOU", "Jin P.", "Winner"}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"1", "0.0-3x", "104.9-4x", "Jin P."}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"2", "105.0-3x", "0.0-4x", "YOU"}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"Margin:", "595.5", "pts"}).isEmpty());
    for (int page = 2; page <= 4; ++page)
        EXPECT_FALSE(lineWith(pdf.text(page), {"YOU", "Jin Park", "(KOR)"}).isEmpty()) << page;
    const std::vector<QImage> images = pageImages(pdf, 2);
    ASSERT_EQ(images.size(), 6u);
    // One shot without a finite position must not cost the picture its other shots: the shooter's
    // newest is still green and the opponent's are still blue.
    EXPECT_GT(pixelsNear(images[0], kGreen), 50);
    EXPECT_GT(pixelsNear(images[1], kBlue), 200);
}

}  // namespace
}  // namespace korvex::test
