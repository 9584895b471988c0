/*
 * Fits a straight line to pairs of focus and score and draws them as a scatter chart. The painter
 * is handed the points together with a finished correlation; it takes r, slope and strength from
 * that result and does not compute them again. Painting first derives the score axis from the
 * points, and two mapping functions then turn focus and score into canvas positions. How much is
 * drawn depends on the number of points: the trend line needs five and the printed coefficient
 * fifteen.
 */
#include "focus/focus_score_scatter_painter.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include "core/format.h"

namespace korvex {

FocusScoreCorrelation FocusScoreCorrelation::compute(const std::vector<FocusScorePoint>& points) {
    const auto n = points.size();
    if (n < 2)
        return {0, 0, 0, QStringLiteral("Insufficient data")};
    double meanFocus = 0;
    double meanScore = 0;
    for (const auto& p : points) {
        meanFocus += p.focus;
        meanScore += p.score;
    }
    meanFocus /= static_cast<double>(n);
    meanScore /= static_cast<double>(n);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (const auto& p : points) {
        const double df = p.focus - meanFocus;
        const double ds = p.score - meanScore;
        sxy += df * ds;
        sxx += df * df;
        syy += ds * ds;
    }
    // The root is zero when focus or score does not vary at all; r is then set to 0 instead of
    // dividing by zero.
    const double root = std::sqrt(sxx * syy);
    FocusScoreCorrelation result;
    result.r = root == 0 ? 0 : sxy / root;
    result.slope = sxx == 0 ? 0 : sxy / sxx;
    // Makes the line pass through both means. For (50, 8), (70, 9) and (90, 10) the means are 70
    // and 9, sxy is 40 and sxx is 800, so the slope is 0.05, the intercept 5.5 and r is 1.
    result.intercept = meanScore - result.slope * meanFocus;
    result.strength = strengthLabel(result.r);
    return result;
}

QString FocusScoreCorrelation::strengthLabel(double r) {
    // Strength goes by the absolute value and direction by the sign, so -0.45 is a moderate
    // negative. A coefficient that is not a number fails each comparison and ends as no
    // correlation.
    const double a = std::abs(r);
    if (a >= 0.7)
        return r > 0 ? QStringLiteral("Strong positive") : QStringLiteral("Strong negative");
    if (a >= 0.4)
        return r > 0 ? QStringLiteral("Moderate positive") : QStringLiteral("Moderate negative");
    if (a >= 0.2)
        return r > 0 ? QStringLiteral("Weak positive") : QStringLiteral("Weak negative");
    return QStringLiteral("No correlation");
}

FocusScoreScatterPainter::FocusScoreScatterPainter(std::vector<FocusScorePoint> points,
                                                   FocusScoreCorrelation correlation,
                                                   double fontSize)
    : points_(std::move(points)), correlation_(std::move(correlation)), fontSize_(fontSize) {}

bool FocusScoreScatterPainter::shouldRepaint(const FocusScoreScatterPainter& old) const {
    // A coefficient that is not a number never equals anything, itself included.
    return points_.size() != old.points_.size() || !(correlation_.r == old.correlation_.r);
}

// The list must not be empty, since the first point seeds both extremes.
std::pair<double, double> FocusScoreScatterPainter::scoreRange(
    const std::vector<FocusScorePoint>& points) {
    double lowest = points.front().score;
    double highest = points.front().score;
    for (const auto& p : points) {
        lowest = std::min(lowest, p.score);
        highest = std::max(highest, p.score);
    }
    double yMin = std::clamp(lowest - 0.5, 0.0, 10.9);
    const double yMax = std::clamp(highest + 0.3, 0.0, 10.9);
    // Widens a narrow axis downwards. If all scores are 10.5, the limits start as 10.0 and 10.8,
    // and the lower one moves to 9.8. Near 0 the axis may stay narrower than one point.
    if (yMax - yMin < 1)
        yMin = std::clamp(yMax - 1, 0.0, 10.9);
    return {yMin, yMax};
}

void FocusScoreScatterPainter::drawDashedLine(QPainter& painter, QPointF from, QPointF to,
                                              const QPen& pen, double dash, double gap) {
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    // Writing the tests as negations also catches values that are not numbers. A positive dash
    // with a gap of at least 0 keeps the loop below moving forward.
    if (!(length > 0) || !std::isfinite(length) || !(dash > 0) || gap < 0)
        return;
    const double ux = dx / length;
    const double uy = dy / length;
    painter.save();
    painter.setPen(pen);
    // The last dash is cut at the end point: a length of 30 with dash 8 and gap 5 gives 0 to 8, 13
    // to 21 and 26 to 30.
    for (double start = 0; start < length; start += dash + gap) {
        const double end = std::min(start + dash, length);
        painter.drawLine(QPointF(from.x() + ux * start, from.y() + uy * start),
                         QPointF(from.x() + ux * end, from.y() + uy * end));
    }
    painter.restore();
}

namespace {

QColor withAlpha(unsigned argb, int alpha) {
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(alpha);
    return c;
}

QFont fontOf(const QPainter& painter, double size, QFont::Weight weight = QFont::Normal,
             bool italic = false) {
    QFont font = painter.font();
    // Qt does not accept a pixel size of 0 or less, hence the floor of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

// Draws `text` with its box's left edge at `left` and its top at `top`.
void drawTextAt(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                double left, double top) {
    const QFontMetricsF metrics(font, painter.device());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Qt places text drawn at a point by its baseline, so the ascent is added to get from the top
    // of the box to it.
    painter.drawText(QPointF(left, top + metrics.ascent()), text);
    painter.restore();
}

double textWidth(const QPainter& painter, const QFont& font, const QString& text) {
    return QFontMetricsF(font, painter.device()).horizontalAdvance(text);
}

double textHeight(const QPainter& painter, const QFont& font) {
    return QFontMetricsF(font, painter.device()).height();
}

}  // namespace

void FocusScoreScatterPainter::paint(QPainter& painter, const QSizeF& size) const {
    const auto n = points_.size();
    // Has to come before scoreRange, which reads the first point.
    if (n == 0)
        return;
    const double w = size.width() - kMarginLeft - kMarginRight;
    const double h = size.height() - kMarginTop - kMarginBottom;
    const auto axis = scoreRange(points_);
    const double yMin = axis.first;
    const double yMax = axis.second;
    const double range = yMax - yMin;
    const auto mapX = [&](double focus) { return kMarginLeft + focus / 100 * w; };
    // Canvas y grows downwards, so the fraction is turned round: yMax lands on the top edge of the
    // plot and yMin on the bottom.
    const auto mapY = [&](double score) { return kMarginTop + h * (1 - (score - yMin) / range); };
    const QRectF plot(kMarginLeft, kMarginTop, w, h);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Quadrant shading and grid, kept inside the plot.
    painter.save();
    // The shaded areas use fixed scores that may lie beyond the axis. With yMin at 8.5, for
    // example, the lower area falls wholly below the plot and the clip hides it.
    painter.setClipRect(plot);
    painter.fillRect(QRectF(QPointF(mapX(70), mapY(10.9)), QPointF(mapX(100), mapY(9.0))),
                     withAlpha(kGreen, 15));
    painter.fillRect(QRectF(QPointF(mapX(0), mapY(8.0)), QPointF(mapX(40), mapY(0.0))),
                     withAlpha(kRed, 12));
    QPen gridPen(withAlpha(kGrey, 40), 0.5);
    for (const double score : {8.0, 9.0, 10.0}) {
        if (score < yMin || score > yMax)
            continue;
        drawDashedLine(painter, QPointF(kMarginLeft, mapY(score)),
                       QPointF(kMarginLeft + w, mapY(score)), gridPen);
    }
    for (const double focus : {40.0, 70.0})
        drawDashedLine(painter, QPointF(mapX(focus), kMarginTop),
                       QPointF(mapX(focus), kMarginTop + h), gridPen);
    painter.restore();

    // Axes.
    painter.setPen(QPen(withAlpha(kGrey, 100), 1));
    painter.drawLine(QPointF(kMarginLeft, kMarginTop + h),
                     QPointF(kMarginLeft + w, kMarginTop + h));
    painter.drawLine(QPointF(kMarginLeft, kMarginTop), QPointF(kMarginLeft, kMarginTop + h));

    // Points.
    painter.setPen(Qt::NoPen);
    // The clip has been lifted by now, so dots on the edge of the plot are drawn whole.
    for (const auto& p : points_) {
        // The inner ten flag is tested first and wins over the plain score.
        const unsigned colour = p.isInnerTen ? kGreen : p.score >= 10.0 ? kAmber : kGrey;
        painter.setBrush(withAlpha(colour, 200));
        painter.drawEllipse(QPointF(mapX(p.focus), mapY(p.score)), 4, 4);
    }
    painter.setBrush(Qt::NoBrush);

    if (n >= 5) {
        // The least-squares line from focus 0 to 100, cut where it leaves the score axis.
        const double slope = correlation_.slope;
        const double intercept = correlation_.intercept;
        double startFocus = 0;
        double endFocus = 100;
        double startScore = std::clamp(intercept, yMin, yMax);
        double endScore = std::clamp(intercept + slope * 100, yMin, yMax);
        // An end outside the axis is moved along the line to where it crosses the limit. With
        // slope 0.05, intercept 5.5 and an axis from 8 to 10, the ends move from focus 0 and 100
        // to 50 and 90. A flat line has no such crossing and keeps its full width.
        if (slope != 0) {
            const double rawStart = intercept;
            const double rawEnd = intercept + slope * 100;
            if (rawStart < yMin || rawStart > yMax)
                startFocus = std::clamp((startScore - intercept) / slope, 0.0, 100.0);
            if (rawEnd < yMin || rawEnd > yMax)
                endFocus = std::clamp((endScore - intercept) / slope, 0.0, 100.0);
        }
        if (std::isfinite(startScore) && std::isfinite(endScore) && std::isfinite(startFocus) &&
            std::isfinite(endFocus))
            drawDashedLine(painter, QPointF(mapX(startFocus), mapY(startScore)),
                           QPointF(mapX(endFocus), mapY(endScore)), QPen(withAlpha(kBlue, 120), 2),
                           8, 5);
    }

    // Axis labels.
    const QFont labelFont = fontOf(painter, fontSize_);
    const QColor grey = QColor::fromRgba(kGrey);
    const double step = range > 3 ? 1.0 : 0.5;
    // Whole steps of `step` from ceil(yMin), counted rather than accumulated so that 0.5 steps
    // land exactly on their values; bounded so that a broken range cannot spin.
    const double first = std::ceil(yMin);
    for (int i = 0; i <= 100; ++i) {
        const double value = first + i * step;
        // The small tolerance keeps the label for a value equal to yMax when rounding has left
        // yMax a hair lower.
        if (value > yMax + 1e-9)
            break;
        const QString text = QString::fromStdString(format::fixed(value, 1));
        drawTextAt(painter, text, labelFont, grey,
                   kMarginLeft - 4 - textWidth(painter, labelFont, text),
                   mapY(value) - textHeight(painter, labelFont) / 2);
    }
    for (int focus = 0; focus <= 100; focus += 20) {
        const QString text = QString::number(focus) + QLatin1Char('%');
        drawTextAt(painter, text, labelFont, grey,
                   mapX(focus) - textWidth(painter, labelFont, text) / 2, kMarginTop + h + 10);
    }
    const QFont titleFont = fontOf(painter, 0.9 * fontSize_, QFont::Medium);
    const QString title = QStringLiteral("Focus %");
    drawTextAt(painter, title, titleFont, QColor::fromRgba(kGrey400),
               kMarginLeft + (w - textWidth(painter, titleFont, title)) / 2, size.height() - 4);

    // With 5 to 14 points the trend line stands without its coefficient.
    if (n >= 15) {
        const double r = correlation_.r;
        const QString text = QStringLiteral("r = ") + QString::fromStdString(format::fixed(r, 2)) +
                             QStringLiteral(" (") + correlation_.strength + QLatin1Char(')');
        const QFont bold = fontOf(painter, fontSize_, QFont::Bold);
        // Colour follows the signed value, so negative coefficients take the same grey as weak
        // ones.
        const unsigned colour = r >= 0.4 ? kGreen : r >= 0.2 ? kAmber : kGrey;
        drawTextAt(painter, text, bold, QColor::fromRgba(colour),
                   size.width() - 15 - textWidth(painter, bold, text),
                   kMarginTop - 2 - textHeight(painter, bold));
    }
    if (n < 5) {
        const QString text = QStringLiteral("Insufficient data for correlation analysis");
        const QFont italic = fontOf(painter, fontSize_ + 1, QFont::Normal, true);
        drawTextAt(painter, text, italic, grey,
                   (size.width() - textWidth(painter, italic, text)) / 2,
                   (size.height() - textHeight(painter, italic)) / 2);
    }
    // Pairs with the first save, giving the caller back its own pen, brush and render hints.
    painter.restore();
}

}  // namespace korvex
