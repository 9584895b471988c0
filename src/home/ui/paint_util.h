#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "core/theme/home_screen_theme_colors.h"

class QPainter;

namespace korvex::paint_util {

inline QColor color(Argb argb) {
    return QColor::fromRgba(argb);
}

// A font of the given logical pixel size and weight (400 normal .. 700 bold).
QFont font(double pixelSize, int weight = 400);

// Draws text centred in a box, shrunk (never grown) until it fits the box whole (text_fit.h).
void drawFitted(QPainter& painter, const QRectF& box, const QString& text, double pixelSize,
                int weight, const QColor& color, Qt::Alignment align = Qt::AlignCenter);

// A text of a row or a column of numbers, in the box it is drawn into.
struct FittedText {
    QString text;
    QSizeF box;
    int weight = 0;  // 0: the group's weight
};

// The one pixel size a row or a column of texts is drawn at with drawFitted: the smallest that
// any of them needs to fit its box, starting from `pixelSize`.
int commonSize(const std::vector<FittedText>& texts, double pixelSize, int weight);

}  // namespace korvex::paint_util
