#include "faces/heatmap_target_painter.h"

#include "faces/target_faces.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QPainter>

namespace korvex {

HeatmapTargetPainter::HeatmapTargetPainter(std::vector<std::pair<double, double>> positions,
                                           EventType eventType, double zoom)
    : positions_(std::move(positions)), eventType_(eventType), zoom_(zoom) {}

double HeatmapTargetPainter::effectiveScaleForEvent(EventType event, double width, double zoom) {
    switch (event) {
        case EventType::airPistol10m:
            return width / 204.0 * 1.25 * zoom;
        case EventType::airRifle10m:
            return width / 96.0 * 2.0 * zoom;
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
        case EventType::freePistol50m:
            return width / 522.5 * zoom;
        case EventType::rapidFire25m:
            return width / 550.0 * 0.9 * zoom;
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return width / 300.0 * 1.8 * zoom;
    }
    return width / 522.5 * zoom;
}

double HeatmapTargetPainter::dotDiameterMm(EventType event) {
    // A dot is one pellet or bullet wide, as the target faces draw a shot.
    return TargetPainterFactory::calibreFor(event);
}

std::vector<int> HeatmapTargetPainter::alphas(
    const std::vector<std::pair<double, double>>& positions) {
    const std::size_t n = positions.size();
    std::vector<int> neighbours(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const double dx = positions[i].first - positions[j].first;
            const double dy = positions[i].second - positions[j].second;
            if (std::hypot(dx, dy) <= kNeighbourRadiusMm) {
                ++neighbours[i];
                ++neighbours[j];
            }
        }
    }
    int most = 1;
    for (int count : neighbours)
        most = std::max(most, count);
    std::vector<int> result;
    result.reserve(n);
    for (int count : neighbours) {
        // std::round takes halves away from zero.
        const double alpha = std::round(static_cast<double>(count) / most * 166.0 + 38.0);
        result.push_back(static_cast<int>(std::clamp(alpha, 38.0, 204.0)));
    }
    return result;
}

void HeatmapTargetPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (positions_.empty())
        return;
    const double scale = effectiveScaleForEvent(eventType_, size.width(), zoom_);
    const double radius = dotDiameterMm(eventType_) / 2.0 * scale;
    const std::vector<int> alpha = alphas(positions_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const auto& [x, y] = positions_[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        QColor colour = QColor::fromRgba(kDotColor);
        colour.setAlpha(alpha[i]);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(x * scale + size.width() / 2, y * scale + size.height() / 2),
                            radius, radius);
    }
    painter.restore();
}

}  // namespace korvex
