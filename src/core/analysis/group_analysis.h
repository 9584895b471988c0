#pragma once

#include <map>
#include <vector>

#include <QPointF>

#include "core/analysis/enclosing_circle.h"
#include "core/models/shot.h"

// Measures of a group of shots in target millimetres (x right, y down from the centre). The
// scoring shots are those whose whole score is at least 1; a miss scores 0 and keeps its place.
namespace korvex {

// Width and height of the box round the scoring shots.
struct GroupDimensions {
    double width = 0.0;
    double height = 0.0;
};

class GroupAnalysis {
public:
    // Mean point of impact of the scoring shots; (0, 0) when there is none.
    static QPointF calculateMPI(const std::vector<Shot>& shots);
    // Smallest circle round the shots (only the scoring ones when filterByScore).
    static MECResult calculateMEC(const std::vector<Shot>& shots, bool filterByScore = true);
    // Diameter of that circle; 0 when the list holds fewer than two shots before filtering.
    static double calculateGroupSize(const std::vector<Shot>& shots, bool filterByScore = true);
    // Mean distance of the scoring shots from their mean point of impact.
    static double calculateMeanRadius(const std::vector<Shot>& shots);
    static GroupDimensions calculateGroupDimensions(const std::vector<Shot>& shots);
};

// Everything a group drawing needs, computed once when made. All figures stay 0 when no shot
// scores.
class GroupStatistics {
public:
    explicit GroupStatistics(std::vector<Shot> shots);

    const std::vector<Shot>& shots() const { return shots_; }
    double meanX() const { return meanX_; }
    double meanY() const { return meanY_; }
    double meanRadius() const { return meanRadius_; }
    double groupSize() const { return groupSize_; }
    double mecCenterX() const { return mecCenterX_; }
    double mecCenterY() const { return mecCenterY_; }
    double mecRadius() const { return mecRadius_; }

private:
    std::vector<Shot> shots_;
    double meanX_ = 0.0;
    double meanY_ = 0.0;
    double meanRadius_ = 0.0;
    double groupSize_ = 0.0;
    double mecCenterX_ = 0.0;
    double mecCenterY_ = 0.0;
    double mecRadius_ = 0.0;
};

class ClockPositionAnalyzer {
public:
    // The hour 1..12 towards which the point lies from the centre: up 12, right 3, down 6,
    // left 9 (y grows downwards). A point without a finite position counts as 12.
    static int getClockPosition(double x, double y);
    // Count per hour 1..12 (every hour present), misses included.
    static std::map<int, int> analyzeClockPositions(const std::vector<Shot>& shots);
};

}  // namespace korvex
