/*
 * Caches pictures of one mark and copies them to many places. The constructor fixes the scale from
 * its painter, so a painter with another scale needs its own Stamp, and usable() should hold
 * first. draw() splits a position into a whole pixel and one of 8 by 8 offsets, and variant()
 * draws that offset's picture on first use.
 */
#include "faces/dot_stamp.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvex::dot_stamp {

bool usable(const QPainter& painter) {
    const QTransform& device = painter.deviceTransform();
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
           device.type() <= QTransform::TxScale && device.m11() > 0 &&
           qFuzzyCompare(device.m11(), device.m22());
}

// Each initializer uses the ones before it, so the member order matters. Radius 3, margin 1 and
// ratio 2 give side_ 2 * (6 + 2) + 2 = 18.
Stamp::Stamp(const QPainter& painter, double radius, double margin, Draw draw)
    : draw_(std::move(draw)),
      ratio_(painter.deviceTransform().m11()),
      deviceRadius_(radius * ratio_),
      side_(static_cast<int>(std::ceil(2 * (deviceRadius_ + margin * ratio_))) + 2) {}

const QImage& Stamp::variant(int sx, int sy) {
    QImage& image = variants_[static_cast<std::size_t>(sy * kSteps + sx)];
    if (image.isNull()) {
        image = QImage(side_ + 1, side_ + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        draw_(p,
              QPointF(side_ / 2.0 + (sx + 0.5) / kSteps, side_ / 2.0 + (sy + 0.5) / kSteps),
              deviceRadius_);
        p.end();
        // Set only after painting; set earlier, it would scale the device-pixel coordinates given
        // to draw_ a second time.
        image.setDevicePixelRatio(ratio_);
    }
    return image;
}

void Stamp::draw(QPainter& painter, const QPointF& at) {
    const QPointF device = painter.deviceTransform().map(at);
    // Written as a negated test because comparisons with NaN are false, so NaN returns here too.
    if (!(std::abs(device.x()) < 1e6 && std::abs(device.y()) < 1e6))
        return;  // far off the device (or not a number): nothing to copy
    const double x = device.x() - side_ / 2.0;
    const double y = device.y() - side_ / 2.0;
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    // With side_ 20, a centre at 100.3 gives x 90.3 and step 2; the picture's centre lands at 90 +
    // 10 + 2.5 / 8 = 100.3125. The clamp catches a fraction that rounds up to 1.
    const int sx = std::clamp(static_cast<int>((x - fx) * kSteps), 0, kSteps - 1);
    const int sy = std::clamp(static_cast<int>((y - fy) * kSteps), 0, kSteps - 1);
    const QImage& image = variant(sx, sy);
    // At a whole device pixel and at the device's resolution: the picture is copied, never
    // resampled.
    painter.drawImage(painter.deviceTransform().inverted().map(QPointF(fx, fy)), image);
}

}  // namespace korvex::dot_stamp
