/*
 * Draws the raster pictures of the session report: score progression, clock hour progression, heat
 * map and clock radar. The two graphs share one canvas, on which xAt and yAt turn fractions from 0
 * to 1 into pixels inside the plot area, shotT gives a shot's fraction across, and small helpers
 * add series marks, grid labels and axes. Grid and marks are painted first, then the data, then
 * the axes, so later layers cover earlier ones. Each render function returns a null image when
 * there are no shots or when something throws.
 */
#include "review/pdf/report_images.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/scoring/tenths.h"
#include "faces/heatmap_target_painter.h"
#include "faces/target_auto_zoom.h"
#include "faces/target_faces.h"
#include "review/pdf/report_figures.h"
#include "review/pdf/report_fonts.h"

namespace korvex::pdf {

namespace {

constexpr double kPlotWidth = kPlotRight - kPlotLeft;
constexpr double kPlotHeight = kPlotBottom - kPlotTop;
constexpr double kMaxDecimal = 10.9;

QColor hex(unsigned value, int alpha = 255) {
    // fromRgb ignores the alpha bits of its argument, so the wanted alpha is set separately: 0x33
    // is 51 of 255, or 20 % opaque.
    QColor colour = QColor::fromRgb(static_cast<QRgb>(0xFF000000u | value));
    colour.setAlpha(alpha);
    return colour;
}

QFont canvasFont(double pixels, bool bold = false) {
    QFont font = bold ? ReportFonts::bold(10) : ReportFonts::regular(10);
    // The pixel size replaces the 10 points asked for above, so text scales with the image and not
    // with a device resolution. Qt takes whole pixels above 0, hence the rounding and the floor of
    // 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

// Text placed by its top-left corner.
void textAt(QPainter& p, const QPointF& topLeft, const QString& text, const QFont& font,
            const QColor& colour) {
    p.setFont(font);
    p.setPen(colour);
    const QFontMetricsF metrics(font);
    // drawText places the baseline, so the ascent is added to make y the top of the text.
    p.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

double widthOf(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

double xAt(double t) {
    // The clamp keeps an out-of-range fraction on the plot's edge instead of drawing past it.
    return kPlotLeft + kPlotWidth * std::clamp(t, 0.0, 1.0);
}

double yAt(double v) {
    // Image y grows downwards, so the value is subtracted from the bottom: 0 gives 272, 0.5 gives
    // 144 and 1 gives 16.
    return kPlotBottom - kPlotHeight * std::clamp(v, 0.0, 1.0);
}

double shotT(std::size_t i, std::size_t n) {
    // Dividing by n - 1 puts the first shot on the left edge and the last on the right. The lower
    // limit of 1 avoids 0 / 0 for a single shot, which then sits at the left. Past 10000 shots the
    // divisor stops growing and xAt holds the surplus at the right edge.
    const double c = std::clamp(static_cast<double>(n) - 1.0, 1.0, 9999.0);
    return static_cast<double>(i) / c;
}

QImage blankGraph() {
    QImage image(kGraphWidth, kGraphHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void drawSeriesMarks(QPainter& p, const std::vector<Series>& series, std::size_t n) {
    if (n == 0)
        return;
    const QFont font = canvasFont(8);
    std::size_t cum = 0;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const std::size_t len = series[s].shots.size();
        if (s > 0) {
            // Boundaries are divided by n while shots are divided by n - 1, which sets the line
            // between two series. With 60 shots in tens, the first boundary is at 10/60 = 0.167,
            // between shot 10 at 9/59 = 0.153 and shot 11 at 10/59 = 0.169.
            const double x = xAt(static_cast<double>(cum) / static_cast<double>(n));
            p.setPen(QPen(hex(0xD1D5DB), 0.8));
            p.drawLine(QPointF(x, kPlotTop), QPointF(x, kPlotBottom));
        }
        const QString label = QStringLiteral("S%1").arg(s + 1);
        // The label is centred on the series' share of the width: the second ten of 60 shots is
        // centred at (10 + 5) / 60 = 0.25.
        const double centre = xAt((static_cast<double>(cum) + static_cast<double>(len) / 2.0) /
                                  static_cast<double>(n));
        const double w = widthOf(label, font);
        // Kept whole inside the image, even for the first and last labels.
        const double left = std::clamp(centre - w / 2, 0.0, kGraphWidth - w);
        textAt(p, QPointF(left, 286), label, font, hex(0xD1D5DB));
        cum += len;
    }
}

void drawAxes(QPainter& p) {
    p.setPen(QPen(hex(0x9CA3AF), 1));
    p.drawLine(QPointF(kPlotLeft, kPlotTop), QPointF(kPlotLeft, kPlotBottom));
    p.drawLine(QPointF(kPlotLeft, kPlotBottom), QPointF(kPlotRight, kPlotBottom));
}

void gridLabel(QPainter& p, double y, const QString& label) {
    const QFont font = canvasFont(9);
    // Right-aligned to end 4 pixels left of the axis; a label too wide for that margin starts at
    // the image edge instead. Moving up 5 pixels roughly centres the 9-pixel text on its grid
    // line.
    textAt(p, QPointF(std::max(0.0, kPlotLeft - widthOf(label, font) - 4), y - 5), label, font,
           hex(0x9CA3AF));
}

}  // namespace

ScoreBand scoreGraphBand(const std::vector<Shot>& shots) {
    double lo = kMaxDecimal;
    double hi = 0;
    bool any = false;
    for (const Shot& shot : shots) {
        // Infinite or NaN scores would spoil the minimum and maximum, so they are passed over; if
        // no score remains, the default band 0..10.9 is returned.
        if (!std::isfinite(shot.decimalScore))
            continue;
        const double v = std::clamp(shot.decimalScore, 0.0, kMaxDecimal);
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any)
        return {};
    // The margin is 15 % of the spread on each side: scores from 9.0 to 10.0 give a band of 8.85
    // to 10.15.
    const double pad = 0.15 * (hi - lo);
    ScoreBand band{std::clamp(lo - pad, 0.0, kMaxDecimal), std::min(hi + pad, kMaxDecimal)};
    // Without this the band would have no height and the graph would divide by zero. Scores of 9.5
    // give 9.0..10.0, and scores of 10.9 give 9.9..10.9, as the bottom may not pass 9.9.
    if (band.top - band.bottom < 1e-9) {
        // Equal scores: one ring around them, kept inside 0..10.9.
        band.bottom = std::max(0.0, std::min(lo - 0.5, kMaxDecimal - 1.0));
        band.top = band.bottom + 1.0;
    }
    return band;
}

double scoreGraphAverage(const std::vector<Shot>& shots) {
    tenths::Sum sum;  // a score that is no number counts as 0
    for (const Shot& shot : shots)
        sum += shot.decimalScore;
    // The divisor is the full number of shots, so one counted as 0 still lowers the mean.
    return tenths::mean(sum, static_cast<std::int64_t>(shots.size()), 1);
}

QImage renderScoreProgressionGraph(const std::vector<Shot>& shots,
                                   const std::vector<Series>& series) {
    if (shots.empty())
        return {};
    try {
        QImage image = blankGraph();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const ScoreBand band = scoreGraphBand(shots);
        const double range = band.top - band.bottom;
        // Maps a score to its height within the band. A score that is not finite is drawn at the
        // bottom, so no NaN reaches the painter, and yAt holds values outside the band at its
        // edge, as can happen to a mean lowered by such scores.
        auto yOf = [&](double value) {
            const double v = std::isfinite(value) ? value : band.bottom;
            return yAt((v - band.bottom) / range);
        };
        for (int j = 0; j <= 4; ++j) {
            const double value = band.bottom + range * j / 4.0;
            const double y = yOf(value);
            p.setPen(QPen(hex(0xE5E7EB), 0.5));
            p.drawLine(QPointF(kPlotLeft, y), QPointF(kPlotRight, y));
            gridLabel(p, y, QString::fromStdString(format::fixed(value, 1)));
        }
        drawSeriesMarks(p, series, shots.size());

        const double mean = scoreGraphAverage(shots);
        const double meanY = yOf(mean);
        p.setPen(QPen(hex(0x3B82F6, 0x99), 1));
        p.drawLine(QPointF(kPlotLeft, meanY), QPointF(kPlotRight, meanY));
        // The label sits inside the image, right-aligned at the plot's end above the line (below
        // it when the line runs along the top).
        const QFont labelFont = canvasFont(8);
        const QString label =
            QStringLiteral("Avg ") + QString::fromStdString(format::fixed(mean, 1));
        const double labelW = widthOf(label, labelFont);
        const double labelH = QFontMetricsF(labelFont).height();
        double labelTop = meanY - labelH - 1;
        if (labelTop < 0)
            labelTop = meanY + 2;
        textAt(p, QPointF(kPlotRight - labelW - 2, labelTop), label, labelFont, hex(0x3B82F6));

        QPolygonF line;
        for (std::size_t i = 0; i < shots.size(); ++i)
            line << QPointF(xAt(shotT(i, shots.size())), yOf(shots[i].decimalScore));
        QPen pen(hex(0x3B82F6), 1.5);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A single shot has no line to draw and shows as a dot alone.
        if (line.size() > 1)
            p.drawPolyline(line);
        p.setPen(Qt::NoPen);
        p.setBrush(hex(0x3B82F6));
        for (const QPointF& point : line)
            p.drawEllipse(point, 2.5, 2.5);
        drawAxes(p);
        p.end();
        return image;
    } catch (...) {
        return {};
    }
}

QImage renderClockProgressionGraph(const std::vector<Shot>& shots,
                                   const std::vector<Series>& series) {
    if (shots.empty())
        return {};
    try {
        QImage image = blankGraph();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int h = 1; h <= 12; ++h) {
            // The scale is fixed, with hour 12 on the top edge and hour 1 one twelfth above the
            // bottom. Hours 12 and 1 are neighbours on the target but lie at opposite ends here,
            // so a small shift between them draws as a tall jump.
            const double y = yAt(h / 12.0);
            p.setPen(QPen(hex(0xE5E7EB), 0.5));
            p.drawLine(QPointF(kPlotLeft, y), QPointF(kPlotRight, y));
            gridLabel(p, y, QString::number(h));
        }
        drawSeriesMarks(p, series, shots.size());
        QPolygonF points;
        for (std::size_t i = 0; i < shots.size(); ++i)
            points << QPointF(xAt(shotT(i, shots.size())), yAt(clockHour(shots[i]) / 12.0));
        // The connecting line is faint and drawn before the dots, which keeps the dots readable
        // where the line crosses them.
        if (points.size() > 1) {
            p.setPen(QPen(hex(0x0F766E, 0x33), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(points);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(hex(0x0F766E));
        for (const QPointF& point : points)
            p.drawEllipse(point, 3.5, 3.5);
        drawAxes(p);
        p.end();
        return image;
    } catch (...) {
        return {};
    }
}

QImage renderHeatmapImage(const std::vector<Shot>& shots, TargetType type,
                          std::optional<EventType> event) {
    if (shots.empty())
        return {};
    try {
        const EventType chosen = event.value_or(eventForTarget(type));
        // One zoom, from the same event, goes to both the face and the heat layer; if they
        // differed, the heat would no longer lie over the right rings.
        const double zoom = TargetAutoZoom::calculate(shots, chosen, 3.0);
        constexpr int side = 500;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The face gets an empty shot list, since the shots appear through the heat layer painted
        // over it afterwards.
        TargetPainterFactory::createPainter(chosen, {}, zoom, FaceOptions{.isConnected = true})
            ->paint(p, QSizeF(side, side));
        std::vector<std::pair<double, double>> positions;
        positions.reserve(shots.size());
        for (const Shot& shot : shots)
            positions.emplace_back(shot.x, shot.y);
        HeatmapTargetPainter(std::move(positions), chosen, zoom).paint(p, QSizeF(side, side));
        p.end();
        return image;
    } catch (...) {
        return {};
    }
}

QImage renderClockRadarImage(const std::array<int, 13>& hourCounts, int shotCount) {
    if (shotCount <= 0)
        return {};
    try {
        constexpr int side = 500;
        const QPointF centre(250, 250);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        int most = 0;
        // Index 0 holds no hour and is skipped. The largest count sets the scale, so the busiest
        // hour reaches the outer ring whatever the session's length.
        for (int h = 1; h <= 12; ++h)
            most = std::max(most, hourCounts[static_cast<std::size_t>(h)]);
        // Shots may be present while the hour counts are zero; a divisor of 1 then puts the whole
        // shape at the centre instead of dividing by zero.
        if (most == 0)
            most = 1;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(hex(0xE5E7EB), 0.8));
        for (double r : {55.0, 110.0, 165.0, 220.0})
            p.drawEllipse(centre, r, r);
        auto along = [&](int h, double r) {
            // Each hour is 30 degrees, and the 90 degrees taken off turn hour 12 from pointing
            // right to pointing up. As y grows downwards, angles run clockwise: hour 3 gives 0
            // degrees and, at radius 220, the point (470, 250).
            const double a = (30.0 * h - 90.0) * M_PI / 180.0;
            return QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        };
        const QFont font = canvasFont(12, true);
        for (int h = 1; h <= 12; ++h) {
            p.setPen(QPen(hex(0xE5E7EB), 0.5));
            p.drawLine(centre, along(h, 220));
            const QString label = QString::number(h);
            // Labels sit 16 pixels outside the outer ring, centred on the spoke's line by half
            // their width and height.
            const QPointF at = along(h, 236);
            const QFontMetricsF metrics(font);
            textAt(p,
                   QPointF(at.x() - metrics.horizontalAdvance(label) / 2,
                           at.y() - metrics.height() / 2),
                   label, font, hex(0x6B7280));
        }
        QPolygonF shape;
        // The cast comes before the division, which would otherwise drop the fraction: 4 shots
        // against a largest count of 8 reach radius 110.
        for (int h = 1; h <= 12; ++h)
            shape << along(
                h, static_cast<double>(hourCounts[static_cast<std::size_t>(h)]) / most * 220.0);
        QPainterPath path;
        path.addPolygon(shape);
        // Joins hour 12 back to hour 1, so the outline has no gap there.
        path.closeSubpath();
        p.fillPath(path, hex(0x3B82F6, 0x33));
        p.strokePath(path, QPen(hex(0x3B82F6), 2));
        p.setPen(Qt::NoPen);
        p.setBrush(hex(0x3B82F6));
        for (const QPointF& point : shape)
            p.drawEllipse(point, 4, 4);
        p.end();
        return image;
    } catch (...) {
        return {};
    }
}

}  // namespace korvex::pdf
