/*
 * Turns a group of shots into the zoom at which it fills the view. The farthest coordinate from
 * the centre is set against the event's visible radius at zoom 1, and the ratio, less a margin, is
 * held between 1 and the caller's maximum. Shots are first reduced to points, so both entry points
 * share one rule.
 */
#include "faces/target_auto_zoom.h"

#include <algorithm>
#include <cmath>

#include <QDebug>

#include "core/format.h"

namespace korvex {

double TargetAutoZoom::visibleRadius(EventType event) {
    switch (event) {
        case EventType::airPistol10m:
            return 81.6;
        case EventType::airRifle10m:
            return 24.0;
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
        case EventType::freePistol50m:
            return 330.0;
        case EventType::rapidFire25m:
            return 1000.0 / 3.0;
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return 250.0 / 3.0;
    }
    return 330.0;
}

double TargetAutoZoom::calculate(const std::vector<Shot>& shots, EventType event, double maxZoom) {
    if (shots.empty())
        return 1.0;
    std::vector<std::pair<double, double>> points;
    points.reserve(shots.size());
    for (const Shot& s : shots)
        points.emplace_back(s.x, s.y);
    return calculateFromCoords(points, event, maxZoom);
}

double TargetAutoZoom::calculateFromCoords(const std::vector<std::pair<double, double>>& points,
                                           EventType event, double maxZoom) {
    if (points.empty())
        return 1.0;
    // The larger of |x| and |y| counts, not the distance from the centre: a shot at (30, 40) gives
    // 40.
    double d = 0.0;
    for (const auto& [x, y] : points)
        d = std::max(d, std::max(std::abs(x), std::abs(y)));
    // Also keeps the division below away from zero.
    if (d < 0.1)
        return maxZoom;
    // The 1.3 is the margin: with the air pistol's 81.6 mm, d = 40 gives 81.6 / 52 = 1.57, while d
    // = 10 gives 6.28, cut to 4 by the default maximum.
    const double r = visibleRadius(event);
    // max() first: a maxZoom below 1 must not make clamp's bounds cross.
    const double zoom = std::max(1.0, std::min(r / (1.3 * d), maxZoom));
    qDebug().noquote() << QStringLiteral(
                              "AutoZoom: %1 shots, maxDist=%2mm, visibleR=%3mm, zoom=%4x")
                              .arg(points.size())
                              .arg(QString::fromStdString(format::fixed(d, 1)),
                                   QString::fromStdString(format::fixed(r, 1)),
                                   QString::fromStdString(format::fixed(zoom, 1)));
    return zoom;
}

}  // namespace korvex
