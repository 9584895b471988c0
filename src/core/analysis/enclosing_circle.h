#pragma once

#include <cstdint>
#include <vector>

#include <QPointF>

namespace korvex {

// A circle in target millimetres.
struct MECResult {
    double centerX = 0.0;
    double centerY = 0.0;
    double radius = 0.0;
};

// The smallest circle round a set of points (Welzl's algorithm). The group size shown live is
// recomputed on every shot, so this must stay linear in the number of points and must never
// use the call stack in proportion to it: a long practice holds thousands of shots and the
// Windows main thread has a 1 MB stack.
namespace enclosing_circle {

// Slack of every containment test, in squared millimetres, so that points on the rim of a
// circle built from them count as inside despite rounding.
inline constexpr double kContainmentTolerance = 1e-10;

// A point lies in a circle when its squared distance from the centre is at most
// radius² + kContainmentTolerance.
bool contains(const MECResult& circle, const QPointF& point);

// The circle with A and B at the ends of a diameter.
MECResult circleFrom2(const QPointF& a, const QPointF& b);
// The circle through three points; for points on a line, the circle on the two farthest apart.
MECResult circleFrom3(const QPointF& a, const QPointF& b, const QPointF& c);
// The smallest circle through up to three boundary points (more than three are not allowed).
MECResult trivialCircle(const std::vector<QPointF>& boundary);

// Welzl's recursion over the first `count` points with the given boundary points, recast as a
// walk over the points in which only a new boundary point starts a nested walk: the nesting is
// at most three calls deep whatever the number of points, and the steps and their order are
// those of the textbook recursion.
MECResult welzl(const std::vector<QPointF>& points, const std::vector<QPointF>& boundary,
                std::size_t count);

// Puts the points in a pseudo-random order. Welzl's expected linear time needs an order that
// does not follow the input; a fixed seed keeps the result of the same shots the same on
// every redraw.
void shuffle(std::vector<QPointF>& points, std::uint64_t seed = 0x9E3779B97F4A7C15ULL);

// The smallest circle holding every point: (0, 0) radius 0 for none, the point itself for one.
// Points without a finite position are left out: no circle holds them, and one of them would
// turn every circle after it into NaN and every later containment test into a miss.
MECResult minimumEnclosingCircle(std::vector<QPointF> points);

}  // namespace enclosing_circle
}  // namespace korvex
