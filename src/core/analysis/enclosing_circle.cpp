/*
 * Finds the smallest circle round a set of points. minimumEnclosingCircle filters and shuffles the
 * points, then welzl walks over them and rebuilds the circle whenever a point falls outside,
 * starting from what trivialCircle makes of the boundary points found so far. The inside tests all
 * go through contains, so they share one slack. No state outlives a call, so the same points in
 * the same order give the same circle.
 */
#include "core/analysis/enclosing_circle.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace korvex::enclosing_circle {

namespace {

double distance(const QPointF& a, const QPointF& b) {
    return std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()));
}

// splitmix64: small, fast and the same on every platform, unlike std::shuffle's distributions.
std::uint64_t nextRandom(std::uint64_t& state) {
    // The sum is written back through the reference, which is what makes successive calls differ.
    // Unsigned arithmetic wraps on overflow, and the mixing relies on that.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

bool contains(const MECResult& circle, const QPointF& point) {
    const double dx = point.x() - circle.centerX;
    const double dy = point.y() - circle.centerY;
    return dx * dx + dy * dy <= circle.radius * circle.radius + kContainmentTolerance;
}

MECResult circleFrom2(const QPointF& a, const QPointF& b) {
    return {(a.x() + b.x()) / 2, (a.y() + b.y()) / 2, distance(a, b) / 2};
}

MECResult circleFrom3(const QPointF& a, const QPointF& b, const QPointF& c) {
    // Four times the signed area of the triangle, so it is near 0 for points on a line or
    // coinciding, where the divisions below would blow up. For (0,0), (2,0), (0,2) it is 8 and the
    // centre comes out as (1,1).
    const double d =
        2 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    if (std::abs(d) < 1e-10) {
        const double ab = distance(a, b);
        const double ac = distance(a, c);
        const double bc = distance(b, c);
        if (ab >= ac && ab >= bc)
            return circleFrom2(a, b);
        if (ac >= ab && ac >= bc)
            return circleFrom2(a, c);
        return circleFrom2(b, c);
    }
    const double sa = a.x() * a.x() + a.y() * a.y();
    const double sb = b.x() * b.x() + b.y() * b.y();
    const double sc = c.x() * c.x() + c.y() * c.y();
    const double cx = (sa * (b.y() - c.y()) + sb * (c.y() - a.y()) + sc * (a.y() - b.y())) / d;
    const double cy = (sa * (c.x() - b.x()) + sb * (a.x() - c.x()) + sc * (b.x() - a.x())) / d;
    return {cx, cy, distance(a, QPointF(cx, cy))};
}

MECResult trivialCircle(const std::vector<QPointF>& boundary) {
    switch (boundary.size()) {
        case 0:
            return {};
        case 1:
            return {boundary[0].x(), boundary[0].y(), 0.0};
        case 2:
            return circleFrom2(boundary[0], boundary[1]);
        case 3: {
            const QPointF& a = boundary[0];
            const QPointF& b = boundary[1];
            const QPointF& c = boundary[2];
            // When the circle on two of the points already holds the third, it is smaller than the
            // one through all three. For (0,0), (4,0), (1,1) the first pair gives radius 2, the
            // circle through all three about 2.24. Only if no pair suffices are three points
            // needed.
            if (MECResult circle = circleFrom2(a, b); contains(circle, c))
                return circle;
            if (MECResult circle = circleFrom2(a, c); contains(circle, b))
                return circle;
            if (MECResult circle = circleFrom2(b, c); contains(circle, a))
                return circle;
            return circleFrom3(a, b, c);
        }
        default:
            throw std::invalid_argument("A circle has at most three boundary points");
    }
}

MECResult welzl(const std::vector<QPointF>& points, const std::vector<QPointF>& boundary,
                std::size_t count) {
    // The recursive form peels off the last point, solves the rest and, when the point falls
    // outside, solves the rest again with the point on the boundary. Unrolled, that is a walk
    // over the points in order; only a new boundary point starts a nested walk, so the nesting
    // is at most three deep whatever the number of points.
    if (boundary.size() >= 3)
        return trivialCircle(boundary);
    MECResult circle = trivialCircle(boundary);
    std::vector<QPointF> withPoint;
    for (std::size_t m = 0; m < count && m < points.size(); ++m) {
        if (contains(circle, points[m]))
            continue;
        // Copied because the caller's boundary must stay as it is for the later points of this
        // walk.
        withPoint = boundary;
        withPoint.push_back(points[m]);
        // Only the m points before this one are walked again: the new circle must still hold them,
        // while later points are tested when this loop reaches them.
        circle = welzl(points, withPoint, m);
    }
    return circle;
}

void shuffle(std::vector<QPointF>& points, std::uint64_t seed) {
    std::uint64_t state = seed;
    // Fisher-Yates from the back: j falls in 0 to i - 1, so a point may stay where it is. Lists of
    // none or one are left alone.
    for (std::size_t i = points.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(nextRandom(state) % i);
        std::swap(points[i - 1], points[j]);
    }
}

MECResult minimumEnclosingCircle(std::vector<QPointF> points) {
    // Has to come before the size checks, since it may leave no point or just one. The list is a
    // copy, so the caller's points keep their order.
    std::erase_if(points,
                  [](const QPointF& p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); });
    if (points.empty())
        return {};
    if (points.size() == 1)
        return {points[0].x(), points[0].y(), 0.0};
    shuffle(points);
    return welzl(points, {}, points.size());
}

}  // namespace korvex::enclosing_circle
