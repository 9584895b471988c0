/*
 * Gathers the match shots of all series into one list and counts them by score, clock hour and
 * inner tens in a single pass of the constructor. The other methods read those stored results or
 * derive shares, averages and series extremes from them on demand. Nothing changes after
 * construction, so the getters can be called in any order.
 */
#include "review/session_stats.h"
#include "core/scoring/percent.h"

#include <algorithm>

#include "core/analysis/group_analysis.h"
#include "core/scoring/tenths.h"

namespace korvex {

SessionStats::SessionStats(std::vector<Series> series, bool useDecimalScoring, Duration elapsedTime)
    : series_(std::move(series)), useDecimalScoring_(useDecimalScoring) {
    // Reads the member, not the parameter, which has already been moved from.
    for (const Series& s : series_) {
        for (const Shot& shot : s.shots) {
            matchShots_.push_back(shot);
            ++scoreDistribution_[shot.score];
            if (shot.isInnerTen)
                ++innerTenCount_;
            ++clockDistribution_[clockHour(shot.x, shot.y)];
            if (shot.focusLevel)
                hasFocusData_ = true;
        }
    }
    // The elapsed time is used only when there is no match shot; a single shot gives a span of
    // zero.
    actualDuration_ = shotSpan(series_).value_or(elapsedTime);
}

int SessionStats::countOf(int score) const {
    // Looked up with find because operator[] would insert the missing score and cannot be used in
    // a const method.
    const auto it = scoreDistribution_.find(score);
    return it == scoreDistribution_.end() ? 0 : it->second;
}

int SessionStats::countAtHour(int hour) const {
    const auto it = clockDistribution_.find(hour);
    return it == clockDistribution_.end() ? 0 : it->second;
}

double SessionStats::sharePercent(int count) const {
    return percent::share(count, static_cast<std::int64_t>(matchShots_.size()));
}

double SessionStats::seriesTotalOf(const Series& s, bool useDecimalScoring) {
    return useDecimalScoring ? s.decimalTotalScore : static_cast<double>(s.totalScore);
}

double SessionStats::seriesTotal(const Series& s) const {
    return seriesTotalOf(s, useDecimalScoring_);
}

std::optional<double> SessionStats::bestSeriesTotal() const {
    std::optional<double> best;
    for (const Series& s : series_)
        best = best ? std::max(*best, seriesTotal(s)) : seriesTotal(s);
    return best;
}

std::optional<double> SessionStats::lowestSeriesTotal() const {
    // Starts empty instead of at 0, which would otherwise always win as the lowest total.
    std::optional<double> lowest;
    for (const Series& s : series_)
        lowest = lowest ? std::min(*lowest, seriesTotal(s)) : seriesTotal(s);
    return lowest;
}

double SessionStats::averageScore(double totalScore, double totalDecimalScore) const {
    if (matchShots_.empty())
        return 0.0;
    const double total = useDecimalScoring_ ? totalDecimalScore : totalScore;
    // Works on tenths: 201.0 over 20 shots is 2010 / 20 = 100.5 tenths, which rounds up to 10.1.
    return tenths::mean(tenths::of(total), static_cast<std::int64_t>(matchShots_.size()), 1);
}

int SessionStats::clockHour(double x, double y) {
    return ClockPositionAnalyzer::getClockPosition(x, y);
}

// Scans for both ends, so the result does not depend on the order of the shots.
std::optional<Duration> SessionStats::shotSpan(const std::vector<Series>& series) {
    std::optional<DateTime> earliest;
    std::optional<DateTime> latest;
    for (const Series& s : series) {
        for (const Shot& shot : s.shots) {
            if (!earliest || shot.timestamp < *earliest)
                earliest = shot.timestamp;
            if (!latest || shot.timestamp > *latest)
                latest = shot.timestamp;
        }
    }
    if (!earliest)
        return std::nullopt;
    // Both ends are set by the first shot, so latest holds a value whenever earliest does.
    return latest->difference(*earliest);
}

}  // namespace korvex
