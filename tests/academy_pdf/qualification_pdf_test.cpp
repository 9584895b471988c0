// The Revi Va and Championship Sim qualification tables as PDFs, read back with pdfinfo,
// pdftotext and pdffonts.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

#include "academy/pdf/qualification_pdf.h"
#include "academy/result_rows.h"
#include "academy_pdf_test_support.h"

namespace korvex::test {
namespace {

// The rank (first number) of every table row of a page's layout text, top to bottom.
std::vector<int> ranksOn(const QString& pageText) {
    std::vector<int> ranks;
    const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(Athlete \\d+|Ana Kovac)\\b"));
    for (const QString& line : pageText.split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (m.hasMatch())
            ranks.push_back(m.captured(1).toInt());
    }
    return ranks;
}

TEST(QualificationSheetLayout, RowsFillTheFirstPageBelowTheHeadingsThenWholePages) {
    struct Case {
        int rows, first, later;
        std::vector<int> pages;
    } cases[] = {
        {0, 30, 31, {0}},       // an empty table still has its page
        {30, 30, 31, {30}},     // exactly full
        {31, 30, 31, {30, 1}},  // one over
        {100, 30, 31, {30, 31, 31, 8}},
        {3, 0, 0, {1, 1, 1}},  // no room at all still moves on, one row a page
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualificationSheet::rowsPerPage(c.rows, c.first, c.later), c.pages) << c.rows;
}

TEST(RankMePdf, ALargeTierRunsOverPagesWithHeaderAndFooterOnEachAndHeadingsOnce) {
    const RankMeResult tier = rankMeTier(120, 37);
    const AcademyPdfReport report = RankMePdfGenerator::build(tier, reportDay());
    PdfProbe pdf(report.bytes);
    const int pages = pdf.pages();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(report.pageCount, pages);
    EXPECT_TRUE(pdf.pageSize().startsWith(QStringLiteral("842 x 595")))
        << pdf.pageSize().toStdString();
    EXPECT_EQ(report.suggestedName, QStringLiteral("RankMe_Gold_Elite_10m_Air_Rifle.pdf"));

    std::vector<int> ranks;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdf.text(page);
        SCOPED_TRACE(page);
        EXPECT_TRUE(
            hasLine(text, {"Revi", "Va", "-", "Gold", "Elite", "Tier", "Rank", "#37", "of", "120"}))
            << text.toStdString();
        EXPECT_TRUE(hasLine(text, {"10m", "Air", "Rifle", "15", "Mar", "2026"}))
            << text.toStdString();
        EXPECT_TRUE(hasLine(text, {"Qualification", "Results"}));
        EXPECT_TRUE(hasLine(text, {"Generated", "by", "Korvex", "15", "Mar", "2026", "Page",
                                   QString::number(page), "of", QString::number(pages)}))
            << text.toStdString();
        // The column headings stand once, at the top of the table.
        EXPECT_EQ(hasLine(text, {"Rank", "Name", "NOC", "1", "2", "3", "4", "5", "6", "Total"}),
                  page == 1);
        const auto onPage = ranksOn(text);
        EXPECT_FALSE(onPage.empty());
        ranks.insert(ranks.end(), onPage.begin(), onPage.end());
    }
    // Every athlete once, in the given order, nothing lost at a page break.
    ASSERT_EQ(ranks.size(), 120u);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(ranks[static_cast<std::size_t>(i)], i + 1);
    EXPECT_FALSE(pdf.allText().contains(QStringLiteral("Remarks")));

    // The faces are embedded: the document reads the same everywhere.
    const QString fonts = pdf.fonts();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans-Bold"))) << fonts.toStdString();
    int fontRows = 0;
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cols.size() < 6)
            continue;
        ++fontRows;
        EXPECT_TRUE(cols[0].startsWith(QStringLiteral("LiberationSans"))) << line.toStdString();
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << line.toStdString();  // embedded
    }
    EXPECT_EQ(fontRows, 2);
}

TEST(RankMePdf, SeriesCellsShowTheFirstSixAndNothingForMissingOnes) {
    RankMeResult tier = rankMeTier(3, 3);
    tier.entries[0].series = {91, 92, 93, 94, 95, 96, 97, 98};  // only six fit
    tier.entries[1].series = {81, 82};                          // the rest stay empty
    // A shooter without a player profile.
    tier.entries[2].name = "YOU";
    tier.entries[2].nation = "";
    const QString text = PdfProbe(RankMePdfGenerator::build(tier, reportDay()).bytes).text(1);
    EXPECT_TRUE(
        hasLine(text, {"1", "Athlete", "1", "N1", "91", "92", "93", "94", "95", "96", "599-21x"}))
        << text.toStdString();
    // (the row's six series run straight into its total: the seventh and eighth are not shown)
    EXPECT_TRUE(hasLine(text, {"2", "Athlete", "2", "N2", "81", "82", "598-22x"}))
        << text.toStdString();
    for (const QString& line : linesWith(text, QStringLiteral("Athlete 2")))
        EXPECT_FALSE(line.contains(QStringLiteral(" - "))) << line.toStdString();  // no stand-in
    EXPECT_TRUE(hasLine(text, {"3", "YOU", "100", "101"})) << text.toStdString();
}

TEST(RankMePdf, NamesFromFilesArePlainOneLineTextCutToTheirColumn) {
    RankMeResult tier = rankMeTier(3, 3);
    tier.tier = "Gold\nElite";
    tier.entries[0].name = "<b>Bold</b> &amp; Line\nBreak";
    tier.entries[1].name = "Maximiliana Wilhelmina Alexandrina von Hohenzollern-Sigmaringen-Vel";
    const PdfProbe pdf(RankMePdfGenerator::build(tier, reportDay()).bytes);
    const QString text = pdf.text(1);
    // Markup is printed as it stands and a line break in a name is a blank.
    EXPECT_TRUE(hasLine(text, {"1", "<b>Bold</b>", "&amp;", "Line", "Break", "N1", "100"}))
        << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"Revi", "Va", "-", "Gold", "Elite", "Tier"}));
    // The long name ends with an ellipsis inside the Name column (30 pt margin, Rank 35,
    // Name 160) and the NOC still stands in its own.
    bool sawLong = false;
    for (const PdfProbe::Word& w : pdf.words()) {
        if (w.text.startsWith(QStringLiteral("Maximiliana")))
            sawLong = true;
        if (w.text.startsWith(QStringLiteral("Hohenzollern")) || w.text.contains(QChar(0x2026)))
            EXPECT_LE(w.xMax, 30 + 35 + 160 + 0.5) << w.text.toStdString();
    }
    EXPECT_TRUE(sawLong);
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"N2", "100", "101"})) << text.toStdString();
}

// --- Championship Sim --------------------------------------------------------------------------

CompetitorResult competitor(const std::string& name, double total, int innerTens,
                            std::vector<int> series) {
    CompetitorResult c;
    c.name = name;
    c.nation = "ARM";
    c.totalNumeric = total;
    c.total = std::to_string(static_cast<int>(total)) + "-" + std::to_string(innerTens) + "x";
    c.innerTens = innerTens;
    c.series = std::move(series);
    return c;
}

// Seven ahead of the shooter, the eighth level on total with more inner tens: in the final by
// total (madeFinals), but ninth in the table.
ChampSimResult tieAtEighth(bool airPistol) {
    ChampSimResult r;
    for (int i = 0; i < 7; ++i)
        r.field.push_back(competitor("Ahead " + std::to_string(i + 1), 630 - i, 40,
                                     {104, 105, 104, 105, 104, 105}));
    r.field.push_back(competitor("Eighth", 620, 45, {103, 103, 103, 103, 104, 104}));
    r.field.push_back(competitor("Behind", 600, 30, {100, 100}));
    r.fieldSize = 10;
    r.userTotal = 620;
    r.userInnerTens = 41;
    r.place = 8;
    r.madeFinals = true;
    r.isAirPistol = airPistol;
    r.playerName = "Ana Kovac";
    r.playerCountry = "SLO";
    r.userSeries = {103.7, 103.2, 103.4, 103.1, 103.3, 103.3};
    r.competitionName = "Sample Championship";
    r.competitionCity = "New Town";
    r.eventCode = airPistol ? "APM" : "ARM";
    return r;
}

TEST(ChampionshipPdf, QMarksFollowTheTableRanksAndSeriesTheEventsDecimals) {
    const ChampSimResult r = tieAtEighth(false);
    const auto entries = ChampionshipPdfGenerator::entriesFrom(result_rows::championshipTable(r));
    ASSERT_EQ(entries.size(), 10u);
    const AcademyPdfReport report = ChampionshipPdfGenerator::build(entries, r, reportDay());
    EXPECT_EQ(report.suggestedName, QStringLiteral("Championship_New Town_ARM.pdf"));
    const PdfProbe pdf(report.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    EXPECT_TRUE(hasLine(text, {"Sample", "Championship", "ARM"})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"New", "Town", "Qualification"})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"Results"}));
    EXPECT_TRUE(
        hasLine(text, {"Rank", "Name", "NOC", "1", "2", "3", "4", "5", "6", "Total", "Remarks"}));
    EXPECT_TRUE(
        hasLine(text, {"Generated", "by", "Korvex", "15", "Mar", "2026", "Page", "1", "of", "1"}));
    // The field's whole series with one decimal, the shooter's tenths as shot; "Q" by the
    // table's rank, so the shooter, ninth on inner tens, has none although in the final.
    EXPECT_TRUE(hasLine(text, {"8", "Eighth", "ARM", "103.0", "103.0", "103.0", "103.0", "104.0",
                               "104.0", "620-45x", "Q"}))
        << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"9", "Ana", "Kovac", "SLO", "103.7", "103.2", "103.4", "103.1",
                               "103.3", "103.3", "620.0-41x"}))
        << text.toStdString();
    for (const QString& line : linesWith(text, QStringLiteral("Ana Kovac")))
        EXPECT_FALSE(line.trimmed().endsWith(QStringLiteral("Q"))) << line.toStdString();
    EXPECT_TRUE(hasLine(text, {"10", "Behind", "ARM", "100.0", "100.0", "600-30x"}))
        << text.toStdString();
    int qs = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        qs += line.trimmed().endsWith(QStringLiteral(" Q")) ? 1 : 0;
    EXPECT_EQ(qs, 8);
}

TEST(ChampionshipPdf, AirPistolSeriesHaveNoDecimals) {
    const ChampSimResult r = tieAtEighth(true);
    const auto entries = ChampionshipPdfGenerator::entriesFrom(result_rows::championshipTable(r));
    const QString text =
        PdfProbe(ChampionshipPdfGenerator::build(entries, r, reportDay()).bytes).text(1);
    EXPECT_TRUE(hasLine(text, {"Eighth", "ARM", "103", "103", "103", "103", "104", "104"}))
        << text.toStdString();
    EXPECT_TRUE(hasLine(text, {"Ana", "Kovac", "SLO", "104", "103", "103", "103", "103", "103"}))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("103.0")));
}

TEST(AcademyPdfFileNames, DataPartsAreMadeSafeAndKeepTheirShape) {
    struct Case {
        QString actual;
        const char* expected;
    } cases[] = {
        {RankMePdfGenerator::fileName("T", "10m Air Rifle"), "RankMe_T_10m_Air_Rifle.pdf"},
        {RankMePdfGenerator::fileName("Gold Elite", "10m Air Pistol"),
         "RankMe_Gold_Elite_10m_Air_Pistol.pdf"},
        {ChampionshipPdfGenerator::fileName("New Town", "ARM"), "Championship_New Town_ARM.pdf"},
        {ChampionshipPdfGenerator::fileName("Rio", "AR M"), "Championship_Rio_AR_M.pdf"},
        {ChampionshipPdfGenerator::fileName("../x", "ARM"), "Championship_.._x_ARM.pdf"},
        {RankMePdfGenerator::fileName("a/b\\c", "e:f"), "RankMe_a_b_c_e_f.pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
        EXPECT_FALSE(c.actual.contains(QLatin1Char('/')));
        EXPECT_FALSE(c.actual.contains(QLatin1Char('\\')));
    }
}

}  // namespace
}  // namespace korvex::test
