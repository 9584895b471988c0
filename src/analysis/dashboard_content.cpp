/*
 * Turns a player's stored sessions into the figures, texts, colours and icons that a dashboard
 * lays out. loadDashboard fills a DashboardData from a single read, narrowed by the query. The
 * other functions work from their arguments alone and keep nothing between calls, so they can run
 * in any order once the sessions and figures exist. Where a colour or a warning depends on a
 * rounded number, the rounding comes before the comparison, so the text and its colour agree.
 */
#include "analysis/dashboard_content.h"

#include <algorithm>

#include "analysis/analysis_service.h"
#include "analysis/chart_painters.h"
#include "database/history_rows.h"
#include "core/format.h"

namespace korvex {

int loadDashboard(const AnalysisService& service, const std::string& playerId,
                  const DashboardQuery& query, bool useDecimal, DashboardData& data) {
    // Read first: the sessions without a shot are known from the read (they are never shown),
    // so the clean-up looks only at them instead of at every stored session.
    const std::vector<HistorySession> stored = service.loadPlayerHistory(playerId);
    // Takes the whole read rather than the filtered selection, so sessions outside the query's
    // dates or match type are considered too.
    const int cleaned = service.cleanupUnfiredSessions(playerId, stored);
    // Has to precede the computations, which all work on data.sessions. If one of them throws, the
    // new sessions stay in place beside older figures, and the clean-up count is not returned.
    data.sessions = AnalysisService::selectDataPoints(stored, query.timeFilter, query.customStart,
                                                      query.customEnd, query.matchType);
    // The summary, fatigue and notable figures depend on useDecimal, so a change of score mode
    // needs them computed again; rings and clock positions do not take it.
    data.summary = AnalysisService::computeSummary(data.sessions, useDecimal);
    data.rings = AnalysisService::computeRingDistribution(data.sessions);
    data.clock = AnalysisService::computeClockPositions(data.sessions);
    data.fatigue = AnalysisService::computeFatigueAnalysis(data.sessions, useDecimal);
    data.notable = AnalysisService::findNotableSeries(data.sessions, useDecimal);
    return cleaned;
}

std::string scoreText(double score, bool useDecimal) {
    return format::fixed(score, useDecimal ? 1 : 0);
}

// Gives seven cards once a session is completed, four when there are only unfinished ones besides
// practice, and three when there is neither. Callers should therefore find a card by its title,
// not by a fixed index.
std::vector<SummaryCardContent> summaryCards(const AnalysisSummary& s, int loadedSessions,
                                             bool useDecimal) {
    std::vector<SummaryCardContent> cards;
    cards.push_back({"Sessions", format::integer(loadedSessions),
                     format::integer(s.completedSessions) + "C " +
                         format::integer(s.unfinishedSessions) + "U " +
                         format::integer(s.practiceSessions) + "P",
                     DashboardIcon::flag, std::nullopt});
    if (s.completedSessions > 0) {
        // The deviation keeps one decimal even when the score has none, as in "571" above "± 3.2".
        // A deviation of 0 leaves the subtitle out.
        cards.push_back({"Avg Score", scoreText(s.averageScore, useDecimal),
                         s.scoreStdDev > 0
                             ? std::optional<std::string>("± " + format::fixed(s.scoreStdDev, 1))
                             : std::nullopt,
                         DashboardIcon::barChart, std::nullopt});
        std::optional<std::string> bestDate;
        if (s.bestScoreDate)
            bestDate = format::integer(s.bestScoreDate->month()) + "/" +
                       format::integer(s.bestScoreDate->day()) + "/" +
                       format::integer(s.bestScoreDate->year());
        cards.push_back({"Personal Best", scoreText(s.bestScore, useDecimal), bestDate,
                         DashboardIcon::trophy, kDashboardGold});
        // The flat look is the starting value, so any direction other than improving or declining
        // ends up grey with the level arrow.
        DashboardIcon icon = DashboardIcon::trendingFlat;
        DashboardIcon arrow = DashboardIcon::east;
        unsigned color = kDashboardGrey;
        if (s.trend == TrendDirection::improving) {
            icon = DashboardIcon::trendingUp;
            arrow = DashboardIcon::northEast;
            color = kDashboardGreen;
        } else if (s.trend == TrendDirection::declining) {
            icon = DashboardIcon::trendingDown;
            arrow = DashboardIcon::southEast;
            color = kDashboardRed;
        }
        // The trend's label ("Stable →") as its words and the icon face's arrow after them.
        cards.push_back({"Trend", trendWords(s.trend), std::nullopt, icon, color, arrow});
    }
    cards.push_back({"Inner 10 Rate", format::fixed(s.innerTenRate, 1) + "%", std::nullopt,
                     DashboardIcon::centerFocus, std::nullopt});
    cards.push_back({"Total Shots", format::integer(s.totalShotsFired), std::nullopt,
                     DashboardIcon::allInclusive, std::nullopt});
    if (s.completedSessions + s.unfinishedSessions > 0) {
        // Both bounds are inclusive: 80 is green, 79 and 50 are orange, 49 is red.
        const unsigned color = s.completionRate >= 80   ? kDashboardGreen
                               : s.completionRate >= 50 ? kDashboardOrange
                                                        : kDashboardRed;
        cards.push_back({"Completion", format::integer(s.completionPercent()) + "%", std::nullopt,
                         DashboardIcon::checkCircle, color});
    }
    return cards;
}

std::vector<StatBoxContent> fatigueBoxes(const FatigueAnalysis& f) {
    // The thresholds judge the change as shown (one decimal), so that "-2.0%" is never red.
    const double change = format::rounded(f.changePercent, 1);
    std::vector<StatBoxContent> boxes;
    boxes.push_back({"First Half", format::fixed(f.firstHalf.rounded(1), 1), DashboardIcon::arrowUp,
                     kDashboardGreen});
    // Arrow and colour turn at different points. A change of -1.5 points down but stays green;
    // only from -2.1 does the box become red.
    boxes.push_back({"Second Half", format::fixed(f.secondHalf.rounded(1), 1),
                     change >= 0 ? DashboardIcon::arrowUp : DashboardIcon::arrowDown,
                     change >= -2 ? kDashboardGreen : kDashboardRed});
    // Both ends of the grey band belong to it: 2.0 is grey and 2.1 green. At -1.0 this box is grey
    // while "Second Half" is still green.
    const unsigned changeColor = change < -2 ? kDashboardRed
                                 : change > 2 ? kDashboardGreen
                                              : kDashboardGrey;
    boxes.push_back({"Change", (change > 0 ? "+" : "") + format::fixed(change, 1) + "%",
                     change >= 0 ? DashboardIcon::trendingUp : DashboardIcon::trendingDown,
                     changeColor});
    return boxes;
}

PracticeComparison practiceComparison(const std::vector<SessionDataPoint>& sessions) {
    PracticeComparison c;
    const bool practice = std::any_of(sessions.begin(), sessions.end(), [](const auto& s) {
        return s.category == SessionCategory::practice;
    });
    const bool competition = std::any_of(sessions.begin(), sessions.end(), [](const auto& s) {
        return s.category != SessionCategory::practice;
    });
    // Every category except practice counts as competition here, unfinished sessions included.
    // With one side absent the result keeps its defaults: no boxes, empty texts and no hint.
    c.comparable = practice && competition;
    if (!c.comparable)
        return c;
    const auto stats = AnalysisService::practiceVsCompetitionStats(sessions);
    // A key that is not in the statistics reads as 0.0 and would be shown as a real zero, so the
    // names used below must match those that practiceVsCompetitionStats produces.
    const auto value = [&stats](const std::string& key) {
        for (const auto& [k, v] : stats)
            if (k == key)
                return v;
        return 0.0;
    };
    // Both averages stay unrounded because the gap is taken from them, not from the displayed
    // texts. Practice 9.504 and competition 9.456 show as "9.50" and "9.46", yet the gap is -0.048
    // and shows as "-0.05".
    const double practicePerShot = value("practiceAvgPerShot");
    const double competitionPerShot = value("competitionAvgPerShot");
    // Judged as shown (two decimals): a gap that reads "-0.05" is never a warning.
    const double gap = format::rounded(competitionPerShot - practicePerShot, 2);
    c.perShot.push_back({"Practice", format::fixed(practicePerShot, 2),
                         DashboardIcon::fitnessCenter, kDashboardSteelBlue});
    c.perShot.push_back({"Competition", format::fixed(competitionPerShot, 2), DashboardIcon::trophy,
                         kDashboardDark});
    StatBoxContent gapBox{"Gap", (gap > 0 ? "+" : "") + format::fixed(gap, 2),
                          DashboardIcon::remove, kDashboardGrey};
    // A negative gap means competition scored lower per shot. -0.06 gives the red warning and 0.06
    // the green check, while values from -0.05 to 0.05 keep the grey defaults.
    if (gap < -0.05) {
        gapBox.icon = DashboardIcon::warning;
        gapBox.color = kDashboardRed;
    } else if (gap > 0.05) {
        gapBox.icon = DashboardIcon::checkCircle;
        gapBox.color = kDashboardGreen;
    }
    c.perShot.push_back(gapBox);
    // Uses the same bound as the warning above, so the hint and the red box appear together;
    // change both at once.
    c.showHint = gap < -0.05;
    c.groupSize = {format::fixed(value("practiceAvgRadius"), 1) + "mm",
                   format::fixed(value("competitionAvgRadius"), 1) + "mm"};
    c.interval = {format::fixed(value("practiceAvgInterval"), 1) + "s",
                  format::fixed(value("competitionAvgInterval"), 1) + "s"};
    return c;
}

std::string chartLabel(const SessionDataPoint& session) {
    return formatDate(session.date, "MMM d");
}

// The three lists grow together, so one index means the same session in each. bestIndex points
// into these lists, not into `sessions`: for a practice session followed by completed scores of
// 560 and 571 it is 1, although the best session is at 2.
ScoreTimeline scoreTimeline(const std::vector<SessionDataPoint>& sessions, bool useDecimal) {
    ScoreTimeline t;
    for (const auto& s : sessions) {
        if (s.category == SessionCategory::practice)
            continue;
        t.scores.push_back(s.score(useDecimal));
        t.labels.push_back(chartLabel(s));
        // Unfinished sessions are plotted as well, but this flag keeps them from being chosen as
        // the best.
        t.completed.push_back(s.category == SessionCategory::completed);
    }
    // With fewer than five scores the average would only repeat the scores, since its first four
    // values are the scores themselves.
    if (t.scores.size() >= 5)
        t.movingAverage = ScoreTrendPainter::movingAverage(t.scores);
    t.bestIndex = ScoreTrendPainter::bestIndex(t.scores, t.completed);
    return t;
}

TimingSeries timingSeries(const std::vector<SessionDataPoint>& sessions) {
    TimingSeries t;
    for (const auto& s : sessions) {
        // Written as a negation so that a NaN interval is skipped too, which `<= 0` would let
        // through.
        if (!(s.avgShotInterval > 0))
            continue;
        t.averages.push_back(s.avgShotInterval);
        t.deviations.push_back(s.shotIntervalStdDev);
        t.labels.push_back(chartLabel(s));
        // Practice sessions are left out of the scatter only, so its indices need not line up with
        // the averages. The score plotted is the decimal total whatever the score mode.
        if (s.category != SessionCategory::practice)
            t.scatter.emplace_back(s.avgShotInterval, s.decimalTotal);
    }
    return t;
}

std::vector<std::pair<double, double>> scoredShotPositions(
    const std::vector<SessionDataPoint>& sessions) {
    // Counts every shot, including those scoring 0 that are dropped below, so the reserve is an
    // upper bound and the list never regrows while it is filled.
    std::size_t n = 0;
    for (const auto& s : sessions)
        n += s.shots.size();
    std::vector<std::pair<double, double>> positions;
    positions.reserve(n);
    for (const auto& s : sessions)
        for (const auto& shot : s.shots)
            if (shot.score > 0)
                positions.emplace_back(shot.x, shot.y);
    return positions;
}

// Skips the same sessions as scoreTimeline, so for the same input an index means the same session
// in both. The radius is not filtered, so a value of 0 is passed on like any other.
std::pair<std::vector<double>, std::vector<std::string>> groupSizeTrend(
    const std::vector<SessionDataPoint>& sessions) {
    std::pair<std::vector<double>, std::vector<std::string>> trend;
    for (const auto& s : sessions) {
        if (s.category == SessionCategory::practice)
            continue;
        trend.first.push_back(s.meanRadius);
        trend.second.push_back(chartLabel(s));
    }
    return trend;
}

std::vector<SessionDataPoint> newestFirstRows(const std::vector<SessionDataPoint>& sessions) {
    // The order first, then one copy of each row: a long history holds tens of thousands of shots
    // that no row shows.
    std::vector<std::size_t> order(sessions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The sort must be stable to keep equal dates in their given order, and the comparison must
    // stay strict, as `>=` would break the ordering std::stable_sort requires. Sessions dated day
    // 1, day 3 and day 3 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sessions[a].date > sessions[b].date; });
    std::vector<SessionDataPoint> rows;
    rows.reserve(order.size());
    for (std::size_t i : order) rows.push_back(sessions[i].withoutShots());
    return rows;
}

int inlineSessionRows(int sessionCount) {
    // The list gets shorter when it passes the limit: 20 sessions show 20 rows, 21 show 10.
    return sessionCount <= kSessionListInlineLimit ? sessionCount : kSessionListPreview;
}

std::string showAllText(int sessionCount) {
    return "Show all " + format::integer(sessionCount) + " sessions";
}

std::string sessionScoreDisplay(const SessionDataPoint& session, bool useDecimal) {
    if (session.category != SessionCategory::practice)
        return scoreText(session.score(useDecimal), useDecimal);
    // Being optional, it separates "no qualifying series" from a best of 0: a fired series
    // totalling 0 reads "Best: 0.0", while sighting-only or empty series alone give "-".
    std::optional<double> best;
    for (const auto& series : session.series)
        if (!series.isSightingOnly && series.shotCount > 0 &&
            (!best || series.decimalTotal > *best))
            best = series.decimalTotal;
    return best ? "Best: " + format::fixed(*best, 1) : "-";
}

unsigned categoryColor(SessionCategory category) {
    // Without a default case, compilers can warn when a new category is not handled here; the
    // return after the switch covers values outside the enumerators.
    switch (category) {
        case SessionCategory::completed:
            return kDashboardGreen;
        case SessionCategory::unfinished:
            return kDashboardOrange;
        case SessionCategory::practice:
            return kDashboardSteelBlue;
    }
    return kDashboardGrey;
}

std::string customChipLabel(TimeFilter selected,
                            const std::optional<std::pair<DateTime, DateTime>>& range) {
    // A range can be present while another filter is selected, and it is then ignored.
    if (selected != TimeFilter::custom || !range)
        return "Custom";
    const auto part = [](const DateTime& d) {
        return format::integer(d.month()) + "/" + format::integer(d.day());
    };
    return part(range->first) + " - " + part(range->second);
}

std::vector<SectionContent> dashboardSections(MatchTypeFilter filter, int loadedSessions) {
    std::vector<SectionContent> sections{
        {DashboardSection::sessionOverview,
         "Session Overview (" + format::integer(loadedSessions) + ")", DashboardIcon::list, true},
        {DashboardSection::scoreTrends, "Score Trends", DashboardIcon::trendingUp},
        {DashboardSection::shotPlacement, "Shot Placement", DashboardIcon::gpsFixed},
        {DashboardSection::timing, "Timing & Rhythm", DashboardIcon::timer},
        {DashboardSection::fatigue, "Series & Fatigue", DashboardIcon::batteryAlert},
    };
    // Added before "Compare Sessions" so that this section stays last: seven sections under `all`,
    // six under any other filter.
    if (filter == MatchTypeFilter::all)
        sections.push_back({DashboardSection::practiceVsCompetition, "Practice vs Competition",
                            DashboardIcon::sports});
    sections.push_back(
        {DashboardSection::compareSessions, "Compare Sessions", DashboardIcon::compareArrows});
    return sections;
}

std::string dashboardSubtitle(const std::string& playerName, EventType event) {
    return playerName + " • " + std::string(shortName(event));
}

}  // namespace korvex
