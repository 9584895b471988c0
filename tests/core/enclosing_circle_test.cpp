/*
 * Checks the smallest-circle routines in three ways: against sets whose circle can be worked out
 * by hand, against two slower reference solvers defined here, and on large sets in a thread with a
 * small stack. The recursive reference is compared with welzl for exactly equal doubles, while the
 * brute-force one is compared with minimumEnclosingCircle by radius, within a tolerance. Random
 * sets come from engines with fixed seeds, so a round number printed by a failure points to a
 * repeatable input.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/analysis/enclosing_circle.h"

using namespace korvex;
using namespace korvex::enclosing_circle;

namespace {

// The textbook recursion, one call per point: the reference the loop form must match step for
// step (and the form that would overflow a small stack).
MECResult recursiveWelzl(const std::vector<QPointF>& p, std::vector<QPointF> r, std::size_t n) {
    // r holds the points that must lie on the rim. Stopping at three keeps trivialCircle within
    // its limit, as it throws on four.
    if (n == 0 || r.size() == 3)
        return trivialCircle(r);
    const QPointF point = p[n - 1];
    // r is passed by value, so what the inner calls push stays in their own copies and this call
    // still has its own rim points afterwards.
    MECResult d = recursiveWelzl(p, r, n - 1);
    if (contains(d, point))
        return d;
    // A point outside the smallest circle of the others must lie on the rim of the larger one, so
    // the same n - 1 points are solved again with it fixed there.
    r.push_back(point);
    return recursiveWelzl(p, r, n - 1);
}

// Smallest of all circles on two or three of the points that hold every point.
MECResult bruteForce(const std::vector<QPointF>& pts) {
    // The infinite radius lets the first circle that fits replace it. With fewer than two points
    // the loops try nothing and it is returned as it stands, so callers need at least two points.
    MECResult best{0, 0, std::numeric_limits<double>::infinity()};
    auto consider = [&](const MECResult& c) {
        for (const QPointF& p : pts) {
            const double dx = p.x() - c.centerX, dy = p.y() - c.centerY;
            // The slack is on squared distances. Without it, rounding could put a point that
            // defines the circle just outside it and reject the right answer.
            if (dx * dx + dy * dy > c.radius * c.radius + 1e-7)
                return;
        }
        if (c.radius < best.radius)
            best = c;
    };
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j) {
            consider(circleFrom2(pts[i], pts[j]));
            for (std::size_t k = j + 1; k < pts.size(); ++k)
                consider(circleFrom3(pts[i], pts[j], pts[k]));
        }
    return best;
}

// ASSERT_LE needs a function returning void, and on failure it leaves this helper at the first
// point outside; the calling test carries on.
void expectHoldsAll(const MECResult& c, const std::vector<QPointF>& pts) {
    for (const QPointF& p : pts)
        ASSERT_LE(std::hypot(p.x() - c.centerX, p.y() - c.centerY), c.radius + 1e-9)
            << p.x() << "," << p.y();
}

std::vector<QPointF> randomPoints(std::mt19937& rng, std::size_t n, double spread) {
    std::normal_distribution<double> d(0.0, spread);
    std::vector<QPointF> pts;
    // The two draws are function arguments, so which becomes x is up to the compiler. The tests
    // hold for either order, since they compare results on one and the same set.
    for (std::size_t i = 0; i < n; ++i)
        pts.emplace_back(d(rng), d(rng));
    return pts;
}

struct KnownCase {
    const char* name;
    std::vector<QPointF> points;
    MECResult expected;
};

}  // namespace

TEST(EnclosingCircleTest, KnownSets) {
    // Expected values are centre x, centre y and radius. For the unordered line the ends are (5,
    // 5) and (-1, -1): the midpoint is (2, 2) and half the length is 3√2, or √18. Sets with no
    // finite point give a zero circle at the origin.
    const KnownCase cases[] = {
        {"empty", {}, {0, 0, 0}},
        {"one point", {{4, -7}}, {4, -7, 0}},
        {"two points", {{0, 0}, {6, 8}}, {3, 4, 5}},
        {"collinear", {{0, 0}, {1, 0}, {5, 0}}, {2.5, 0, 2.5}},
        {"collinear unordered", {{5, 5}, {-1, -1}, {2, 2}, {0, 0}}, {2, 2, std::sqrt(18.0)}},
        {"duplicates of one", {{2, 3}, {2, 3}, {2, 3}, {2, 3}}, {2, 3, 0}},
        {"duplicates of two", {{0, 0}, {0, 4}, {0, 0}, {0, 4}, {0, 4}}, {0, 2, 2}},
        {"right triangle", {{0, 0}, {4, 0}, {0, 3}}, {2, 1.5, 2.5}},
        {"obtuse triangle: the long side", {{-5, 0}, {5, 0}, {0, 1}}, {0, 0, 5}},
        {"equilateral",
         {{0, 0}, {2, 0}, {1, std::sqrt(3.0)}},
         {1, 1 / std::sqrt(3.0), 2 / std::sqrt(3.0)}},
        {"square with centre",
         {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 0}},
         {0, 0, std::sqrt(2.0)}},
        {"not finite left out", {{0, 0}, {NAN, 1}, {6, 8}, {INFINITY, 0}}, {3, 4, 5}},
        {"only not finite", {{NAN, NAN}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const MECResult r = minimumEnclosingCircle(c.points);
        EXPECT_NEAR(r.centerX, c.expected.centerX, 1e-9) << c.name;
        EXPECT_NEAR(r.centerY, c.expected.centerY, 1e-9) << c.name;
        EXPECT_NEAR(r.radius, c.expected.radius, 1e-9) << c.name;
    }
}

TEST(EnclosingCircleTest, CircleFromThreeOnALineTakesTheFarthestPair) {
    // Three points on a line have no circumcircle. The same three points are given in different
    // orders so that the farthest pair falls on each pair of arguments in turn.
    struct Case {
        QPointF a, b, c;
        MECResult expected;
    } cases[] = {
        {{0, 0}, {5, 0}, {1, 0}, {2.5, 0, 2.5}},  // A and B farthest
        {{0, 0}, {1, 0}, {5, 0}, {2.5, 0, 2.5}},  // A and C
        {{1, 0}, {0, 0}, {5, 0}, {2.5, 0, 2.5}},  // B and C
        {{3, 3}, {3, 3}, {3, 3}, {3, 3, 0}},      // all one point
    };
    for (const auto& c : cases) {
        const MECResult r = circleFrom3(c.a, c.b, c.c);
        EXPECT_DOUBLE_EQ(r.centerX, c.expected.centerX);
        EXPECT_DOUBLE_EQ(r.centerY, c.expected.centerY);
        EXPECT_DOUBLE_EQ(r.radius, c.expected.radius);
    }
}

TEST(EnclosingCircleTest, TrivialCircleTriesThePairsFirst) {
    // C lies inside the circle on A and B: no circumcircle.
    const MECResult r = trivialCircle({{-5, 0}, {5, 0}, {0, 1}});
    // The circumcircle of these points has its centre at (0, -12) and radius 13, so taking it
    // first would give a far larger circle than the 5 expected.
    EXPECT_DOUBLE_EQ(r.centerX, 0);
    EXPECT_DOUBLE_EQ(r.centerY, 0);
    EXPECT_DOUBLE_EQ(r.radius, 5);
    EXPECT_THROW(trivialCircle({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), std::invalid_argument);
}

TEST(EnclosingCircleTest, ContainmentAllowsTheTolerance) {
    const MECResult c{0, 0, 1};
    EXPECT_TRUE(contains(c, {1, 0}));
    // The tolerance applies to squared distance: this point squares to 1 + 0.5e-10 and is
    // accepted, the next to 1 + 2e-10 and is not.
    EXPECT_TRUE(contains(c, {std::sqrt(1 + 0.5e-10), 0}));
    EXPECT_FALSE(contains(c, {std::sqrt(1 + 2e-10), 0}));
}

TEST(EnclosingCircleTest, LoopFormTakesTheSameStepsAsTheRecursion) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<QPointF> pts = randomPoints(rng, 1 + round % 40, 1 + round % 9);
        if (round % 5 == 0)
            pts.insert(pts.end(), pts.begin(), pts.begin() + pts.size() / 2);
        if (round % 7 == 0)  // points on a grid hit the collinear and on-the-rim paths
            for (auto& p : pts)
                p = QPointF(std::round(p.x()), std::round(p.y()));
        // welzl gets the points in the order given to the recursion, so both walk the same
        // sequence.
        const MECResult loop = welzl(pts, {}, pts.size());
        const MECResult rec = recursiveWelzl(pts, {}, pts.size());
        // Exact equality is meant: the same steps on the same inputs give the same doubles, while
        // a different choice of rim points could change the last bits.
        ASSERT_EQ(loop.centerX, rec.centerX) << round;
        ASSERT_EQ(loop.centerY, rec.centerY) << round;
        ASSERT_EQ(loop.radius, rec.radius) << round;
    }
}

TEST(EnclosingCircleTest, MatchesBruteForceOnRandomSets) {
    std::mt19937 rng(42);
    for (int round = 0; round < 150; ++round) {
        // Sizes run from 2 to 26. The upper end matters for time: 26 points already make 325 pairs
        // and 2600 triples, each checked against the points.
        std::vector<QPointF> pts = randomPoints(rng, 2 + round % 25, 5.0);
        if (round % 3 == 0)
            for (auto& p : pts)
                p = QPointF(std::round(p.x()), std::round(p.y()));
        const MECResult got = minimumEnclosingCircle(pts);
        const MECResult want = bruteForce(pts);
        // The radius shows the circle is not too large, and expectHoldsAll shows it is not too
        // small. The margin is wider than elsewhere because bruteForce accepts circles with a
        // little slack.
        EXPECT_NEAR(got.radius, want.radius, 1e-7) << round;
        expectHoldsAll(got, pts);
    }
}

TEST(EnclosingCircleTest, SameShotsGiveTheSameCircleEveryTime) {
    std::mt19937 rng(3);
    const std::vector<QPointF> pts = randomPoints(rng, 500, 10);
    const MECResult first = minimumEnclosingCircle(pts);
    for (int i = 0; i < 3; ++i) {
        const MECResult again = minimumEnclosingCircle(pts);
        // Exact comparison: if an ordering drawn at random differed between calls, the last bits
        // could differ too.
        EXPECT_EQ(again.centerX, first.centerX);
        EXPECT_EQ(again.centerY, first.centerY);
        EXPECT_EQ(again.radius, first.radius);
    }
}

TEST(EnclosingCircleTest, HundredThousandPointsOnASmallStack) {
    // Inside a circle of radius 50 round (3, -2), with four points on its rim; given in an
    // order (sorted by angle) that is worst for an unshuffled incremental walk.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<QPointF> pts;
    const std::size_t n = 100000;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / n;
        // The square root spreads the points evenly over the disc instead of crowding the centre.
        // Stopping at 49.9 leaves the four rim points alone to decide the circle.
        const double r = 49.9 * std::sqrt(unit(rng));
        pts.emplace_back(3 + r * std::cos(a), -2 + r * std::sin(a));
    }
    pts.insert(pts.begin() + 123, QPointF(53, -2));
    pts.insert(pts.begin() + 40000, QPointF(-47, -2));
    pts.insert(pts.begin() + 70000, QPointF(3, 48));
    pts.push_back(QPointF(3, -52));
    // Collinear and duplicate sets of the same size.
    std::vector<QPointF> line;
    // x runs through 0 to 999 a hundred times, so the centre and the radius are both 499.5.
    for (std::size_t i = 0; i < n; ++i)
        line.emplace_back(static_cast<double>(i % 1000), 2.0);
    const std::vector<QPointF> same(n, QPointF(1.5, -1.5));

    MECResult disc, onLine, duplicates;
    // 256 KB would not hold 100,000 nested calls of the recursive form.
    QThread* worker = QThread::create([&] {
        disc = minimumEnclosingCircle(pts);
        onLine = minimumEnclosingCircle(line);
        duplicates = minimumEnclosingCircle(same);
    });
    // The stack size has to be set before start; it has no effect on a thread already running.
    worker->setStackSize(256 * 1024);
    worker->start();
    // The lambda writes the three results through references, so they may be read only once wait
    // has reported the thread finished.
    ASSERT_TRUE(worker->wait(60000));
    delete worker;

    EXPECT_NEAR(disc.centerX, 3, 1e-9);
    EXPECT_NEAR(disc.centerY, -2, 1e-9);
    EXPECT_NEAR(disc.radius, 50, 1e-9);
    expectHoldsAll(disc, pts);
    EXPECT_NEAR(onLine.centerX, 499.5, 1e-9);
    EXPECT_NEAR(onLine.centerY, 2, 1e-9);
    EXPECT_NEAR(onLine.radius, 499.5, 1e-9);
    EXPECT_EQ(duplicates.centerX, 1.5);
    EXPECT_EQ(duplicates.centerY, -1.5);
    EXPECT_EQ(duplicates.radius, 0);
}
