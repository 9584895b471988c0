#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_models.h"
#include "core/date_time.h"
#include "core/enums.h"

// What the analysis dashboard shows, worked out without widgets: the load with its figures,
// and the texts, colours and pictures of the cards, boxes, charts and sections. The screen only
// lays these out.
namespace korvex {

class AnalysisService;

// The pictures the dashboard names; the screen maps each to its icon glyph.
enum class DashboardIcon {
    list,
    trendingUp,
    trendingFlat,
    trendingDown,
    gpsFixed,
    timer,
    batteryAlert,
    sports,
    compareArrows,
    flag,
    barChart,
    trophy,
    centerFocus,
    allInclusive,
    checkCircle,
    fitnessCenter,
    warning,
    remove,
    arrowUp,
    arrowDown,
    // The trend's arrows after its words.
    northEast,
    east,
    southEast,
};

inline constexpr unsigned kDashboardDark = 0xFF374151;
inline constexpr unsigned kDashboardGrey = 0xFF6B7280;
inline constexpr unsigned kDashboardGreen = 0xFF4CAF50;
inline constexpr unsigned kDashboardOrange = 0xFFFF9800;
inline constexpr unsigned kDashboardRed = 0xFFF44336;
inline constexpr unsigned kDashboardGold = 0xFFFFD700;
inline constexpr unsigned kDashboardSteelBlue = 0xFF4682B4;

using NotablePair = std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>>;

// The filters of one load.
struct DashboardQuery {
    TimeFilter timeFilter = TimeFilter::allTime;
    std::optional<DateTime> customStart{};
    std::optional<DateTime> customEnd{};
    MatchTypeFilter matchType = MatchTypeFilter::all;
};

// The loaded sessions and the figures of the last successful load (each none until then).
struct DashboardData {
    std::vector<SessionDataPoint> sessions;  // oldest first
    std::optional<AnalysisSummary> summary;
    std::optional<RingDistribution> rings;
    std::optional<ClockPositionData> clock;
    std::optional<FatigueAnalysis> fatigue;
    std::optional<NotablePair> notable;
};

// One load: the clean-up, the read and the five computations in this order, each stored into
// `data` as soon as it is made (a failure part-way keeps what was stored and the older rest).
// Returns the number of sessions the clean-up deleted. Throws what the read or a computation
// throws.
int loadDashboard(const AnalysisService& service, const std::string& playerId,
                  const DashboardQuery& query, bool useDecimal, DashboardData& data);

// A score with one decimal when decimal, else none: the "score digits" of the dashboard.
std::string scoreText(double score, bool useDecimal);

// ---- Summary cards ----
struct SummaryCardContent {
    std::string title;
    std::string value;
    std::optional<std::string> subtitle;
    DashboardIcon icon = DashboardIcon::flag;
    std::optional<unsigned> valueColor;  // none: the card's dark grey
    // An arrow that follows the value's words, in its colour (the trend's "Stable →").
    std::optional<DashboardIcon> valueArrow = std::nullopt;
};
std::vector<SummaryCardContent> summaryCards(const AnalysisSummary& summary, int loadedSessions,
                                             bool useDecimal);

// ---- Stat boxes ----
struct StatBoxContent {
    std::string label;
    std::string value;
    DashboardIcon icon = DashboardIcon::remove;
    unsigned color = kDashboardGrey;
};
// "First Half", "Second Half", "Change".
std::vector<StatBoxContent> fatigueBoxes(const FatigueAnalysis& fatigue);

struct PracticeComparison {
    bool comparable = false;  // both a practice and a competition session loaded
    std::vector<StatBoxContent> perShot;  // "Practice", "Competition", "Gap"
    bool showHint = false;  // the gap is below -0.05
    // "Group Size" and "Shot Interval": (practice text, competition text).
    std::pair<std::string, std::string> groupSize;
    std::pair<std::string, std::string> interval;
};
PracticeComparison practiceComparison(const std::vector<SessionDataPoint>& sessions);

// ---- Charts ----
// "May 1".
std::string chartLabel(const SessionDataPoint& session);

struct ScoreTimeline {
    std::vector<double> scores;
    std::vector<std::string> labels;
    std::vector<bool> completed;
    std::optional<std::vector<double>> movingAverage;  // from 5 scores
    std::optional<int> bestIndex;
};
// Over the competition sessions in load order; empty scores when there is none.
ScoreTimeline scoreTimeline(const std::vector<SessionDataPoint>& sessions, bool useDecimal);

struct TimingSeries {
    std::vector<double> averages;
    std::vector<double> deviations;
    std::vector<std::string> labels;
    std::vector<std::pair<double, double>> scatter;  // competition: (interval, decimal total)
};
// The sessions whose mean interval is above 0, every category, in load order.
TimingSeries timingSeries(const std::vector<SessionDataPoint>& sessions);

// The positions of every shot scoring above 0, practice included, in load order.
std::vector<std::pair<double, double>> scoredShotPositions(
    const std::vector<SessionDataPoint>& sessions);

// The competition sessions' mean radii and labels, in load order.
std::pair<std::vector<double>, std::vector<std::string>> groupSizeTrend(
    const std::vector<SessionDataPoint>& sessions);

// ---- Session list ----
inline constexpr int kSessionListInlineLimit = 20;
inline constexpr int kSessionListPreview = 10;
// The list's rows: newest first (equal dates keep their order), each without its shots.
std::vector<SessionDataPoint> newestFirstRows(const std::vector<SessionDataPoint>& sessions);
// The rows shown in the section itself: all up to 20, else the 10 newest.
int inlineSessionRows(int sessionCount);
// "Show all 21 sessions".
std::string showAllText(int sessionCount);
// The row's score column: the total with score digits; for practice "Best: 98.7" (the best
// qualifying series, always one decimal) or "-".
std::string sessionScoreDisplay(const SessionDataPoint& session, bool useDecimal);
unsigned categoryColor(SessionCategory category);

// ---- Filters ----
// "3/1 - 3/15" while custom is selected with a range, else "Custom".
std::string customChipLabel(TimeFilter selected,
                            const std::optional<std::pair<DateTime, DateTime>>& range);

// ---- Sections ----
enum class DashboardSection {
    sessionOverview,
    scoreTrends,
    shotPlacement,
    timing,
    fatigue,
    practiceVsCompetition,
    compareSessions,
};
struct SectionContent {
    DashboardSection section;
    std::string title;
    DashboardIcon icon;
    bool initiallyExpanded = false;
};
// The sections in order; Practice vs Competition only under the filter `all`.
std::vector<SectionContent> dashboardSections(MatchTypeFilter filter, int loadedSessions);

// "Match Analysis"'s second line: "Ana Example • AP 10m".
std::string dashboardSubtitle(const std::string& playerName, EventType event);

}  // namespace korvex
