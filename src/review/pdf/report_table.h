#pragma once

#include <QColor>
#include <QString>
#include <vector>

#include "review/pdf/pdf_page_kit.h"

namespace korvex::pdf {

// One cell of a report table: the text centred with 3 pt beside it and 2 pt above and below.
struct TableCell {
    QString text;
    TextStyle style;
};

// Draws one table row of fixed column widths at (x, y); thin light-grey lines around and
// between the cells. Returns the row's height.
double drawTableRow(PdfCanvas& canvas, double x, double y, const std::vector<double>& widths,
                    const std::vector<TableCell>& cells, const QColor& fill);
double tableRowHeight(const PdfCanvas& canvas, const TextStyle& style);

}  // namespace korvex::pdf
