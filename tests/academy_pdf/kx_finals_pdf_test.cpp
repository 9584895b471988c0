// The KX Finals results sheet: its series cells, its remarks and the page read back with
// pdftotext.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "academy/pdf/kx_finals_pdf_generator.h"
#include "academy_pdf_test_support.h"

namespace korvex::test {
namespace {

using Cell = KXFinalsPdfGenerator::SeriesCell;

std::vector<double> shots(int count, double first = 10.0, double step = 0.1) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + step * (i % 8));
    return v;
}

TEST(KXFinalsSeriesCells, RunningSumsOverTheShotsEachSeriesTook) {
    // 12 values: series 1 to 3 filled, the third over its two values with the sum of all 12.
    const std::vector<double> twelve = {10.1, 10.2, 10.3, 10.4, 10.5, 9.1,
                                        9.2,  9.3,  9.4,  9.5,  10.9, 8.0};
    auto cells = KXFinalsPdfGenerator::seriesCells(twelve);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[0].runningSum, "51.5");
    EXPECT_EQ(cells[0].values, (std::vector<QString>{"10.1", "10.2", "10.3", "10.4", "10.5"}));
    EXPECT_EQ(cells[1].runningSum, "98.0");
    EXPECT_EQ(cells[2].runningSum, "116.9");
    EXPECT_EQ(cells[2].values, (std::vector<QString>{"10.9", "8.0"}));
    for (std::size_t i = 3; i < 9; ++i) {
        EXPECT_TRUE(cells[i].runningSum.isEmpty()) << i;
        EXPECT_TRUE(cells[i].values.empty()) << i;
    }

    // 11 values: one value under series 3.
    cells =
        KXFinalsPdfGenerator::seriesCells(std::vector<double>(twelve.begin(), twelve.end() - 1));
    EXPECT_EQ(cells[2].values, (std::vector<QString>{"10.9"}));
    EXPECT_EQ(cells[2].runningSum, "108.9");

    // A full 24: the ninth holds the sum of all, exact in tenths (no drift over 24 additions).
    const std::vector<double> full(24, 10.1);
    cells = KXFinalsPdfGenerator::seriesCells(full);
    EXPECT_EQ(cells[8].runningSum, "242.4");
    EXPECT_EQ(cells[8].values.size(), 2u);

    // More than 24 values: the rest are not a series of the sheet.
    cells = KXFinalsPdfGenerator::seriesCells(std::vector<double>(30, 10.0));
    EXPECT_EQ(cells[8].runningSum, "240.0");

    // A value that is not a number counts as 0 rather than poisoning every later sum.
    cells = KXFinalsPdfGenerator::seriesCells(
        {10.0, std::numeric_limits<double>::quiet_NaN(), 10.0, 10.0, 10.0, 10.0});
    EXPECT_EQ(cells[0].runningSum, "40.0");
    EXPECT_EQ(cells[0].values[1], "0.0");
    EXPECT_EQ(cells[1].runningSum, "50.0");

    cells = KXFinalsPdfGenerator::seriesCells({});
    for (const Cell& c : cells)
        EXPECT_TRUE(c.runningSum.isEmpty());
}

TEST(KXFinalsRemarks, MedalsForThePodiumIncludingTheBronzeOutInTheLastRound) {
    struct Case {
        int position;
        bool eliminated;
        std::optional<int> round;
        const char* remark;
    } cases[] = {
        {1, false, {}, "Gold"},   {2, false, {}, "Silver"},
        {3, true, 6, "Bronze"},                      // out in the last round: the bronze medallist
        {3, false, {}, "Bronze"}, {2, true, 2, ""},  // out early: no medal whatever the place
        {4, true, 5, ""},         {8, false, {}, ""},
    };
    for (const Case& c : cases) {
        KXFinalsStanding s;
        s.position = c.position;
        s.isEliminated = c.eliminated;
        s.eliminationRound = c.round;
        EXPECT_EQ(KXFinalsPdfGenerator::remark(s), QString::fromUtf8(c.remark)) << c.position;
    }
}

// A final in place order, places 3 to 8 out in rounds 6 to 1; the shooter at `userPlace`.
KXFinalsResult final(int userPlace, EventType event = EventType::airRifle10m) {
    KXFinalsResult r;
    for (int place = 1; place <= 8; ++place) {
        KXFinalsStanding s;
        s.position = place;
        s.isUser = place == userPlace;
        s.name = s.isUser ? "Ana Kovac" : "Finalist " + std::to_string(place);
        s.nation = s.isUser ? "SLO" : "ARM";
        s.isEliminated = place >= 3;
        if (s.isEliminated)
            s.eliminationRound = 9 - place;
        // The athlete out in round k fired 12 + 2k shots; the last two all 24.
        const int count = s.isEliminated ? 12 + 2 * *s.eliminationRound : 24;
        s.shotValues = std::vector<double>(static_cast<std::size_t>(count), 10.0 + place / 10.0);
        s.total = count * (10.0 + place / 10.0);
        r.standings.push_back(s);
    }
    r.placement = userPlace;
    r.userTotal = r.standings[static_cast<std::size_t>(userPlace - 1)].total;
    r.userName = "Ana Kovac";
    r.eventType = event;
    r.competitionName = "Sample Final";
    r.competitionCity = "New Town";
    return r;
}

TEST(KXFinalsPdf, OneLandscapePageInTheLayoutOfAFinalsResultsSheet) {
    const AcademyPdfReport report = KXFinalsPdfGenerator::build(final(5), reportDay());
    EXPECT_EQ(report.suggestedName, QStringLiteral("KXFinals_10m_Air_Rifle.pdf"));
    const PdfProbe pdf(report.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_EQ(report.pageCount, 1);
    EXPECT_TRUE(pdf.pageSize().startsWith(QStringLiteral("842 x 595")))
        << pdf.pageSize().toStdString();
    const QString text = pdf.text(1);
    EXPECT_TRUE(hasLine(text, {"Sample", "Final", "-", "New", "Town", "10m", "Air", "Rifle"}))
        << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"15", "Mar", "2026"})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"Final"}));
    EXPECT_TRUE(hasLine(text, {"Results"}));
    // The headings; the two long ones over two lines of their cells.
    EXPECT_TRUE(hasLine(text, {"Rank", "Name", "Stage", "1", "Total", "Remarks"}))
        << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"NOC", "Stage", "2", "-"})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"Code", "Elimination"})) << text.toStdString();
    EXPECT_TRUE(hasLine(
        text, {"Generated", "by", "Korvex", "15", "Mar", "2026", "ISSF", "Finals", "Format"}))
        << text.toStdString();

    // Each athlete in place order, with the total and the remark on the row's line.
    int last = -1;
    for (int place = 1; place <= 8; ++place) {
        const QString name =
            place == 5 ? QStringLiteral("Ana Kovac") : QStringLiteral("Finalist %1").arg(place);
        const int at = text.indexOf(name);
        ASSERT_GE(at, 0) << name.toStdString();
        EXPECT_GT(at, last) << name.toStdString();
        last = at;
    }
    EXPECT_TRUE(hasLine(text, {"1", "Finalist", "1", "ARM"})) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("242.4")));  // 24 x 10.1, the winner's total
    EXPECT_TRUE(hasLine(text, {"242.4", "Gold"})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"244.8", "Silver"})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"247.2", "Bronze"})) << text.toStdString();  // out in round 6
    // The shooter, out in round 4 after 20 shots of 10.5: sums to series 7, none after.
    EXPECT_TRUE(text.contains(QStringLiteral("210.0")));
    EXPECT_FALSE(text.contains(QStringLiteral("Medal")));
}

TEST(KXFinalsPdf, HostileNamesStayOnTheirLineAndAnAirPistolFinalNamesItsFile) {
    KXFinalsResult r = final(1, EventType::airPistol10m);
    r.standings[1].name = "<i>Line\nBreak</i> &lt; Maximiliana Wilhelmina von Hohenzollern";
    r.competitionCity = "../../etc";
    const AcademyPdfReport report = KXFinalsPdfGenerator::build(r, reportDay());
    EXPECT_EQ(report.suggestedName, QStringLiteral("KXFinals_10m_Air_Pistol.pdf"));
    const PdfProbe pdf(report.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    EXPECT_TRUE(hasLine(text, {"<i>Line", "Break</i>"})) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("../../etc")));
    // Cut to the Name column (24 pt margin, Rank 22, Name 110).
    for (const PdfProbe::Word& w : pdf.words())
        if (w.text.contains(QStringLiteral("Hohenzollern")) || w.text.contains(QChar(0x2026)))
            EXPECT_LE(w.xMax, 24 + 22 + 110 + 0.5) << w.text.toStdString();
}

}  // namespace
}  // namespace korvex::test
