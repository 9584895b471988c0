/*
 * Derives a shooting rhythm from the gaps between neighbouring shots in the list.
 * getAverageShotInterval supplies the yardstick: the series statistics and the consistency score
 * fetch it themselves, while the quick, slow and colour functions take it from the caller, who
 * should pass the average of the list the shots come from. Durations count microseconds; the
 * average is cut to whole seconds, the fastest and slowest gaps are not. Nothing is stored between
 * calls.
 */
#include "core/analysis/shot_timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace korvex {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kMicrosPerSecond = 1000000;

// The later shot comes first; swapping the arguments flips the sign. A timestamp earlier than the
// one before it gives a negative gap.
Duration gapBetween(const Shot& shot, const Shot& previous) {
    return shot.timestamp.difference(previous.timestamp);
}

}  // namespace

std::optional<Duration> ShotTimingAnalyzer::getAverageShotInterval(const std::vector<Shot>& shots) {
    if (shots.size() < 2)
        return std::nullopt;
    std::int64_t sumSeconds = 0;
    // Each gap is cut before it is added, so the result can lie below the true mean: 10.9 s and
    // 11.9 s count as 10 + 11 = 21, and 21 / 2 gives 10 s.
    for (std::size_t i = 1; i < shots.size(); ++i)
        sumSeconds += gapBetween(shots[i], shots[i - 1]).count() / kMicrosPerSecond;
    const auto gaps = static_cast<std::int64_t>(shots.size() - 1);
    return Duration((sumSeconds / gaps) * kMicrosPerSecond);
}

bool ShotTimingAnalyzer::isQuickShot(const Shot& shot, const Shot& previous,
                                     std::optional<Duration> averageInterval) {
    if (!averageInterval)
        return false;
    // gap < 0.5 × average, in whole microseconds without rounding
    return 2 * gapBetween(shot, previous).count() < averageInterval->count();
}

// Both limits are exclusive: with an average of 10 s, gaps from 5 s to 15 s inclusive are neither
// quick nor slow. With an average of 0, a positive gap is slow.
bool ShotTimingAnalyzer::isSlowShot(const Shot& shot, const Shot& previous,
                                    std::optional<Duration> averageInterval) {
    if (!averageInterval)
        return false;
    // gap > 1.5 × average
    return 2 * gapBetween(shot, previous).count() > 3 * averageInterval->count();
}

SeriesTimingStats ShotTimingAnalyzer::getSeriesTimingStats(const std::vector<Shot>& shots) {
    SeriesTimingStats stats;
    if (shots.size() < 2)
        return stats;
    const std::optional<Duration> average = getAverageShotInterval(shots);
    stats.averageInterval = average.value_or(Duration(0));
    // Starts from a real gap, as the initial 0 would otherwise remain the fastest interval.
    stats.fastestInterval = stats.slowestInterval = gapBetween(shots[1], shots[0]);
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const Duration gap = gapBetween(shots[i], shots[i - 1]);
        stats.fastestInterval = std::min(stats.fastestInterval, gap);
        stats.slowestInterval = std::max(stats.slowestInterval, gap);
        // The else chain counts each gap once, so the three counts add up to one less than the
        // number of shots; the first shot has no gap and is not counted.
        if (isQuickShot(shots[i], shots[i - 1], average))
            ++stats.quickShots;
        else if (isSlowShot(shots[i], shots[i - 1], average))
            ++stats.slowShots;
        else
            ++stats.normalShots;
    }
    return stats;
}

double ShotTimingAnalyzer::getTimingConsistencyScore(const std::vector<Shot>& shots) {
    const std::optional<Duration> average = getAverageShotInterval(shots);
    // Fewer than three shots have at most one gap, which leaves no other to compare it with.
    if (shots.size() < 3 || !average)
        return 100.0;
    std::vector<std::int64_t> gapsMs;
    gapsMs.reserve(shots.size() - 1);
    std::int64_t sumMs = 0;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        // Kept in milliseconds, so differences below a second still count towards the deviation.
        gapsMs.push_back(gapBetween(shots[i], shots[i - 1]).count() / kMicrosPerMilli);
        sumMs += gapsMs.back();
    }
    double reference = static_cast<double>(average->count() / kMicrosPerMilli);
    // A whole-second average of 0 (a burst of sub-second gaps) gives no scale to measure
    // against; the exact mean gap does. With no positive mean either, nothing can be judged.
    if (reference <= 0)
        reference = static_cast<double>(sumMs) / static_cast<double>(gapsMs.size());
    if (reference <= 0)
        return 100.0;
    double deviation = 0.0;
    for (std::int64_t gap : gapsMs)
        deviation += std::abs(static_cast<double>(gap) - reference) / reference;
    const double mean = deviation / static_cast<double>(gapsMs.size());
    // The mean relative deviation is halved, so 200 % or more scores 0. Gaps of 8 s and 12 s
    // around a reference of 10 s deviate by 0.2 each and score 90.
    return std::clamp(100.0 * (1.0 - mean / 2.0), 0.0, 100.0);
}

std::uint32_t ShotTimingAnalyzer::getTimingColor(const Shot& shot, const Shot& previous,
                                                 std::optional<Duration> averageInterval) {
    // Quick is tested before slow, the same order as in the series statistics. Without an average
    // both tests fail and the normal colour is returned.
    if (isQuickShot(shot, previous, averageInterval))
        return kQuickShotColor;
    if (isSlowShot(shot, previous, averageInterval))
        return kSlowShotColor;
    return kNormalShotColor;
}

std::string ShotTimingAnalyzer::formatDuration(Duration duration) {
    // Division drops the fraction towards zero, so half a second below zero becomes 0 and gets no
    // minus sign.
    std::int64_t totalSeconds = duration.count() / kMicrosPerSecond;
    const bool negative = totalSeconds < 0;
    if (negative)
        totalSeconds = -totalSeconds;
    // The sign is already off, so the remainders cannot be negative. 3723 s splits into 1 h, 62 %
    // 60 = 2 min and 3 s, printed as "1h 02m 03s".
    const std::int64_t hours = totalSeconds / 3600;
    const auto minutes = static_cast<int>(totalSeconds / 60 % 60);
    const auto seconds = static_cast<int>(totalSeconds % 60);
    char text[48];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%s%lldh %02dm %02ds", negative ? "-" : "",
                      static_cast<long long>(hours), minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%s%dm %02ds", negative ? "-" : "", minutes, seconds);
    return text;
}

}  // namespace korvex
