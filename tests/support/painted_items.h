#pragma once

// What each widget paints of its own, taken from its paint calls instead of its pixels: every
// text it draws (a label's, a button's, or one a paintEvent draws itself, such as a column
// header), and every picture it draws. The look checks need these where a widget's properties
// do not tell them: a header painted by its column has no QLabel to find, and an icon drawn by
// a painter has no QIcon to read.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <vector>

namespace korvex::test {

// One run of text as a widget's painter drew it.
struct PaintedText {
    QPointer<QWidget> widget;  // the widget whose paintEvent drew it
    QString text;
    QFont font;
    QColor colour;         // the pen's colour, its alpha times the painter's opacity
    QPointF origin;        // where the run's baseline starts, in the painter's coordinates
    QTransform transform;  // from the painter's coordinates to the window's
    QRect box;             // its line box (advance by ascent and descent) in the window
    // The painter's clip when the run was drawn, in the window (drawText(rect, ...) clips to
    // its rect when the text does not fit it, and a widget may set clips of its own); empty
    // with `clipped` false when the painter did not clip.
    bool clipped = false;
    QPainterPath clip;
};

// One picture (a pixmap or an image) as a widget's painter drew it.
struct PaintedPicture {
    QPointer<QWidget> widget;
    QRect rect;     // where it was drawn, in the window
    QImage image;   // what it was drawn from (shared, not copied)
    QRectF source;  // the part of `image` drawn
    qreal opacity = 1;
};

struct PaintedItems {
    std::vector<PaintedText> texts;
    std::vector<PaintedPicture> pictures;
};

// Records what every visible widget under `root` (root included) paints itself, without its
// children, in the coordinates of its window. Graphics effects are set aside while recording (a
// drop shadow draws its widget as one picture, which hides the texts in it) and put back; a
// widget faded by an opacity effect counts with that opacity, and not at all when it is faded
// out.
PaintedItems paintedItems(QWidget* root);

// The pixels of `text`'s glyphs within `within` (window coordinates): an image of `within`'s
// size whose alpha is the ink's coverage, drawn again from the recorded run.
QImage inkMask(const PaintedText& text, const QRect& within);

// `picture` as it lands on the window: an ARGB32 premultiplied image of `picture.rect`'s size.
QImage drawnImage(const PaintedPicture& picture);

// The part of `rect` (in `w`'s coordinates) that shows in its window, in the window's
// coordinates: each ancestor cuts it, so content scrolled out of a viewport is cut too.
QRect inWindow(const QWidget* w, const QRect& rect);

}  // namespace korvex::test
