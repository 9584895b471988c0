#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include "analysis/chart_frame.h"
#include "analysis/chart_painters.h"
#include "analysis/target_painters.h"
#include "support/image_diff.h"

namespace korvex {
namespace {

using Points = std::vector<std::pair<double, double>>;

template <class Painter>
QImage paintOn(const Painter& p, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    p.paint(painter, QSizeF(w, h));
    painter.end();
    return image;
}

bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

bool near(const QColor& c, unsigned rgb, int tolerance = 12) {
    return c.alpha() > 0 && std::abs(c.red() - qRed(rgb)) <= tolerance &&
           std::abs(c.green() - qGreen(rgb)) <= tolerance &&
           std::abs(c.blue() - qBlue(rgb)) <= tolerance;
}

TEST(ChartFrame, NiceIntervalTable) {
    const std::pair<double, double> cases[] = {{0.4, 0.5}, {1.5, 1},    {1.6, 2}, {3.2, 5},
                                               {7.5, 10},  {15.2, 20},  {0, 1},   {-3, 1},
                                               {5.52, 5},  {0.03, 0.02}};
    for (const auto& [raw, step] : cases)
        EXPECT_NEAR(chart::niceInterval(raw), step, 1e-12) << raw;
    EXPECT_EQ(chart::niceInterval(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST(ChartFrame, LabelThinningTable) {
    const struct {
        int n;
        double width;
        std::vector<int> shown;
    } cases[] = {
        {12, 244, {0, 3, 6, 9, 11}},  // k = 5, step 3, the last added
        {1, 244, {0}},
        {2, 10, {0, 1}},         // k never below 2
        {4, 244, {0, 1, 2, 3}},  // room for all
        {10, 100, {0, 5, 9}},    // k = 2, step 5
        {0, 244, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chart::thinnedLabels(c.n, c.width), c.shown) << c.n << " over " << c.width;
}

TEST(ChartFrame, GridIsBoundedForHugeOrBrokenRanges) {
    EXPECT_EQ(chart::gridValues(0, 10), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    const auto fine = chart::gridValues(0.85, 2.15);  // step 0.2, values below 0.85 skipped
    ASSERT_EQ(fine.size(), 6u);
    EXPECT_NEAR(fine.front(), 1.0, 1e-12);
    EXPECT_NEAR(fine.back(), 2.0, 1e-12);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(chart::gridValues(nan, 10).empty());
    EXPECT_TRUE(chart::gridValues(0, std::numeric_limits<double>::infinity()).empty());
    // A step too small to move a value of this size: no endless loop, no grid.
    EXPECT_TRUE(chart::gridValues(1e17, 1e17 + 64).size() <= 101);
}

TEST(SpreadCircle, CirclesForPointSets) {
    const struct {
        const char* name;
        Points points;
        double x, y, r;
    } cases[] = {
        {"none", {}, 0, 0, 0},
        {"one", {{3, -4}}, 3, -4, 0},
        {"two", {{0, 0}, {6, 8}}, 3, 4, 5},
        {"collinear", {{0, 0}, {2, 0}, {5, 0}}, 2.5, 0, 2.5},
        {"acute", {{0, 0}, {4, 0}, {2, 3}}, 2, 0.8333333, 2.1666667},
        {"obtuse", {{0, 0}, {4, 0}, {1, 1}}, 2, 0, 2},
        {"same hole", Points(60, {1.5, 2.5}), 1.5, 2.5, 0},
        {"non-finite left out",
         {{0, 0}, {6, 8}, {std::numeric_limits<double>::quiet_NaN(), 1}},
         3,
         4,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto circle = SpreadCirclePainter::computeMEC(c.points, Qt::green);
        EXPECT_NEAR(circle.centerX, c.x, 1e-6);
        EXPECT_NEAR(circle.centerY, c.y, 1e-6);
        EXPECT_NEAR(circle.radius, c.r, 1e-6);
        EXPECT_EQ(circle.color, QColor(Qt::green));
    }
}

TEST(SpreadCircle, SixtyThousandPointsDoNotExhaustTheStack) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(0, 1);
    Points points;
    for (int i = 0; i < 60000; ++i) {
        const double a = angle(random);
        const double r = 10 * std::sqrt(radius(random));
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    points.push_back({10, 0});
    points.push_back({-10, 0});
    const auto circle = SpreadCirclePainter::computeMEC(points, Qt::green);
    EXPECT_NEAR(circle.radius, 10, 1e-3);
    for (const auto& [x, y] : points)
        ASSERT_LE(std::hypot(x - circle.centerX, y - circle.centerY), circle.radius + 1e-7);
}

TEST(SpreadCircle, PaintsTheCircleWhereTheShotsAre) {
    // Air rifle, 300 px, zoom 2: 12.5 px per mm. Circle at (4, -4) mm radius 4 mm.
    const SpreadCircleData circle{4, -4, 4, QColor::fromRgb(0x4C, 0xAF, 0x50)};
    const QImage image =
        paintOn(SpreadCirclePainter({circle}, EventType::airRifle10m, 2), 300, 300);
    const double cx = 150 + 50, cy = 150 - 50;
    EXPECT_TRUE(near(image.pixelColor(cx + 50, cy), 0x4CAF50, 20));  // on the rim
    EXPECT_GT(image.pixelColor(cx + 50, cy).alpha(), 150);
    EXPECT_LT(image.pixelColor(cx + 25, cy + 25).alpha(), 40);  // the pale disc
    EXPECT_GT(image.pixelColor(cx + 25, cy + 25).alpha(), 5);
    EXPECT_TRUE(near(image.pixelColor(cx, cy), 0xFFFFFF, 40));  // the white cross
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
    EXPECT_TRUE(blank(paintOn(SpreadCirclePainter({}, EventType::airRifle10m, 1), 50, 50)));
}

TEST(SessionOverlay, EachGroupInItsColourAndTheSeventhLikeTheFirst) {
    EXPECT_EQ(sessionColor(6), sessionColor(0));
    EXPECT_EQ(sessionColor(1), QColor::fromRgba(0xFF16A34A));
    std::vector<SessionShotGroup> groups = {
        {"a", sessionColor(0), {{0, 10}}},
        {"b", sessionColor(1), {{0, -10}}},
        {"empty", sessionColor(2), {}},
    };
    // Air pistol on 204 px: 1.25 px per mm.
    const QImage image =
        paintOn(SessionOverlayPainter(groups, EventType::airPistol10m, 4), 204, 204);
    // Zoom 4: 5 px per mm; (0, 10) below the centre, (0, -10) above.
    EXPECT_TRUE(near(image.pixelColor(102, 152), 0x2563EB, 30));
    EXPECT_TRUE(near(image.pixelColor(102, 52), 0x16A34A, 30));
    EXPECT_EQ(image.pixelColor(102, 102).alpha(), 0);
    EXPECT_TRUE(blank(paintOn(SessionOverlayPainter({}, EventType::airPistol10m, 1), 50, 50)));
}

// On pixels the shots are stamped from small pre-drawn discs; the picture must be the one the
// vector drawing (a PDF, a picture) gives, on a plain and on a high-density, translated device.
TEST(SessionOverlay, StampedShotsMatchTheVectorDrawing) {
    std::mt19937 rng(4);
    std::normal_distribution<double> d(0, 6);
    std::vector<SessionShotGroup> groups;
    for (int g = 0; g < 7; ++g) {
        SessionShotGroup group{"s", sessionColor(static_cast<std::size_t>(g)), {}};
        for (int i = 0; i < 40; ++i)
            group.positions.emplace_back(d(rng), d(rng));
        groups.push_back(group);
    }
    groups[2].positions.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0);
    const SessionOverlayPainter overlay(groups, EventType::airRifle10m, 1.3);
    for (const double dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const auto render = [&](bool throughPicture) {
            QImage image(static_cast<int>(300 * dpr), static_cast<int>(300 * dpr),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(7, 3);
            if (throughPicture) {
                QPicture picture;
                QPainter recorder(&picture);
                overlay.paint(recorder, QSizeF(280, 280));
                recorder.end();
                painter.drawPicture(0, 0, picture);
            } else {
                overlay.paint(painter, QSizeF(280, 280));
            }
            painter.end();
            return image;
        };
        const QImage stamped = render(false);
        const QImage vector = render(true);
        EXPECT_FALSE(blank(stamped));
        // Antialiased edges may differ by a step; a misplaced or missing disc moves hundreds.
        EXPECT_LT(test::differingPixels(stamped, vector), stamped.width() * stamped.height() / 500);
    }
}

TEST(ClockRadar, AllShotsAtThreeMakeOneSpikeAndTinyCanvasesStayEmpty) {
    std::map<int, int> counts;
    for (int h = 1; h <= 12; ++h)
        counts[h] = 0;
    counts[3] = 20;
    const QImage image = paintOn(ClockRadarPainter(counts, 20, 10), 200, 200);
    // R = 100 - 28 = 72: the 3 o'clock vertex dot at (172, 100).
    EXPECT_TRUE(near(image.pixelColor(172, 100), 0x4682B4, 20));
    EXPECT_GT(image.pixelColor(172, 100).alpha(), 200);
    // Nothing steel blue straight up at the 12 o'clock rim.
    EXPECT_FALSE(near(image.pixelColor(100, 28), 0x4682B4, 20) &&
                 image.pixelColor(100, 28).alpha() > 150);

    EXPECT_TRUE(blank(paintOn(ClockRadarPainter(counts, 20, 10), 55, 200)));
    EXPECT_TRUE(blank(paintOn(ClockRadarPainter(counts, 0, 10), 200, 200)));
    EXPECT_FALSE(blank(paintOn(ClockRadarPainter(counts, 20, 10), 56, 56)));
}

TEST(ScoreTrend, SingleSessionSitsInTheMiddleAndUnfinishedBreaksTheLine) {
    const QImage one = paintOn(ScoreTrendPainter({95.0}, {"May 1"}, {true}, {}, {}, 10), 300, 200);
    // Plot 40..284 wide, 16..176 high: the dot at (162, 96).
    EXPECT_TRUE(near(one.pixelColor(162, 96), 0x374151));

    const QImage broken =
        paintOn(ScoreTrendPainter({90, 95, 100}, {"a", "b", "c"}, {true, false, true}, {}, {}, 10),
                300, 200);
    // No segment: the midpoint between the first and second dots stays empty of line colour.
    // The first point stands 8 px into the plot (the best's ring stays clear of the grid labels).
    const double x0 = 48, x1 = 166;
    const auto yOf = [](double v) { return 176 - (v - 89) / 12.0 * 160; };
    const QColor mid = broken.pixelColor((x0 + x1) / 2, (yOf(90) + yOf(95)) / 2);
    EXPECT_FALSE(near(mid, 0x374151) && mid.alpha() > 100);
    // The unfinished dot is hollow: its centre stays empty.
    EXPECT_LT(broken.pixelColor(x1, yOf(95)).alpha(), 60);
    EXPECT_TRUE(near(broken.pixelColor(x0, yOf(90)), 0x374151));

    const QImage joined =
        paintOn(ScoreTrendPainter({90, 95}, {"a", "b"}, {true, true}, {}, {}, 10), 300, 200);
    const auto yTwo = [](double v) { return 176 - (v - 89.5) / 6.0 * 160; };
    EXPECT_TRUE(near(joined.pixelColor(166, (yTwo(90) + yTwo(95)) / 2), 0x374151, 30));
    // The best (the first, 95 over 90) rings its point: nothing of the ring reaches the grid
    // labels, which end 6 px left of the plot (x = 34).
    const QImage best =
        paintOn(ScoreTrendPainter({95, 90}, {"a", "b"}, {true, true}, {}, 0, 10), 300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 34; x < 40; ++x)
            EXPECT_FALSE(near(best.pixelColor(x, y), 0xFFD700, 40) && best.pixelColor(x, y).alpha() > 60)
                << x << "," << y;
}

TEST(ScoreTrend, MovingAverageAndBestIndex) {
    const std::vector<double> scores = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ScoreTrendPainter::movingAverage(scores), (std::vector<double>{1, 2, 3, 4, 3, 4, 5}));
    EXPECT_EQ(ScoreTrendPainter::bestIndex({90, 99, 99, 100}, {true, true, true, false}), 1);
    EXPECT_EQ(ScoreTrendPainter::bestIndex({0, 0}, {true, true}), std::nullopt);
    EXPECT_EQ(ScoreTrendPainter::bestIndex({50}, {false}), std::nullopt);
}

// The group-size line of a long history runs unbroken from the first session to the last,
// through every zig and zag, in its steel blue.
TEST(GroupSizeTrend, TheLineRunsUnbrokenFromTheFirstSessionToTheLast) {
    std::vector<double> values;
    std::vector<QString> labels;
    for (int i = 0; i < 300; ++i) {
        values.push_back(20.0 + (i % 2 ? 9.0 : 0.0) + i * 0.02);
        labels.push_back(QString::number(i));
    }
    const int w = 640, h = 240;
    const QImage image = paintOn(GroupSizeTrendPainter(values, labels, 10), w, h);
    const chart::Frame frame{QSizeF(w, h), 0, 1};
    const int first = static_cast<int>(std::ceil(frame.pointX(0, 300)));
    const int last = static_cast<int>(std::floor(frame.pointX(299, 300)));
    ASSERT_LT(first + 100, last);
    int gaps = 0;
    for (int x = first; x <= last; ++x) {
        bool steel = false;
        for (int y = 0; y < h && !steel; ++y) steel = near(image.pixelColor(x, y), 0x4682B4, 40);
        gaps += steel ? 0 : 1;
    }
    EXPECT_EQ(gaps, 0);
    EXPECT_TRUE(blank(paintOn(GroupSizeTrendPainter({}, {}, 10), w, h)));
}

TEST(FatigueChart, EqualAveragesMakeTheLastBarGreenOthersGrey) {
    const QImage image =
        paintOn(FatigueChartPainter({{0, 95}, {1, 95}, {2, 95}}, 2, 2, 10), 300, 200);
    // Slots of 244 / 3 from x = 40; bar centres at 40 + (i + 0.5) * slot; near the baseline.
    const double slot = 244.0 / 3;
    EXPECT_TRUE(near(image.pixelColor(40 + 0.5 * slot, 170), 0x6B7280));
    EXPECT_TRUE(near(image.pixelColor(40 + 2.5 * slot, 170), 0x4CAF50));
    EXPECT_TRUE(blank(paintOn(FatigueChartPainter({{0, 95}}, 0, 0, 10), 56, 200)));
    EXPECT_TRUE(blank(paintOn(FatigueChartPainter({}, 0, 0, 10), 300, 200)));
}

TEST(RingDistribution, BarsScaledToTheBusiestRing) {
    std::map<int, int> counts;
    for (int r = 0; r <= 10; ++r)
        counts[r] = 0;
    counts[10] = 6;
    counts[9] = 4;
    const QImage image = paintOn(RingDistributionPainter(counts, 2, 10, 10), 310, 220);
    // Rows 20 px; L = 200. Ten bar to x = 230, nine bar to 30 + 133.
    EXPECT_TRUE(near(image.pixelColor(225, 10), 0xFFD700));
    EXPECT_TRUE(near(image.pixelColor(150, 30), 0xC0C0C0));
    EXPECT_EQ(image.pixelColor(180, 30).alpha(), 0);
    EXPECT_EQ(RingDistributionPainter::ringColor(7), 0xFFFF9800u);
    EXPECT_EQ(RingDistributionPainter::ringColor(0), 0xFFF44336u);
    EXPECT_TRUE(blank(paintOn(RingDistributionPainter(counts, 0, 0, 10), 310, 220)));
    // Shares as every view reads them: 23 of 80 is 28.75 % and reads 28.8.
    EXPECT_EQ(RingDistributionPainter::countText(6, 10), "6 (60.0%)");
    EXPECT_EQ(RingDistributionPainter::countText(23, 80), "23 (28.8%)");
    EXPECT_EQ(RingDistributionPainter::countText(0, 10), "0 (0.0%)");
}

TEST(TimingChart, WhiskerReachesTheBaselineWhenTheDeviationExceedsTheMean) {
    // One bar: average 10, deviation 15 -> t = 25, T = 28.75.
    const QImage image = paintOn(TimingChartPainter({10}, {15}, {"May 1"}, 10), 300, 200);
    const double slot = 244;
    const double centre = 40 + 0.5 * slot;
    const double top = 176 - 25 / 28.75 * 160;
    EXPECT_TRUE(near(image.pixelColor(centre, top + 3), 0x616161, 20));
    EXPECT_TRUE(near(image.pixelColor(centre, 170), 0x374151, 40));
    EXPECT_TRUE(blank(paintOn(TimingChartPainter({}, {}, {}, 10), 300, 200)));
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// The overlay straight onto an image (each session's disc copied) against the same overlay
// recorded first, where every disc is drawn as ellipses.
TEST(SessionOverlayPainter, CopiedDiscsMatchDrawnOnes) {
    const SessionOverlayPainter overlay(
        {{"Mar 1", QColor(0xFF2563EB), {{1.21, -0.7}, {-3.33, 2.05}}},
         {"Mar 2", QColor(0xFF16A34A), {{0.4, 0.45}, {2.9, 3.1}}}},
        EventType::airPistol10m, 4);
    QImage stamped(305, 305, QImage::Format_ARGB32_Premultiplied);
    stamped.fill(Qt::transparent);
    {
        QPainter p(&stamped);
        overlay.paint(p, QSizeF(305, 305));
    }
    QPicture picture;
    {
        QPainter p(&picture);
        overlay.paint(p, QSizeF(305, 305));
    }
    QImage drawn(305, 305, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.drawPicture(0, 0, picture);
    }
    double a = 0, b = 0, blue = 0, blueDrawn = 0;
    for (int y = 0; y < 305; ++y)
        for (int x = 0; x < 305; ++x) {
            a += qAlpha(stamped.pixel(x, y));
            b += qAlpha(drawn.pixel(x, y));
            blue += qBlue(stamped.pixel(x, y));
            blueDrawn += qBlue(drawn.pixel(x, y));
        }
    EXPECT_NEAR(a / b, 1.0, 0.03);
    EXPECT_NEAR(blue / blueDrawn, 1.0, 0.03) << "each session keeps its colour";
}

}  // namespace
}  // namespace korvex
