#include "ui/button_glyph.h"

#include <QPainter>
#include <QPixmap>

#include "ui/app_fonts.h"

namespace korvex {

namespace {

QPixmap padded(const QIcon& glyph, int side, QIcon::Mode mode) {
    // Glyph icons are drawn at twice their size so they stay sharp; the padding keeps that scale.
    QPixmap out(2 * (side + kButtonGlyphGap), 2 * side);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(QRect(0, 0, 2 * side, 2 * side), glyph.pixmap(QSize(2 * side, 2 * side), mode));
    return out;
}

}  // namespace

QIcon buttonGlyphIcon(char16_t glyph, int side, const QColor& color, const QColor& disabledColor) {
    const QIcon plain = AppFonts::glyphIcon(glyph, side, color, disabledColor);
    QIcon icon;
    icon.addPixmap(padded(plain, side, QIcon::Normal), QIcon::Normal);
    icon.addPixmap(padded(plain, side, QIcon::Disabled), QIcon::Disabled);
    return icon;
}

QSize buttonGlyphSize(int side) { return {side + kButtonGlyphGap, side}; }

}  // namespace korvex
