/*
 * Turns the analysis enums and records into the texts and decisions the dashboard works with.
 * admittedMode is the one mapping from a match-type filter to a match mode; admits and
 * useDecimalScoring both build on it, so filtering and the choice of scale cannot disagree. The
 * label functions return an empty string for a value outside their enum, and the record methods
 * format from their own fields without changing them.
 */
#include "analysis/analysis_models.h"

#include "core/models/session_event.h"
#include "core/scoring/percent.h"

namespace korvex {

// Practice sessions are in neither count. One operand is widened first, so the sum is made in 64
// bits and cannot overflow an int. With 23 completed and 17 unfinished the share is 23 of 40,
// shown as 58.
std::int64_t AnalysisSummary::completionPercent() const {
    return percent::wholeShare(completedSessions,
                               static_cast<std::int64_t>(completedSessions) + unfinishedSessions);
}

std::string label(TimeFilter filter) {
    switch (filter) {
        case TimeFilter::days7:
            return "Last 7d";
        case TimeFilter::days30:
            return "Last 30d";
        case TimeFilter::allTime:
            return "All Time";
        case TimeFilter::custom:
            return "Custom";
    }
    return {};
}

std::string label(MatchTypeFilter filter) {
    switch (filter) {
        case MatchTypeFilter::all:
            return "All";
        case MatchTypeFilter::match40:
            return "M40";
        case MatchTypeFilter::match60:
            return "M60";
        case MatchTypeFilter::finals:
            return "Finals";
        case MatchTypeFilter::kxAcademy:
            return "VA Dezuzir";
        case MatchTypeFilter::catchMe:
            return "Darir Ed";
        case MatchTypeFilter::practice:
            return "Practice";
    }
    return {};
}

// No value means no restriction, not no match, and callers must read it that way.
std::optional<MatchMode> admittedMode(MatchTypeFilter filter) {
    switch (filter) {
        case MatchTypeFilter::all:
            return std::nullopt;
        case MatchTypeFilter::match40:
            return MatchMode::match40;
        case MatchTypeFilter::match60:
            return MatchMode::match60;
        case MatchTypeFilter::finals:
            return MatchMode::finals;
        case MatchTypeFilter::kxAcademy:
            return MatchMode::kxAcademy;
        case MatchTypeFilter::catchMe:
            return MatchMode::catchMe;
        case MatchTypeFilter::practice:
            return MatchMode::practice;
    }
    return std::nullopt;
}

// An empty mode lets every session through; otherwise the modes must be equal, so finals admits a
// finals session and turns a practice one away.
bool admits(MatchTypeFilter filter, MatchMode mode) {
    const auto admitted = admittedMode(filter);
    return !admitted || *admitted == mode;
}

bool useDecimalScoring(EventType currentEvent, MatchTypeFilter filter) {
    // The sessions the filter admits read in the scale of a session of its mode; "All" mixes
    // them, and reads as the event's sessions outside the finals do.
    const MatchMode mode = admittedMode(filter).value_or(MatchMode::practice);
    return sessionUsesDecimals(currentEvent, targetType(currentEvent), mode);
}

std::string SessionDataPoint::formattedDate() const {
    return formatDate(date, "MMM d, yyyy");
}

// Designated initialisers must follow the order of the struct's declaration, so a new field goes
// at its matching place in this list. The shots are never copied, which spares a long list of
// sessions their memory.
SessionDataPoint SessionDataPoint::withoutShots() const {
    // Every field but `shots`, named one by one: a field added to the struct belongs here too.
    return SessionDataPoint{.sessionId = sessionId,
                            .date = date,
                            .matchMode = matchMode,
                            .category = category,
                            .decimalTotal = decimalTotal,
                            .integerTotal = integerTotal,
                            .totalShotsFired = totalShotsFired,
                            .requiredShots = requiredShots,
                            .innerTens = innerTens,
                            .shotCount = shotCount,
                            .meanRadius = meanRadius,
                            .mpiX = mpiX,
                            .mpiY = mpiY,
                            .avgShotInterval = avgShotInterval,
                            .shotIntervalStdDev = shotIntervalStdDev,
                            .series = series,
                            .shots = {}};
}

// The category chooses the figure shown: shots fired against shots required for an unfinished
// match, the number of series for practice, which has no target to measure against here.
std::string SessionDataPoint::statusDisplay() const {
    switch (category) {
        case SessionCategory::completed:
            return "✓ Complete";
        case SessionCategory::unfinished:
            return "⚠ " + std::to_string(totalShotsFired) + "/" + std::to_string(requiredShots);
        case SessionCategory::practice: {
            int matchSeries = 0;
            // Sighting-only series are left out, so one of them followed by four others reads "○ 4
            // series".
            for (const auto& s : series)
                if (!s.isSightingOnly)
                    ++matchSeries;
            return "○ " + std::to_string(matchSeries) + " series";
        }
    }
    return {};
}

std::string trendWords(TrendDirection trend) {
    switch (trend) {
        case TrendDirection::improving:
            return "Improving";
        case TrendDirection::stable:
            return "Stable";
        case TrendDirection::declining:
            return "Declining";
    }
    return {};
}

// Takes its word from trendWords, so the text with an arrow and the text without one stay the
// same.
std::string label(TrendDirection trend) {
    switch (trend) {
        case TrendDirection::improving:
            return trendWords(trend) + " ↗";
        case TrendDirection::stable:
            return trendWords(trend) + " →";
        case TrendDirection::declining:
            return trendWords(trend) + " ↘";
    }
    return {};
}

// seriesIndex counts from 0 and the text from 1, so index 2 reads "Series 3".
std::string NotableSeries::description() const {
    const std::string when = formatDate(date, "MMM d, yyyy");
    // isPractice is asked first, so a practice series reads "Practice" whatever matchMode holds.
    const std::string mode = isPractice ? std::string("Practice") : std::string(label(matchMode));
    return "Series " + std::to_string(seriesIndex + 1) + " (" + mode + ", " + when + ")";
}

}  // namespace korvex
