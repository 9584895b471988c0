// Revi Va and Championship Sim: the rankings, their result rows and the figures the result pages
// show.
#include <gtest/gtest.h>

#include "academy/championship_sim_service.h"
#include "academy/rank_me_service.h"
#include "academy/result_rows.h"
#include "core/format.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

// Leaves the series empty unless a test passes one. The text total comes from std::to_string with
// six decimals, so 575 reads "575.000000"; the ranking tests check the shooter's own display text,
// not this one.
DifficultyAthlete athlete(const std::string& name, double total, int inner,
                          std::vector<int> series = {}) {
    return DifficultyAthlete{name, "NOR", std::to_string(total), total, inner, std::move(series)};
}

// The text total is built from the name, so it can't be mistaken for a figure formed from
// totalNumeric. The two whole-number series let the table tests tell the events apart: 100 shows
// as "100" for air pistol and "100.0" for air rifle.
CompetitorResult competitor(const std::string& name, double total, int inner = 0) {
    CompetitorResult r;
    r.name = name;
    r.nation = "ITA";
    r.total = name + " total";
    r.totalNumeric = total;
    r.innerTens = inner;
    r.series = {100, 101};
    return r;
}

// Sixty air rifle shots whose decimal sum in doubles is 627.0000000000001.
double driftedTotal() {
    // The drift comes from sixty separate additions. One pass adds 62.7, and ten passes should
    // give 627; replacing the loops by a multiplication, or reordering the shots, can change the
    // last bits and remove the drift the tie tests depend on.
    double sum = 0;
    for (int i = 0; i < 10; ++i)
        for (double s : {10.4, 10.5, 10.6, 10.3, 10.7, 10.2})
            sum += s;
    return sum;
}

TEST(RankMe, RanksByTotalThenInnerTensAndSharesOnlyFullTies) {
    RankMeService service;
    // Each athlete covers one comparison with the shooter's 575 and 21 inner tens: a higher count,
    // an equal one, a lower one, and a lower total whose 40 inner tens must not lift it.
    ASSERT_TRUE(service.startSession({athlete("Above", 575, 30), athlete("Tied", 575, 21),
                                      athlete("FewerX", 575, 20), athlete("Below", 560, 40)},
                                     "Pro", "APM", "10m Air Pistol"));
    const RankMeResult r =
        service.calculateRanking(EventType::airPistol10m, 21, "Asha", "IND", {96.0, 97.0}, 575);
    ASSERT_EQ(r.entries.size(), 5u);
    std::vector<std::pair<std::string, int>> order;
    for (const RankMeEntry& e : r.entries)
        order.emplace_back(e.name, e.rank);
    // The shooter and "Tied" share 2 (in either order); the next is 4.
    EXPECT_EQ(order[0], (std::pair<std::string, int>{"Above", 1}));
    EXPECT_EQ(order[1].second, 2);
    EXPECT_EQ(order[2].second, 2);
    EXPECT_EQ(order[3], (std::pair<std::string, int>{"FewerX", 4}));
    EXPECT_EQ(order[4], (std::pair<std::string, int>{"Below", 5}));
    EXPECT_EQ(r.rank, 2);
    // Counts the shooter along with the four athletes, whereas the beaten percentage further down
    // divides by the four others only.
    EXPECT_EQ(r.fieldSize, 5);
    EXPECT_EQ(r.userTotalDisplay(), "575-21x");
    EXPECT_EQ(r.tier, "Pro");
    // Beaten: only strictly lower totals count, inner tens aside (1 of 4).
    EXPECT_DOUBLE_EQ(result_rows::rankMeBeaten(r), 25.0);
    EXPECT_EQ(result_rows::percentText(result_rows::rankMeBeaten(r)), "25.0%");
}

TEST(RankMe, DecimalSumsDoNotBreakATie) {
    // Guards the premise: if the sum came out as exactly 627.0, the test would pass even with a
    // plain comparison of doubles.
    ASSERT_NE(driftedTotal(), 627.0);
    RankMeService service;
    ASSERT_TRUE(
        service.startSession({athlete("Recorded", 627.0, 40)}, "Elite", "ARM", "10m Air Rifle"));
    // Inner tens are level at 40, so the drift in the total is the only thing left that could
    // separate the two.
    const RankMeResult r = service.calculateRanking(EventType::airRifle10m, 40, "Asha", "IND",
                                                    {104.5, 104.4, 104.55}, driftedTotal());
    EXPECT_EQ(r.entries[0].rank, 1);
    EXPECT_EQ(r.entries[1].rank, 1);
    EXPECT_EQ(r.userTotalDisplay(), "627.0-40x");
    // Compared as raw doubles, 627.0 would be below the drifted total and the result would be 100
    // instead of 0.
    EXPECT_DOUBLE_EQ(result_rows::rankMeBeaten(r), 0.0);
    // The shooter's series are whole numbers, halves away from zero.
    const RankMeEntry& user = r.entries[0].isUser ? r.entries[0] : r.entries[1];
    // 104.5 gives 105, where rounding halves to even would give 104; 104.4 goes down to 104 and
    // 104.55 up to 105.
    EXPECT_EQ(user.series, (std::vector<int>{105, 104, 105}));
}

TEST(RankMe, RowsColoursAndTheLog) {
    // Stands ahead of the refused start, because the error logged there is among the messages
    // checked at the end.
    test::LogCapture log;
    RankMeService service;
    EXPECT_FALSE(service.startSession({}, "Pro", "APM", "10m Air Pistol"));
    EXPECT_FALSE(service.isActive());
    // Seven series, one more than a result row has cells, so the last value, 96, must not appear
    // in the row.
    std::vector<DifficultyAthlete> tier = {athlete("Only", 560, 10, {90, 91, 92, 93, 94, 95, 96})};
    ASSERT_TRUE(service.startSession(tier, "Beginner", "APM", "10m Air Pistol"));
    tier[0].name = "Changed";  // the service keeps its own copy
    EXPECT_EQ(service.athletes()[0].name, "Only");
    const RankMeResult r =
        service.calculateRanking(EventType::airPistol10m, 10, "Asha", "IND", {96, 97}, 575);
    // The one rival has 560 against 575, so one of one is beaten.
    EXPECT_DOUBLE_EQ(result_rows::rankMeBeaten(r), 100.0);
    const std::vector<result_rows::Row> rows = result_rows::rankMeRows(r);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].isUser);
    // A row has six cells whatever was shot: the shooter's two series come first and the other
    // four cells hold "-".
    EXPECT_EQ(rows[0].series, (std::array<std::string, 6>{"96", "97", "-", "-", "-", "-"}));
    EXPECT_EQ(rows[1].series, (std::array<std::string, 6>{"90", "91", "92", "93", "94", "95"}));
    struct Colour {
        int rank;
        std::uint32_t colour;
    } colours[] = {{1, result_rows::kAmber},
                   {5, result_rows::kAmber},
                   {10, result_rows::kGreen},
                   {25, result_rows::kGreen},
                   {30, result_rows::kBlue}};
    // The ranks are samples in a field of 50 and don't pin the exact limits: amber gives way to
    // green somewhere between 5 and 10, and green to blue between 25 and 30.
    for (const Colour& c : colours)
        EXPECT_EQ(result_rows::rankMeColour(c.rank, 50), c.colour) << c.rank;
    const std::string text = log.read();
    EXPECT_NE(text.find("[RankMe] [ERROR] Cannot start Revi Va: no athletes in tier"),
              std::string::npos);
    EXPECT_NE(text.find("Revi Va started: Beginner tier, APM (1 athletes)"), std::string::npos);
    // The logged rank is out of 2 because the shooter is counted, while the start message counts
    // the one athlete of the tier.
    EXPECT_NE(text.find("Revi Va result: Rank 1/2 in Beginner, Score 575.0"), std::string::npos);
    service.clearSession();
    EXPECT_FALSE(service.isActive());
    EXPECT_TRUE(service.athletes().empty());
    EXPECT_EQ(service.difficultyLevel(), "");
}

// --- Championship Sim ---------------------------------------------------------------------------

std::vector<CompetitorResult> fieldOf(std::vector<double> totals, std::vector<int> inner = {}) {
    // Names follow the order given, not the rank. The inner tens may be a shorter list than the
    // totals; positions past its end get 0.
    std::vector<CompetitorResult> out;
    for (std::size_t i = 0; i < totals.size(); ++i)
        out.push_back(
            competitor("P" + std::to_string(i + 1), totals[i], i < inner.size() ? inner[i] : 0));
    return out;
}

TEST(ChampionshipSim, StartSortsTheFieldAndRefusesAnEmptyOne) {
    test::LogCapture log;
    ChampionshipSimService service;
    EXPECT_FALSE(service.startSession("Lima", "World Cup", "ARM", {}));
    EXPECT_FALSE(service.isActive());
    // Given out of order on purpose: the stored field must run from the highest total down, 620.4,
    // 610, 600.1.
    ASSERT_TRUE(service.startSession("Lima", "World Cup", "ARM", fieldOf({600.1, 620.4, 610})));
    EXPECT_TRUE(service.hasSession());
    EXPECT_EQ(service.qualificationField()[0].totalNumeric, 620.4);
    EXPECT_EQ(service.qualificationField()[2].totalNumeric, 600.1);
    const std::string text = log.read();
    EXPECT_NE(text.find("No competitors in field for ARM"), std::string::npos);
    EXPECT_NE(text.find("Championship Sim started: World Cup  -  ARM (3 competitors)"),
              std::string::npos);
}

// Beaten is the share of the field below the shooter in percent, rounded once to one decimal
// from the counts, as it is shown: 2 of 9 is 22.2, and 23 of 80 is 28.8 (28.75, which 23.0 / 80
// times 100 puts just below the half).
TEST(ChampionshipSim, GapBeatenAndThePlaceByTheTable) {
    // 57 above and 23 below a shooter on 620 make place 58. The eighth best has 630, hence the gap
    // of -10.0.
    std::vector<double> eighty(57, 630.0);
    eighty.insert(eighty.end(), 23, 500.0);
    // The gap is the shooter's total less the eighth best of the field: 622.5 against 620 is
    // "+2.5". With seven better totals that is place 8, and two of the nine are lower. The small
    // field has no eighth, so its gap is "+0.0" and place 3 still makes the final.
    struct Case {
        const char* name;
        std::vector<double> totals;
        std::vector<int> inner;
        double user;
        int userInner;
        int place;
        bool finals;
        std::string gap;
        double beaten;
    } cases[] = {
        {"above the eighth",
         {630, 629, 628, 627, 626, 625, 624, 620, 610},
         {},
         622.5,
         0,
         8,
         true,
         "+2.5",
         22.2},
        {"level with the eighth",
         {630, 629, 628, 627, 626, 625, 624, 620, 610},
         {},
         620,
         0,
         8,
         true,
         "+0.0",
         11.1},
        {"below the eighth",
         {630, 629, 628, 627, 626, 625, 624, 620, 610},
         {},
         615.3,
         0,
         9,
         false,
         "-4.7",
         11.1},
        // Seven above, the eighth level with more inner tens: the table puts the shooter ninth,
        // so no finals.
        {"eighth level with more inner tens",
         {630, 629, 628, 627, 626, 625, 624, 620, 610},
         {0, 0, 0, 0, 0, 0, 0, 30},
         620,
         20,
         9,
         false,
         "+0.0",
         11.1},
        {"a small field", {600, 590}, {}, 580, 0, 3, true, "+0.0", 0},
        {"23 of 80 below", eighty, {}, 620, 0, 58, false, "-10.0", 28.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChampionshipSimService service;
        ASSERT_TRUE(service.startSession("Lima", "World Cup", "ARM", fieldOf(c.totals, c.inner)));
        // The lone series of 103.2 is unrelated to the total; place, gap and percentage are
        // expected from the total and inner tens passed in.
        const ChampSimResult r =
            service.calculateFinalRanking(c.userInner, false, "Asha", "IND", {103.2}, c.user);
        EXPECT_EQ(r.place, c.place);
        EXPECT_EQ(r.madeFinals, c.finals);
        EXPECT_EQ(result_rows::gapText(r), c.gap);
        EXPECT_NEAR(r.percentBeaten, c.beaten, 1e-9);
        // Formatting to one decimal must not alter the figure again, as the percentage is already
        // rounded in the result.
        EXPECT_EQ(result_rows::percentText(r.percentBeaten), format::fixed(c.beaten, 1) + "%");
        EXPECT_EQ(r.fieldSize, static_cast<int>(c.totals.size()) + 1);
        // The table's row for the shooter agrees with the header.
        const result_rows::Table t = result_rows::championshipTable(r);
        // Place and finals flag are held in the result and shown again in the table, so the two
        // must agree, above all where inner tens decide a tie at eighth.
        for (const result_rows::Row& row : t.rows)
            if (row.isUser) {
                EXPECT_EQ(row.rank, r.place);
                EXPECT_EQ(row.qualified, r.madeFinals);
            }
    }
}

TEST(ChampionshipSim, TheTableMarksQualifiersAndTheCut) {
    ChampionshipSimService service;
    // Two tied at eighth: both "Q", the cut before the tenth.
    ASSERT_TRUE(service.startSession("Lima", "World Cup", "APM",
                                     fieldOf({590, 589, 588, 587, 586, 585, 584, 580, 580, 570},
                                             {0, 0, 0, 0, 0, 0, 0, 10, 10, 0})));
    const ChampSimResult r = service.calculateFinalRanking(5, true, "Asha", "IND", {96, 97}, 560);
    const result_rows::Table t = result_rows::championshipTable(r);
    ASSERT_EQ(t.rows.size(), 11u);
    EXPECT_EQ(t.rows[7].rank, 8);
    EXPECT_EQ(t.rows[8].rank, 8);
    EXPECT_TRUE(t.rows[8].qualified);
    // The two athletes sharing 8 use up place 9, so the next rank is 10.
    EXPECT_EQ(t.rows[9].rank, 10);
    EXPECT_FALSE(t.rows[9].qualified);
    // A zero-based row index, not a rank: nine rows qualify, indices 0 to 8, and the cut falls
    // before index 9.
    EXPECT_EQ(t.cutBefore, 9u);
    EXPECT_TRUE(t.rows[10].isUser);
    EXPECT_EQ(t.rows[10].totalText, "560-5x");
    EXPECT_EQ(t.rows[0].series[0], "100");  // air pistol: whole
    // 560 less the eighth's 580, without a decimal because this is air pistol; the air rifle gaps
    // keep one, as in "+0.0".
    EXPECT_EQ(result_rows::gapText(r), "-20");
    EXPECT_EQ(result_rows::gapColour(r), result_rows::kRed);
    EXPECT_EQ(result_rows::placeColour(r), result_rows::kOrange);
    // The result keeps its own copy of the field.
    service.clearSession();
    // Ten and not eleven: the field holds the competitors only, and the shooter's row is added for
    // the table.
    EXPECT_EQ(r.field.size(), 10u);
    EXPECT_FALSE(service.isActive());
    EXPECT_TRUE(service.qualificationField().empty());
}

TEST(ChampionshipSim, AnEmptyFieldLeavesTheShooterAloneAndAirRifleKeepsTenths) {
    ChampionshipSimService service;
    // Called without a session having been started. The result must still be usable: the shooter
    // is first of one and in the final, and the beaten share is 100 percent by convention, there
    // being nobody to divide by.
    const ChampSimResult empty =
        service.calculateFinalRanking(40, false, "Asha", "IND", {104.7}, 628.4);
    EXPECT_EQ(empty.fieldSize, 1);
    EXPECT_TRUE(empty.madeFinals);
    EXPECT_EQ(result_rows::percentText(empty.percentBeaten), "100.0%");
    const result_rows::Table t = result_rows::championshipTable(empty);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].rank, 1);
    // Nobody is left outside the final, so the optional cut position stays empty.
    EXPECT_FALSE(t.cutBefore);
    EXPECT_EQ(t.rows[0].series[0], "104.7");
    EXPECT_EQ(t.rows[0].totalText, "628.4-40x");
    EXPECT_EQ(result_rows::gapText(empty), "+0.0");

    ASSERT_TRUE(service.startSession("Lima", "World Cup", "ARM", fieldOf({627.0})));
    // Both have 0 inner tens and totals that agree once the drift is ignored, so they share first
    // place and the rival doesn't count as beaten.
    const ChampSimResult tied =
        service.calculateFinalRanking(0, false, "Asha", "IND", {}, driftedTotal());
    EXPECT_EQ(tied.place, 1);
    EXPECT_EQ(tied.finalsGap, 0);
    EXPECT_EQ(tied.percentBeaten, 0);
    // The shooter passed no series, so "100.0" must come from the competitor: on a full tie the
    // shooter's row stands first and the competitor's second.
    EXPECT_EQ(result_rows::championshipTable(tied).rows[1].series[0], "100.0");
}

}  // namespace
}  // namespace korvex
