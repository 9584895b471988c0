/*
 * Builds the multi-page, single-page and pie chart PDFs from fixture sessions and checks what a
 * probe reads back: text, word positions, fonts, page counts and image counts. One test crosses
 * every report with every fixture for the general layout rules, and the others look at one report
 * at a time. Expected figures are mostly taken from the request itself or from session statistics
 * computed on the same request, so they follow the fixtures. The suggested file names and sessions
 * with focus levels are covered at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <map>

#include "core/format.h"
#include "pdf_fixtures.h"
#include "review/pdf/session_reports.h"
#include "review/review_texts.h"
#include "review/session_stats.h"

namespace korvex {
namespace {

using test::PdfProbe;

// One report to run over all the fixtures. The margin is in PDF points, the unit of the 595 x 842
// page, and differs between the reports.
struct ReportKind {
    const char* name;
    std::function<QByteArray(const ReviewRequest&)> build;
    double margin;
};

const ReportKind kReports[] = {
    {"multi-page", [](const ReviewRequest& r) { return buildSessionReviewPdf(r); }, 30},
    {"single-page", [](const ReviewRequest& r) { return buildSinglePagePdf(r); }, 20},
    {"pie-chart", [](const ReviewRequest& r) { return buildPieChartPdf(r); }, 20},
};

// A named session; the name only labels failures, and make builds a fresh request on each call.
struct Fixture {
    const char* name;
    std::function<ReviewRequest()> make;
};

// These sessions strain the layout in different ways: no shots, a single shot, scores without any
// spread, 240 series, 70 shots in one series, and awkward names.
const Fixture kFixtures[] = {
    {"60-shot air rifle", test::airRifleMatch60},
    {"25 m of 12 series", test::pistol25mMatch12},
    {"three-positions final", test::threePositionsFinal},
    {"one shot", test::oneShot},
    {"equal scores", [] { return test::equalScores(12); }},
    {"empty", test::emptySession},
    {"hundreds of series", [] { return test::manySeries(240, 10); }},
    {"long practice series", [] { return test::manySeries(3, 70); }},
    {"hostile names", test::hostileNames},
};

// Every report of every fixture: produced, A4, nothing outside the margins, no NaN.
TEST(SessionReports, EveryReportOfEverySessionStaysInsideItsMarginsOnA4) {
    for (const Fixture& fixture : kFixtures) {
        const ReviewRequest request = fixture.make();
        for (const ReportKind& report : kReports) {
            // The same assertions run for 27 pairs of session and report, so a failure has to say
            // which pair it belongs to.
            SCOPED_TRACE(std::string(fixture.name) + " / " + report.name);
            const QByteArray bytes = report.build(request);
            ASSERT_TRUE(bytes.startsWith("%PDF"));
            PdfProbe pdf(bytes);
            ASSERT_GE(pdf.pages(), 1);
            EXPECT_TRUE(pdf.pageSize().startsWith("595 x 842")) << pdf.pageSize().toStdString();
            const QString text = pdf.allText();
            EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive));
            // Matched in lower case only, so that a capitalised "Inf" in ordinary text does not
            // count as a bad number.
            EXPECT_FALSE(text.contains("inf", Qt::CaseSensitive));
            // Half a point of slack on each side. With the multi-page margin of 30, words may lie
            // between 29.5 and 565.5 across and between 29.5 and 812.5 down.
            const double m = report.margin - 0.5;
            for (const PdfProbe::Word& w : pdf.words()) {
                const bool inside =
                    w.xMin >= m && w.yMin >= m && w.xMax <= 595 - m && w.yMax <= 842 - m;
                ASSERT_TRUE(inside) << "page " << w.page << " '" << w.text.toStdString() << "' at "
                                    << w.xMin << "," << w.yMin << " - " << w.xMax << "," << w.yMax;
            }
        }
    }
}

TEST(SessionReports, FontsAreEmbeddedAndTextExtractable) {
    PdfProbe pdf(buildSessionReviewPdf(test::airRifleMatch60()));
    const QString fonts = pdf.fonts();
    EXPECT_TRUE(fonts.contains("LiberationSans-Bold")) << fonts.toStdString();
    // Each Liberation face in the list must have a column that reads "yes" as a whole word. The
    // check above makes sure the bold face is listed, so the loop cannot pass by finding nothing.
    for (const QString& line : fonts.split('\n')) {
        if (line.contains("Liberation")) {
            EXPECT_TRUE(line.contains(QRegularExpression("\\byes\\b"))) << line.toStdString();
        }
    }
    EXPECT_TRUE(pdf.text(1).contains("SHOT SCORE PROGRESSION"));
}

// ---- Multi-page -----------------------------------------------------------------------------

TEST(SessionReviewPdf, SixtyShotMatchHasOverviewTwoSeriesPagesAndAnalysis) {
    const ReviewRequest r = test::airRifleMatch60();
    const SessionStats stats(r.series, r.useDecimalScoring, r.elapsedTime);
    PdfProbe pdf(buildSessionReviewPdf(r));
    // The overview, two pages of three series each for the six series, and the analysis.
    ASSERT_EQ(pdf.pages(), 4);
    const QString p1 = pdf.text(1);
    EXPECT_TRUE(p1.contains("FIRST LAST"));
    EXPECT_TRUE(p1.contains("10m Air Rifle | Range Club | 60 Shot Match"));
    EXPECT_TRUE(p1.contains("Coach: Coach Name"));
    EXPECT_TRUE(p1.contains("05 Mar 2025 09:07"));
    // The maximum is 60 shots of 10, or 600; the decimal maximum below is 60 shots of 10.9, or
    // 654.0.
    EXPECT_TRUE(p1.contains(QString::fromStdString(format::fixed(r.totalScore, 0)) + " / 600"));
    // The decimal total is stated with decimal scoring on too.
    EXPECT_TRUE(p1.contains(
        "Decimal: " + QString::fromStdString(format::fixed(r.totalDecimalScore, 1)) + " / 654.0"))
        << p1.toStdString();
    EXPECT_TRUE(p1.contains(QStringLiteral("%1/60").arg(stats.matchShotCount())));
    EXPECT_TRUE(p1.contains(QRegularExpression(QStringLiteral("\\b%1\\s+Inner 10s|Inner 10s"))));
    for (int s = 1; s <= 6; ++s)
        EXPECT_TRUE(p1.contains(QStringLiteral("S%1 ").arg(s)));
    EXPECT_TRUE(p1.contains("CLOCK POSITION PROGRESSION"));
    EXPECT_TRUE(pdf.text(2).contains("Series 1-3"));
    EXPECT_TRUE(pdf.text(3).contains("Series 4-6"));
    EXPECT_TRUE(pdf.text(3).contains("Series 6"));
    const QString analysis = pdf.text(4);
    for (const char* title : {"SCORE DISTRIBUTION", "CLOCK POSITION DISTRIBUTION", "SHOT HEATMAP",
                              "ENDURANCE ANALYSIS", "TIMING ANALYSIS", "Series Scores:"})
        EXPECT_TRUE(analysis.contains(title)) << title;
    // The focus section needs focus levels; withFocus() further down builds the session in which
    // this heading is expected.
    EXPECT_FALSE(analysis.contains("LUMIVO"));
    // Page 1: logo, all-shots target and two graphs; series pages: three targets (and a logo
    // nowhere else); analysis: heatmap and radar.
    EXPECT_EQ(pdf.imageCount(1), 4);
    EXPECT_EQ(pdf.imageCount(2), 3);
    EXPECT_EQ(pdf.imageCount(4), 2);
}

TEST(SessionReviewPdf, WholeRingSessionStatesTheDecimalLineToo) {
    const ReviewRequest r = test::pistol25mMatch12();
    PdfProbe pdf(buildSessionReviewPdf(r));
    EXPECT_TRUE(pdf.text(1).contains(
        "Decimal: " + QString::fromStdString(format::fixed(r.totalDecimalScore, 1)) + " / 654.0"));
    // 12 series: four series pages of three.
    EXPECT_EQ(pdf.pages(), 1 + 4 + 1);
    // Page 1 is the overview, so the series pages are 2 to 5 and the last of them holds the final
    // three series.
    EXPECT_TRUE(pdf.text(5).contains("Series 10-12"));
    EXPECT_TRUE(pdf.text(1).contains("25m Sports Pistol"));
}

TEST(SessionReviewPdf, EmptySessionHasNoGraphsNoSeriesPagesAndShooterHeader) {
    PdfProbe pdf(buildSessionReviewPdf(test::emptySession()));
    // Without series there is nothing between the overview and the analysis.
    EXPECT_EQ(pdf.pages(), 2);
    const QString p1 = pdf.text(1);
    EXPECT_TRUE(p1.contains("SHOOTER"));
    // The heading of the graph section stays although no graph is drawn, whereas the group
    // analysis is left out altogether.
    EXPECT_TRUE(p1.contains("SHOT SCORE PROGRESSION"));
    EXPECT_FALSE(p1.contains("GROUP ANALYSIS"));
    EXPECT_EQ(pdf.imageCount(1), 2);  // the logo and the empty face; no graphs
    const QString analysis = pdf.text(2);
    EXPECT_TRUE(analysis.contains("No target data"));
    EXPECT_TRUE(analysis.contains("Need 2+ series for endurance analysis"));
    EXPECT_EQ(pdf.imageCount(2), 0);
}

TEST(SessionReviewPdf, OneShotAndEqualScoresStillDrawBothGraphs) {
    // One score, or several equal ones, gives no range to scale an axis by. Page 1 must still have
    // its four images: the logo, the target and both graphs.
    for (const ReviewRequest& r : {test::oneShot(), test::equalScores(5)}) {
        PdfProbe pdf(buildSessionReviewPdf(r));
        EXPECT_EQ(pdf.imageCount(1), 4);
        // A group size is a distance between shots, so a single shot has none to state.
        EXPECT_EQ(pdf.text(1).contains("Group Size"), r.series[0].shots.size() > 1);
    }
}

TEST(SessionReviewPdf, HundredsOfSeriesContinueOnFollowingPagesWithNothingDropped) {
    const ReviewRequest r = test::manySeries(240, 10);
    PdfProbe pdf(buildSessionReviewPdf(r));
    const QString all = pdf.allText();
    // Every series row in the table, every series block, every chip.
    for (int s = 1; s <= 240; ++s) {
        // The white space required after the number keeps "S1" from being satisfied by "S10" or
        // "S100".
        ASSERT_TRUE(all.contains(QRegularExpression(QStringLiteral("\\bS%1\\s").arg(s)))) << s;
        // Here too the number must be followed by white space, so neither "Series 10" nor a page
        // heading such as "Series 1-3" passes for the block of series 1.
        ASSERT_TRUE(all.contains(QStringLiteral("Series %1\n").arg(s)) ||
                    all.contains(QRegularExpression(QStringLiteral("Series %1\\s").arg(s))))
            << s;
        ASSERT_TRUE(all.contains(QStringLiteral("S%1: ").arg(s))) << s;
    }
    EXPECT_TRUE(all.contains("Series 238-240"));
    // 240 series at three a page fill 80 pages, which makes 82 with one overview and one analysis
    // page. The count must exceed that because the rows and chips of so many series need further
    // pages of their own.
    EXPECT_GT(pdf.pages(), 1 + 80 + 1);
}

TEST(SessionReviewPdf, LongSeriesShotTableGoesOnWithoutLosingShots) {
    const ReviewRequest r = test::manySeries(2, 70);
    PdfProbe pdf(buildSessionReviewPdf(r));
    // Every row of both shot tables: "#", score, decimal, optional "*", clock.
    std::map<int, int> rows;
    // The pattern asks for all the columns in order, so that loose numbers elsewhere are not taken
    // for rows. Text such as "12 10 10.4 * 3'o" counts as a row of shot 12, the number caught by
    // the first group.
    const QRegularExpression row(
        QStringLiteral("\\b(\\d+)\\s+\\d+\\s+\\d+\\.\\d\\s+\\*?\\s*\\d+'o"));
    auto it = row.globalMatch(pdf.allText());
    while (it.hasNext())
        ++rows[it.next().captured(1).toInt()];
    // Both series number their shots from 1 to 70, so each number must occur exactly twice. A row
    // lost at a page break would leave 1, and a row printed again on the next page would give 3.
    for (int shot = 1; shot <= 70; ++shot)
        EXPECT_EQ(rows[shot], 2) << shot;
    // Two series that fit would need three pages: overview, one series page and analysis. More
    // than four means that the content ran on over at least two extra pages.
    EXPECT_GT(pdf.pages(), 4);
}

TEST(SessionReviewPdf, SessionThatFitsKeepsItsUsualLayoutAndPageCount) {
    // Nine series of a final: three series pages, the overview and the analysis on one page each.
    PdfProbe pdf(buildSessionReviewPdf(test::threePositionsFinal()));
    EXPECT_EQ(pdf.pages(), 1 + 3 + 1);
    EXPECT_TRUE(pdf.text(4).contains("Series 7-9"));
    EXPECT_TRUE(pdf.text(5).contains("Analysis"));
}

// ---- Single page ----------------------------------------------------------------------------

TEST(SinglePagePdf, TotalLineCountsInnerTensAndTheMatchFitsOnePage) {
    const ReviewRequest r = test::airRifleMatch60();
    const SessionStats stats(r.series, r.useDecimalScoring, r.elapsedTime);
    // The two counts must differ for this test to mean anything: if they were equal, the text that
    // has to be absent below would be the very text that has to be present.
    ASSERT_NE(stats.innerTenCount(), stats.matchShotCount());
    PdfProbe pdf(buildSinglePagePdf(r));
    EXPECT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    EXPECT_TRUE(text.contains(QString::fromStdString(format::fixed(r.totalDecimalScore, 1)) +
                              QStringLiteral(" - %1x").arg(stats.innerTenCount())))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" - %1x").arg(stats.matchShotCount())));
    EXPECT_TRUE(text.contains("05.03.2025 09:07"));
    EXPECT_TRUE(text.contains("Series totals:"));
    EXPECT_TRUE(text.contains("Series: 6"));
    EXPECT_TRUE(text.contains("60 shots"));
    // Logo, overall target and one picture per series.
    EXPECT_EQ(pdf.imageCount(1), 1 + 1 + 6);
}

TEST(SinglePagePdf, SeriesTotalsAreWholeNumbersHalvesUp) {
    ReviewRequest r = test::oneShot();
    // The second series is a copy of the first, and only the stored totals are changed, not the
    // shots. The numbers expected below can therefore only come from decimalTotalScore.
    r.series.push_back(r.series.front());
    r.series[0].decimalTotalScore = 104.4;
    // 104.4 goes down to 104, while the exact half goes up to 105; rounding halves to even would
    // give 104 here as well.
    r.series[1].decimalTotalScore = 104.5;
    PdfProbe pdf(buildSinglePagePdf(r));
    EXPECT_TRUE(pdf.text(1).contains(QRegularExpression("104\\s+105")));
}

TEST(SinglePagePdf, NoShotsShowsZeroTotalAndTheNote) {
    ReviewRequest r = test::emptySession();
    // With decimal scoring off the total is expected as a plain "0", while the average keeps its
    // one decimal.
    r.useDecimalScoring = false;
    PdfProbe pdf(buildSinglePagePdf(r));
    const QString text = pdf.text(1);
    EXPECT_TRUE(text.contains("0 - 0x"));
    EXPECT_TRUE(text.contains("Avg: 0.0"));
    EXPECT_TRUE(text.contains("No shots fired"));
    EXPECT_TRUE(text.contains("SHOOTER"));
    EXPECT_TRUE(text.contains("0/60"));
}

TEST(SinglePagePdf, ManySeriesContinueOnPagesOfTheSameLayout) {
    const ReviewRequest r = test::manySeries(40, 10);
    PdfProbe pdf(buildSinglePagePdf(r));
    EXPECT_GT(pdf.pages(), 1);
    const QString all = pdf.allText();
    // As in the multi-page test, white space must follow the number, so that "Series: 4" is not
    // found in "Series: 40".
    for (int s = 1; s <= 40; ++s)
        EXPECT_TRUE(all.contains(QStringLiteral("Series: %1\n").arg(s)) ||
                    all.contains(QRegularExpression(QStringLiteral("Series: %1\\s").arg(s))))
            << s;
    // The loop starts at the first continuation page: each of them has to repeat the shooter's
    // name and the footer.
    for (int page = 2; page <= pdf.pages(); ++page) {
        EXPECT_TRUE(pdf.text(page).contains("FIRST LAST")) << page;
        EXPECT_TRUE(pdf.text(page).contains("Generated by Korvex App")) << page;
    }
}

// ---- Pie chart ------------------------------------------------------------------------------

TEST(PieChartPdf, CountsSharesAndLabelsOfAMatch) {
    const ReviewRequest r = test::airRifleMatch60();
    const SessionStats stats(r.series, r.useDecimalScoring, r.elapsedTime);
    PdfProbe pdf(buildPieChartPdf(r));
    ASSERT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    EXPECT_TRUE(text.contains("Total Shots: 60"));
    EXPECT_TRUE(text.contains("Match Type: 60 Shot Match"));
    EXPECT_TRUE(text.contains("Total Score: " +
                              QString::fromStdString(format::fixed(r.totalDecimalScore, 1))));
    // The expected share multiplies before it divides, which matters when a share falls on a
    // rounding half, as the next test shows.
    const int tens = stats.countOf(10);
    EXPECT_TRUE(
        text.contains(QStringLiteral("Score 10: %1 (%2%)")
                          .arg(tens)
                          .arg(QString::fromStdString(format::fixed(tens * 100.0 / 60, 1)))))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Score 5:"));  // scores without shots are left out
    // Day and month have no leading zeros in this report, unlike the 05.03.2025 of the single-page
    // one.
    EXPECT_TRUE(text.contains("5/3/2025 09:07"));
    EXPECT_EQ(pdf.imageCount(1), 1);  // the logo
}

// 23 tens of 80 match shots are 28.75 %: the review screen's row and every report that prints
// the share read 28.8 (23.0 / 80 * 100 lies just below the half, 23 * 100.0 / 80 on it).
TEST(PieChartPdf, AShareOnAHalfReadsAlikeOnTheScreenAndInEveryReport) {
    ReviewRequest r = test::manySeries(8, 10);
    // The counter runs on across the series, so values 0 to 22 make the first 23 shots tens: two
    // whole series and three shots of the third. The remaining 57 become nines.
    int n = 0;
    for (Series& s : r.series)
        for (Shot& shot : s.shots) {
            const bool ten = n++ < 23;
            shot.score = ten ? 10 : 9;
            shot.decimalScore = ten ? 10.2 : 9.5;
        }
    // Computed after the scores are rewritten, so that it counts the new ones. The two assertions
    // below secure the 23 of 80 on which the expected 28.75 % rests.
    const SessionStats stats(r.series, r.useDecimalScoring, r.elapsedTime);
    ASSERT_EQ(stats.matchShotCount(), 80);
    ASSERT_EQ(stats.countOf(10), 23);
    const auto rows = review_texts::scoreDistributionRows(stats);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().label, "10");
    EXPECT_EQ(rows.front().share, "28.8%");

    const QString pie = PdfProbe(buildPieChartPdf(r)).text(1);
    EXPECT_TRUE(pie.contains("Score 10: 23 (28.8%)")) << pie.toStdString();
    const QString multi = PdfProbe(buildSessionReviewPdf(r)).allText();
    // The row must begin after a line break and have nothing but white space between its three
    // figures, so a 28.8% printed elsewhere does not satisfy it.
    const QRegularExpression tenRow(QStringLiteral("\\n\\s*10\\s+23\\s+28\\.8%"));
    EXPECT_TRUE(tenRow.match(multi).hasMatch()) << multi.toStdString();
    EXPECT_FALSE(multi.contains("28.7%"));
}

// A match leaves out scores that no shot has, but a session without shots lists them at zero. "No
// Data" and "Available" are looked up separately, so they may stand on different lines.
TEST(PieChartPdf, EmptySessionShowsBadgesAndEveryLegendEntryAtZero) {
    PdfProbe pdf(buildPieChartPdf(test::emptySession()));
    const QString text = pdf.text(1);
    for (const char* expected :
         {"NO SHOTS RECORDED", "No shots fired", "No data available", "No Data", "Available",
          "Score 0: 0 (0.0%)", "Score 10: 0 (0.0%)", "12:00: 0 (0.0%)", "SHOOTER"})
        EXPECT_TRUE(text.contains(expected)) << expected;
}

TEST(PieChartPdf, NegativeScoresCountInTotalButInNoChart) {
    ReviewRequest r = test::oneShot();
    // Copied by value before the push_back below, which may move the vector's storage. Apart from
    // its score the copy equals the first shot.
    Shot negative = r.series[0].shots[0];
    negative.score = -1;
    r.series[0].shots.push_back(negative);
    PdfProbe pdf(buildPieChartPdf(r));
    const QString text = pdf.text(1);
    EXPECT_TRUE(text.contains("Total Shots: 2"));
    // The share is taken of both shots, 1 of 2 or 50.0%, even though the negative one has no entry
    // of its own.
    EXPECT_TRUE(text.contains("Score 9: 1 (50.0%)")) << text.toStdString();
}

// ---- File names -----------------------------------------------------------------------------

TEST(ReportFileNames, FollowEachReportsPatternWithSafeParts) {
    const ReviewRequest r = test::airRifleMatch60();
    // The "532025" is day 5, month 3 and year 2025 run together without leading zeros.
    EXPECT_EQ(pieChartPdfFileName(r), "First_Last-60_Shot_Match-532025-Analysis.pdf");
    EXPECT_EQ(singlePagePdfFileName(r), "First Last - 60 Shot Match - 05.03.2025.pdf");
    EXPECT_EQ(sessionReviewPdfFileName(r), "First_Last_60_Shot_Match_05 Mar 2025.pdf");

    // Without a shooter's name each report falls back in its own way: a fixed file name for the
    // single page, "Player" for the pie chart and "Shooter" for the multi-page review.
    const ReviewRequest guest = test::emptySession();
    EXPECT_EQ(singlePagePdfFileName(guest), "Korvex Report.pdf");
    EXPECT_TRUE(pieChartPdfFileName(guest).startsWith("Player-"));
    EXPECT_TRUE(sessionReviewPdfFileName(guest).startsWith("Shooter_"));

    const ReviewRequest hostile = test::hostileNames();
    for (const QString& name : {pieChartPdfFileName(hostile), singlePagePdfFileName(hostile),
                                sessionReviewPdfFileName(hostile)}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.endsWith(".pdf"));
        // Windows does not allow these characters in file names, and a slash would also turn part
        // of the name into a folder.
        for (const char* bad : {"/", "\\", ":", "*", "?", "\"", "<", ">", "|"})
            EXPECT_FALSE(name.contains(bad)) << bad;
        // Common file systems allow up to 255 units for one name; the size here counts UTF-16
        // units.
        EXPECT_LT(name.size(), 255);
        EXPECT_TRUE(name.contains(QStringLiteral("J\u00fcrgen")));  // letters are kept
    }
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// The 60-shot match cut down to its first series, with focus levels on four of the shots. The
// others keep none, so the reports have to handle both kinds in one table.
ReviewRequest withFocus() {
    ReviewRequest r = test::airRifleMatch60();
    r.series.resize(1);
    // The totals are stored beside the series, so after the cut they would still be those of the
    // whole match unless taken over from the series that is left.
    r.totalScore = r.series[0].totalScore;
    r.totalDecimalScore = r.series[0].decimalTotalScore;
    auto& shots = r.series[0].shots;
    shots[0].focusLevel = 69.6;  // 70% in amber
    shots[1].focusLevel = 87.0;  // the best, first of two
    shots[2].focusLevel = 87.0;
    shots[3].focusLevel = 40.0;
    return r;
}

TEST(SessionReviewPdf, FocusDataAddsTheColumnAndTheFocusBox) {
    const ReviewRequest r = withFocus();
    PdfProbe pdf(buildSessionReviewPdf(r));
    const QString all = pdf.allText();
    EXPECT_TRUE(all.contains("Focus"));
    EXPECT_TRUE(all.contains("70%"));
    EXPECT_TRUE(all.contains("LUMIVO EEG ANALYSIS"));
    EXPECT_TRUE(all.contains(QRegularExpression("Shots with Focus Data\\s+4")));
    // The mean covers only the four shots with a level: (69.6 + 87 + 87 + 40) / 4 = 70.9. It uses
    // the unrounded level, since the displayed 70 in place of 69.6 would give 71.0.
    EXPECT_TRUE(all.contains(QRegularExpression("Average Focus\\s+70\\.9%")));
    // Two shots tie at 87, and the score quoted must be that of the earlier one, shots[1].
    EXPECT_TRUE(all.contains(
        "87% (scored " +
        QString::fromStdString(format::fixed(r.series[0].shots[1].decimalScore, 1)) + ")"));

    PdfProbe single(buildSinglePagePdf(r));
    const QString text = single.text(1);
    EXPECT_TRUE(text.contains("70%"));
    EXPECT_TRUE(text.contains(QStringLiteral("\u2014")));  // shots without a level
}

}  // namespace
}  // namespace korvex
