#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "coach/coach_models.h"

namespace korvex::coach {

// Everything the coach measured about one finished session, made once per analysis and never
// changed; the report templates and the coach's PDF pages read it. The baseline fields are
// absent when the baselines have nothing for the event and sex.
struct AnalysisContext {
    std::string playerName;
    std::string eventName;  // display name of the event
    bool isRightHanded = true;
    double score = 0;  // whole total; the decimal total on the air-rifle target
    double decimalScore = 0;
    double groupSize = 0;  // mm
    std::optional<double> avgInterval{};
    std::vector<double> seriesScores;
    std::optional<std::vector<double>> blockIntervals{};
    std::optional<ClockAnalysis> clockAnalysis{};
    std::optional<std::map<int, double>> clockBaseline{};
    std::optional<int> scorePercentile{};
    std::optional<int> groupPercentile{};
    std::optional<std::string> tier{};
    std::optional<std::string> nextTier{};
    std::optional<double> pointsToNextTier{};
    std::optional<double> expectedGroupSize{};
    std::vector<TechniqueError> techniqueErrors;
    std::vector<SessionPattern> patterns;
    double bestScore = 0;     // the shooter's best before this session, on the 60-shot scale
    double averageScore = 0;  // the shooter's average, on the 60-shot scale
    std::optional<std::map<int, double>> fatigueCurve{};
    std::optional<double> fatigueDrop{};
    std::optional<double> rhythmMedian{};
    std::vector<FlyerShot> flyers;
    std::optional<SeriesPatterns> seriesPatterns{};
    // The session's whole-ring total, whatever the target: what an expected score (whole rings)
    // is compared with.
    double wholeScore = 0;
    // The baselines are the shipped sample set: the texts credit no figure to real shooters.
    bool sampleBaselines = false;
    // The baselines hold 60-shot qualification totals, so a session of any other length is judged
    // (percentile, tier, next tier, expected group size) by its total per match shot times 60, to
    // a tenth: present only then, beside the session's own `score`, which every text still shows
    // as the session's result. `matchShots` is the count that scale was taken from.
    std::optional<double> scaledScore{};
    int matchShots = 0;
    // The decimal total on the 60-shot scale, present for a session of another length: what the
    // comparisons with the shooter's own history (`bestScore`, `averageScore`, both on that
    // scale) take in place of `decimalScore`.
    std::optional<double> scaledDecimal{};
};

}  // namespace korvex::coach
