#pragma once

#include <QColor>

class QWidget;

namespace korvex {

// The application's dark look on `page` and everything inside it: grey 900 behind, light text,
// the body face at `bodyPixelSize`. The ready page of the application root wears it; a screen
// shown on its own (a test window) puts it on its host to look as it does in the program.
void applyAppTheme(QWidget* page, int bodyPixelSize);

// The surface of the program's sheets and dialogs: white under dark text, in either of the
// scoring screen's themes (their texts, outlines and text buttons are chosen to read on it).
inline constexpr QRgb kSurfaceColour = 0xFFFFFFFF;
inline constexpr QRgb kSurfaceTextColour = 0xFF000000;

// Fills `panel` (a sheet's or a dialog's content, before it is put in its place) with the
// surface colour, its plain texts in the surface's text colour, where nobody gave it a window
// colour of its own. A sheet or a dialog lies on the window, not on the themed page, and a fill
// of its own would otherwise be Qt's light default grey: a grey box on the dark program. A panel
// with a colour of its own keeps it and its texts.
void fillAsSurface(QWidget* panel);

// Text on a coloured fill (a button, a badge, a status box): white where it reads on `fill`,
// else dark (textOn). The fill keeps the program's accent colour.
QColor readableTextOn(const QColor& fill);

// `color` as text on `background`: itself when it reads, else the nearest shade of its hue that
// does (readableOn in core/theme/readable_colour.h).
QColor readableShade(const QColor& color, const QColor& background);

}  // namespace korvex
