/*
 * Builds clamped fonts and draws single-line text that shrinks to its box. commonSize makes its
 * fonts the way drawFitted does, so a size it returns suits a later drawFitted call.
 */
#include "home/ui/paint_util.h"

#include <algorithm>

#include <QPainter>

#include "ui/text_fit.h"

namespace korvex::paint_util {

QFont font(double pixelSize, int weight) {
    QFont f;
    // Rounds to the nearest whole pixel, 12.5 giving 13, and holds at 1 because Qt rejects a pixel
    // size of zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    return f;
}

void drawFitted(QPainter& painter, const QRectF& box, const QString& text, double pixelSize,
                int weight, const QColor& color, Qt::Alignment align) {
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    // The caller gets its own font and pen back.
    painter.save();
    painter.setFont(text_fit::fitted(font(pixelSize, weight), text, box.size()));
    painter.setPen(color);
    painter.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, text);
    painter.restore();
}

int commonSize(const std::vector<FittedText>& texts, double pixelSize, int weight) {
    std::vector<text_fit::Item> items;
    items.reserve(texts.size());
    for (const FittedText& t : texts)
        items.push_back({t.text, font(pixelSize, t.weight > 0 ? t.weight : weight), t.box});
    return text_fit::commonPixelSize(items, font(pixelSize, weight).pixelSize());
}

}  // namespace korvex::paint_util
