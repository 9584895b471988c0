/*
 * Draws shots, error lines, the zone circle and the ring of the current shot as an overlay on a
 * canvas whose centre is the coordinate origin. paint() works out one scale, centre and dot
 * radius, turns shot positions into canvas points with them and hands those to the private
 * helpers. The drawing order is the stacking order: the zone lies underneath, then the shots in
 * list order, then the ring on top. The object keeps nothing between calls, and paint() restores
 * the painter's state before it returns.
 */
#include "calibration/ui/calibration_target_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "calibration/calibration_geometry.h"

namespace korvex {

CalibrationTargetPainter::CalibrationTargetPainter(std::vector<CalibrationShotPair> pairs,
                                                   std::optional<int> currentShotNumber,
                                                   double zoomLevel, EventType eventType,
                                                   bool showZoneHighlight,
                                                   std::optional<int> highlightZoneIndex)
    : pairs_(std::move(pairs)),
      currentShotNumber_(currentShotNumber),
      zoomLevel_(zoomLevel),
      eventType_(eventType),
      showZoneHighlight_(showZoneHighlight),
      highlightZoneIndex_(highlightZoneIndex) {}

double CalibrationTargetPainter::effectiveScale(double width) const {
    return calibration::effectiveScale(eventType_, width, zoomLevel_);
}

void CalibrationTargetPainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = effectiveScale(size.width());
    const QPointF c(size.width() / 2, size.height() / 2);
    // The dot radius is 2.25 target units, so it follows both canvas width and zoom: at 4 pixels
    // per unit it is 9 pixels.
    const double r = 2.25 * scale;
    // drawZoneHighlight() dereferences the index without testing it, so the test belongs here.
    if (showZoneHighlight_ && highlightZoneIndex_)
        drawZoneHighlight(painter, c, scale);

    for (const auto& p : pairs_) {
        const bool doppler = p.shotType == CalibrationShotType::doppler;
        const QPointF e = c + QPointF(p.electronicX, p.electronicY) * scale;
        drawDot(painter, e, r, QColor::fromRgba(doppler ? kElectronicDoppler : kElectronicSensor),
                p.shotNumber);
        // The marked coordinates are optionals and are dereferenced on the strength of isMarked()
        // alone.
        if (p.isMarked()) {
            const QPointF m = c + QPointF(*p.markedX, *p.markedY) * scale;
            drawDot(painter, m, r, QColor::fromRgba(doppler ? kMarkedDoppler : kMarkedSensor),
                    p.shotNumber);
            // Drawn after this shot's two dots, so the line runs over them from centre to centre.
            drawErrorLine(painter, e, m);
        }
    }

    // Shot numbers count from 1 and the list from 0, so number 3 rings pairs_[2]. A number beyond
    // the shots held draws no ring.
    if (currentShotNumber_ && *currentShotNumber_ >= 1 &&
        *currentShotNumber_ <= static_cast<int>(pairs_.size())) {
        const auto& p = pairs_[static_cast<std::size_t>(*currentShotNumber_ - 1)];
        QColor ring = QColor::fromRgba(
            p.shotType == CalibrationShotType::doppler ? kElectronicDoppler : kElectronicSensor);
        ring.setAlpha(120);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ellipse takes radii, so the ring has twice the radius of the dot it surrounds.
        painter.drawEllipse(c + QPointF(p.electronicX, p.electronicY) * scale, 2 * r, 2 * r);
    }
    painter.restore();
}

void CalibrationTargetPainter::drawDot(QPainter& painter, QPointF centre, double radius,
                                       QColor colour, int number) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::white, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    QFont font = painter.font();
    font.setBold(true);
    // The digits scale with the dot: a radius of 9 gives lround(10.8), 11 pixels. The floor of 1
    // is for very small canvases, because Qt does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(1.2 * radius))));
    painter.setFont(font);
    const QString label = QString::number(number);
    const QFontMetricsF metrics(font);
    const QRectF box(centre.x() - metrics.horizontalAdvance(label) / 2,
                     centre.y() - metrics.height() / 2, metrics.horizontalAdvance(label),
                     metrics.height());
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
}

void CalibrationTargetPainter::drawErrorLine(QPainter& painter, QPointF from, QPointF to) const {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const auto dashes = calibration::dashSegments(length);
    if (dashes.empty())
        return;
    // Dividing here relies on a list with dashes in it meaning a length above zero.
    const QPointF unit = d / length;
    QPainterPath path;
    // A dash is a pair of distances in pixels from the start: with unit (0.6, 0.8), the dash 0 to
    // 5 ends at from + (3, 4).
    for (auto [a, b] : dashes) {
        path.moveTo(from + unit * a);
        path.lineTo(from + unit * b);
    }
    painter.setPen(QPen(QColor::fromRgba(kErrorLine), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void CalibrationTargetPainter::drawZoneHighlight(QPainter& painter, QPointF centre,
                                                 double scale) const {
    const int index = *highlightZoneIndex_;
    // An index outside the zone table, such as -1, draws nothing.
    if (index < 0 || index >= static_cast<int>(kCalibrationZones.size()))
        return;
    const auto& zone = kCalibrationZones[static_cast<std::size_t>(index)];
    // The first five zones, 0 to 4, take the sensor colour and later ones the Doppler colour, in
    // step with the order in which the shots are fired.
    QColor colour = QColor::fromRgba(index <= 4 ? kZoneSensor : kZoneDoppler);
    const QPointF at = centre + QPointF(zone.x, zone.y) * scale;
    const double radius = 20 * scale;
    QColor fill = colour;
    fill.setAlpha(30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(at, radius, radius);
    QColor outline = colour;
    outline.setAlpha(80);
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, radius, radius);
}

}  // namespace korvex
