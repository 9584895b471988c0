#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdlib>

namespace korvex::test {

// Whether two colours are the same to within `tolerance` on each channel (antialiasing).
inline bool nearColour(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The pixel at `point` (in `widget`'s coordinates) of `widget` as drawn.
inline QRgb drawnPixel(const QImage& grabbed, QPoint point) {
    const qreal ratio = grabbed.devicePixelRatio();
    return grabbed.pixel(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
}

inline QString colourName(QRgb c) {
    return QColor(c).name();
}

}  // namespace korvex::test
