#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "calibration/calibration_data.h"
#include "core/enums.h"

class QPainter;

namespace korvex {

// The calibration overlay laid over the event's face at the face's own scale: the zone of the
// next shot, a numbered dot where the target read each shot and, once marked, one where the hole
// is with a dashed line between them, and a ring round the shot being marked.
class CalibrationTargetPainter {
public:
    static constexpr QRgb kElectronicSensor = 0xFFF44336;   // red
    static constexpr QRgb kElectronicDoppler = 0xFFFF9800;  // orange
    static constexpr QRgb kMarkedSensor = 0xFF2196F3;       // blue
    static constexpr QRgb kMarkedDoppler = 0xFF4CAF50;      // green
    static constexpr QRgb kZoneSensor = 0xFFFF9800;         // orange
    static constexpr QRgb kZoneDoppler = 0xFF9C27B0;        // purple
    static constexpr QRgb kErrorLine = 0xFF9E9E9E;          // mid grey

    CalibrationTargetPainter(std::vector<CalibrationShotPair> pairs,
                             std::optional<int> currentShotNumber, double zoomLevel,
                             EventType eventType, bool showZoneHighlight = false,
                             std::optional<int> highlightZoneIndex = std::nullopt);

    void paint(QPainter& painter, const QSizeF& size) const;
    // Pixels per millimetre on a canvas of this width.
    double effectiveScale(double width) const;

private:
    void drawDot(QPainter& painter, QPointF centre, double radius, QColor colour, int number) const;
    void drawErrorLine(QPainter& painter, QPointF from, QPointF to) const;
    void drawZoneHighlight(QPainter& painter, QPointF centre, double scale) const;

    std::vector<CalibrationShotPair> pairs_;
    std::optional<int> currentShotNumber_;
    double zoomLevel_;
    EventType eventType_;
    bool showZoneHighlight_;
    std::optional<int> highlightZoneIndex_;
};

}  // namespace korvex
