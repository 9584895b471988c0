#include "faces/dot_stamp.h"

#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace korvex::dot_stamp {

bool usable(const QPainter& painter) {
    const QTransform& device = painter.deviceTransform();
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
           device.type() <= QTransform::TxScale && device.m11() > 0 &&
           qFuzzyCompare(device.m11(), device.m22());
}

QImage make(const QPainter& painter, double radius, double margin,
            const std::function<void(QPainter&, QPointF centre, double deviceRadius)>& draw) {
    const double ratio = painter.deviceTransform().m11();
    const double deviceRadius = radius * ratio;
    const int side = static_cast<int>(std::ceil(2 * (deviceRadius + margin * ratio))) + 2;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p, QPointF(side / 2.0, side / 2.0), deviceRadius);
    p.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

void draw(QPainter& painter, const QPointF& at, const QImage& stamp) {
    const double ratio = stamp.devicePixelRatio();
    const double half = stamp.width() / 2.0 / ratio;
    // Snapped to the device pixel grid so the picture is copied, not resampled.
    const QPointF origin = painter.deviceTransform().map(at - QPointF(half, half));
    const QPointF snapped(std::round(origin.x()), std::round(origin.y()));
    painter.drawImage(painter.deviceTransform().inverted().map(snapped), stamp);
}

}  // namespace korvex::dot_stamp
