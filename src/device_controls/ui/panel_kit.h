#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "core/network_mode.h"
#include "ui/modal_overlay.h"

class QWidget;

namespace korvex::device_controls {

// A label that shows its text as plain text (names and SSIDs come from the target or the user).
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr, const QString& style = {});
// A button with a flat fill and text colour.
QPushButton* filledButton(const QString& text, QColor fill, QColor textColor = Qt::white,
                          QWidget* parent = nullptr);
// A filled button that, disabled, keeps its fill and text at kFadedOpacity instead of the
// shared grey: a start or a stop still shows which it is while it cannot be used.
inline constexpr double kFadedOpacity = 0.5;
QPushButton* fadingFilledButton(const QString& text, QColor fill, QColor textColor = Qt::white,
                                QWidget* parent = nullptr);
// Puts the icon-font `glyph` before the text of a button made by filledButton, in the button's
// text colour (`textColor` as filledButton resolved it) and greyed as its text while disabled.
void setFilledButtonGlyph(QPushButton* button, char16_t glyph, QColor fill,
                          QColor textColor = Qt::white);
QPushButton* textButton(const QString& text, QColor textColor, QWidget* parent = nullptr);
// Puts the icon-font `glyph` at the right end of the row `button` (an entry's forward arrow, a
// section's expand arrow) in `color`, or `disabledColor` while the row is disabled, and keeps the
// row's text clear of it. Called again, it changes the glyph. Returns the glyph's label.
QLabel* setTrailingGlyph(QPushButton* button, char16_t glyph, QColor color, QColor disabledColor);
// A centred modal panel over host's window; `dismissible`: a tap outside closes it. A panel with
// no window colour of its own is filled with the surface colour (fillAsSurface).
ModalOverlay* openModal(QWidget* host, QWidget* panel, bool dismissible,
                        QSize maxSize = {420, 640});
// The network mode's icon in the shipped icon face: a device sending its own Wi-Fi, a router,
// a wired network.
char16_t modeGlyph(NetworkMode mode);
// A label showing the icon-font `glyph` at `pixelSize` in `color`.
QLabel* glyphLabel(char16_t glyph, int pixelSize, QColor color, QWidget* parent = nullptr);
// "#RRGGBB" of a colour, for style sheets.
QString css(QColor color);
QString tint(QColor color, double alpha);

}  // namespace korvex::device_controls
