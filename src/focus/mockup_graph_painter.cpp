/*
 * Draws a sample focus timeline from a formula, so it needs no input and looks the same each time
 * at a given size. paint() leaves a margin round the plot and works from back to front: grid
 * lines, the coloured curve, the dashed shot marks, then the percentages. value() gives both the
 * height and the colour of the curve, so the two agree.
 */
#include "focus/mockup_graph_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "focus/focus_score_scatter_painter.h"
#include "focus/lumivo_analysis_figures.h"

namespace korvex {

namespace {
QColor withAlpha(unsigned argb, int alpha) {
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(alpha);
    return c;
}
}  // namespace

// Two slow waves round 70, lowered by 30 at steps 41 to 49. Step 0 gives 70 + 0 + 8 = 78; step 45
// gives about 69.6 - 30 = 39.6.
double MockupGraphPainter::value(int i) {
    double v = 70 + 15 * std::sin(0.15 * i) + 8 * std::cos(0.08 * i);
    if (i >= 41 && i <= 49)
        v -= 30;
    return std::clamp(v, 0.0, 100.0);
}

void MockupGraphPainter::drawDashedLine(QPainter& painter, QPointF from, QPointF to,
                                        const QPen& pen) {
    FocusScoreScatterPainter::drawDashedLine(painter, from, to, pen, 4, 4);
}

void MockupGraphPainter::paint(QPainter& painter, const QSizeF& size) const {
    const double left = kMargin, top = kMargin;
    const double w = size.width() - 2 * kMargin;
    const double h = size.height() - 2 * kMargin;
    if (w <= 0 || h <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen grid(withAlpha(lumivo_analysis::kGrey, 30), 0.5);
    painter.setPen(grid);
    for (double f : {0.25, 0.5, 0.75})
        painter.drawLine(QPointF(left, top + f * h), QPointF(left + w, top + f * h));
    const auto point = [&](int i) {
        return QPointF(left + w * i / 100.0, top + (1 - value(i) / 100) * h);
    };
    // A hundred segments join 101 points, so the last one ends at step 100. Each takes the colour
    // of its left end.
    for (int i = 0; i < 100; ++i) {
        QPen pen(withAlpha(lumivo_analysis::focusColor(value(i)), 150), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(point(i), point(i + 1));
    }
    const QPen shot(withAlpha(0xFFFFFFFF, 50), 1);
    for (double f : kShotFractions)
        drawDashedLine(painter, QPointF(left + f * w, top), QPointF(left + f * w, top + h), shot);
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    // The axis' percentages in the plain grey: faded to a third they were lost on the card.
    painter.setPen(QColor::fromRgba(lumivo_analysis::kGrey));
    const QFontMetricsF metrics(font, painter.device());
    for (int v : {0, 50, 100}) {
        const QString text = QString::number(v) + "%";
        const double y = top + (1 - v / 100.0) * h;
        // drawText wants the baseline, so half the height up and the ascent down centres the text
        // on y.
        painter.drawText(QPointF(left - 4 - metrics.horizontalAdvance(text),
                                 y - metrics.height() / 2 + metrics.ascent()),
                         text);
    }
    painter.restore();
}

}  // namespace korvex
