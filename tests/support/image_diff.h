#pragma once

#include <QImage>

#include <cstdlib>

namespace korvex::test {

// Pixels that differ by more than a few steps in a channel: a page laid out otherwise moves
// thousands, antialiasing drawn on another path moves none past the tolerance. Images of two
// sizes differ everywhere.
inline int differingPixels(const QImage& a, const QImage& b) {
    constexpr int kTolerance = 16;
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            n += std::abs(qRed(p) - qRed(q)) > kTolerance ||
                 std::abs(qGreen(p) - qGreen(q)) > kTolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > kTolerance;
        }
    return n;
}

}  // namespace korvex::test
