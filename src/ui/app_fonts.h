#pragma once

#include <QFont>
#include <QString>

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

// The families as loaded (empty when a file did not load).
QString displayFamily();
QString iconFamily();

}  // namespace korvex::AppFonts
