#include "home/ui/paint_util.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace korvex::paint_util {

QFont font(double pixelSize, int weight) {
    QFont f;
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    return f;
}

void drawFitted(QPainter& painter, const QRectF& box, const QString& text, double pixelSize,
                int weight, const QColor& color, Qt::Alignment align) {
    if (text.isEmpty() || box.width() <= 0)
        return;
    QFont f = font(pixelSize, weight);
    const double natural = QFontMetricsF(f).horizontalAdvance(text);
    if (natural > box.width() && natural > 0)
        f = font(std::max(1.0, pixelSize * box.width() / natural), weight);
    painter.save();
    painter.setFont(f);
    painter.setPen(color);
    painter.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, text);
    painter.restore();
}

}  // namespace korvex::paint_util
