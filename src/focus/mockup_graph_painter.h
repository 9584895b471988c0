#pragma once

#include <QPointF>
#include <QSizeF>

class QPainter;
class QPen;

namespace korvex {

// The made-up series timeline of the focus feature's promotional page: what the analysis looks
// like, drawn from a fixed curve with a dip, six shots and no data.
class MockupGraphPainter {
public:
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const MockupGraphPainter&) const { return false; }

    // The curve's focus at step i of 0..100.
    static double value(int i);
    // Dashes 4 long starting every 8 from `from`, the last one cut at `to`; nothing for a line
    // of length 0.
    static void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QPen& pen);

    static constexpr double kMargin = 20;
    static constexpr double kShotFractions[] = {0.10, 0.25, 0.42, 0.60, 0.78, 0.92};
};

}  // namespace korvex
