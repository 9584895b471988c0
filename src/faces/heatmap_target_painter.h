#pragma once

#include <utility>
#include <vector>

#include <QSizeF>

#include "core/enums.h"

class QPainter;

namespace korvex {

// A transparent layer laid over the face of the same event, zoom and size: every shot becomes a
// red dot whose opacity shows how crowded its neighbourhood is. Only draws; keeps nothing.
class HeatmapTargetPainter {
public:
    HeatmapTargetPainter(std::vector<std::pair<double, double>> positions, EventType eventType,
                         double zoom);

    void paint(QPainter& painter, const QSizeF& size) const;

    // Pixels per millimetre at which the analysis layers place shots on a canvas of `width`.
    static double effectiveScaleForEvent(EventType event, double width, double zoom);
    // Diameter of one shot's dot, in millimetres.
    static double dotDiameterMm(EventType event);
    // For each position, how many others lie within kNeighbourRadiusMm of it (exactly as
    // comparing every pair, but without the quadratic cost); 0 for a non-finite position.
    static std::vector<int> neighbourCounts(
        const std::vector<std::pair<double, double>>& positions);
    // Opacity (of 255) of each position's dot, in list order. Worked out once per painter.
    static std::vector<int> alphas(const std::vector<std::pair<double, double>>& positions);

    static constexpr double kNeighbourRadiusMm = 8.0;
    static constexpr unsigned kDotColor = 0xFFF44336;

private:
    std::vector<std::pair<double, double>> positions_;
    EventType eventType_;
    double zoom_;
    std::vector<int> alphas_;
};

}  // namespace korvex
