/*
 * Checks the heatmap in three stages: the scale that turns millimetres into pixels, the opacity a
 * shot gets from its neighbours within 8 mm, and the pixels finally painted. The neighbour counts
 * feed the opacities, so they are also compared with a plain pairwise loop on clouds, lattices and
 * broken input. That loop serves as the reference and has to stay simple enough to be read as
 * correct.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <random>

#include "faces/heatmap_target_painter.h"

namespace korvex {
namespace {

using Points = std::vector<std::pair<double, double>>;

TEST(HeatmapTargetPainter, ScalePerEventFollowsTheWidthAndZoom) {
    // The expected scale is linear in width and zoom: the 50 m rifle goes from 1.8 at 300 px to
    // 3.6 at 600 px, and centre fire at 522.5 px goes from 1.0 to 3.0 with zoom 3.
    const struct {
        EventType event;
        double width;
        double zoom;
        double expected;
    } cases[] = {
        {EventType::airRifle10m, 300, 2, 12.5},      {EventType::airPistol10m, 204, 1, 1.25},
        {EventType::sportsPistol25m, 522.5, 1, 1.0}, {EventType::centreFire25m, 522.5, 3, 3.0},
        {EventType::rapidFire25m, 550, 1, 0.9},      {EventType::rifleProne50m, 300, 1, 1.8},
        {EventType::rifle3P50m, 600, 1, 3.6},        {EventType::freePistol50m, 1045, 1, 2.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(HeatmapTargetPainter::effectiveScaleForEvent(c.event, c.width, c.zoom),
                         c.expected);
}

TEST(HeatmapTargetPainter, OpacityGrowsWithTheNeighboursWithin8mm) {
    // Three shots within 8 mm of each other, one just at 8 mm from the first, one far away.
    const Points points = {{0, 0}, {1, 0}, {0, 1}, {8, 0}, {40, 40}};
    const std::vector<int> alpha = HeatmapTargetPainter::alphas(points);
    ASSERT_EQ(alpha.size(), 5u);
    EXPECT_EQ(alpha[0], 204);  // three neighbours: the densest
    EXPECT_EQ(alpha[4], 38);   // isolated
    // (1,0) has (0,0), (0,1), (8,0) -> 3 as well; (0,1) has (0,0), (1,0) -> 2 of 3.
    EXPECT_EQ(alpha[1], 204);
    // (0,1) misses (8,0), which is 8.06 mm away. Two of three neighbours give 110.67 + 38 =
    // 148.67, rounded to 149; the range runs from 38 to 38 + 166 = 204.
    EXPECT_EQ(alpha[2], static_cast<int>(std::round(2.0 / 3 * 166 + 38)));
    // With one shot the highest count is 0, so dividing by it would be 0 / 0; the floor of 38 is
    // expected instead.
    EXPECT_EQ(HeatmapTargetPainter::alphas({{5, 5}}), std::vector<int>{38});
}

TEST(HeatmapTargetPainter, PaintsRedDotsWhereTheShotsAreAndNothingElse) {
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Air rifle at zoom 1 on 300 px: 6.25 px per mm, dot radius 2.25 mm = 14 px.
    HeatmapTargetPainter({{8, -8}, {-16, 0}}, EventType::airRifle10m, 1)
        .paint(painter, QSizeF(300, 300));
    painter.end();
    // 8 mm × 6.25 is 50 px. Image y grows downwards, so a shot at y = -8 lies above the middle.
    const QColor atShot = image.pixelColor(150 + 50, 150 - 50);
    EXPECT_NEAR(atShot.red(), 0xF4, 4);  // 0xFFF44336 at partial opacity
    EXPECT_NEAR(atShot.green(), 0x43, 6);
    EXPECT_GT(atShot.alpha(), 30);
    EXPECT_GT(image.pixelColor(150 - 100, 150).alpha(), 30);
    EXPECT_EQ(image.pixelColor(150 + 50 + 20, 150 - 50).alpha(), 0);  // past the dot's edge
    EXPECT_EQ(image.pixelColor(150, 150).alpha(), 0);

    // An empty list has no highest count to scale by and must leave the canvas untouched.
    QImage empty(50, 50, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QPainter p2(&empty);
    HeatmapTargetPainter({}, EventType::airPistol10m, 1).paint(p2, QSizeF(50, 50));
    p2.end();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(empty.pixelColor(x, y).alpha(), 0);
}

// The plain loop the counts must equal: every pair compared.
std::vector<int> pairwiseCounts(const Points& points) {
    std::vector<int> counts(points.size(), 0);
    // Starting j after i keeps a shot from counting itself, and a close pair raises both ends. A
    // NaN or infinite distance fails the comparison, so such points count for nobody.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
            if (std::hypot(points[i].first - points[j].first,
                           points[i].second - points[j].second) <= 8.0) {
                ++counts[i];
                ++counts[j];
            }
    return counts;
}

TEST(HeatmapTargetPainter, FastNeighbourCountsEqualThePairwiseLoop) {
    // The fixed seed repeats the same clouds on the next run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    const auto cloud = [&](int n, double spread) {
        std::normal_distribution<double> d(0, spread);
        Points points;
        for (int i = 0; i < n; ++i)
            points.push_back({d(random), d(random)});
        return points;
    };
    // Pairs exactly 8.0 mm apart on the axes and on a 3-4-5 diagonal, a lattice whose
    // neighbours sit on the rim, and points through one hole.
    Points rim;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            rim.push_back({i * 8.0, j * 8.0});
    // A step of (4.8, 6.4) is 8.0 mm long, but the products are rounded, so a pair may land a hair
    // to either side of the limit. Both counts must still decide alike.
    for (int i = 0; i < 20; ++i)
        rim.push_back({100 + i * 4.8, 200 + i * 6.4});
    Points hole(40, {1.5, -2.5});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Points broken = {{0, 0}, {nan, 0}, {1, 1}, {std::numeric_limits<double>::infinity(), 0}};
    const struct {
        const char* name;
        Points points;
    } cases[] = {
        {"random wide", cloud(3000, 40)},
        {"tight rifle group", cloud(3000, 1.5)},
        {"pistol group", cloud(3000, 8)},
        {"rim lattice", rim},
        {"one hole", hole},
        {"non-finite", broken},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeatmapTargetPainter::neighbourCounts(c.points), pairwiseCounts(c.points));
    }
    EXPECT_EQ(HeatmapTargetPainter::neighbourCounts({{0, 0}, {8.0, 0}}), (std::vector<int>{1, 1}));
    EXPECT_EQ(HeatmapTargetPainter::neighbourCounts({{0, 0}, {8.01, 0}}), (std::vector<int>{0, 0}));
    // All 40 shots have 39 neighbours, which is also the highest count, so the ratio is 1 and the
    // opacity 204.
    EXPECT_EQ(HeatmapTargetPainter::alphas(hole), std::vector<int>(40, 204));
}

}  // namespace
}  // namespace korvex
