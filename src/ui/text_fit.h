#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

class QPainter;

namespace korvex::text_fit {

// Texts drawn into a box of their own (a grid cell, a column's line) are shrunk until they fit
// it, measured at the size actually drawn: a font's pixel size is a whole number, so a size
// scaled in proportion to the box and then rounded can come out wider than the box, and
// QPainter::drawText(rect, ...) then clips to the rect and cuts the glyphs at its edge. A text
// fits when its advance is within the box's width and its line (ascent and descent) within the
// box's height, which is what drawText measures before it clips.

// Whether `text` in `font` fits `box` whole.
bool fits(const QFont& font, const QString& text, const QSizeF& box);

// The largest whole pixel size, at most `font`'s own (a font given in points: the pixel size it
// resolves to), at which `text` fits `box`; 1 when none does.
int fittedPixelSize(const QFont& font, const QString& text, const QSizeF& box);

// `font` at fittedPixelSize().
QFont fitted(const QFont& font, const QString& text, const QSizeF& box);

// The least height of a text's capitals, in pixels, at which a person reads it: a 10 px sans
// face's (6.9 to 7.3 px) pass, a 9 px one's (6.4 px) do not.
inline constexpr double kLegibleCapHeight = 6.5;

// `font`, made larger where its capitals stand lower than kLegibleCapHeight: the display face's
// capitals are half its size, so at a caption's 12 px they stood 6 px high.
QFont legible(const QFont& font);

// One of the texts a row or a column of a grid shows, with the font it is drawn in and its box.
struct Item {
    QString text;
    QFont font;
    QSizeF box;
};

// The one pixel size the numbers of a row or a column are drawn at: the smallest any of them
// needs to fit, so that a wide "10.0" does not come out smaller than the "9.6" beside it. Items
// with empty texts do not count; `fallback` when none is left.
int commonPixelSize(const std::vector<Item>& items, int fallback);

}  // namespace korvex::text_fit
