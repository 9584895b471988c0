#pragma once

#include <QColor>

class QWidget;

namespace korvex {

// The application's dark look on `page` and everything inside it: grey 900 behind, light text,
// the body face at `bodyPixelSize`. The ready page of the application root wears it; a screen
// shown on its own (a test window) puts it on its host to look as it does in the program.
void applyAppTheme(QWidget* page, int bodyPixelSize);

// Text on a coloured fill (a button, a badge, a status box): white where it reads on `fill`,
// else dark (textOn). The fill keeps the program's accent colour.
QColor readableTextOn(const QColor& fill);

// `color` as text on `background`: itself when it reads, else the nearest shade of its hue that
// does (readableOn in core/theme/readable_colour.h).
QColor readableShade(const QColor& color, const QColor& background);

}  // namespace korvex
