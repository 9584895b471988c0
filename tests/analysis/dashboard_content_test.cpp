/*
 * Checks the words, icons, colours and order of what the dashboard shows, by feeding hand-made
 * figures to the functions that build its cards, boxes, rows, chips, charts and sections, and
 * comparing the results with literal expectations. Sessions come from point() and are then
 * adjusted field by field; the summary cards mostly take a hand-filled AnalysisSummary, while one
 * test goes through AnalysisService::computeSummary to tie the counts to the shown percentage. The
 * tests share no state. Many inputs sit on a band edge or a rounding tie, so a slightly changed
 * figure may still pass without testing its rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "analysis/analysis_service.h"
#include "analysis/dashboard_content.h"

namespace korvex {
namespace {

// Practice sessions get the practice mode and the others a 60-shot match, so category and mode
// agree. The default of 10 shots makes per-shot averages easy to follow: a total of 99.5 is 9.95 a
// shot.
SessionDataPoint point(SessionCategory category, double decimal, double whole, int shots = 10) {
    SessionDataPoint p;
    p.category = category;
    p.matchMode = category == SessionCategory::practice ? MatchMode::practice : MatchMode::match60;
    p.decimalTotal = decimal;
    p.integerTotal = whole;
    p.shotCount = shots;
    return p;
}

TEST(SummaryCards, TextsIconsAndColoursByFigures) {
    AnalysisSummary s;
    s.totalSessions = 10;
    s.completedSessions = 5;
    s.unfinishedSessions = 2;
    s.practiceSessions = 3;
    // The average and the best score are quarters, which binary holds exactly. Without decimals
    // 575.25 reads "575" and 581.75 reads "582"; with decimals the best reads "581.8".
    s.averageScore = 575.25;
    s.scoreStdDev = 3.04;
    s.bestScore = 581.75;
    s.bestScoreDate = DateTime::local(2025, 3, 7, 10);
    // As a double, 12.35 lies slightly below its written value, so one decimal gives "12.3%" and
    // not "12.4%".
    s.innerTenRate = 12.35;
    s.totalShotsFired = 612;
    s.completionRate = 71.4;
    s.trend = TrendDirection::declining;
    const auto cards = summaryCards(s, 10, false);
    // This must stop the test on failure: the loop below indexes the seven expected rows by the
    // number of cards, and an eighth card would read past their end.
    ASSERT_EQ(cards.size(), 7u);
    struct Expect {
        const char* title;
        const char* value;
        std::optional<std::string> subtitle;
        DashboardIcon icon;
        // An empty colour means the card sets none of its own. Here the best score, the trend and
        // the completion rate are the cards that do.
        std::optional<unsigned> color;
    } expected[] = {
        {"Sessions", "10", "5C 2U 3P", DashboardIcon::flag, std::nullopt},
        {"Avg Score", "575", "± 3.0", DashboardIcon::barChart, std::nullopt},
        {"Personal Best", "582", "3/7/2025", DashboardIcon::trophy, kDashboardGold},
        {"Trend", "Declining", std::nullopt, DashboardIcon::trendingDown, kDashboardRed},
        {"Inner 10 Rate", "12.3%", std::nullopt, DashboardIcon::centerFocus, std::nullopt},
        {"Total Shots", "612", std::nullopt, DashboardIcon::allInclusive, std::nullopt},
        {"Completion", "71%", std::nullopt, DashboardIcon::checkCircle, kDashboardOrange},
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].title, expected[i].title);
        EXPECT_EQ(cards[i].value, expected[i].value) << expected[i].title;
        EXPECT_EQ(cards[i].subtitle, expected[i].subtitle) << expected[i].title;
        EXPECT_EQ(cards[i].icon, expected[i].icon) << expected[i].title;
        EXPECT_EQ(cards[i].valueColor, expected[i].color) << expected[i].title;
        // Only the trend's words carry an arrow after them.
        EXPECT_EQ(cards[i].valueArrow.has_value(), i == 3) << expected[i].title;
    }
    EXPECT_EQ(cards[3].valueArrow, DashboardIcon::southEast);
    EXPECT_EQ(summaryCards(s, 10, true)[2].value, "581.8");
}

// The average, best and trend cards need a completed session and disappear without one. The
// completion card depends on completed and unfinished sessions together, so two unfinished ones
// are enough to keep it, at "0%".
TEST(SummaryCards, WithoutCompletedSessionsAndCompletionBands) {
    AnalysisSummary s;
    s.unfinishedSessions = 2;
    std::vector<std::string> titles;
    for (const auto& c : summaryCards(s, 2, true))
        titles.push_back(c.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Sessions", "Inner 10 Rate", "Total Shots", "Completion"}));
    EXPECT_EQ(summaryCards(s, 2, true).back().value, "0%");
    // With the unfinished sessions gone, one practice session is all that is left. Practice does
    // not count towards completion, so the last card goes too and three remain.
    s.unfinishedSessions = 0;
    s.practiceSessions = 1;
    EXPECT_EQ(summaryCards(s, 1, true).size(), 3u) << "practice only: no completion card";

    // Completion colour at its band edges; the trend's words and colours.
    s.completedSessions = 1;
    // Both lower edges belong to the better band: 80 is green and 50 is orange. The colour follows
    // the rate before it is rounded, so 79.9 stays orange although it is nearly 80.
    const struct {
        double rate;
        unsigned color;
    } bands[] = {{80, kDashboardGreen}, {79.9, kDashboardOrange}, {50, kDashboardOrange},
                 {49.9, kDashboardRed}};
    for (const auto& b : bands) {
        s.completionRate = b.rate;
        // The completion card is the last one whenever it is present, so back() finds it without a
        // search.
        EXPECT_EQ(summaryCards(s, 1, true).back().valueColor, b.color) << b.rate;
    }
    // From here cards are read by position. That works because a completed session is now counted,
    // which puts the average at 1 and the trend at 3.
    s.scoreStdDev = 0;
    EXPECT_FALSE(summaryCards(s, 1, true)[1].subtitle.has_value()) << "no ± without spread";
    s.trend = TrendDirection::improving;
    EXPECT_EQ(summaryCards(s, 1, true)[3].value, "Improving");
    EXPECT_EQ(summaryCards(s, 1, true)[3].valueArrow, DashboardIcon::northEast);
    EXPECT_EQ(summaryCards(s, 1, true)[3].valueColor, kDashboardGreen);
    s.trend = TrendDirection::stable;
    EXPECT_EQ(summaryCards(s, 1, true)[3].value, "Stable");
    EXPECT_EQ(summaryCards(s, 1, true)[3].valueArrow, DashboardIcon::east);
    EXPECT_EQ(summaryCards(s, 1, true)[3].valueColor, kDashboardGrey);
}

// The completion card's figure from the counts the summary makes of the sessions, rounded once
// half up: 23 of 40 is 57.5 %, which 23.0 / 40 * 100 puts at 57.4999... and would read 57 %.
TEST(SummaryCards, CompletionRoundsHalfUpOnceFromTheCounts) {
    // One of eight is exactly 12.5 %, a tie that half-up rounding takes to 13 and half-to-even
    // would take to 12. Thirds check plain rounding both ways: 33.3 goes down and 66.7 goes up.
    const struct {
        int completed, unfinished;
        std::optional<std::string> shown;  // none: no card without either
    } cases[] = {
        {23, 17, "58%"}, {1, 2, "33%"}, {2, 1, "67%"}, {1, 7, "13%"}, {0, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.completed) + " of " +
                     std::to_string(c.completed + c.unfinished));
        // This is the count-and-value constructor, so a case with no completed sessions starts
        // from an empty list.
        std::vector<SessionDataPoint> points(c.completed,
                                             point(SessionCategory::completed, 580, 560));
        points.insert(points.end(), c.unfinished, point(SessionCategory::unfinished, 95, 90));
        // A practice session joins every case to show that it stays out of the sum. Counted in, 23
        // of 41 would give 56 % instead of 58 %. It also means the last case has a session and
        // still gets no completion card.
        points.push_back(point(SessionCategory::practice, 99, 95));
        const AnalysisSummary summary = AnalysisService::computeSummary(points, true);
        const auto cards = summaryCards(summary, static_cast<int>(points.size()), true);
        // The card is looked up by title because its position changes: without completed sessions
        // the cards before it are fewer.
        const auto card = std::find_if(cards.begin(), cards.end(),
                                       [](const auto& k) { return k.title == "Completion"; });
        // A mismatch ends the test here, so the iterator below is not dereferenced when the card
        // is absent.
        ASSERT_EQ(card != cards.end(), c.shown.has_value());
        if (c.shown)
            EXPECT_EQ(card->value, *c.shown);
    }
}

TEST(StatBoxes, FatigueChangeAtItsEdges) {
    // The field named second is the colour of the second half's box. That box has two colours
    // here, red for a shown drop beyond 2 % and green otherwise, while the change box also has
    // grey for anything within 2 % either way.
    struct Case {
        double change;
        unsigned second;
        const char* changeText;
        unsigned changeColor;
        DashboardIcon changeIcon;
    } cases[] = {
        {-2.0, kDashboardGreen, "-2.0%", kDashboardGrey, DashboardIcon::trendingDown},
        {-2.1, kDashboardRed, "-2.1%", kDashboardRed, DashboardIcon::trendingDown},
        {2.0, kDashboardGreen, "+2.0%", kDashboardGrey, DashboardIcon::trendingUp},
        {2.1, kDashboardGreen, "+2.1%", kDashboardGreen, DashboardIcon::trendingUp},
        {0.0, kDashboardGreen, "0.0%", kDashboardGrey, DashboardIcon::trendingUp},
        // Judged as shown: -2.04 reads "-2.0%" and is not a drop beyond 2 %.
        {-2.04, kDashboardGreen, "-2.0%", kDashboardGrey, DashboardIcon::trendingDown},
        {-2.06, kDashboardRed, "-2.1%", kDashboardRed, DashboardIcon::trendingDown},
    };
    for (const Case& c : cases) {
        FatigueAnalysis f;
        // The half is held as a sum in tenths and a count: 1945 / 2 is 972.5 tenths, or 97.25.
        // That is an exact tie, and it must read "97.3", rounded up.
        f.firstHalf = {1945, 2};  // 97.25
        f.secondHalf = {960, 1};
        f.firstHalfAverage = 97.25;
        f.secondHalfAverage = 96.0;
        // The change is set by hand and does not follow from the two halves, which would give
        // about -1.3 %. This lets each case move the threshold alone while the first box keeps its
        // value.
        f.changePercent = c.change;
        const auto boxes = fatigueBoxes(f);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].value, "97.3");
        EXPECT_EQ(boxes[1].color, c.second) << c.change;
        // Zero counts as up for both icons, though its text carries no plus sign.
        EXPECT_EQ(boxes[1].icon, c.change >= 0 ? DashboardIcon::arrowUp : DashboardIcon::arrowDown);
        EXPECT_EQ(boxes[2].value, c.changeText);
        EXPECT_EQ(boxes[2].color, c.changeColor) << c.change;
        EXPECT_EQ(boxes[2].icon, c.changeIcon);
    }
}

TEST(StatBoxes, PracticeGapAtItsEdges) {
    // Practice: 10 shots of 100 in total (10.00 a shot); competition 10 shots of the total.
    // 99.5 / 10 lies just below 9.95 in binary: the gap is judged as it reads, "-0.05".
    struct Case {
        double competitionTotal;
        const char* gap;
        DashboardIcon icon;
        unsigned color;
        bool hint;
    } cases[] = {
        {99.5, "-0.05", DashboardIcon::remove, kDashboardGrey, false},
        {100.5, "+0.05", DashboardIcon::remove, kDashboardGrey, false},
        {99.4, "-0.06", DashboardIcon::warning, kDashboardRed, true},
        {100.6, "+0.06", DashboardIcon::checkCircle, kDashboardGreen, false},
    };
    for (const Case& c : cases) {
        // Ten shots on each side make the arithmetic short: 99.4 / 10 is 9.94, which is 0.06 below
        // the practice figure of 10.00. That is beyond the 0.05 allowed, so it turns red and
        // brings the hint. The same distance above practice turns green and brings none.
        const auto cmp = practiceComparison({point(SessionCategory::practice, 100, 100),
                                             point(SessionCategory::completed, c.competitionTotal,
                                                   99)});
        // The boxes are read by index below, so the test stops here if there is nothing to
        // compare.
        ASSERT_TRUE(cmp.comparable);
        EXPECT_EQ(cmp.perShot[0].value, "10.00");
        EXPECT_EQ(cmp.perShot[2].value, c.gap) << c.competitionTotal;
        EXPECT_EQ(cmp.perShot[2].icon, c.icon) << c.competitionTotal;
        EXPECT_EQ(cmp.perShot[2].color, c.color) << c.competitionTotal;
        EXPECT_EQ(cmp.showHint, c.hint) << c.competitionTotal;
    }
    // One side alone cannot be compared, whether it is practice or competition.
    EXPECT_FALSE(practiceComparison({point(SessionCategory::practice, 100, 100)}).comparable);
    EXPECT_FALSE(practiceComparison({point(SessionCategory::unfinished, 100, 100)}).comparable);
}

TEST(SessionRows, ScoreColumnByCategory) {
    SessionDataPoint practice = point(SessionCategory::practice, 0, 0);
    // The third series is for sighting only and has the highest total on purpose: 105.0 must not
    // win, so the best stays 98.7. Series totals are shown with decimals whichever way the flag is
    // set.
    practice.series = {{0, 95.2, 95, 10, false}, {1, 98.7, 98, 10, false},
                       {2, 105.0, 105, 0, true}};
    // With sighting series only there is no best to name, and the column falls back to a dash.
    SessionDataPoint sightingOnly = point(SessionCategory::practice, 0, 0);
    sightingOnly.series = {{0, 0, 0, 0, true}};
    struct Case {
        SessionDataPoint p;
        bool decimal;
        const char* text;
    } cases[] = {
        {point(SessionCategory::completed, 601.3, 583), true, "601.3"},
        {point(SessionCategory::completed, 601.3, 583), false, "583"},
        {point(SessionCategory::unfinished, 350.25, 340), true, "350.3"},
        {practice, false, "Best: 98.7"},
        {practice, true, "Best: 98.7"},
        {sightingOnly, true, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionScoreDisplay(c.p, c.decimal), c.text);
    EXPECT_EQ(categoryColor(SessionCategory::completed), kDashboardGreen);
    EXPECT_EQ(categoryColor(SessionCategory::unfinished), kDashboardOrange);
    EXPECT_EQ(categoryColor(SessionCategory::practice), kDashboardSteelBlue);
}

// The list's rows: newest first, sessions of the same moment in their stored order, and every
// field a row reads kept (the shots, which no row shows, left behind).
TEST(SessionRows, NewestFirstRowsKeepEveryFieldButTheShots) {
    std::vector<SessionDataPoint> sessions;
    const struct {
        const char* id;
        int day;
    } stored[] = {{"a", 2}, {"b", 1}, {"c", 3}, {"d", 2}};
    // Sessions a and d fall on the same day and hour. Only a stable order gives c, a, d, b; a sort
    // that may swap equal dates could put d before a.
    for (const auto& s : stored) {
        // Most figures are derived from the day, so a row that took a field from a session of
        // another day would be noticed. Session c, on day 3, has a total of 353.25, a mean radius
        // of 4.5 and an interval of 43.
        SessionDataPoint p = point(SessionCategory::unfinished, 350.25 + s.day, 340, 37);
        p.sessionId = s.id;
        p.date = DateTime::local(2025, 3, s.day, 10);
        p.totalShotsFired = 37;
        p.requiredShots = 60;
        p.innerTens = s.day;
        p.meanRadius = 1.5 * s.day;
        p.avgShotInterval = 40.0 + s.day;
        p.series = {{0, 95.2, 95, 10, false}, {1, 98.7, 98, 10, false}};
        p.shots = std::vector<ShotPoint>(37, ShotPoint{.x = 1, .y = 2, .score = 9});
        sessions.push_back(p);
    }
    const std::vector<SessionDataPoint> rows = newestFirstRows(sessions);
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.sessionId);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "d", "b"}));
    for (const SessionDataPoint& r : rows) {
        // Rows are matched to their source by identifier, because the sorted positions no longer
        // agree with the stored ones.
        const SessionDataPoint& s = *std::find_if(sessions.begin(), sessions.end(),
                                                  [&](const auto& x) { return x.sessionId == r.sessionId; });
        EXPECT_TRUE(r.shots.empty());
        EXPECT_EQ(r.date, s.date);
        EXPECT_EQ(r.formattedDate(), s.formattedDate());
        EXPECT_EQ(r.statusDisplay(), s.statusDisplay());
        EXPECT_EQ(sessionScoreDisplay(r, true), sessionScoreDisplay(s, true));
        EXPECT_EQ(r.series.size(), s.series.size());
        // Tying the fields compares them in one step, with both lists in the same order. A new
        // field that a row reads needs to be added on both sides.
        EXPECT_EQ(std::tie(r.matchMode, r.category, r.integerTotal, r.shotCount, r.innerTens, r.meanRadius,
                           r.avgShotInterval),
                  std::tie(s.matchMode, s.category, s.integerTotal, s.shotCount, s.innerTens, s.meanRadius,
                           s.avgShotInterval));
    }
    EXPECT_EQ(sessions.front().shots.size(), 37u) << "the history keeps its shots";
}

// Up to 20 sessions all stand in the page. From 21 on only 10 do, and the button names the full
// count, not the number hidden.
TEST(SessionRows, InlineRowsAndShowAll) {
    EXPECT_EQ(inlineSessionRows(0), 0);
    EXPECT_EQ(inlineSessionRows(20), 20);
    EXPECT_EQ(inlineSessionRows(21), 10);
    EXPECT_EQ(showAllText(21), "Show all 21 sessions");
}

// The label gives month and day only: the time of day and the year are dropped, even when the
// range crosses into a new year. A single day still shows both ends. A range counts only while the
// custom filter is selected, so under another filter the chip falls back to its plain word.
TEST(FilterChips, CustomChipLabel) {
    using Range = std::pair<DateTime, DateTime>;
    const Range march{DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 15, 23, 59)};
    const Range oneDay{DateTime::local(2025, 3, 5), DateTime::local(2025, 3, 5, 23, 59)};
    const Range newYear{DateTime::local(2024, 12, 28), DateTime::local(2025, 1, 4)};
    struct Case {
        TimeFilter selected;
        std::optional<Range> range;
        const char* text;
    } cases[] = {
        {TimeFilter::custom, march, "3/1 - 3/15"},
        {TimeFilter::custom, oneDay, "3/5 - 3/5"},
        {TimeFilter::custom, newYear, "12/28 - 1/4"},
        {TimeFilter::custom, std::nullopt, "Custom"},
        {TimeFilter::allTime, march, "Custom"},
        {TimeFilter::days7, std::nullopt, "Custom"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(customChipLabel(c.selected, c.range), c.text);
}

TEST(ScoreTrends, MovingAverageAndBestMarker) {
    std::vector<SessionDataPoint> four;
    // The decimal total is always half a point above the whole one, so a timeline that ignored the
    // flag would show 580.5 in place of 580.
    for (double s : {580.0, 585.0, 585.0, 570.0})
        four.push_back(point(SessionCategory::completed, s + 0.5, s));
    // The practice session is put in second place with a score above all others. Positions in the
    // timeline skip it: the best is at 1 there, although that session is now at 2 in the input.
    four.insert(four.begin() + 1, point(SessionCategory::practice, 999, 999));
    ScoreTimeline t = scoreTimeline(four, false);
    EXPECT_EQ(t.scores, (std::vector<double>{580, 585, 585, 570})) << "practice left out";
    EXPECT_FALSE(t.movingAverage.has_value());
    EXPECT_EQ(t.bestIndex, 1) << "the first of equal bests";

    // The fifth score is the first to bring a moving average, taken over five scores. Position 3
    // still has too few behind it and repeats its own score, 570; position 4 is 2920 / 5 = 584.
    four.push_back(point(SessionCategory::unfinished, 600.5, 600));
    t = scoreTimeline(four, false);
    ASSERT_TRUE(t.movingAverage.has_value());
    EXPECT_EQ(t.movingAverage->at(3), 570);
    EXPECT_DOUBLE_EQ(t.movingAverage->at(4), (580 + 585 + 585 + 570 + 600) / 5.0);
    EXPECT_EQ(t.bestIndex, 1) << "an unfinished session is never the best";

    // When every score is zero there is no best to mark, rather than a marker on the first
    // session.
    const ScoreTimeline zeros =
        scoreTimeline({point(SessionCategory::completed, 0, 0), point(SessionCategory::completed,
                                                                       0, 0)},
                      true);
    EXPECT_FALSE(zeros.bestIndex.has_value());
}

// The averages take any session that has an interval, practice included. The scatter, which pairs
// an interval with a total, takes competition only, so the practice session appears in the first
// and not in the second.
TEST(Timing, OnlySessionsWithIntervalsAndCompetitionInTheScatter) {
    SessionDataPoint practice = point(SessionCategory::practice, 50, 50);
    practice.avgShotInterval = 30;
    // No interval is set on this one, so it must be missing from both lists, not stand there as a
    // zero.
    SessionDataPoint none = point(SessionCategory::completed, 400, 390);
    SessionDataPoint match = point(SessionCategory::completed, 410.4, 400);
    match.avgShotInterval = 42;
    const TimingSeries t = timingSeries({practice, none, match});
    EXPECT_EQ(t.averages, (std::vector<double>{30, 42}));
    ASSERT_EQ(t.scatter.size(), 1u);
    EXPECT_EQ(t.scatter[0], (std::pair<double, double>{42, 410.4})) << "decimal whatever the flag";
    EXPECT_TRUE(timingSeries({none}).averages.empty());
}

TEST(Sections, OrderAndPresencePerMatchType) {
    const auto titles = [](MatchTypeFilter f) {
        std::vector<std::string> out;
        for (const auto& s : dashboardSections(f, 12))
            out.push_back(s.title);
        return out;
    };
    EXPECT_EQ(titles(MatchTypeFilter::all),
              (std::vector<std::string>{"Session Overview (12)", "Score Trends", "Shot Placement",
                                        "Timing & Rhythm", "Series & Fatigue",
                                        "Practice vs Competition", "Compare Sessions"}));
    // Each single match type shows one section fewer than the seven listed for all of them.
    for (MatchTypeFilter f : {MatchTypeFilter::match40, MatchTypeFilter::finals,
                              MatchTypeFilter::practice})
        EXPECT_EQ(titles(f).size(), 6u);
    // The overview section starts open even when there are no sessions to count.
    EXPECT_TRUE(dashboardSections(MatchTypeFilter::all, 0).front().initiallyExpanded);
    EXPECT_EQ(dashboardSubtitle("Ana", EventType::rifle3P50m), "Ana • R 50m 3P");
}

}  // namespace
}  // namespace korvex
