#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the coach finds in one session and across sessions: technique errors, the clock-face
// reading, flyers, series patterns and cross-session patterns. Plain values, no behaviour
// beyond the texts they carry.
namespace korvex::coach {

enum class ErrorSeverity { mild, moderate, severe };
const char* severityName(ErrorSeverity severity);

// Evidence figures in the order the detector gives them, most already written as text.
using Evidence = std::vector<std::pair<std::string, std::string>>;

struct TechniqueError {
    std::string title;
    std::string description;
    std::string recommendation;
    ErrorSeverity severity = ErrorSeverity::mild;
    double confidence = 0;  // 0..1, the sort key
    Evidence evidence;

    // The value under key, if any.
    const std::string* evidenceValue(const std::string& key) const;
};

// The three-hour sectors the detectors name by the shooter's hand.
struct HandednessZones {
    // Right-handed 8, 9, 10; left-handed 5, 6, 7 (the same hours as the anticipation zone).
    static std::vector<int> triggerPullZone(bool isRightHanded);
    static std::vector<int> anticipationZone() { return {5, 6, 7}; }
    // "8-10 o'clock" for three hours, else "8 o'clock, 9 o'clock, ...".
    static std::string zoneLabel(const std::vector<int>& hours);
};

struct ClockAnalysis {
    std::vector<int> dominantZone;  // three consecutive hours, clockwise
    double dominantZoneShare = 0;
    double triggerZoneShare = 0;
    double lowZoneShare = 0;
    double highZoneShare = 0;
    double uniformity = 100;  // 0..100
    bool isRightHanded = true;
    // The counts the shares are made of: the texts take their percentages from these, rounded
    // once (a share times 100 in doubles lands beside an exact half).
    int scoredShots = 0;
    int dominantZoneCount = 0;
    int triggerZoneCount = 0;
    int lowZoneCount = 0;
    int highZoneCount = 0;
    // The sum over the twelve hours of |12 x count - scoredShots|: the uniformity is
    // 1 - this / (24 x scoredShots), in whole numbers.
    long long hourDeviation12 = 0;

    std::string interpretation() const;
    // A zone's count in whole percent of the scored shots (of 1 without any).
    long long zonePercent(int count) const;
    // The uniformity in whole percent; 100 without a scored shot.
    long long uniformityPercent() const;
};

struct FlyerShot {
    int shotNumber = 0;  // 1-based position in the session's shots
    int seriesNumber = 0;
    double decimalScore = 0;
    std::optional<int> clockHour{};
    std::optional<double> recoveryAverage{};
    bool isLastInMatch = false;
    bool isLastInSeries = false;
};

struct SeriesPatterns {
    int worstSeries = 0;  // 1-based
    double worstScore = 0;
    double bestScore = 0;
    bool worstIsLast = false;
    bool hasCollapse = false;
    double collapseDrop = 0;
    bool rushedFinish = false;
    bool progressiveDecline = false;
};

struct SessionPattern {
    std::string description;
    double confidence = 0;
    bool isPositive = false;
};

}  // namespace korvex::coach
