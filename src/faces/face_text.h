#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace korvex::face_text {

// Paints text whose box is centred on the anchor, at a size in the painter's own units (canvas
// pixels, which the faces derive from millimetres). The size never passes through points, so
// the picture is the same whatever the screen's DPI or the system's text scaling, and on a
// QImage, a widget or a QPdfWriter alike. Sizes below a pixel are kept, not rounded.
void drawCentered(QPainter& painter, const QPointF& anchor, const QString& text, double pixelSize,
                  bool bold, const QColor& color);

// The box drawCentered gives `text` (its advance by its line), in the painter's units.
QRectF boxOf(const QPointF& anchor, const QString& text, double pixelSize, bool bold);

}  // namespace korvex::face_text
