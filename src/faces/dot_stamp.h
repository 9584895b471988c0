#pragma once

#include <QImage>
#include <QPointF>
#include <array>
#include <functional>

class QPainter;

// Many equal marks (a shot's disc) on a raster device: the mark is drawn once into a small
// picture at the device's resolution, for each of a few subpixel offsets of its centre, and then
// copied to each place, instead of filling an antialiased ellipse per shot (seconds for tens of
// thousands of shots). The copies differ from drawn marks by at most 1/16 of a device pixel of
// placement.
namespace korvex::dot_stamp {

// Whether the painter draws on a raster device through a plain, equal scale (no rotation or
// shear): only then is a copied picture the same as the drawn mark.
bool usable(const QPainter& painter);

class Stamp {
public:
    // Draws the mark around `centre` in device pixels, `deviceRadius` its radius there.
    using Draw = std::function<void(QPainter&, QPointF centre, double deviceRadius)>;

    // A mark of `radius` (logical pixels) and `margin` more round it, for `painter`'s device.
    Stamp(const QPainter& painter, double radius, double margin, Draw draw);

    // Copies the mark centred on `at` (logical coordinates).
    void draw(QPainter& painter, const QPointF& at);

private:
    static constexpr int kSteps = 8;  // subpixel offsets per axis

    const QImage& variant(int sx, int sy);

    Draw draw_;
    double ratio_;
    double deviceRadius_;
    int side_;
    std::array<QImage, kSteps * kSteps> variants_;
};

}  // namespace korvex::dot_stamp
