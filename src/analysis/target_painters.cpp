#include "analysis/target_painters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "analysis/chart_frame.h"
#include "core/analysis/enclosing_circle.h"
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
    for (const auto& p : positions)
        if (finite(p))
            points.emplace_back(p.first, p.second);
    const MECResult circle = enclosing_circle::minimumEnclosingCircle(std::move(points));
    return {circle.centerX, circle.centerY, circle.radius, color};
}

void SpreadCirclePainter::paint(QPainter& painter, const QSizeF& size) const {
    if (circles_.empty())
        return;
    const double scale =
        HeatmapTargetPainter::effectiveScaleForEvent(eventType_, size.width(), zoom_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& circle : circles_) {
        const QPointF centre(circle.centerX * scale + size.width() / 2,
                             circle.centerY * scale + size.height() / 2);
        if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
            continue;
        const double r = std::isfinite(circle.radius) ? circle.radius * scale : 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(circle.color, 20));
        painter.drawEllipse(centre, r, r);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(alpha(circle.color, 179), 2));
        painter.drawEllipse(centre, r, r);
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
void drawShotDisc(QPainter& painter, const QPointF& at, double radius, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(alpha(color, 140));
    painter.drawEllipse(at, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(alpha(color, 200), 0.8));
    painter.drawEllipse(at, radius, radius);
}

// Subpixel steps of a stamp's centre, per axis.
constexpr int kStampSteps = 8;

// The shots of one colour drawn once into small images (a few subpixel offsets) and then copied
// to each shot's place: stroking an antialiased outline per shot costs some 60 us, copying a
// stamp about 1 us, and a thousand sessions bring sixty thousand shots.
class ShotStamps {
public:
    ShotStamps(double radius, double scale, const QColor& color)
        : radius_(radius * scale), scale_(scale), color_(color) {
        side_ = static_cast<int>(std::ceil(2 * radius_ + 4));
    }

    // The stamp for a centre at device position `at`; `topLeft` receives where it goes.
    const QImage& at(const QPointF& at, QPoint* topLeft) {
        const double x = at.x() - side_ / 2.0;
        const double y = at.y() - side_ / 2.0;
        const double fx = std::floor(x), fy = std::floor(y);
        const int sx = std::clamp(static_cast<int>((x - fx) * kStampSteps), 0, kStampSteps - 1);
        const int sy = std::clamp(static_cast<int>((y - fy) * kStampSteps), 0, kStampSteps - 1);
        *topLeft = QPoint(static_cast<int>(fx), static_cast<int>(fy));
        QImage& stamp = stamps_[sy * kStampSteps + sx];
        if (stamp.isNull()) {
            stamp = QImage(side_ + 1, side_ + 1, QImage::Format_ARGB32_Premultiplied);
            stamp.fill(Qt::transparent);
            QPainter p(&stamp);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(scale_, scale_);
            const QPointF centre((side_ / 2.0 + (sx + 0.5) / kStampSteps) / scale_,
                                 (side_ / 2.0 + (sy + 0.5) / kStampSteps) / scale_);
            drawShotDisc(p, centre, radius_ / scale_, color_);
        }
        return stamp;
    }

private:
    double radius_;
    double scale_;
    QColor color_;
    int side_ = 0;
    QImage stamps_[kStampSteps * kStampSteps];
};

}  // namespace

void SessionOverlayPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (groups_.empty())
        return;
    const double scale =
        HeatmapTargetPainter::effectiveScaleForEvent(eventType_, size.width(), zoom_);
    const double radius = HeatmapTargetPainter::dotDiameterMm(eventType_) / 2 * scale;
    if (!std::isfinite(scale) || !std::isfinite(radius) || !(radius > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // On a pixel device whose transform only moves and scales evenly, shots are stamped; on any
    // other (a PDF, a rotated view) each is drawn as vectors.
    const QTransform device = painter.deviceTransform();
    const bool stamped =
        painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
        device.type() <= QTransform::TxScale && std::abs(device.m11() - device.m22()) < 1e-9 &&
        device.m11() > 0 && radius * device.m11() < 256;
    if (stamped) {
        // Device pixels from here on: the world transform undoes the device's own scale.
        const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        // Sessions that share a colour share its stamps.
        std::map<QRgb, ShotStamps> stampsByColour;
        for (const auto& group : groups_) {
            ShotStamps& stamps =
                stampsByColour.try_emplace(group.color.rgba(), radius, device.m11(), group.color)
                    .first->second;
            for (const auto& p : group.positions) {
                if (!finite(p))
                    continue;
                const QPointF at = device.map(QPointF(p.first * scale + size.width() / 2,
                                                      p.second * scale + size.height() / 2));
                if (!(std::abs(at.x()) < 1e6 && std::abs(at.y()) < 1e6))
                    continue;
                QPoint topLeft;
                const QImage& stamp = stamps.at(at, &topLeft);
                painter.drawImage(topLeft, stamp);
            }
        }
    } else {
        for (const auto& group : groups_)
            for (const auto& p : group.positions)
                if (finite(p))
                    drawShotDisc(painter,
                                 QPointF(p.first * scale + size.width() / 2,
                                         p.second * scale + size.height() / 2),
                                 radius, group.color);
    }
    painter.restore();
}

ClockRadarPainter::ClockRadarPainter(std::map<int, int> hourCounts, int totalShots, double fontSize)
    : hourCounts_(std::move(hourCounts)), totalShots_(totalShots), fontSize_(fontSize) {}

void ClockRadarPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (totalShots_ <= 0)
        return;
    const double side = std::min(size.width(), size.height());
    if (!(side >= kMinimumSide))
        return;
    const QPointF c(size.width() / 2, size.height() / 2);
    const double R = side / 2 - 28;
    int most = 0;
    for (const auto& [hour, count] : hourCounts_)
        most = std::max(most, count);
    most = std::clamp(most, 1, 999999);
    const auto countAt = [&](int hour) {
        const auto it = hourCounts_.find(hour);
        return it == hourCounts_.end() ? 0 : std::max(0, it->second);
    };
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

    for (int hour = 1; hour <= 12; ++hour) {
        painter.setPen(QPen(alpha(grey, 35), 0.8));
        painter.drawLine(c, c + direction(hour) * R);
        const double share = static_cast<double>(countAt(hour)) / totalShots_ * 100;
        const bool strong = share >= 12;
        const QFont font = chart::fontAt(painter, fontSize_, strong);
        const QString text = QString::number(hour);
        const QPointF at = c + direction(hour) * (R + 14);
        const double width = chart::textWidth(painter, font, text);
        double left = at.x() - width / 2;
        if (width > size.width())
            left = 0;
        chart::drawText(painter, text, font, QColor::fromRgba(strong ? 0xFF374151 : 0xFF9CA3AF),
                        left, at.y() - chart::textHeight(painter, font) / 2);
    }
    painter.restore();
}

}  // namespace korvex
