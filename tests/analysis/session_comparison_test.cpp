/*
 * Checks the model behind the session comparison: which sessions may take part, how they are
 * ticked by hand or by the quick selections, and the texts, colours and sizes the view draws. Each
 * test builds a SessionComparison from made-up points, changes the selection and reads it back
 * through ids(). Rows run from newest to oldest whatever the input order, so row numbers in calls
 * such as toggle(0) refer to that sorted list. Cell texts, colours and sizes come from static
 * functions and need no selection.
 */
#include <gtest/gtest.h>

#include "analysis/session_comparison.h"
#include "comparison_points.h"

namespace korvex {
namespace {

using test::comparisonPoint;

DateTime day(int d) {
    return DateTime::local(2024, 3, d, 10);
}

// Turns the selected rows into session identifiers, in the order selectedRows gives them.
// Expectations on the result therefore check the order as well as the members.
std::vector<std::string> ids(const SessionComparison& c) {
    std::vector<std::string> out;
    for (const auto row : c.selectedRows())
        out.push_back(c.eligible()[row].sessionId);
    return out;
}

TEST(SessionComparison, PracticeNeverTakesPartAndRowsRunNewestFirst) {
    SessionComparison c(
        {comparisonPoint({.id = "old", .date = day(1)}),
         comparisonPoint({.id = "p", .date = day(9), .category = SessionCategory::practice}),
         comparisonPoint({.id = "new",
                          .date = day(5),
                          .category = SessionCategory::unfinished,
                          .shotsFired = 37})},
        true);
    ASSERT_EQ(c.eligible().size(), 2u);
    EXPECT_EQ(c.eligible()[0].sessionId, "new");
    EXPECT_EQ(c.eligible()[1].sessionId, "old");
    EXPECT_TRUE(c.canCompare());
    // Only the unfinished session needs its progress spelled out; for a completed one the text is
    // empty.
    EXPECT_EQ(SessionComparison::shotsText(c.eligible()[0]), "37/60");
    EXPECT_EQ(SessionComparison::shotsText(c.eligible()[1]), "");

    // One completed session: every quick selection does nothing; by hand both are compared.
    EXPECT_FALSE(c.selectLatestVsPB());
    EXPECT_FALSE(c.selectLastN(3));
    EXPECT_FALSE(c.selectAll());
    EXPECT_EQ(c.selectedIdCount(), 0u);
    EXPECT_FALSE(c.showsHint()) << "a fresh view shows no hint";
    // The return value tells whether the selection changed. One ticked row is too few to compare,
    // so it brings the hint and not the table; the second row brings the table.
    EXPECT_TRUE(c.toggle(0));
    EXPECT_TRUE(c.showsHint());
    EXPECT_FALSE(c.showsComparison());
    EXPECT_TRUE(c.setChecked(1, true));
    EXPECT_FALSE(c.setChecked(1, true)) << "ticking a ticked row changes nothing";
    EXPECT_TRUE(c.showsComparison());
    EXPECT_EQ(ids(c), (std::vector<std::string>{"new", "old"}));
    EXPECT_TRUE(c.toggle(0));
    EXPECT_TRUE(c.toggle(1));
    EXPECT_FALSE(c.showsHint()) << "cleared again";
    EXPECT_FALSE(SessionComparison({comparisonPoint({.id = "a"})}, true).canCompare());
}

TEST(SessionComparison, LatestVsPersonalBest) {
    // The arguments run from newest to oldest while the list is built the other way round, so the
    // class has to sort: newest is row 0, middle row 1, oldest row 2. Whole totals are the decimal
    // ones cut down, so 603.9 becomes 603.
    const auto history = [](double newest, double middle, double oldest) {
        return std::vector<SessionDataPoint>{comparisonPoint({.id = "oldest",
                                                              .date = day(1),
                                                              .decimalTotal = oldest,
                                                              .integerTotal = std::floor(oldest)}),
                                             comparisonPoint({.id = "middle",
                                                              .date = day(2),
                                                              .decimalTotal = middle,
                                                              .integerTotal = std::floor(middle)}),
                                             comparisonPoint({.id = "newest",
                                                              .date = day(3),
                                                              .decimalTotal = newest,
                                                              .integerTotal = std::floor(newest)})};
    };
    const struct {
        const char* name;
        double newest, middle, oldest;
        bool useDecimal;
        std::vector<std::string> selected;
    } cases[] = {
        {"equal bests: the oldest of them", 601.3, 603.0, 603.0, true, {"newest", "oldest"}},
        {"a single best", 601.3, 603.0, 602.0, true, {"newest", "middle"}},
        {"whole rings decide without decimals", 603.9, 603.0, 603.5, false, {"newest", "oldest"}},
        {"the newest is the best: nothing", 605.0, 603.0, 603.0, true, {}},
        {"the newest ties the best: the older one",
         603.0,
         603.0,
         601.0,
         true,
         {"newest", "middle"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionComparison comparison(history(c.newest, c.middle, c.oldest), c.useDecimal);
        comparison.selectLatestVsPB();
        EXPECT_EQ(ids(comparison), c.selected);
    }
    // The newest being the best leaves a selection made by hand exactly as it was.
    SessionComparison kept(history(605, 603, 603), true);
    // Row 1 is the middle session, which the quick selection would not pick here, so finding it
    // afterwards shows that nothing was touched.
    kept.toggle(1);
    EXPECT_FALSE(kept.selectLatestVsPB());
    EXPECT_EQ(ids(kept), (std::vector<std::string>{"middle"}));
}

TEST(SessionComparison, LastNAndAllTakeCompletedSessionsOnly) {
    std::vector<SessionDataPoint> sessions;
    for (int i = 1; i <= 7; ++i)
        sessions.push_back(comparisonPoint({.id = "c" + std::to_string(i), .date = day(i)}));
    // The unfinished session is dated after all the others and so takes row 0. A quick selection
    // that simply took the first rows would include it.
    sessions.push_back(
        comparisonPoint({.id = "u", .date = day(20), .category = SessionCategory::unfinished}));
    SessionComparison c(sessions, true);
    c.toggle(0);  // the unfinished one, by hand
    // A quick selection replaces what was ticked before: the unfinished session is gone from the
    // result, not added to it.
    c.selectLastN(3);
    EXPECT_EQ(ids(c), (std::vector<std::string>{"c7", "c6", "c5"}));
    c.selectLastN(5);
    EXPECT_EQ(ids(c).size(), 5u);
    c.selectAll();
    EXPECT_EQ(ids(c).size(), 7u);
    EXPECT_FALSE(c.isSelected(0));

    // Asking for more sessions than there are takes those there are. The value 1000 only marks the
    // run that uses selectAll.
    for (const int n : {3, 5, 1000}) {
        SessionComparison two({comparisonPoint({.id = "a", .date = day(1)}),
                               comparisonPoint({.id = "b", .date = day(2)})},
                              true);
        n == 1000 ? two.selectAll() : two.selectLastN(n);
        EXPECT_EQ(ids(two), (std::vector<std::string>{"b", "a"})) << n;
    }
}

TEST(SessionComparison, AtTheCapOnlySelectedRowsCanChange) {
    std::vector<SessionDataPoint> sessions;
    // Sessions lie an hour apart, and the last, number 1000, is the unfinished one. It is the
    // newest and so row 0, with the 1000 completed sessions below it.
    for (int i = 0; i < 1001; ++i)
        sessions.push_back(comparisonPoint(
            {.id = "s" + std::to_string(i),
             .date = DateTime::local(2020, 1, 1).add(std::chrono::hours(i)),
             .category = i < 1000 ? SessionCategory::completed : SessionCategory::unfinished}));
    SessionComparison c(sessions, true);
    c.selectAll();  // the quick selections do not check the cap
    EXPECT_EQ(c.selectedIdCount(), 1000u);
    EXPECT_FALSE(c.isEnabled(0)) << "the unfinished one, newest";
    EXPECT_FALSE(c.toggle(0));
    EXPECT_FALSE(c.setChecked(0, true));
    // A selected row stays enabled at the cap, otherwise there would be no way back below it.
    EXPECT_TRUE(c.isEnabled(1));
    EXPECT_TRUE(c.toggle(1));
    EXPECT_TRUE(c.toggle(2));
    EXPECT_EQ(c.selectedIdCount(), 998u);
    EXPECT_TRUE(c.isEnabled(0));
    // Ticking by hand stops earlier than the quick selections do. With 998 selected one more is
    // accepted; with 999 row 1, unticked above, is refused, although selectAll reached 1000.
    EXPECT_TRUE(c.toggle(0));  // 999
    EXPECT_FALSE(c.isEnabled(1));
    EXPECT_FALSE(c.toggle(1));
}

TEST(SessionComparison, NewInputsKeepTheSelectionAndUnknownIdsSelectNothing) {
    SessionComparison c(
        {comparisonPoint({.id = "a", .date = day(1)}), comparisonPoint({.id = "b", .date = day(2)}),
         comparisonPoint({.id = "c", .date = day(3)})},
        true);
    c.selectAll();
    // Only b is in both lists. The selection still holds a, b and c, but just one row matches, so
    // the view shows the hint and not a table. The count of identifiers can thus be larger than
    // the number of selected rows.
    c.setInputs({comparisonPoint({.id = "b", .date = day(2)}),
                 comparisonPoint({.id = "d", .date = day(4)})},
                true);
    EXPECT_EQ(ids(c), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(c.showsHint());
    EXPECT_EQ(c.selectedIdCount(), 3u) << "identifiers are kept, matching rows or not";
}

TEST(SessionComparison, CellTextsAndColours) {
    // Every cell below is judged against this session. More inner tens and a higher total are
    // better, while a smaller group and a shorter interval are better: a radius of 8.2 against 7.9
    // is worse, and 35.04 seconds against 40 is better.
    const auto ref = comparisonPoint({.id = "r",
                                      .decimalTotal = 600.0,
                                      .integerTotal = 570,
                                      .innerTens = 10,
                                      .meanRadius = 7.9,
                                      .interval = 40});
    const auto other = [](test::ComparisonPoint p) { return comparisonPoint(p); };
    const struct {
        const char* name;
        ComparisonMetric metric;
        SessionDataPoint session;
        const char* text;
        QRgb colour;
    } cases[] = {
        {"more inner tens", ComparisonMetric::innerTens, other({.innerTens = 12}), "12",
         kComparisonBetter},
        {"fewer inner tens", ComparisonMetric::innerTens, other({.innerTens = 9}), "9",
         kComparisonWorse},
        {"totals within 0.01", ComparisonMetric::totalScore,
         other({.decimalTotal = 600.005, .integerTotal = 570}), "600.0", kComparisonNeutral},
        {"higher total", ComparisonMetric::totalScore,
         other({.decimalTotal = 601.2, .integerTotal = 571}), "601.2", kComparisonBetter},
        {"larger group", ComparisonMetric::groupSize, other({.meanRadius = 8.2}), "8.2",
         kComparisonWorse},
        {"smaller group", ComparisonMetric::groupSize, other({.meanRadius = 6.25}), "6.3",
         kComparisonBetter},
        {"quicker rhythm", ComparisonMetric::shotInterval, other({.interval = 35.04}), "35.0",
         kComparisonBetter},
        {"shots fired are never coloured", ComparisonMetric::shotsFired, other({.shotsFired = 40}),
         "40", kComparisonNeutral},
        // No scored shot, no interval: no figure, and no colour that calls it better.
        {"no group", ComparisonMetric::groupSize, other({.meanRadius = 0}), "-",
         kComparisonNeutral},
        {"no interval", ComparisonMetric::shotInterval, other({.interval = 0}), "-",
         kComparisonNeutral},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionComparison::metricText(c.metric, c.session, true), c.text);
        EXPECT_EQ(SessionComparison::cellColour(
                      c.metric, SessionComparison::metricValue(c.metric, c.session, true),
                      SessionComparison::metricValue(c.metric, ref, true), false),
                  c.colour);
        // The same value is judged again with the last argument set, which marks the reference's
        // own column. It must stay neutral even where the figure would otherwise count as better.
        EXPECT_EQ(SessionComparison::cellColour(
                      c.metric, SessionComparison::metricValue(c.metric, c.session, true),
                      SessionComparison::metricValue(c.metric, ref, true), true),
                  kComparisonNeutral)
            << "the reference's own cells";
    }
    EXPECT_EQ(SessionComparison::metricText(ComparisonMetric::totalScore, ref, false), "570");
    // A reference without a group leaves the others uncoloured.
    EXPECT_EQ(SessionComparison::cellColour(ComparisonMetric::groupSize, 5.0, std::nullopt, false),
              kComparisonNeutral);
}

TEST(SessionComparison, SizesForTheWindow) {
    // These sizes agree with 35 % of the width held between 250 and 400: 1024 gives 358.4, 1920
    // would give 672 and is cut to 400, and 500 would give 175 and is raised to 250. The small
    // window shows that 250 is no absolute floor, since it gets 180.
    EXPECT_DOUBLE_EQ(SessionComparison::overlaySide(500, 400), 250);
    EXPECT_DOUBLE_EQ(SessionComparison::overlaySide(1920, 1080), 400);
    EXPECT_DOUBLE_EQ(SessionComparison::overlaySide(1024, 768), 358.4);
    EXPECT_DOUBLE_EQ(SessionComparison::overlaySide(300, 300), 180);
    // The share of the height shrinks as the window grows: 140 is 35 % of 400, 250 is a quarter of
    // 1000, and at 1600 a quarter would be 400 but the limit is 300.
    EXPECT_DOUBLE_EQ(SessionComparison::checklistMaxHeight(400), 140);
    EXPECT_DOUBLE_EQ(SessionComparison::checklistMaxHeight(1000), 250);
    EXPECT_DOUBLE_EQ(SessionComparison::checklistMaxHeight(1600), 300);

    // 1024 wide, paddings 8 and 4: 1000 available, label 150, columns (1000 - 150) / n.
    const auto two = SessionComparison::tableGeometry(1024, 8, 4, 2);
    EXPECT_DOUBLE_EQ(two.labelWidth, 150);
    EXPECT_DOUBLE_EQ(two.columnWidth, 200);  // 425, clamped
    EXPECT_DOUBLE_EQ(two.tableWidth, 150 + 400 + 8);
    const auto many = SessionComparison::tableGeometry(1024, 8, 4, 100);
    EXPECT_DOUBLE_EQ(many.columnWidth, 60);  // 8.5, clamped: the box scrolls sideways
    EXPECT_DOUBLE_EQ(many.tableWidth, 150 + 6000 + 8);
    // A narrow window gets a narrower label column, 80 instead of 150, which leaves more room for
    // the figures.
    EXPECT_DOUBLE_EQ(SessionComparison::tableGeometry(400, 8, 4, 3).labelWidth, 80);
}

TEST(SessionComparison, OverlayGroupsTakeColoursInOrderAndLeaveMissesOut) {
    std::vector<SessionDataPoint> sessions;
    // Session s1 has misses only, and as the oldest it ends up as the last group. The newest, s7,
    // comes first with a whole total of 577.
    for (int i = 1; i <= 7; ++i)
        sessions.push_back(comparisonPoint({.id = "s" + std::to_string(i),
                                            .date = day(i),
                                            .decimalTotal = 580.0 + i,
                                            .integerTotal = 570.0 + i,
                                            .scoredShots = i == 1 ? 0 : 3,
                                            .misses = 2}));
    SessionComparison c(sessions, false);
    c.selectAll();
    const auto groups = c.overlayGroups();
    ASSERT_EQ(groups.size(), 7u);
    EXPECT_EQ(groups[0].label, "Mar 7 (577)");
    // Six colours go round in list order: group 5 gets the last one and group 6 the first again.
    EXPECT_EQ(groups[0].color, QColor::fromRgba(0xFF2563EB));
    EXPECT_EQ(groups[5].color, QColor::fromRgba(0xFF0891B2));
    EXPECT_EQ(groups[6].color, QColor::fromRgba(0xFF2563EB)) << "the seventh starts again";
    EXPECT_EQ(groups[0].positions.size(), 3u) << "misses are left out";
    // A session without scored shots keeps its place as an empty group, so the colours and labels
    // of the others do not shift. anyPoint then tells whether there is anything at all to draw.
    EXPECT_TRUE(groups[6].positions.empty()) << "only misses";
    EXPECT_TRUE(SessionComparison::anyPoint(groups));
    EXPECT_FALSE(SessionComparison::anyPoint({groups[6]}));
    EXPECT_EQ(c.rowLabel(0), "Mar 7 - 577");
}

}  // namespace
}  // namespace korvex
