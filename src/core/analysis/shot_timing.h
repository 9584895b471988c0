#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/models/shot.h"

// Timing between consecutive shots. Shots are taken in list order and never sorted: a gap is a
// shot's timestamp minus that of the shot before it in the list.
namespace korvex {

struct SeriesTimingStats {
    Duration fastestInterval{0};  // shortest gap, full precision
    Duration slowestInterval{0};  // longest gap, full precision
    Duration averageInterval{0};  // getAverageShotInterval, 0 when there is none
    int quickShots = 0;
    int slowShots = 0;
    int normalShots = 0;
};

class ShotTimingAnalyzer {
public:
    // Colours of a shot's timing mark, as 0xAARRGGBB.
    static constexpr std::uint32_t kQuickShotColor = 0xFFF57C00;   // orange
    static constexpr std::uint32_t kSlowShotColor = 0xFF374151;    // slate
    static constexpr std::uint32_t kNormalShotColor = 0xFF616161;  // grey

    // Mean gap in whole seconds: every gap cut to whole seconds, their sum divided by the number
    // of gaps with the remainder dropped. None for fewer than two shots.
    static std::optional<Duration> getAverageShotInterval(const std::vector<Shot>& shots);
    // Quick: the gap to the shot before is shorter than half the average; slow: longer than one
    // and a half times it. Without an average a shot is neither.
    static bool isQuickShot(const Shot& shot, const Shot& previous,
                            std::optional<Duration> averageInterval);
    static bool isSlowShot(const Shot& shot, const Shot& previous,
                           std::optional<Duration> averageInterval);
    static SeriesTimingStats getSeriesTimingStats(const std::vector<Shot>& shots);
    // 0..100, 100 for a perfectly even rhythm (and for fewer than three shots).
    static double getTimingConsistencyScore(const std::vector<Shot>& shots);
    static std::uint32_t getTimingColor(const Shot& shot, const Shot& previous,
                                        std::optional<Duration> averageInterval);
    // "0m 45s", "12m 05s", "1h 02m 03s"; fractions of a second dropped; a negative duration
    // gets a leading "-".
    static std::string formatDuration(Duration duration);
};

}  // namespace korvex
