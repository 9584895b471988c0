#include "calibration/target_pan_zoom.h"

#include <algorithm>
#include <cmath>

namespace korvex {

void TargetPanZoom::setSide(double side) {
    if (!(side > 0) || side == side_) {
        return;
    }
    if (side_ > 0) {
        // Keep the drawn point under the centre and the same relative offset.
        offset_ *= side / side_;
    }
    side_ = side;
    keepInBounds();
}

void TargetPanZoom::panBy(QPointF delta) {
    if (!std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return;
    offset_ += delta;
    keepInBounds();
}

void TargetPanZoom::zoomBy(double factor, QPointF focus) {
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(focus.x()) ||
        !std::isfinite(focus.y()))
        return;
    const double next = std::clamp(scale_ * factor, kMinScale, kMaxScale);
    // The drawn point under the focus before the change stays under it after.
    const QPointF drawn = (focus - offset_) / scale_;
    scale_ = next;
    offset_ = focus - drawn * scale_;
    keepInBounds();
}

void TargetPanZoom::reset() {
    scale_ = 1.0;
    offset_ = QPointF();
}

QTransform TargetPanZoom::transform() const {
    return QTransform::fromTranslate(offset_.x(), offset_.y()).scale(scale_, scale_);
}

void TargetPanZoom::keepInBounds() {
    const double drawn = side_ * scale_;
    if (scale_ <= 1.0) {
        const double centred = (side_ - drawn) / 2;
        offset_ = QPointF(centred, centred);
        return;
    }
    const double low = side_ - drawn;  // the drawing's right/bottom edge on the square's
    offset_.setX(std::clamp(offset_.x(), low, 0.0));
    offset_.setY(std::clamp(offset_.y(), low, 0.0));
}

}  // namespace korvex
