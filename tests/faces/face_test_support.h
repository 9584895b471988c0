/*
 * Paints target faces onto square images and reads single pixels back, so that tests can compare
 * colours at computed places. A face goes over magenta, so a spot it leaves unpainted cannot pass
 * for paper or black. Overlays go on a white canvas instead.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include "faces/target_faces.h"

namespace korvex::test {

inline QImage paintFace(const TargetFacePainter& face, int side = 400, FaceCache* cache = nullptr) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    face.paint(painter, QSizeF(side, side), cache);
    painter.end();
    return image;
}

inline QImage blankCanvas(int side = 400) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

inline QRgb pixelAt(const QImage& image, double x, double y) {
    // The casts drop the fraction, and the OR forces alpha to 255 so that the result compares with
    // 0xFF literals.
    return image.pixel(static_cast<int>(x), static_cast<int>(y)) | 0xFF000000u;
}

// Whether two colours agree within a few steps per channel (antialiasing and blending).
inline bool near(QRgb a, QRgb b, int tolerance = 6) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline Shot shotAt(double x, double y, int score = 9, ShotType type = ShotType::match) {
    return Shot{
        .x = x, .y = y, .score = score, .decimalScore = static_cast<double>(score), .type = type};
}

}  // namespace korvex::test
