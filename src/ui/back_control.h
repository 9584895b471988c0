#pragma once

class QAbstractButton;

namespace korvex {

// The size of the back arrow in a page's title bar, in pixels.
inline constexpr int kBackControlGlyphSize = 24;

// Turns `button` into a page's back control: the back arrow of the shipped icon font at
// `glyphSize`, a hit area of at least 40 x 40, the pointing hand, and "Back" as its tooltip and
// accessible name unless the caller gave others. A bare "←" of a text font is a mark of a few
// pixels that few people find and fewer hit. The arrow's colour is the button's text colour
// (its palette or style sheet); a style sheet that sets a font size on the button would change
// the arrow's size.
void makeBackControl(QAbstractButton* button, int glyphSize = kBackControlGlyphSize);

}  // namespace korvex
