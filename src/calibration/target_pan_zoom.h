#pragma once

#include <QPointF>
#include <QTransform>

namespace korvex {

// The drag-and-pinch view of the calibration target: a scale and an offset applied to the drawn
// square on top of the wizard's own zoom steps. Zoomed in, the drawing always covers the square
// (it cannot be dragged away); zoomed out below 1 it stays centred. Coordinates are pixels of
// the square, its top-left corner at (0, 0).
class TargetPanZoom {
public:
    static constexpr double kMinScale = 0.8;
    static constexpr double kMaxScale = 2.5;

    // A new side keeps the scale and the drawn point at the centre, then keeps the bounds.
    void setSide(double side);
    double side() const { return side_; }

    void panBy(QPointF delta);
    // Scales by the factor about a point of the square, which stays over the same drawn point
    // unless the bounds move it. Factors that are not positive numbers change nothing.
    void zoomBy(double factor, QPointF focus);
    void reset();

    double scale() const { return scale_; }
    QPointF offset() const { return offset_; }
    bool isIdentity() const { return scale_ == 1.0 && offset_ == QPointF(); }
    // Drawing coordinates → square coordinates.
    QTransform transform() const;

private:
    void keepInBounds();

    double side_ = 0;
    double scale_ = 1.0;
    QPointF offset_;
};

}  // namespace korvex
