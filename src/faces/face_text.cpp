#include "faces/face_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace korvex::face_text {

namespace {
// Text is laid out at this size and scaled to the wanted one: QFont's pixel sizes are whole
// numbers, and the numbers of a zoomed-out face are a few pixels high.
constexpr int kReferencePixelSize = 100;
QFont referenceFont(bool bold) {
    QFont font;
    font.setPixelSize(kReferencePixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
}  // namespace

QRectF boxOf(const QPointF& anchor, const QString& text, double pixelSize, bool bold) {
    const QFontMetricsF metrics(referenceFont(bold));
    const double factor = pixelSize / kReferencePixelSize;
    const double width = metrics.horizontalAdvance(text) * factor;
    const double height = (metrics.ascent() + metrics.descent()) * factor;
    return {anchor.x() - width / 2, anchor.y() - height / 2, width, height};
}

void drawCentered(QPainter& painter, const QPointF& anchor, const QString& text, double pixelSize,
                  bool bold, const QColor& color) {
    if (text.isEmpty() || !(pixelSize > 0))
        return;
    const QFont font = referenceFont(bold);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.ascent() + metrics.descent();
    painter.save();
    painter.translate(anchor);
    const double factor = pixelSize / kReferencePixelSize;
    painter.scale(factor, factor);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(-width / 2.0, -height / 2.0 + metrics.ascent()), text);
    painter.restore();
}

}  // namespace korvex::face_text
