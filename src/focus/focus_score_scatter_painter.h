#pragma once

#include <vector>

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPen;

namespace korvex {

// One shot with the focus level the headband reported when it was fired.
struct FocusScorePoint {
    double focus = 0;  // per cent, 0 to 100
    double score = 0;  // decimal score, 0.0 to 10.9
    bool isInnerTen = false;
};

// How the score follows the focus: Pearson's r, the least-squares line of score against focus
// and a label for the strength and sign of r. Depends on nothing but the points.
struct FocusScoreCorrelation {
    double r = 0;
    double slope = 0;      // score points per focus per cent
    double intercept = 0;  // score of the line at focus 0
    QString strength;

    static FocusScoreCorrelation compute(const std::vector<FocusScorePoint>& points);
    static QString strengthLabel(double r);
};

// Scatter chart of score (vertical) against focus (horizontal) with the trend line and the
// coefficient. Draws correctly at any canvas size; draws nothing without points.
class FocusScoreScatterPainter {
public:
    FocusScoreScatterPainter(std::vector<FocusScorePoint> points, FocusScoreCorrelation correlation,
                             double fontSize);

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const FocusScoreScatterPainter& old) const;

    // Dashes of `dash` every dash + gap from `from`, the last one cut at `to`; nothing for a
    // line of length 0.
    static void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QPen& pen,
                               double dash = 6, double gap = 4);

    // The score axis: [yMin, yMax] for the given points (at least one).
    static std::pair<double, double> scoreRange(const std::vector<FocusScorePoint>& points);

    static constexpr double kMarginLeft = 40;
    static constexpr double kMarginTop = 20;
    static constexpr double kMarginRight = 15;
    static constexpr double kMarginBottom = 30;

    static constexpr unsigned kGreen = 0xFF4CAF50;
    static constexpr unsigned kAmber = 0xFFFFC107;
    static constexpr unsigned kRed = 0xFFF44336;
    static constexpr unsigned kBlue = 0xFF2196F3;
    static constexpr unsigned kGrey = 0xFF9E9E9E;
    static constexpr unsigned kGrey400 = 0xFFBDBDBD;

private:
    std::vector<FocusScorePoint> points_;
    FocusScoreCorrelation correlation_;
    double fontSize_;
};

}  // namespace korvex
