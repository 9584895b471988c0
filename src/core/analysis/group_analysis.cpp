/*
 * Computes the figures of a shot group and the clock hour towards which a shot lies. GroupAnalysis
 * and GroupStatistics both reduce shots to points with pointsOf and share the same mean and
 * enclosing-circle code; the first works out one figure per call, the second computes its set in
 * the constructor and then only hands it out. The clock functions use the coordinates of every
 * shot and ignore the score.
 */
#include "core/analysis/group_analysis.h"

#include <algorithm>
#include <cmath>

namespace korvex {

namespace {

bool isScoring(const Shot& shot) {
    return shot.score >= 1;
}

// Keeps the order of the shots, but with misses left out an index into the result is no index into
// the shots.
std::vector<QPointF> pointsOf(const std::vector<Shot>& shots, bool scoringOnly) {
    std::vector<QPointF> points;
    points.reserve(shots.size());
    for (const Shot& shot : shots)
        if (!scoringOnly || isScoring(shot))
            points.emplace_back(shot.x, shot.y);
    return points;
}

QPointF meanOf(const std::vector<QPointF>& points) {
    // Without this the division below would be 0 / 0 and give NaN.
    if (points.empty())
        return {0.0, 0.0};
    double sumX = 0.0;
    double sumY = 0.0;
    for (const QPointF& p : points) {
        sumX += p.x();
        sumY += p.y();
    }
    const auto n = static_cast<double>(points.size());
    return {sumX / n, sumY / n};
}

double meanDistanceFrom(const std::vector<QPointF>& points, const QPointF& centre) {
    if (points.empty())
        return 0.0;
    double sum = 0.0;
    for (const QPointF& p : points) {
        const double dx = p.x() - centre.x();
        const double dy = p.y() - centre.y();
        sum += std::sqrt(dx * dx + dy * dy);
    }
    return sum / static_cast<double>(points.size());
}

}  // namespace

QPointF GroupAnalysis::calculateMPI(const std::vector<Shot>& shots) {
    return meanOf(pointsOf(shots, true));
}

MECResult GroupAnalysis::calculateMEC(const std::vector<Shot>& shots, bool filterByScore) {
    return enclosing_circle::minimumEnclosingCircle(pointsOf(shots, filterByScore));
}

double GroupAnalysis::calculateGroupSize(const std::vector<Shot>& shots, bool filterByScore) {
    // Counts the shots before filtering. Two shots of which one scores get past it and still yield
    // 0, since the circle round one point has radius 0.
    if (shots.size() < 2)
        return 0.0;
    return 2 * calculateMEC(shots, filterByScore).radius;
}

double GroupAnalysis::calculateMeanRadius(const std::vector<Shot>& shots) {
    const std::vector<QPointF> points = pointsOf(shots, true);
    return meanDistanceFrom(points, meanOf(points));
}

GroupDimensions GroupAnalysis::calculateGroupDimensions(const std::vector<Shot>& shots) {
    const std::vector<QPointF> points = pointsOf(shots, true);
    if (points.empty())
        return {};
    // Starts from the first point, not from 0, which would pull the target centre into the box: x
    // values 10 and 14 give a width of 4, not 14.
    double minX = points[0].x(), maxX = points[0].x();
    double minY = points[0].y(), maxY = points[0].y();
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return {maxX - minX, maxY - minY};
}

GroupStatistics::GroupStatistics(std::vector<Shot> shots) : shots_(std::move(shots)) {
    // Reads the member, because the parameter has been moved from by now.
    const std::vector<QPointF> points = pointsOf(shots_, true);
    if (points.empty())
        return;
    const QPointF mean = meanOf(points);
    meanX_ = mean.x();
    meanY_ = mean.y();
    meanRadius_ = meanDistanceFrom(points, mean);
    const MECResult circle = enclosing_circle::minimumEnclosingCircle(points);
    mecCenterX_ = circle.centerX;
    mecCenterY_ = circle.centerY;
    mecRadius_ = circle.radius;
    groupSize_ = 2 * mecRadius_;
}

int ClockPositionAnalyzer::getClockPosition(double x, double y) {
    // Up on the target is negative y, so the angle is taken with y turned to count up as
    // positive; the clock then runs clockwise from straight up.
    const double angle = std::atan2(-y, x) * 57.29577951308232;
    // fmod keeps the sign of its first operand, so the upper left quadrant comes out negative and
    // needs the full turn added: an angle of 150 gives -60, then 300, which is hour 10.
    double theta = std::fmod(90.0 - angle, 360.0);
    if (theta < 0)
        theta += 360.0;
    // A NaN coordinate reaches this point as NaN, and converting that to int would be undefined.
    if (!std::isfinite(theta))
        return 12;
    // Each hour spans 30 degrees centred on itself, so 3 covers about 75 to 105. From 345 up the
    // rounding gives 12, which the remainder turns into 0 and the return back into 12.
    const int hour = static_cast<int>(std::round(theta / 30.0)) % 12;
    return hour == 0 ? 12 : hour;
}

std::map<int, int> ClockPositionAnalyzer::analyzeClockPositions(const std::vector<Shot>& shots) {
    std::map<int, int> histogram;
    // Seeds all twelve hours so that those without a shot appear with 0.
    for (int hour = 1; hour <= 12; ++hour)
        histogram[hour] = 0;
    for (const Shot& shot : shots)
        ++histogram[getClockPosition(shot.x, shot.y)];
    return histogram;
}

}  // namespace korvex
