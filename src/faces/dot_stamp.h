#pragma once

#include <QImage>
#include <QPointF>
#include <functional>

class QPainter;

// Many equal discs on a raster device: the disc is drawn once into a small picture at the
// device's resolution and then copied to each place, snapped to whole device pixels, instead of
// filling an antialiased ellipse per shot (seconds for tens of thousands of shots).
namespace korvex::dot_stamp {

// Whether the painter draws on a raster device through a plain, equal scale (no rotation or
// shear): only then is a copied picture the same as the drawn disc.
bool usable(const QPainter& painter);

// A square picture holding a disc of `radius` (logical pixels) and `margin` more round it,
// drawn by `draw` at the device's resolution around `centre` with the device radius given.
QImage make(const QPainter& painter, double radius, double margin,
            const std::function<void(QPainter&, QPointF centre, double deviceRadius)>& draw);

// Copies the picture centred on `at` (logical coordinates).
void draw(QPainter& painter, const QPointF& at, const QImage& stamp);

}  // namespace korvex::dot_stamp
