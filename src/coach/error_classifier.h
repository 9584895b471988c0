#pragma once

#include <map>
#include <optional>
#include <vector>

#include "coach/coach_models.h"
#include "core/enums.h"
#include "core/models/shot.h"

namespace korvex::coach {

// A gap between two consecutive shots in whole seconds, with the position (in the caller's shot
// list) of the shot that ended it, so that a detector judges the shot the gap belongs to even
// after other gaps were filtered out.
struct ShotGap {
    double seconds = 0;
    int shotIndex = 0;
};

// The coach's single-session rules: the clock-face vocabulary, the clock reading, flyers, series
// patterns and the nine technique-error detectors. Static and pure. Shots whose position or
// score is not a finite number are left out of every rule.
class ErrorClassifier {
public:
    // Hour 1..12 of a point (12 up the face, 6 towards positive y).
    static int clockHour(double x, double y);
    // Count per hour 1..12 (every hour present); shots closer than 0.1 mm to the centre count
    // in no hour.
    static std::map<int, int> getClockDistribution(const std::vector<Shot>& shots);

    static ClockAnalysis analyzeClockDistribution(const std::vector<Shot>& shots,
                                                  bool isRightHanded);
    static std::vector<FlyerShot> detectFlyers(const std::vector<Shot>& shots);
    static std::optional<SeriesPatterns> analyzeSeriesPatterns(
        const std::optional<std::vector<double>>& blockIntervals,
        const std::vector<double>& seriesScores);

    // The technique errors, highest confidence first (equal confidences in detector order).
    // `intervals` are the caller's kept gaps, each naming the shot of `shots` that ended it.
    // `sampleBaselines`: the descriptions cite the sample baselines, not real shooters.
    static std::vector<TechniqueError> classify(EventType event, bool isRightHanded,
                                                const std::vector<double>& seriesScores,
                                                const std::vector<ShotGap>& intervals,
                                                const std::vector<Shot>& shots,
                                                double averageShotScore,
                                                bool sampleBaselines = false);

    // Whole seconds from a to b, truncated toward zero.
    static double wholeSecondGap(const Shot& a, const Shot& b);
    static bool isFinite(const Shot& shot);
    static std::vector<Shot> finiteShots(const std::vector<Shot>& shots);
    // Population standard deviation; 0 for fewer than two values.
    static double stdDev(const std::vector<double>& values);
};

}  // namespace korvex::coach
