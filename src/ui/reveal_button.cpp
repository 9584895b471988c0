/*
 * Switches a text field between masked and plain echo from a checkable button. The toggled signal
 * leads to reveal, which sets the echo mode, icon and action name together so that they agree with
 * the checked state.
 */
#include "ui/reveal_button.h"

#include <QLineEdit>

#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

RevealButton::RevealButton(QLineEdit* field, const QString& what, const QColor& ink,
                           QWidget* parent)
    : QToolButton(parent), field_(field), what_(what), ink_(ink) {
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kGlyphPixels, kGlyphPixels));
    // No bevel: the eye alone, with a ring in its own colour while the keyboard is on it.
    setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: 1px solid "
                                 "transparent; border-radius: 4px; padding: 4px; }"
                                 " QToolButton:focus { border-color: %1; }")
                      .arg(ink.name()));
    connect(this, &QToolButton::toggled, this, &RevealButton::reveal);
    // A new button is already unchecked, so toggled has not fired; this direct call sets the first
    // masked state, icon and name.
    reveal(false);
}

char16_t RevealButton::glyphFor(bool shown) {
    return shown ? MaterialIcons::kVisibility : MaterialIcons::kVisibilityOff;
}

void RevealButton::reveal(bool shown) {
    // A null field skips only the echo change. The pointer does not follow the field's lifetime,
    // so the field must outlive any toggling.
    if (field_)
        field_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    setIcon(AppFonts::glyphIcon(glyphFor(shown), kGlyphPixels, ink_));
    const QString action = (shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + what_;
    setToolTip(action);
    setAccessibleName(action);
}

}  // namespace korvex
