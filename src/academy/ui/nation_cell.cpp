/*
 * Keeps a nation's text within the width of a code, measured in the cell's own font.
 */
#include "academy/ui/nation_cell.h"

#include <QFontMetrics>
#include <QLabel>

namespace korvex::nation_cell {

int codeWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("WWW")) + 2;
}

void fitToCode(QLabel* cell) {
    const int width = codeWidth(cell->font());
    const QString full = cell->text();
    const QString shown = QFontMetrics(cell->font()).elidedText(full, Qt::ElideRight, width);
    if (shown != full) {
        cell->setText(shown);
        cell->setToolTip(full);
    }
    // A maximum only, so a narrower code does not force the full width.
    cell->setMaximumWidth(width);
}

}  // namespace korvex::nation_cell
