#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "core/theme/home_screen_theme_colors.h"

class QPainter;

namespace korvex::paint_util {

inline QColor color(Argb argb) {
    return QColor::fromRgba(argb);
}

// A font of the given logical pixel size and weight (400 normal .. 700 bold).
QFont font(double pixelSize, int weight = 400);

// Draws text centred in a box, shrunk (never grown) until it fits its width.
void drawFitted(QPainter& painter, const QRectF& box, const QString& text, double pixelSize,
                int weight, const QColor& color, Qt::Alignment align = Qt::AlignCenter);

}  // namespace korvex::paint_util
