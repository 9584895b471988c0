/*
 * Checks the correlation figures and score range by number, then paints the scatter plot into a
 * QImage and inspects its pixels. Points go through FocusScoreCorrelation::compute, and both the
 * points and the result are handed to the painter. The fixture repeats the painter's plot margins
 * so that a test can work out where a point, line or label must appear. The number of points
 * decides what is drawn: nothing for none, a message for four, a trend line from five and the
 * coefficient as well from fifteen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QImage>
#include <QPainter>

#include "focus/focus_score_scatter_painter.h"

namespace korvex {
namespace {

using Points = std::vector<FocusScorePoint>;

// Sets the third field to false, so tests that need a point marked as an inner ten write it out in
// full.
Points pointsOf(std::initializer_list<std::pair<double, double>> pairs) {
    Points points;
    for (const auto& [focus, score] : pairs)
        points.push_back({focus, score, false});
    return points;
}

// Two points are enough for a result; fewer give zeros and their own label. In the perfect line
// the products of deviations sum to 100 and the squared focus deviations to 5000, so the slope is
// 0.02 and the intercept 9 - 0.02 * 50 = 8. Without spread in focus or in score the usual formula
// for r would divide by zero, and r must be 0 instead.
TEST(FocusScoreCorrelation, ComputesPearsonAndTheLeastSquaresLine) {
    const struct {
        const char* name;
        Points points;
        double r, slope, intercept;
        const char* strength;
    } cases[] = {
        {"none", {}, 0, 0, 0, "Insufficient data"},
        {"one point", pointsOf({{50, 9.5}}), 0, 0, 0, "Insufficient data"},
        {"perfect line", pointsOf({{0, 8}, {50, 9}, {100, 10}}), 1, 0.02, 8, "Strong positive"},
        {"falling line", pointsOf({{0, 10}, {100, 9}}), -1, -0.01, 10, "Strong negative"},
        // Same focus: no spread in x, so no slope; the line sits at the mean score.
        {"same focus", pointsOf({{60, 9}, {60, 10}, {60, 10.5}}), 0, 0, 29.5 / 3, "No correlation"},
        {"same score", pointsOf({{10, 9.4}, {50, 9.4}, {90, 9.4}}), 0, 0, 9.4, "No correlation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = FocusScoreCorrelation::compute(c.points);
        EXPECT_NEAR(result.r, c.r, 1e-12);
        EXPECT_NEAR(result.slope, c.slope, 1e-12);
        EXPECT_NEAR(result.intercept, c.intercept, 1e-12);
        EXPECT_EQ(result.strength, QString::fromLatin1(c.strength));
    }
}

// The bands start at magnitudes 0.7, 0.4 and 0.2, and each limit belongs to the stronger band. The
// sign only picks the word, and below 0.2 it is dropped.
TEST(FocusScoreCorrelation, StrengthBandsByMagnitudeAndSign) {
    const struct {
        double r;
        const char* label;
    } cases[] = {
        {0.7, "Strong positive"},   {-0.7, "Strong negative"},   {0.69, "Moderate positive"},
        {0.4, "Moderate positive"}, {-0.5, "Moderate negative"}, {0.39, "Weak positive"},
        {-0.2, "Weak negative"},    {0.19, "No correlation"},    {-0.19, "No correlation"},
        {0.0, "No correlation"},    {1.0, "Strong positive"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FocusScoreCorrelation::strengthLabel(c.r), QString::fromLatin1(c.label)) << c.r;
}

TEST(FocusScoreCorrelation, ModerateNegativeFromFifteenPoints) {
    // A noisy falling cloud whose r lands in the moderate band.
    Points points;
    // Scores fall by 0.1 a step while the noise cycles through -0.6, 0 and +0.6. This gives r of
    // about -0.58, well away from both limits checked below.
    for (int i = 0; i < 15; ++i)
        points.push_back({i * 6.0, 10.0 - i * 0.1 + ((i % 3) - 1) * 0.6, false});
    const auto c = FocusScoreCorrelation::compute(points);
    EXPECT_LT(c.r, -0.4);
    EXPECT_GT(c.r, -0.7);
    EXPECT_EQ(c.strength.toStdString(), "Moderate negative");
}

// The range runs from the lowest score minus 0.5 to the highest plus 0.3, kept within 0 and 10.9.
// If it spans less than one point, the lower end moves down: 10.5 gives 10.0..10.8, which becomes
// 9.8..10.8.
TEST(FocusScoreScatterPainter, ScoreAxisRange) {
    const struct {
        Points points;
        double yMin, yMax;
    } cases[] = {
        {pointsOf({{50, 10.5}, {60, 10.5}}), 9.8, 10.8},  // all 10.5: widened to one point
        {pointsOf({{50, 5.0}, {60, 10.9}}), 4.5, 10.9},   // clamped at the top
        {pointsOf({{50, 0.0}}), 0.0, 0.3},  // widening cannot pass 0: the range stays 0.3
        {pointsOf({{50, 10.9}}), 9.9, 10.9},
    };
    for (const auto& c : cases) {
        const auto [yMin, yMax] = FocusScoreScatterPainter::scoreRange(c.points);
        EXPECT_NEAR(yMin, c.yMin, 1e-9);
        EXPECT_NEAR(yMax, c.yMax, 1e-9);
    }
}

TEST(FocusScoreScatterPainter, RepaintsOnCountOrCoefficientChange) {
    const Points two = pointsOf({{10, 9}, {90, 10}});
    const auto corr = FocusScoreCorrelation::compute(two);
    const FocusScoreScatterPainter a(two, corr, 10);
    // A different font size alone does not ask for a repaint.
    EXPECT_FALSE(a.shouldRepaint(FocusScoreScatterPainter(two, corr, 12)));
    EXPECT_TRUE(a.shouldRepaint(FocusScoreScatterPainter(pointsOf({{10, 9}}), corr, 10)));
    auto other = corr;
    other.r = 0.3;
    EXPECT_TRUE(a.shouldRepaint(FocusScoreScatterPainter(two, other, 10)));
    auto notANumber = corr;
    // NaN compares unequal even to itself, so a painter with such a coefficient asks for a repaint
    // when compared with itself.
    notANumber.r = std::numeric_limits<double>::quiet_NaN();
    const FocusScoreScatterPainter b(two, notANumber, 10);
    EXPECT_TRUE(b.shouldRepaint(b));
}

// Paints on a transparent canvas of fixed size, so any pixel with alpha above 0 was drawn by the
// painter.
class ScatterCanvas : public ::testing::Test {
protected:
    static constexpr int kW = 400;
    static constexpr int kH = 300;
    QImage paint(const Points& points, double fontSize = 10) {
        QImage image(kW, kH, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        FocusScoreScatterPainter(points, FocusScoreCorrelation::compute(points), fontSize)
            .paint(painter, QSizeF(kW, kH));
        painter.end();
        return image;
    }
    // Plot: x 40..385, y 20..270.
    static double mapX(double focus) { return 40 + focus / 100 * (kW - 55); }
    // Counts pixels whose red, green and blue each differ from the wanted colour by less than 12.
    // Alpha is compared separately with minAlpha, so a translucent stroke on the empty canvas can
    // still match its colour. The alpha of the given colour is ignored.
    static int countNear(const QImage& image, QRect area, QRgb colour, int minAlpha) {
        int count = 0;
        // Keeps the loops inside the image. QRect's bottom and right are the last row and column
        // within it, hence the <= in both loops.
        area = area.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() >= minAlpha && std::abs(c.red() - qRed(colour)) < 12 &&
                    std::abs(c.green() - qGreen(colour)) < 12 &&
                    std::abs(c.blue() - qBlue(colour)) < 12)
                    ++count;
            }
        return count;
    }
};

// Without points even the axes and the message must be missing, so every pixel is checked.
TEST_F(ScatterCanvas, NoPointsDrawsNothingAtAll) {
    const QImage image = paint({});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0);
}

TEST_F(ScatterCanvas, PointsColouredByInnerTenTenAndBelow) {
    // Range 8.5..10.9 (lowest 9.0 - 0.5, highest 10.6 + 0.3 clamped): height 250 over 2.4.
    Points points = {{20, 9.0, false}, {50, 10.2, false}, {80, 10.6, true}};
    const QImage image = paint(points);
    // Turns a score into a row, with high scores at the top: 9.0 lands near row 218, 10.2 near 93
    // and 10.6 near 51.
    const auto mapY = [](double score) { return 20 + 250 * (1 - (score - 8.5) / 2.4); };
    EXPECT_GT(image.pixelColor(mapX(20), mapY(9.0)).alpha(), 150);
    const QColor grey = image.pixelColor(mapX(20), mapY(9.0));
    EXPECT_NEAR(grey.red(), 0x9E, 8);
    const QColor amber = image.pixelColor(mapX(50), mapY(10.2));
    EXPECT_NEAR(amber.red(), 0xFF, 8);
    EXPECT_NEAR(amber.green(), 0xC1, 8);
    const QColor green = image.pixelColor(mapX(80), mapY(10.6));
    EXPECT_NEAR(green.green(), 0xAF, 8);
    // Green and amber have similar green channels, so the low red value is what tells them apart.
    EXPECT_LT(green.red(), 0x60);
}

TEST_F(ScatterCanvas, TrendLineFromFivePointsCoefficientFromFifteen) {
    // Spreads n points evenly along a straight line from (0, 9.0) to (100, 10.5), so r is 1 for
    // any n used here. It needs n of at least 2 because it divides by n - 1.
    const auto rising = [](int n) {
        Points points;
        for (int i = 0; i < n; ++i)
            points.push_back({100.0 * i / (n - 1), 9.0 + 1.5 * i / (n - 1)});
        return points;
    };
    // Lies just inside the plot edges, so the frame around it is left out of the counts.
    const QRect plot(41, 21, kW - 57, 248);
    const QRect aboveThePlot(0, 0, kW, 19);
    const QRgb blue = 0xFF2196F3;
    const QRgb green = 0xFF4CAF50;

    const QImage four = paint(rising(4));
    EXPECT_EQ(countNear(four, plot, blue, 20), 0);
    EXPECT_EQ(countNear(four, aboveThePlot, green, 60), 0);
    // The message sits over the middle of the canvas.
    EXPECT_GT(countNear(four, QRect(60, kH / 2 - 8, kW - 120, 16), 0xFF9E9E9E, 120), 20);

    const QImage five = paint(rising(5));
    EXPECT_GT(countNear(five, plot, blue, 20), 50);
    EXPECT_EQ(countNear(five, aboveThePlot, green, 60), 0);
    EXPECT_EQ(countNear(five, QRect(60, kH / 2 - 8, kW - 120, 16), 0xFF9E9E9E, 200), 0);

    const QImage fifteen = paint(rising(15));
    EXPECT_GT(countNear(fifteen, plot, blue, 20), 50);
    // r = 1.00 (Strong positive), green text right-aligned above the plot.
    EXPECT_GT(countNear(fifteen, QRect(kW / 2, 0, kW / 2 - 15, 19), green, 60), 10);
    // These columns start at 386, just past the plot's right edge at 385, so the text must end at
    // the plot and not at the canvas border.
    EXPECT_EQ(countNear(fifteen, QRect(kW - 14, 0, 14, 19), green, 60), 0);
}

TEST_F(ScatterCanvas, NegativeCoefficientIsGreyAndSteepLineStaysInsideThePlot) {
    // The same cloud as in the moderate negative test, with r near -0.58. Fifteen points are
    // enough to show the coefficient, which must be grey because it is not positive.
    Points falling;
    for (int i = 0; i < 15; ++i)
        falling.push_back({i * 6.0, 10.0 - i * 0.1 + ((i % 3) - 1) * 0.6, false});
    const QImage image = paint(falling);
    EXPECT_EQ(countNear(image, QRect(0, 0, kW, 19), 0xFF4CAF50, 60), 0);
    EXPECT_GT(countNear(image, QRect(kW / 2, 0, kW / 2, 19), 0xFF9E9E9E, 100), 10);

    // A steep line leaves the score axis well inside the focus range: no blue past the plot.
    Points steep;
    // The slope is 0.5 points per unit of focus and the score axis covers 7.5..10.8. The line is
    // therefore inside the plot only from focus 44 to 50.6, about 23 pixels, and would reach 35.5
    // at focus 100 if it were not cut off.
    for (int i = 0; i < 6; ++i)
        steep.push_back({45.0 + i, 8.0 + i * 0.5, false});
    const QImage clipped = paint(steep);
    EXPECT_GT(countNear(clipped, QRect(41, 21, kW - 57, 248), 0xFF2196F3, 20), 10);
    // The strips above and below start two pixels outside the plot, which leaves room for the
    // width of the stroke at the edge.
    EXPECT_EQ(countNear(clipped, QRect(0, 0, kW, 18), 0xFF2196F3, 20), 0);
    EXPECT_EQ(countNear(clipped, QRect(0, 272, kW, kH - 272), 0xFF2196F3, 20), 0);
}

// The margins take 55 pixels across and 50 down, so a canvas of 10 by 10 leaves a negative plot
// size. Five points are used because that is where the trend line starts.
TEST_F(ScatterCanvas, TinyCanvasDoesNotCrash) {
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Points points = pointsOf({{10, 9}, {20, 9.5}, {30, 10}, {40, 10.2}, {50, 10.4}});
    FocusScoreScatterPainter(points, FocusScoreCorrelation::compute(points), 10)
        .paint(painter, QSizeF(10, 10));
    painter.end();
    SUCCEED();
}

TEST(FocusDashedLine, DashesAlongTheLineAndNothingForZeroLength) {
    QImage image(100, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    FocusScoreScatterPainter::drawDashedLine(painter, QPointF(0, 5), QPointF(100, 5),
                                             QPen(Qt::black, 1), 6, 4);
    // Start and end are equal, so there is no direction to step along and nothing may be drawn.
    // The wide red pen would make even a single dot show at (50, 2), which the black line at row 5
    // does not reach.
    FocusScoreScatterPainter::drawDashedLine(painter, QPointF(50, 2), QPointF(50, 2),
                                             QPen(Qt::red, 4), 6, 4);
    painter.end();
    // Dashes cover 0..6, 10..16, ...; gaps 6..10.
    EXPECT_GT(image.pixelColor(3, 5).alpha(), 100);
    EXPECT_EQ(image.pixelColor(8, 5).alpha(), 0);
    EXPECT_GT(image.pixelColor(13, 5).alpha(), 100);
    EXPECT_EQ(image.pixelColor(98, 5).alpha(), 0);  // 90..96 is the last dash
    EXPECT_EQ(image.pixelColor(50, 2).alpha(), 0);
}

}  // namespace
}  // namespace korvex
