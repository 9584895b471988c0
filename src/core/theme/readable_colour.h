#pragma once

#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

// WCAG 2 contrast of `colour` drawn over the opaque `background`, 1 to 21 (a translucent colour
// counts as blended with what is behind it).
double contrastRatio(Argb colour, Argb background);

// The least contrast a text needs to be read: 4.5:1, or 3:1 for large text (24 px, or 18.66 px
// bold) and for icons.
inline constexpr double kReadableText = 4.5;
inline constexpr double kReadableLarge = 3.0;

// The least contrast a text of `pixelSize` needs (an icon counts as large).
inline constexpr double readableMinimum(double pixelSize, bool bold, bool icon = false) {
    return icon || pixelSize >= 24 || (bold && pixelSize >= 18.66) ? kReadableLarge
                                                                     : kReadableText;
}

// `colour` drawn over the opaque `background` (a tint's look on its card). Opaque.
Argb drawnOver(Argb colour, Argb background);

// `colour` as it shows on `background` when it stands out by `minimum` already; otherwise the
// nearest shade of it that does: its hue kept, mixed towards white over a dark background and
// towards black over a light one, so an accent stays recognisable and becomes readable. Opaque.
Argb readableOn(Argb colour, Argb background, double minimum = kReadableText);

// How a disabled control draws its icon-font glyph: in the glyph's own colour at
// kDisabledGlyphOpacity of its alpha. The style's own fading greys a glyph, and leaves a white
// one bright; this fades each colour alike, on whichever ground it stands.
inline constexpr double kDisabledGlyphOpacity = 0.38;
Argb disabledGlyph(Argb colour);

// The text colour for a label on an accent `fill` (a selected chip): white where white reads on
// it, else near-black (amber, a light blue take dark text), so the fill keeps its colour.
Argb textOn(Argb fill);

}  // namespace korvex
