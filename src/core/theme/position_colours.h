#pragma once

#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

// The colours that mark the three rifle positions wherever one shows: the scoring screen's
// prompt, Start Match button, skip dialog, chips and progress bar, and the review's breakdown.
// Each is a fill that white text reads on at 4.5:1 or better; the lighter green once used for
// prone (0xFF16A34A) carried white at only 3.3:1, so one control deepened it and the others did
// not. Done marks (a completed position's badge, check and bar) take the same green.
inline constexpr Argb kKneelingBlue = 0xFF2563EB;
inline constexpr Argb kProneGreen = 0xFF15803D;
inline constexpr Argb kStandingRed = 0xFFDC2626;

}  // namespace korvex
