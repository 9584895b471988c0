/*
 * Draws one table row as bordered boxes with centred text and returns its height, which a caller
 * can add to y to place the next row.
 */
#include "review/pdf/report_table.h"

namespace korvex::pdf {

double tableRowHeight(const PdfCanvas& canvas, const TextStyle& style) {
    return canvas.lineHeight(style) + 4;
}

double drawTableRow(PdfCanvas& canvas, double x, double y, const std::vector<double>& widths,
                    const std::vector<TableCell>& cells, const QColor& fill) {
    double h = 0;
    for (const TableCell& cell : cells)
        h = std::max(h, tableRowHeight(canvas, cell.style));
    double left = x;
    // The widths decide the columns: a missing cell leaves an empty box, and surplus cells are not
    // drawn, though they still count towards the height.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const QRectF rect(left, y, widths[i], h);
        canvas.box(rect, fill, rgb(0xD1D5DB), 0.5);
        if (i < cells.size()) {
            // The padding gives way before a short heading is cut.
            const bool tight = canvas.textWidth(cells[i].text, cells[i].style) > widths[i] - 6;
            // In a 40 pt column, 36 pt of text exceeds 34, so the padding shrinks to 0.5.
            const double pad = tight ? 0.5 : 3;
            canvas.text(rect.adjusted(pad, 2, -pad, -2), cells[i].text, cells[i].style,
                        Qt::AlignHCenter);
        }
        left += widths[i];
    }
    return h;
}

}  // namespace korvex::pdf
