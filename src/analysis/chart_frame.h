#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPen;
class QFont;

namespace korvex::chart {

// The step between grid lines for a raw step: 1, 2, 5 or 10 times a power of ten; 1 for a
// raw step that is not positive (or not a number).
double niceInterval(double raw);

// Dashes of 6 px every 10 px from `from`, the last one cut at `to`; nothing for length 0.
void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QPen& pen);

// How many labels to skip between drawn ones: n labels over a plot `plotWidth` wide.
int labelStep(int labelCount, double plotWidth);
// The indices of the x-axis labels drawn after thinning (the last one always included).
std::vector<int> thinnedLabels(int labelCount, double plotWidth);

// Grid values from floor(yMin / step) * step up to yMax, below-yMin values skipped. At most 100
// lines: a range that would need more (huge, or not a number) has no grid.
std::vector<double> gridValues(double yMin, double yMax);

// A grid label: whole values without decimals, others with one.
QString gridLabel(double value);

inline constexpr unsigned kGrey = 0xFF9E9E9E;
inline constexpr unsigned kLabelGrey = 0xFF757575;

// A font at a pixel size (labels are given in canvas units, whatever the device's DPI).
QFont fontAt(const QPainter& painter, double pixelSize, bool bold = false, bool italic = false);
double textWidth(const QPainter& painter, const QFont& font, const QString& text);
double textHeight(const QPainter& painter, const QFont& font);
// Draws text with its box's top-left corner at (left, top).
void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              double left, double top);

// The frame every series and distribution chart shares: the plot from x = 40 to w - 16 and
// from y = 16 to the baseline h - 24.
struct Frame {
    QSizeF size;
    double yMin = 0;
    double yMax = 1;

    static constexpr double kLeft = 40;
    static constexpr double kRight = 16;
    static constexpr double kTop = 16;
    static constexpr double kBottom = 24;
    // Room kept at the plot's left before its first point: a marker wider than the grid
    // labels' gap to the axis would stand over the label of its line.
    double pointInset = 0;

    double plotWidth() const { return size.width() - kLeft - kRight; }
    double plotHeight() const { return size.height() - kTop - kBottom; }
    double baseline() const { return size.height() - kBottom; }
    bool drawable() const { return plotWidth() > 0 && plotHeight() > 0; }
    double mapY(double v) const { return baseline() - (v - yMin) / (yMax - yMin) * plotHeight(); }
    // Point i of n along the plot; a single point sits in the middle.
    double pointX(int i, int n) const;

    // Horizontal grid lines and their labels.
    void drawGrid(QPainter& painter, double fontSize) const;
    // A label centred on x, its top 4 px under the baseline, kept within the canvas (a label
    // wider than the canvas starts at 0).
    void drawXLabel(QPainter& painter, const QString& text, double x, double pixelSize) const;
};

}  // namespace korvex::chart
