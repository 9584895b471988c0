/*
 * Paints the marks that lie over a target face, spread circles and the shots of several sessions,
 * and a radar of shots per clock hour. Both target overlays take their scale from
 * HeatmapTargetPainter and put the target centre in the middle of the canvas, so a position in
 * millimetres lands on the same pixel in either. Places that are not finite are skipped one by one
 * and do not stop the rest. Each paint method returns early when it has nothing to draw and
 * otherwise restores the painter's state at its end.
 */
#include "analysis/target_painters.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "analysis/chart_frame.h"
#include "core/analysis/enclosing_circle.h"
#include "faces/dot_stamp.h"
#include "faces/heatmap_target_painter.h"

namespace korvex {

namespace {

QColor alpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

bool finite(const std::pair<double, double>& p) {
    return std::isfinite(p.first) && std::isfinite(p.second);
}

}  // namespace

// The index wraps round the palette: 7 % 6 = 1 gives the second colour.
QColor sessionColor(std::size_t index) {
    return QColor::fromRgba(kSessionPalette[index % std::size(kSessionPalette)]);
}

SpreadCirclePainter::SpreadCirclePainter(std::vector<SpreadCircleData> circles, EventType eventType,
                                         double zoom)
    : circles_(std::move(circles)), eventType_(eventType), zoom_(zoom) {}

SpreadCircleData SpreadCirclePainter::computeMEC(
    const std::vector<std::pair<double, double>>& positions, const QColor& color) {
    std::vector<QPointF> points;
    points.reserve(positions.size());
    // One NaN or infinite coordinate could spoil the centre and radius for the whole group, so
    // such points are dropped before the circle is computed.
    for (const auto& p : positions)
        if (finite(p))
            points.emplace_back(p.first, p.second);
    const MECResult circle = enclosing_circle::minimumEnclosingCircle(std::move(points));
    return {circle.centerX, circle.centerY, circle.radius, color};
}

void SpreadCirclePainter::paint(QPainter& painter, const QSizeF& size) const {
    if (circles_.empty())
        return;
    // The scale comes from the width alone, whereas the centre below uses both sides.
    const double scale =
        HeatmapTargetPainter::effectiveScaleForEvent(eventType_, size.width(), zoom_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& circle : circles_) {
        const QPointF centre(circle.centerX * scale + size.width() / 2,
                             circle.centerY * scale + size.height() / 2);
        if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
            continue;
        // A circle with a finite centre but no finite radius is drawn with radius 0, so its cross
        // still marks the centre.
        const double r = std::isfinite(circle.radius) ? circle.radius * scale : 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(circle.color, 20));
        painter.drawEllipse(centre, r, r);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(alpha(circle.color, 179), 2));
        painter.drawEllipse(centre, r, r);
        // The cross comes last so that it lies over the fill. Its arms are 4 painter units long
        // and do not grow with the zoom, unlike the circle.
        painter.setPen(QPen(alpha(Qt::white, 220), 1.5));
        painter.drawLine(centre - QPointF(4, 0), centre + QPointF(4, 0));
        painter.drawLine(centre - QPointF(0, 4), centre + QPointF(0, 4));
    }
    painter.restore();
}

SessionOverlayPainter::SessionOverlayPainter(std::vector<SessionShotGroup> groups,
                                             EventType eventType, double zoom)
    : groups_(std::move(groups)), eventType_(eventType), zoom_(zoom) {}

namespace {

// One shot of the overlay: the filled disc and its thin outline, as drawn on any device.
void drawShotDisc(QPainter& painter, const QPointF& at, double radius, const QColor& color,
                  double outline = 0.8) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(alpha(color, 140));
    painter.drawEllipse(at, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(alpha(color, 200), outline));
    painter.drawEllipse(at, radius, radius);
}

}  // namespace

void SessionOverlayPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (groups_.empty())
        return;
    const double scale =
        HeatmapTargetPainter::effectiveScaleForEvent(eventType_, size.width(), zoom_);
    const double radius = HeatmapTargetPainter::dotDiameterMm(eventType_) / 2 * scale;
    // Tested before save(), so that returning here leaves no saved state on the painter.
    if (!std::isfinite(scale) || !std::isfinite(radius) || !(radius > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // On a raster device each session's disc is drawn once and copied to every shot; on any
    // other (a PDF, a rotated view) each is drawn as vectors.
    const bool stamp = dot_stamp::usable(painter);
    // The horizontal scale from painter units to device pixels. At a ratio of 2 the stamp's
    // outline is 0.8 * 2 = 1.6 device pixels, which matches the 0.8 units of the vector drawing.
    const double ratio = painter.deviceTransform().m11();
    // Sessions that share a colour (the palette repeats) share its stamp.
    std::map<QRgb, dot_stamp::Stamp> stamps;
    for (const auto& group : groups_) {
        const QColor colour = group.color;
        // Stays null where stamps cannot be used, and the loop below then draws vectors. A
        // std::map does not move its entries, so the pointer holds when other colours are added.
        dot_stamp::Stamp* disc = nullptr;
        if (stamp)
            // The stamp is drawn in device pixels: the outline scales with them.
            disc = &stamps
                        .try_emplace(colour.rgba(), painter, radius, 0.8,
                                     [colour, ratio](QPainter& p, QPointF c, double r) {
                                         drawShotDisc(p, c, r, colour, 0.8 * ratio);
                                     })
                        .first->second;
        for (const auto& p : group.positions) {
            if (!finite(p))
                continue;
            const QPointF at(p.first * scale + size.width() / 2,
                             p.second * scale + size.height() / 2);
            if (disc)
                disc->draw(painter, at);
            else
                drawShotDisc(painter, at, radius, group.color);
        }
    }
    painter.restore();
}

ClockRadarPainter::ClockRadarPainter(std::map<int, int> hourCounts, int totalShots, double fontSize)
    : hourCounts_(std::move(hourCounts)), totalShots_(totalShots), fontSize_(fontSize) {}

void ClockRadarPainter::paint(QPainter& painter, const QSizeF& size) const {
    // The total is the base for the 12 % test on the labels; the polygon is scaled by the busiest
    // hour instead.
    if (totalShots_ <= 0)
        return;
    const double side = std::min(size.width(), size.height());
    // Written as a negation so that a NaN side is turned away too.
    if (!(side >= kMinimumSide))
        return;
    const QPointF c(size.width() / 2, size.height() / 2);
    // The 28 units outside the largest ring are for the hour labels, which are centred 14 units
    // beyond it. At the minimum side of 56 the radius is exactly 0.
    const double R = side / 2 - 28;
    int most = 0;
    for (const auto& [hour, count] : hourCounts_)
        most = std::max(most, count);
    // At least 1, so that counts which are all zero do not divide by zero; every vertex then falls
    // on the centre. Counts above the upper limit are held to a share of 1 below.
    most = std::clamp(most, 1, 999999);
    const auto countAt = [&](int hour) {
        const auto it = hourCounts_.find(hour);
        return it == hourCounts_.end() ? 0 : std::max(0, it->second);
    };
    // Angles start at the top and run clockwise, since y grows downwards. Hour 12 gives -90
    // degrees, straight up; hour 3 gives (3 - 12) * 30 - 90 = -360, to the right; hour 6 gives
    // -270, straight down.
    const auto direction = [](int hour) {
        const double a = ((hour - 12) * 30.0 - 90.0) * std::numbers::pi / 180.0;
        return QPointF(std::cos(a), std::sin(a));
    };
    const QColor grey = QColor::fromRgba(chart::kGrey);
    const QColor steel = QColor::fromRgba(0xFF4682B4);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(alpha(grey, 50), 0.8));
    for (const double f : {0.25, 0.5, 0.75, 1.0})
        painter.drawEllipse(c, R * f, R * f);

    QPainterPath polygon;
    std::vector<QPointF> vertices;
    for (int hour = 1; hour <= 12; ++hour) {
        // With 8 shots in the busiest hour, an hour with 2 has its vertex a quarter of the way
        // out. The keys are expected to be 1 to 12: another key would count toward the maximum but
        // have no vertex.
        const double share = std::min(1.0, static_cast<double>(countAt(hour)) / most);
        vertices.push_back(c + direction(hour) * (share * R));
    }
    polygon.moveTo(vertices.front());
    for (std::size_t i = 1; i < vertices.size(); ++i)
        polygon.lineTo(vertices[i]);
    polygon.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(alpha(steel, 50));
    painter.drawPath(polygon);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(alpha(steel, 180), 1.5));
    painter.drawPath(polygon);
    painter.setPen(Qt::NoPen);
    painter.setBrush(steel);
    for (const auto& v : vertices)
        painter.drawEllipse(v, 3, 3);

    // The spokes and labels are drawn after the polygon and so lie over its fill.
    for (int hour = 1; hour <= 12; ++hour) {
        painter.setPen(QPen(alpha(grey, 35), 0.8));
        painter.drawLine(c, c + direction(hour) * R);
        // A share of 12 % or more, compared in whole numbers (3 of 25 is exactly 12 %).
        const bool strong = 100 * static_cast<long long>(countAt(hour)) >= 12LL * totalShots_;
        const QFont font = chart::fontAt(painter, fontSize_, strong);
        const QString text = QString::number(hour);
        const QPointF at = c + direction(hour) * (R + 14);
        const double width = chart::textWidth(painter, font, text);
        // The label is centred on its spoke, but one wider than the canvas starts at the left edge
        // so that its beginning can be read.
        double left = at.x() - width / 2;
        if (width > size.width())
            left = 0;
        chart::drawText(painter, text, font, QColor::fromRgba(strong ? 0xFF374151 : 0xFF9CA3AF),
                        left, at.y() - chart::textHeight(painter, font) / 2);
    }
    painter.restore();
}

}  // namespace korvex
