#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include "faces/heatmap_target_painter.h"

namespace korvex {
namespace {

// The same painting straight onto an image (copied dots) and recorded first (a picture's
// device is not raster: every dot is drawn as an ellipse), then replayed onto an image.
template <class Painter>
std::pair<QImage, QImage> stampedAndDrawn(const Painter& painter, QSize size, double ratio = 1) {
    QImage stamped(size * ratio, QImage::Format_ARGB32_Premultiplied);
    stamped.setDevicePixelRatio(ratio);
    stamped.fill(Qt::transparent);
    {
        QPainter p(&stamped);
        painter.paint(p, QSizeF(size));
    }
    QPicture picture;
    {
        QPainter p(&picture);
        painter.paint(p, QSizeF(size));
    }
    QImage drawn(size * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.drawPicture(0, 0, picture);
    }
    return {stamped, drawn};
}

double inkOf(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(DotStamp, CopiedHeatmapDotsMatchDrawnOnes) {
    // Fractional places, two crowded and one alone, and one off the canvas.
    const std::vector<std::pair<double, double>> shots{
        {1.23, -2.71}, {1.9, -2.2}, {2.4, -1.05}, {-20.37, 14.6}, {400, 400}};
    for (double ratio : {1.0, 2.0}) {
        const HeatmapTargetPainter heat(shots, EventType::airRifle10m, 1);
        const auto [stamped, drawn] = stampedAndDrawn(heat, QSize(301, 301), ratio);
        EXPECT_NEAR(inkOf(stamped) / inkOf(drawn), 1.0, 0.03) << ratio;
        // Each dot's middle has the drawn opacity.
        const double scale = HeatmapTargetPainter::effectiveScaleForEvent(
            EventType::airRifle10m, 301, 1);
        for (std::size_t i = 0; i < 4; ++i) {
            const QPoint at(static_cast<int>((shots[i].first * scale + 150.5) * ratio),
                            static_cast<int>((shots[i].second * scale + 150.5) * ratio));
            EXPECT_NEAR(qAlpha(stamped.pixel(at)), qAlpha(drawn.pixel(at)), 2) << i;
        }
    }
}

}  // namespace
}  // namespace korvex
