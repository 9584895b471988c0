/*
 * Turns data values into canvas pixels and draws the grid, dashes and text that the charts have in
 * common. Frame holds the canvas size and the value range; its grid runs from gridValues, which
 * takes its step from niceInterval, through mapY to lines and labels. Text is measured with the
 * metrics of the painter's own device, so that widths and heights match what is drawn. The helpers
 * that set a pen or font restore the painter before they return.
 */
#include "analysis/chart_frame.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include "core/format.h"

namespace korvex::chart {

// Splits the raw step into a power of ten and a factor r from 1 to below 10, which picks the
// multiple: 40 gives p = 10 and r = 4, so the step is 50.
double niceInterval(double raw) {
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const double e = std::floor(std::log10(raw));
    const double p = std::pow(10.0, e);
    const double r = raw / p;
    if (r <= 1.5)
        return p;
    if (r <= 3)
        return 2 * p;
    if (r <= 7)
        return 5 * p;
    return 10 * p;
}

void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QPen& pen) {
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length))
        return;
    const double ux = dx / length;
    const double uy = dy / length;
    painter.save();
    painter.setPen(pen);
    // A length of 25 gives dashes at 0-6, 10-16 and 20-25.
    for (double start = 0; start < length; start += 10) {
        const double end = std::min(start + 6, length);
        painter.drawLine(QPointF(from.x() + ux * start, from.y() + uy * start),
                         QPointF(from.x() + ux * end, from.y() + uy * end));
    }
    painter.restore();
}

int labelStep(int labelCount, double plotWidth) {
    if (labelCount < 2)
        return 1;
    const double fit = std::isfinite(plotWidth) ? std::floor(plotWidth / 48) : 2;
    // Allows 48 px a label: 20 labels over 300 px fit 6, and 20 / 6 rounded up is a step of 4.
    // Clamping before the cast keeps a huge width within int.
    const int k = static_cast<int>(std::clamp(fit, 2.0, static_cast<double>(labelCount)));
    return k < labelCount ? (labelCount + k - 1) / k : 1;
}

std::vector<int> thinnedLabels(int labelCount, double plotWidth) {
    std::vector<int> shown;
    const int step = labelStep(labelCount, plotWidth);
    for (int i = 0; i < labelCount; i += step)
        shown.push_back(i);
    // With 20 labels and a step of 4 the loop ends at 16, so 19 is added, nearer to its neighbour
    // than the others are.
    if (labelCount >= 2 && (labelCount - 1) % step != 0)
        shown.push_back(labelCount - 1);
    return shown;
}

std::vector<double> gridValues(double yMin, double yMax) {
    std::vector<double> values;
    if (!std::isfinite(yMin) || !std::isfinite(yMax) || yMax < yMin)
        return values;
    const double step = niceInterval((yMax - yMin) / 5);
    // For 3 to 27 the raw step 4.8 becomes 5 and first is 0: 0 is skipped, 5 to 25 are kept, and
    // 30 ends the loop.
    const double first = std::floor(yMin / step);
    // Counted in whole steps, not accumulated, so a step too small for the range's magnitude
    // (it would stop advancing) ends at the bound like any other.
    for (int k = 0; k <= 100; ++k) {
        const double value = (first + k) * step;
        if (value > yMax)
            return values;
        if (value >= yMin)
            values.push_back(value);
    }
    return {};
}

QString gridLabel(double value) {
    if (value == std::floor(value))
        return QString::fromStdString(format::fixed(value, 0));
    return QString::fromStdString(format::fixed(value, 1));
}

QFont fontAt(const QPainter& painter, double pixelSize, bool bold, bool italic) {
    QFont font = painter.font();
    // Qt needs a pixel size above zero, so the size is bounded first; one that is not finite
    // becomes 10.
    const double size = std::isfinite(pixelSize) ? std::clamp(pixelSize, 1.0, 500.0) : 10.0;
    font.setPixelSize(static_cast<int>(std::lround(size)));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

double textWidth(const QPainter& painter, const QFont& font, const QString& text) {
    return QFontMetricsF(font, painter.device()).horizontalAdvance(text);
}

double textHeight(const QPainter& painter, const QFont& font) {
    return QFontMetricsF(font, painter.device()).height();
}

void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              double left, double top) {
    const QFontMetricsF metrics(font, painter.device());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // QPainter places text by its baseline, hence the ascent added to the top.
    painter.drawText(QPointF(left, top + metrics.ascent()), text);
    painter.restore();
}

double Frame::pointX(int i, int n) const {
    if (n <= 1)
        return kLeft + plotWidth() / 2;
    // The inset shifts only the start; the last point still lands on the plot's right edge. The
    // early return above keeps n - 1 from being zero.
    return kLeft + pointInset + i * (plotWidth() - pointInset) / (n - 1);
}

void Frame::drawGrid(QPainter& painter, double fontSize) const {
    QColor line = QColor::fromRgba(kGrey);
    line.setAlpha(51);
    const QFont font = fontAt(painter, fontSize);
    const double height = textHeight(painter, font);
    for (const double value : gridValues(yMin, yMax)) {
        const double y = mapY(value);
        painter.save();
        painter.setPen(QPen(line, 0.5));
        painter.drawLine(QPointF(kLeft, y), QPointF(size.width() - kRight, y));
        painter.restore();
        const QString text = gridLabel(value);
        drawText(painter, text, font, QColor::fromRgba(kLabelGrey),
                 kLeft - 6 - textWidth(painter, font, text), y - height / 2);
    }
}

void Frame::drawXLabel(QPainter& painter, const QString& text, double x, double pixelSize) const {
    const QFont font = fontAt(painter, pixelSize);
    const double width = textWidth(painter, font, text);
    const double left = std::max(0.0, std::min(x - width / 2, size.width() - width));
    drawText(painter, text, font, QColor::fromRgba(kLabelGrey), left, baseline() + 4);
}

}  // namespace korvex::chart
