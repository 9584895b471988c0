#pragma once

#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

// Text that stays readable on the program's coloured boxes and buttons. The accents (the status
// box's red, green, blue, orange and amber, the panels' buttons) keep their hue; what changes is
// the text on them, or the accent's shade where the text must stay white.

// The least contrast a text of normal size needs against what is behind it (WCAG 2 AA).
inline constexpr double kReadableContrast = 4.5;

// The dark text the program puts on light accents (grey 900 of the light theme).
inline constexpr Argb kDarkText = 0xFF111827;
inline constexpr Argb kWhiteText = 0xFFFFFFFF;

// WCAG 2 contrast of two colours, 1 to 21 (alpha is ignored: both are taken as opaque).
double contrastRatio(Argb a, Argb b);

// White or kDarkText, whichever stands out more from `background`.
Argb readableTextOn(Argb background);

// `color` itself when it reaches `minimum` against `background`, else the shade of the same hue
// nearest to it that does: darker on a light background, lighter on a dark one. Text keeps its
// colour's meaning (an orange warning stays orange); an accent under white text is darkened by
// `readableShade(accent, kWhiteText)`.
Argb readableShade(Argb color, Argb background, double minimum = kReadableContrast);

// `color` over `background` at `color`'s alpha: the opaque colour a translucent one is seen as.
Argb blendOver(Argb color, Argb background);

// A field's placeholder in the field's text colour at this strength (of 255) reads on the
// field's background wherever the text itself reads well (Qt's half strength does not on the
// program's light grey fields), and still looks fainter than typed text.
inline constexpr int kPlaceholderAlpha = 178;

}  // namespace korvex
