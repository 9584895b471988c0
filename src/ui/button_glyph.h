#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

namespace korvex {

// A glyph icon for a push button beside its text. The style leaves only 2 px between an icon's box
// and the text, and a glyph that fills its box (a book, a target) then touches its word; this icon
// carries kButtonGlyphGap px of clear room after the glyph. Give the button buttonGlyphSize(side)
// as its icon size. A disabled button draws the glyph in `disabledColor`.
inline constexpr int kButtonGlyphGap = 2;
QIcon buttonGlyphIcon(char16_t glyph, int side, const QColor& color, const QColor& disabledColor);
QSize buttonGlyphSize(int side);

}  // namespace korvex
