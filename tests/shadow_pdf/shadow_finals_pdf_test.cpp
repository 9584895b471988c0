// The Shadow Finals head-to-head report, built from races run through the real race rules and
// read back with pdfinfo, pdftotext and pdfimages.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>

#include "shadow/pdf/shadow_finals_pdf_generator.h"
#include "shadow/shadow_finals_service.h"
#include "shadow_pdf_test_support.h"

namespace korvex::test {
namespace {

// A recorded final whose shot i scores scores[i] and lies i mm right of the centre, 2 mm up.
FinalsEntry recordedFinal(const std::vector<double>& scores) {
    // The summary page prints the competition, city, country and date, and the tests look for them
    // word for word, as in "Lima, PER - 2024-04-12". A change here has to be made there too.
    FinalsEntry e;
    e.name = "Mirela Odaskova";
    e.nation = "SVK";
    e.rank = 1;
    e.competition = "World Cup";
    e.city = "Lima";
    e.country = "PER";
    e.date = "2024-04-12";
    e.numShots = static_cast<int>(scores.size());
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // The total is added up from the shots, so it agrees with them whatever scores a test
        // passes in.
        e.totalNumeric += scores[i];
        // Recorded positions are in metres, hence the division by 1000. The sideways offset starts
        // again every five shots: shot 7 has 7 % 5 = 2 and lies at 0.002, that is 2 mm.
        e.shots.push_back(
            CompetitionShot{scores[i], false, static_cast<double>(i % 5) / 1000.0, 0.002});
    }
    return e;
}

// The shooter's shots go left of the centre where the recorded ones go right. The whole-ring score
// drops the decimals, so 10.3 gives 10, and only decimalScore carries the value behind totals such
// as 247.2.
Shot userShot(double score, int index) {
    return Shot{.x = -static_cast<double>(index % 5),
                .y = 1.0,
                .score = static_cast<int>(score),
                .decimalScore = score,
                .shotIndex = index};
}

// A race of the shooter's `userScores` against `opponentScores` (24 values), with `reveals`
// opponent shots revealed before the shooter's shots are fed.
ShadowFinalsResult race(const std::vector<double>& userScores,
                        const std::vector<double>& opponentScores, int reveals,
                        const std::string& userName = "Tomas Verhoven") {
    // The session is checked with EXPECT_TRUE because ASSERT_TRUE returns without a value and so
    // does not compile in a function that returns a result.
    ShadowFinalsService service;
    EXPECT_TRUE(service.startSession("10m Air Rifle Finals", EventType::airRifle10m,
                                     recordedFinal(opponentScores), "International", userName,
                                     "NED"));
    // The reveals all come before the first shooter's shot. With fewer reveals than shooter's
    // shots, as with 10 against 12, some opponent shots are still unrevealed when the match is
    // completed.
    for (int i = 0; i < reveals; ++i)
        service.getNextOpponentShot();
    for (std::size_t i = 0; i < userScores.size(); ++i)
        service.processUserShot(userShot(userScores[i], static_cast<int>(i)));
    // Completing does not need all 24 shots; the test of a race ended early stops here after 12.
    return *service.completeMatch();
}

std::vector<double> repeated(double value, int count) {
    // The parentheses choose the constructor that takes a count and a value. Braces would ask for
    // a list of two elements instead.
    return std::vector<double>(static_cast<std::size_t>(count), value);
}

TEST(ShadowFinalsPdf, AFullRaceGivesFiveLandscapePagesOfSummaryStagesAndAllShots) {
    // The shooter wins every stage by 0.1 a shot.
    const ShadowFinalsResult r = race(repeated(10.3, 24), repeated(10.2, 24), 24);
    // The day is passed in, so the "Generated by" line reads 15 Mar 2026 whenever the test runs.
    const HeadToHeadReport report = ShadowFinalsPdfGenerator::build(r, reportDay());
    EXPECT_EQ(report.pageCount, 5);
    EXPECT_EQ(report.suggestedName, QStringLiteral("ShadowFinals_vs_Mirela_Odaskova.pdf"));
    PdfProbe pdf(report.bytes);
    // The tests below ask for pages by number, so the test stops here if the count is wrong.
    ASSERT_EQ(pdf.pages(), 5);
    // A4 on its side, in points. Only the start is compared, which leaves room for whatever
    // pdfinfo puts after the size.
    EXPECT_TRUE(pdf.pageSize().startsWith(QStringLiteral("842 x 595")))
        << pdf.pageSize().toStdString();

    for (int page = 1; page <= 5; ++page) {
        const QString text = pdf.text(page);
        EXPECT_FALSE(lineWith(text, {"Shadow", "Finals", "-", "Head-to-Head"}).isEmpty()) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("10m Air Rifle Finals"))) << page;
        EXPECT_FALSE(lineWith(text, {"Generated", "by", "Korvex", "15", "Mar", "2026"}).isEmpty())
            << page;
    }

    const QString summary = pdf.text(1);
    EXPECT_TRUE(summary.contains(QStringLiteral("Tomas Verhoven")));
    EXPECT_TRUE(summary.contains(QStringLiteral("NED")));
    EXPECT_TRUE(summary.contains(QStringLiteral("247.2")));  // 24 x 10.3
    EXPECT_TRUE(summary.contains(QStringLiteral("244.8")));  // 24 x 10.2
    EXPECT_TRUE(summary.contains(QStringLiteral("VS")));
    EXPECT_TRUE(summary.contains(QStringLiteral("WIN")));
    // The margin is 247.2 - 244.8 = 2.4, and a lead is printed with its plus sign.
    EXPECT_FALSE(lineWith(summary, {"Margin:", "+2.4", "pts"}).isEmpty()) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("World Cup")));
    EXPECT_FALSE(lineWith(summary, {"Lima,", "PER", "-", "2024-04-12"}).isEmpty());
    EXPECT_TRUE(summary.contains(QStringLiteral("Stage Comparison")));
    // The table shortens each name to the first name and an initial, while the headings of the
    // stage pages give both names in full.
    EXPECT_FALSE(lineWith(summary, {"Stage", "Tomas V.", "Mirela O.", "Winner"}).isEmpty());
    struct Row {
        QStringList cells;
    };
    // The first two stages have five shots each and the seven from S3 to S9 two each: 5 + 5 + 7 x
    // 2 = 24. So a series row reads 5 x 10.3 = 51.5 against 5 x 10.2 = 51.0, and a later row 2 x
    // 10.3 = 20.6 against 2 x 10.2 = 20.4. Only the bronze and gold rows carry a medal next to the
    // label.
    for (const Row& row : {Row{{"Series 1", "51.5", "51.0", "Tomas V."}},
                           Row{{"Series 2", "51.5", "51.0", "Tomas V."}},
                           Row{{"Elim S3", "20.6", "20.4", "Tomas V."}},
                           Row{{"Elim S7", "20.6", "20.4", "Tomas V."}},
                           Row{{"Bronze S8", "Bronze", "20.6", "20.4", "Tomas V."}},
                           Row{{"Gold S9", "Gold", "20.6", "20.4", "Tomas V."}},
                           Row{{"Total", "247.2", "244.8", "Tomas V."}}})
        EXPECT_FALSE(lineWith(summary, row.cells).isEmpty()) << row.cells.join('|').toStdString();

    const QString first = pdf.text(2);
    EXPECT_TRUE(first.contains(QStringLiteral("FIRST STAGE")));
    EXPECT_FALSE(lineWith(first, {"Tomas Verhoven", "Mirela Odaskova", "(SVK)"}).isEmpty());
    EXPECT_TRUE(first.contains(QStringLiteral("Series 1")));
    EXPECT_TRUE(first.contains(QStringLiteral("Series 2")));
    EXPECT_FALSE(lineWith(first, {"51.5", "51.0"}).isEmpty());
    const QString elimination = pdf.text(3);
    EXPECT_FALSE(lineWith(elimination, {"ELIMINATION", "-", "S3..S6"}).isEmpty());
    for (const char* label : {"Elim S3", "Elim S4", "Elim S5", "Elim S6"})
        EXPECT_TRUE(elimination.contains(QLatin1String(label))) << label;
    const QString medals = pdf.text(4);
    EXPECT_FALSE(
        lineWith(medals, {"ELIMINATION", "-", "S7..S9", "(S8=BRONZE,", "S9=GOLD)"}).isEmpty());
    EXPECT_FALSE(lineWith(medals, {"Bronze S8", "Bronze"}).isEmpty());
    EXPECT_FALSE(lineWith(medals, {"Gold S9", "Gold"}).isEmpty());
    const QString all = pdf.text(5);
    EXPECT_TRUE(all.contains(QStringLiteral("All 24 Shots")));
    EXPECT_FALSE(lineWith(all, {"247.2", "244.8"}).isEmpty());

    // Two pictures per stage and two of all shots, none on the summary.
    EXPECT_EQ(pdf.imageCount(1), 0);
    // These pages hold two, four and three stages, so 2 x 2 = 4, 4 x 2 = 8 and 3 x 2 = 6 pictures.
    EXPECT_EQ(pdf.imageCount(2), 4);
    EXPECT_EQ(pdf.imageCount(3), 8);
    EXPECT_EQ(pdf.imageCount(4), 6);
    EXPECT_EQ(pdf.imageCount(5), 2);
}

TEST(ShadowFinalsPdf, TheOpponentsShotsAreBlueAndTheShootersKeepTheirOwnColours) {
    const ShadowFinalsResult r = race(repeated(10.3, 24), repeated(10.2, 24), 24);
    PdfProbe pdf(ShadowFinalsPdfGenerator::build(r, reportDay()).bytes);
    // One page for each picture size: the stage targets are 400 pixels wide, those with all the
    // shots 500.
    for (int page : {2, 5}) {
        const std::vector<QImage> images = pageImages(pdf, page);
        ASSERT_EQ(images.size(), page == 2 ? 4u : 2u);
        for (std::size_t i = 0; i < images.size(); ++i) {
            const QImage& image = images[i];
            const bool opponent = i % 2 == 1;  // shooter left, opponent right
            EXPECT_EQ(image.width(), page == 2 ? 400 : 500);
            if (opponent) {
                EXPECT_GT(pixelsNear(image, kBlue), 200) << page << ' ' << i;
                // The counts of a side's own colour are floors, not exact numbers, while the other
                // side's colour must be missing altogether. A single shot drawn on the wrong
                // target would break the zero.
                EXPECT_EQ(pixelsNear(image, kGreen), 0) << page << ' ' << i;
            } else {
                EXPECT_EQ(pixelsNear(image, kBlue), 0) << page << ' ' << i;
                EXPECT_GT(pixelsNear(image, kGreen), 50) << page << ' ' << i;
            }
        }
    }
}

// The table names a stage's winner only past 0.05, the race's own rounding, and a lead of
// exactly 0.05 goes to the side that has it.
TEST(ShadowFinalsPdf, TheStageTableTiesWithinFivePointsOfARing) {
    struct Case {
        double user;
        double opponent;
        const char* winner;
    };
    // The edge cases use 0.05 against 0 because that difference is exactly the double 0.05; 10.05
    // - 10.0 comes out slightly above it and would not test the boundary. The infinite score
    // counts as 0, which makes the last case 0 against 0 and so a tie.
    for (const Case& c :
         {Case{10.1, 10.0, "user"}, Case{10.0, 10.1, "opp"}, Case{10.03, 10.0, "tie"},
          Case{10.0, 10.03, "tie"}, Case{0.05, 0.0, "user"}, Case{0.0, 0.05, "opp"},
          Case{0, 0, "tie"}, Case{std::numeric_limits<double>::infinity(), 0.0, "tie"}})
        EXPECT_EQ(ShadowFinalsPdfGenerator::tableStageWinner(c.user, c.opponent), c.winner)
            << c.user << " vs " << c.opponent;

    // Stage 1 won by 0.1, stage 2 differing by 0.03: the result page names both winners, the
    // report only the first.
    ShadowFinalsResult r = race(repeated(10.0, 24), repeated(10.0, 24), 24);
    // Each of these stages stood at 5 x 10.0 = 50.0 on both sides. The scores are changed in the
    // finished result, so only the report's own comparison is at work.
    r.stages[0].userScore = 50.1;
    r.stages[1].userScore = 50.03;
    // Makes sure the result itself still names a winner at a lead of 0.03. Without that, the dash
    // expected below would no longer show a difference between the two.
    ASSERT_EQ(r.stages[1].winner(), "user");
    const QString summary = PdfProbe(ShadowFinalsPdfGenerator::build(r, reportDay()).bytes).text(1);
    EXPECT_FALSE(lineWith(summary, {"Series 1", "50.1", "50.0", "Tomas V."}).isEmpty());
    // 50.03 prints as 50.0, so the reader sees two equal scores and a dash in place of a winner.
    EXPECT_FALSE(lineWith(summary, {"Series 2", "50.0", "50.0", "-"}).isEmpty())
        << summary.toStdString();
}

TEST(ShadowFinalsPdf, TheOutcomeAndMarginFollowTheRace) {
    struct Case {
        double userShot;  // 24 shots each
        double opponentShot;
        const char* outcome;
        const char* margin;
        const char* totalWinner;
    };
    // 24 x 0.0016 = 0.04 is a tie; 24 x 0.025 = 0.6 a loss.
    for (const Case& c :
         {Case{10.3, 10.2, "WIN", "+2.4", "Tomas V."}, Case{10.2016, 10.2, "TIE", "0.0", "TIE"},
          Case{10.2, 10.225, "LOSS", "-0.6", "Mirela O."}}) {
        // The middle case totals 24 x 10.2016 = 244.8384 against 244.8. The lead of 0.0384 is too
        // small for a win and prints as a plain 0.0, without a sign.
        const ShadowFinalsResult r =
            race(repeated(c.userShot, 24), repeated(c.opponentShot, 24), 24);
        const QString summary =
            PdfProbe(ShadowFinalsPdfGenerator::build(r, reportDay()).bytes).text(1);
        EXPECT_FALSE(lineWith(summary, {c.outcome}).isEmpty()) << c.outcome;
        EXPECT_FALSE(lineWith(summary, {"Margin:", c.margin, "pts"}).isEmpty()) << c.outcome;
        // The winner is the last cell of the row, hence the check of the line's end. A tie is
        // spelled out here, where a stage row has only a dash, and a missing row gives an empty
        // line that fails the check too.
        const QString total = lineWith(summary, {"Total"});
        EXPECT_TRUE(total.trimmed().endsWith(QLatin1String(c.totalWinner)))
            << c.outcome << ": " << total.toStdString();
    }
}

// A final cut short after 12 shots, with the opponent's last two reveals lost: the report
// weighs the shooter's 12 shots against the opponent's first 12 recorded ones, and the stages
// never reached show empty targets with 0.0 on both sides.
TEST(ShadowFinalsPdf, ARaceEndedEarlyCountsAsManyOpponentShotsAndLeavesLaterStagesEmpty) {
    // Indices 10 and 11 are the two shots of stage S3. Their scores differ from the other 10.0s so
    // that the sums below show whether they were counted.
    std::vector<double> opponent = repeated(10.0, 24);
    opponent[10] = 9.0;  // shots 11 and 12, never revealed
    opponent[11] = 9.5;
    const ShadowFinalsResult r = race(repeated(10.0, 12), opponent, 10);
    PdfProbe pdf(ShadowFinalsPdfGenerator::build(r, reportDay()).bytes);
    ASSERT_EQ(pdf.pages(), 5);
    const QString summary = pdf.text(1);
    // 9.0 + 9.5 = 18.5. Had only revealed shots been counted, the opponent would stand at 0.0
    // here.
    EXPECT_FALSE(lineWith(summary, {"Elim S3", "20.0", "18.5", "Tomas V."}).isEmpty())
        << summary.toStdString();
    EXPECT_FALSE(lineWith(summary, {"Elim S4", "0.0", "0.0", "-"}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"Gold S9", "Gold", "0.0", "0.0", "-"}).isEmpty());
    // The opponent's total is 10 x 10.0 + 18.5 = 118.5, over the same 12 shots as the shooter's
    // 120.0; the 12 recorded shots after them stay out.
    EXPECT_FALSE(lineWith(summary, {"Total", "120.0", "118.5", "Tomas V."}).isEmpty());

    // Page 3: stage 3 drawn on both sides (the unrevealed pair joins the opponent's), stages 4
    // to 6 empty faces.
    const std::vector<QImage> images = pageImages(pdf, 3);
    // The pictures run stage by stage, shooter then opponent: 0 and 1 belong to S3, 2 to 7 to S4,
    // S5 and S6.
    ASSERT_EQ(images.size(), 8u);
    EXPECT_GT(pixelsNear(images[0], kGreen), 50);
    EXPECT_GT(pixelsNear(images[1], kBlue), 200);
    // Drawn with the same event and width as the report's stage targets, so the two can be
    // compared pixel by pixel. The comparison allows a small difference instead of asking for
    // equal images.
    const QImage emptyFace = renderHeadToHeadTarget({}, EventType::airRifle10m, 400, false);
    for (std::size_t i = 2; i < images.size(); ++i)
        EXPECT_LE(largestDifference(images[i], emptyFace), 8) << i;
    EXPECT_FALSE(lineWith(pdf.text(3), {"0.0", "0.0"}).isEmpty());
}

// A value that is not a number (a file's 1e999) counts and draws as 0: no "inf" anywhere.
TEST(ShadowFinalsPdf, ValuesThatAreNotFiniteReadAndDrawAsZero) {
    ShadowFinalsResult r = race(repeated(10.0, 24), repeated(10.0, 24), 24);
    const double inf = std::numeric_limits<double>::infinity();
    // The values are put into a finished result, so the race's own sums stay ordinary and only the
    // report has to cope. They cover a stage score on each side, a coordinate on each side, a
    // total and the margin.
    r.stages[0].userScore = inf;
    r.stages[1].opponentScore = std::nan("");
    r.userStageShots[0][0].x = inf;
    r.opponentStageShots[0][0].y = -inf;
    r.opponentTotal = inf;
    r.margin = -inf;
    PdfProbe pdf(ShadowFinalsPdfGenerator::build(r, reportDay()).bytes);
    ASSERT_EQ(pdf.pages(), 5);
    const QString text = pdf.allText();
    // The search ignores case and also matches inside longer words, so a new label on the report
    // with "inf" or "nan" in it would fail here as well.
    for (const char* word : {"inf", "nan", "Infinity"})
        EXPECT_FALSE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
    const QString summary = pdf.text(1);
    // The infinite score turns into 0.0 before the winner is chosen, not just when it is printed:
    // 0.0 against 50.0 goes to the opponent. The next row is the same with NaN on the other side.
    EXPECT_FALSE(lineWith(summary, {"Series 1", "0.0", "50.0", "Mirela O."}).isEmpty())
        << summary.toStdString();
    EXPECT_FALSE(lineWith(summary, {"Series 2", "50.0", "0.0", "Tomas V."}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"Margin:", "0.0", "pts"}).isEmpty());
    const std::vector<QImage> images = pageImages(pdf, 2);
    ASSERT_EQ(images.size(), 4u);
    // Picture 1 is the opponent's Series 1, the one with the infinite y. Its shots must still be
    // drawn.
    EXPECT_GT(pixelsNear(images[1], kBlue), 200);
}

TEST(ShadowFinalsPdf, AShooterWithoutANameIsYouThroughout) {
    // The empty string replaces the default name of race(), so the session itself starts without
    // one.
    const ShadowFinalsResult r = race(repeated(10.3, 24), repeated(10.2, 24), 24, "");
    PdfProbe pdf(ShadowFinalsPdfGenerator::build(r, reportDay()).bytes);
    const QString summary = pdf.text(1);
    EXPECT_FALSE(lineWith(summary, {"YOU", "Mirela Odaskova"}).isEmpty()) << summary.toStdString();
    // "YOU" stands in the shortened columns as it is, with no initial added, and it is also what
    // the winner column prints.
    EXPECT_FALSE(lineWith(summary, {"Stage", "YOU", "Mirela O.", "Winner"}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"Series 1", "51.5", "51.0", "YOU"}).isEmpty());
    EXPECT_FALSE(lineWith(summary, {"Total", "247.2", "244.8", "YOU"}).isEmpty());
    // The stage pages and the page of all shots have their own heading with both names, so the
    // replacement is checked on each of them.
    for (int page = 2; page <= 5; ++page)
        EXPECT_FALSE(lineWith(pdf.text(page), {"YOU", "Mirela Odaskova", "(SVK)"}).isEmpty())
            << page;
}

}  // namespace
}  // namespace korvex::test
