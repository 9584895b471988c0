#pragma once

class QFont;
class QLabel;

namespace korvex::nation_cell {

// The width of a three-letter nation code in `font`.
int codeWidth(const QFont& font);

// A nation's cell of a standings grid kept to a code's width: a country written out in full (a
// player's own) is cut with an ellipsis and shown whole in its tooltip, so one long name does not
// push every row's name aside.
void fitToCode(QLabel* cell);

}  // namespace korvex::nation_cell
