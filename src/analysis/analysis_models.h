#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/scoring/tenths.h"

namespace korvex {

// The state of one analysed session.
enum class SessionCategory { completed, unfinished, practice };

// The period the dashboard covers.
enum class TimeFilter { days7, days30, allTime, custom };

// The kind of match the dashboard covers; every value but `all` admits one match mode.
enum class MatchTypeFilter { all, match40, match60, finals, kxAcademy, catchMe, practice };

enum class TrendDirection { improving, stable, declining };

// "Last 7d", "Last 30d", "All Time", "Custom".
std::string label(TimeFilter filter);
// "All", "M40", "M60", "Finals", "VA Dezuzir", "Darir Ed", "Practice".
std::string label(MatchTypeFilter filter);
// The mode a filter admits; none for `all`.
std::optional<MatchMode> admittedMode(MatchTypeFilter filter);
bool admits(MatchTypeFilter filter, MatchMode mode);

// Whether the analysis counts decimal or whole-ring scores for the player's current event and
// the dashboard's match-type filter: the 50 m free pistol always counts whole rings, the 3P
// rifle and the air pistol only count decimals in finals, every other event always decimals.
bool useDecimalScoring(EventType currentEvent, MatchTypeFilter filter);

// One match shot.
struct ShotPoint {
    double x = 0;  // mm right of the centre
    double y = 0;  // mm below the centre
    int score = 0;
    double decimalScore = 0;
    bool isInnerTen = false;
    int clockHour = 12;
    std::optional<double> focusLevel{};
};

// One series of a session, sighting-only series included.
struct SeriesDataPoint {
    int seriesIndex = 0;
    double decimalTotal = 0;
    int integerTotal = 0;
    int shotCount = 0;  // match shots, misses included
    bool isSightingOnly = false;

    double score(bool useDecimal) const { return useDecimal ? decimalTotal : integerTotal; }
};

// One session as the analysis sees it: built once from a stored session, never stored.
struct SessionDataPoint {
    std::string sessionId;
    DateTime date;
    MatchMode matchMode = MatchMode::practice;
    SessionCategory category = SessionCategory::practice;
    double decimalTotal = 0;
    double integerTotal = 0;
    int totalShotsFired = 0;
    int requiredShots = 0;
    int innerTens = 0;
    int shotCount = 0;
    double meanRadius = 0;  // mm about the MPI, scored shots only
    double mpiX = 0;
    double mpiY = 0;
    double avgShotInterval = 0;     // s
    double shotIntervalStdDev = 0;  // s
    std::vector<SeriesDataPoint> series;
    std::vector<ShotPoint> shots;

    double score(bool useDecimal) const { return useDecimal ? decimalTotal : integerTotal; }
    // "May 1, 2024".
    std::string formattedDate() const;
    // "✓ Complete", "⚠ 37/60", "○ 4 series".
    std::string statusDisplay() const;
    // A copy of every field but the shots (for a list of sessions, which shows none of them).
    SessionDataPoint withoutShots() const;
};

struct AnalysisSummary {
    int totalSessions = 0;
    int completedSessions = 0;
    int unfinishedSessions = 0;
    int practiceSessions = 0;
    // The completed sessions' mean score as it is shown: rounded half up from the exact sum to
    // one decimal with decimal scoring, to whole points without.
    double averageScore = 0;
    double bestScore = 0;
    std::optional<DateTime> bestScoreDate{};
    double innerTenRate = 0;  // per cent, to one decimal (percent::share)
    int totalShotsFired = 0;
    double completionRate = 0;  // per cent, the exact quotient (the colour's thresholds)
    double scoreStdDev = 0;
    TrendDirection trend = TrendDirection::stable;

    // The completion rate as it is shown, in whole percent rounded once from the counts ("58"
    // for 23 of 40, where 57.49999... in doubles would show 57); 0 without completed or
    // unfinished sessions.
    std::int64_t completionPercent() const;
};

// "Improving ↗", "Stable →", "Declining ↘": the words (trendWords) and the trend's arrow.
std::string label(TrendDirection trend);
// "Improving", "Stable", "Declining".
std::string trendWords(TrendDirection trend);

struct NotableSeries {
    DateTime date;
    MatchMode matchMode = MatchMode::practice;
    int seriesIndex = 0;
    double score = 0;
    bool isPractice = false;

    // "Series 3 (60 Shot Match, May 1, 2024)", "Series 1 (Practice, May 1, 2024)".
    std::string description() const;
};

struct FatigueAnalysis {
    std::map<int, double> seriesAverages;  // series position -> mean score, keys ascending
    // The halves' means, exact (each shown figure rounds from these), and their nearest doubles.
    tenths::Quotient firstHalf;
    tenths::Quotient secondHalf;
    double firstHalfAverage = 0;
    double secondHalfAverage = 0;
    // (second - first) / first * 100 from the exact halves, to one decimal (its size rounded half
    // up); 0 when the first half is not above 0.
    double changePercent = 0;
    int bestPosition = 0;
    int lowestPosition = 0;
};

struct RingDistribution {
    std::map<int, int> counts;  // rings 0..10, every key present
    int innerTens = 0;
    int total = 0;
};

struct ClockPositionData {
    std::map<int, int> counts;  // hours 1..12, every key present
    int total = 0;
};

}  // namespace korvex
