#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QAbstractButton;

namespace korvex::AppFonts {

// The font files, in the "fonts" folder of the program's data folder (assetsRoot()).
inline constexpr const char* kDisplayFontFile = "Iceland-Regular.ttf";
inline constexpr const char* kIconFontFile = "MaterialIcons-Regular.ttf";

// Loads the shipped fonts into the application's font database, once; later calls only report.
// True when both loaded. A missing or unreadable file is logged once and its font falls back to
// the default face (icons then show as boxes, texts stay readable).
bool ensureLoaded();

// The display face ("Iceland") at `pixelSize`, or the default face when it did not load.
QFont display(qreal pixelSize);
// The icon face ("Material Icons") at `pixelSize`: a glyph is a codepoint of material_icons.h.
QFont icons(qreal pixelSize);

// Makes `button` show the icon `glyph` as its text, in the icon face at `pixelSize`.
void setGlyph(QAbstractButton* button, char16_t glyph, int pixelSize = 22);
// The icon `glyph` drawn in `color` as an icon of `pixelSize` (for a button that also has text).
QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& color);

// The families as loaded (empty when a file did not load).
QString displayFamily();
QString iconFamily();

}  // namespace korvex::AppFonts
