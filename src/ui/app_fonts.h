#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include "core/theme/readable_colour.h"

class QAbstractButton;

namespace korvex::AppFonts {

// The font files, in the "fonts" folder of the program's data folder (assetsRoot()).
inline constexpr const char* kDisplayFontFile = "Iceland-Regular.ttf";
inline constexpr const char* kIconFontFile = "MaterialIcons-Regular.ttf";
// The text faces beside the default one: the fixed-width face, and the printed faces the styles
// name (with the metrics of Courier, Times and Arial). Each is asked for by its own family: a
// generic name ("monospace", "Courier") draws from whatever the machine has.
inline constexpr const char* kMonoFontFile = "DejaVuSansMono.ttf";
// The default text face, every style the screens draw (bold, italic): the program's own, so that
// a machine whose "sans-serif" means another face, or that lacks the italics, draws the same.
inline constexpr const char* kDefaultFontFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                    "DejaVuSans-Oblique.ttf",
                                                    "DejaVuSans-BoldOblique.ttf"};
inline constexpr const char* kTextFontFiles[] = {
    "DejaVuSansMono-Bold.ttf",  "LiberationMono-Bold.ttf", "LiberationSerif-Bold.ttf",
    "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf"};

// Loads the shipped fonts into the application's font database, once, and makes the shipped
// default face the application's; later calls only report. True when the display and icon faces
// loaded. A missing or unreadable file is logged once and
// its font falls back to the default face (icons then show as boxes, texts stay readable).
bool ensureLoaded();

// The display face ("Iceland") at `pixelSize`, or the default face when it did not load.
QFont display(qreal pixelSize);
// The icon face ("Material Icons") at `pixelSize`: a glyph is a codepoint of material_icons.h.
QFont icons(qreal pixelSize);

// Makes `button` show the icon `glyph` as its text, in the icon face at `pixelSize`.
void setGlyph(QAbstractButton* button, char16_t glyph, int pixelSize = 22);
// The icon `glyph` drawn in `color` as an icon of `pixelSize` (for a button that also has text).
// A disabled button draws it faded, as its text: `color` as disabledGlyph fades it (the style's
// own fading greys a glyph, and leaves a white one bright), or in `disabledColor`.
QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& color);
QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& color, const QColor& disabledColor);
inline constexpr double kDisabledIconOpacity = kDisabledGlyphOpacity;
// The outlined form of `glyph`, for an icon the icon face holds only filled (a filled icon for
// one state, its outline for the other, both at full strength): the glyph's silhouette traced
// in `color` and left clear inside, with the figure the filled glyph cuts out of it (the gear in
// a head) drawn solid. It stands where the filled glyph would.
QIcon glyphOutlineIcon(char16_t glyph, int pixelSize, const QColor& color);

// The fixed-width face ("DejaVu Sans Mono", regular and bold) at `pixelSize`: figures and
// lines that keep their columns.
QFont mono(qreal pixelSize);
// The typewriter face ("Liberation Mono", bold; Courier's metrics) at `pixelSize`.
QFont typewriter(qreal pixelSize);
// The printed serif ("Liberation Serif", bold; Times' metrics) at `pixelSize`.
QFont serif(qreal pixelSize);
// The printed sans ("Liberation Sans"; Arial's metrics, its italic shipped) at `pixelSize`.
QFont printedSans(qreal pixelSize);

// The shipped family drawn for a named face the program's styles ask for: Liberation Sans for
// "Arial", Liberation Serif for "Times New Roman", Liberation Mono for "Courier" (each with its
// metrics), DejaVu Sans for "Verdana" and "Impact"; any other name as it stands. A face the machine happens to
// have never decides what is drawn.
QString shippedFamilyFor(const QString& family);

// The families as loaded (empty when a file did not load).
QString displayFamily();
QString iconFamily();
QString monoFamily();

}  // namespace korvex::AppFonts
