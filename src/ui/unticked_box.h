#pragma once

#include <QColor>

class QAbstractButton;

namespace korvex {

// Draws the box of `button` (a QCheckBox or QRadioButton) while it is unticked as an outline
// of `outline`, the size of the style's own box: a style draws that box in shades of the
// palette's window colour, which on a page of another colour (a white panel under a dark
// palette, a card the style sheet paints) leave it all but invisible, so nothing says where to
// tick. Pass a colour that reads on what is behind the box (the colour of its label, say).
// The ticked box stays the style's own. Call it again when the colour changes (a theme switch);
// it replaces its earlier rule and keeps the rest of the button's style sheet.
void outlineUntickedBox(QAbstractButton* button, const QColor& outline);

}  // namespace korvex
