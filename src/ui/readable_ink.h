#pragma once

#include <QColor>

namespace korvex {

// WCAG 2 contrast of two opaque colours, 1 (none) to 21 (black on white).
double inkContrast(const QColor& a, const QColor& b);

// `ink` as text on `background` keeps its hue and saturation; only its shade moves, towards
// white on a dark background and towards black on a light one, just far enough that the text
// stands out by `minimum` (4.5:1 is what body text needs; 3:1 large text and icons). An ink that
// stands out already comes back as it is. A translucent ink is first laid over the background,
// as it is drawn. The background is taken as opaque.
QColor readableInk(const QColor& ink, const QColor& background, double minimum = 4.5);

// The text colour for a label on a `fill` of an accent colour: white where white reads on it
// (4.5:1), else near-black (amber, light blue, light green take dark text).
QColor textOn(const QColor& fill);

// The opaque colour `top` (at its alpha) shows as over the opaque `bottom`: what a tint or a
// translucent text looks like where it is drawn.
QColor laidOver(const QColor& top, const QColor& bottom);

}  // namespace korvex
