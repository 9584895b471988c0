/*
 * Draws a finished KX Finals match as a landscape results table and hands the document to the
 * shared save path. The share call copies the result and the time into a closure, which later runs
 * build(). There a page flow calls back into Sheet for headers and footers, while build() feeds it
 * one row per standing in order of position. The flow must begin before the first row is drawn and
 * end before the canvas is finished. Scores pass through whole tenths before they are summed or
 * printed.
 */
#include "academy/pdf/kx_finals_pdf_generator.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "core/clock.h"
#include "core/format.h"
#include "core/models/competition_records.h"
#include "review/pdf/pdf_page_kit.h"

namespace korvex {

namespace {

using pdf::TextStyle;

const QColor kCellBorder = pdf::rgb(0xBDBDBD);
const QColor kHeadingBand = pdf::rgb(0xE5E7EB);
const QColor kUserBand = pdf::rgb(0xFFF9C4);
const QColor kDivider = pdf::rgb(0x9E9E9E);

constexpr double kCellPad = 2;
constexpr double kTextSize = 7;
constexpr double kShotSize = 6.5;
// The athlete out in this round takes place 3, so remark() still owes that athlete a medal.
constexpr int kLastEliminationRound = 6;
// These indices must agree with the order of headings() and of kColumnWidths. Columns 3 to 11 hold
// the series, between the nation and the total.
constexpr int kNameColumn = 1;
constexpr int kFirstSeriesColumn = 3;
constexpr int kTotalColumn = 12;
constexpr int kRemarksColumn = 13;

TextStyle regular(double size) {
    return TextStyle{.size = size};
}

TextStyle bold(double size) {
    return TextStyle{.size = size, .bold = true};
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString oneDecimal(std::int64_t tenths) {
    return q(format::fixed(static_cast<double>(tenths) / 10.0, 1));
}

// The empty entries keep one heading per column, since the list is indexed by column number.
// "Stage 1" therefore stands over column 4 and "Stage 2 - Elimination" over column 7. A line break
// forces a new line before any wrapping.
const QStringList& headings() {
    static const QStringList h = {QStringLiteral("Rank"),
                                  QStringLiteral("Name"),
                                  QStringLiteral("NOC\nCode"),
                                  QString(),
                                  QStringLiteral("Stage 1"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("Stage 2 - Elimination"),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QStringLiteral("Total"),
                                  QStringLiteral("Remarks")};
    return h;
}

// A fully transparent fill leaves just the border. Saving and restoring the painter keeps this
// brush and pen from leaking into whatever is drawn next.
void cellFrame(QPainter& painter, const QRectF& cell, const QColor& fill) {
    painter.save();
    painter.setBrush(fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fill));
    painter.setPen(QPen(kCellBorder, 0.5));
    painter.drawRect(cell);
    painter.restore();
}

// Lays out and paints the parts of a page. It holds references to the canvas and the result, so
// both must outlive it.
class Sheet {
public:
    Sheet(pdf::PdfCanvas& canvas, const KXFinalsResult& result, QString date)
        : canvas_(canvas), result_(result), date_(std::move(date)) {
        // While a heading is being wrapped, the size of headingLines_ is the index of its column,
        // because the push comes last. Pushing earlier would wrap against the next column's width.
        for (const QString& h : headings()) {
            QStringList lines;
            for (const QString& part : h.split(QLatin1Char('\n')))
                lines << canvas_.wrap(
                    part, bold(kTextSize),
                    widthOf(static_cast<int>(headingLines_.size())) - 2 * kCellPad);
            headingLines_.push_back(lines);
        }
        // The heading with the most lines sets one height shared by the whole heading row.
        int most = 1;
        for (const QStringList& lines : headingLines_)
            most = std::max(most, static_cast<int>(lines.size()));
        headingHeight_ = most * canvas_.lineHeight(bold(kTextSize)) + 2 * kCellPad;
    }

    static double widthOf(int column) { return KXFinalsPdfGenerator::kColumnWidths[column]; }

    QRectF content() const { return canvas_.contentRect(KXFinalsPdfGenerator::kMargin); }

    // The rule, the gap and one text line. drawFooter() spends the same 0.5 and 3, so a change
    // here must be made there too.
    double footerHeight() const { return 0.5 + 3 + canvas_.lineHeight(regular(7)); }

    // Paints the title block and the heading row, and returns the y just below them, where the
    // rows can start.
    double drawHeader(const QRectF& area) {
        const TextStyle eventStyle = bold(12);
        const QString event = reportLine(result_.eventName());
        // The event name takes its natural width, up to 40% of the area, and the left block gets
        // the rest less a gap of 16. In an area 700 wide, the right side has at most 280 and the
        // left at least 404.
        const double rightWidth =
            std::min(canvas_.textWidth(event, eventStyle) + 1, area.width() * 0.4);
        const double leftWidth = area.width() - rightWidth - 16;
        double y = area.top();
        canvas_.text(QRectF(area.left(), y, leftWidth, canvas_.lineHeight(bold(10))),
                     reportLine(result_.competitionName) + QStringLiteral("  -  ") +
                         reportLine(result_.competitionCity),
                     bold(10));
        canvas_.text(QRectF(area.left(), y + canvas_.lineHeight(bold(10)), leftWidth,
                            canvas_.lineHeight(regular(8))),
                     date_, regular(8));
        const double rightLeft = area.right() - rightWidth;
        canvas_.text(QRectF(rightLeft, y, rightWidth, canvas_.lineHeight(eventStyle)), event,
                     eventStyle, Qt::AlignRight);
        canvas_.text(QRectF(rightLeft, y + canvas_.lineHeight(eventStyle), rightWidth,
                            canvas_.lineHeight(bold(10))),
                     QStringLiteral("Final"), bold(10), Qt::AlignRight);
        // The two blocks stand side by side, so the taller one decides where "Results" goes.
        y += std::max(canvas_.lineHeight(bold(10)) + canvas_.lineHeight(regular(8)),
                      canvas_.lineHeight(eventStyle) + canvas_.lineHeight(bold(10)));
        y += 8;
        canvas_.text(QRectF(area.left(), y, area.width(), canvas_.lineHeight(bold(14))),
                     QStringLiteral("Results"), bold(14), Qt::AlignHCenter);
        y += canvas_.lineHeight(bold(14)) + 8;
        drawHeadingRow(area.left(), y);
        return y + headingHeight_;
    }

    void drawFooter(const QRectF& area) {
        const double h = canvas_.lineHeight(regular(7));
        // Measured up from the bottom edge. The rule is 0.5 thick and centred at top + 0.25, so it
        // fills exactly the 0.5 that footerHeight() counts for it.
        const double top = area.bottom() - footerHeight();
        canvas_.line(QPointF(area.left(), top + 0.25), QPointF(area.right(), top + 0.25), kDivider,
                     0.5);
        const double textTop = top + 0.5 + 3;
        const QString right = QStringLiteral("ISSF Finals Format");
        const double rightWidth = canvas_.textWidth(right, regular(7)) + 1;
        canvas_.text(QRectF(area.left(), textTop, area.width() - rightWidth - 16, h),
                     QStringLiteral("Generated by Korvex  ") + date_, regular(7));
        canvas_.text(QRectF(area.right() - rightWidth, textTop, rightWidth, h), right, regular(7),
                     Qt::AlignRight);
    }

    void drawHeadingRow(double left, double y) {
        QPainter& painter = canvas_.painter();
        const double lineHeight = canvas_.lineHeight(bold(kTextSize));
        double x = left;
        for (int c = 0; c < static_cast<int>(headingLines_.size()); ++c) {
            const QRectF cell(x, y, widthOf(c), headingHeight_);
            cellFrame(painter, cell, kHeadingBand);
            const QStringList& lines = headingLines_[static_cast<std::size_t>(c)];
            // Centres the block of lines in the cell. In a row three lines high, a two-line
            // heading starts half a line below the padding.
            double ty = cell.center().y() - lines.size() * lineHeight / 2;
            for (const QString& line : lines) {
                canvas_.text(
                    QRectF(cell.left() + kCellPad, ty, cell.width() - 2 * kCellPad, lineHeight),
                    line, bold(kTextSize), Qt::AlignHCenter);
                ty += lineHeight;
            }
            x += widthOf(c);
        }
    }

    // One line for the running sum plus the longest list of shots in the row. An athlete with a
    // full first series needs five value lines; one with no shots still gets the sum line. The
    // bold height is used whether or not the row is bold.
    double rowHeight(const std::vector<KXFinalsPdfGenerator::SeriesCell>& series) const {
        std::size_t values = 0;
        for (const auto& cell : series)
            values = std::max(values, cell.values.size());
        return canvas_.lineHeight(bold(kTextSize)) +
               static_cast<double>(values) * canvas_.lineHeight(regular(kShotSize)) + 2 * kCellPad;
    }

    void drawRow(pdf::PageFlow& flow, const KXFinalsStanding& s) {
        const auto series = KXFinalsPdfGenerator::seriesCells(s.shotValues);
        const double height = rowHeight(series);
        // The height has to be known first, because the flow hands out the y for the row as one
        // block.
        const double y = flow.take(height);
        const TextStyle rowStyle = s.isUser ? bold(kTextSize) : regular(kTextSize);
        const QColor band = s.isUser ? kUserBand : QColor(Qt::transparent);
        QPainter& painter = canvas_.painter();
        double x = flow.content().left();
        for (int c = 0; c < static_cast<int>(headings().size()); ++c) {
            const QRectF cell(x, y, widthOf(c), height);
            cellFrame(painter, cell, band);
            const QRectF inner = cell.adjusted(kCellPad, kCellPad, -kCellPad, -kCellPad);
            // Series columns map to series by subtracting the first one: column 3 shows series 0
            // and column 11 shows series 8.
            if (c >= kFirstSeriesColumn &&
                c < kFirstSeriesColumn + KXFinalsPdfGenerator::kSeriesCount) {
                seriesCell(inner, series[static_cast<std::size_t>(c - kFirstSeriesColumn)],
                           rowStyle);
            } else if (c == 0) {
                canvas_.text(inner, QString::number(s.position), rowStyle, Qt::AlignHCenter);
            } else if (c == kNameColumn) {
                canvas_.text(inner, reportLine(s.name), rowStyle, Qt::AlignLeft);
            } else if (c == 2) {
                canvas_.text(inner, reportLine(s.nation), rowStyle, Qt::AlignHCenter);
            } else if (c == kTotalColumn) {
                // Printed from the standing's own total, not from the last running sum of the
                // series cells.
                canvas_.text(inner, oneDecimal(toTenths(s.total)), bold(kTextSize), Qt::AlignRight);
            } else if (c == kRemarksColumn) {
                canvas_.text(inner, KXFinalsPdfGenerator::remark(s), regular(kTextSize),
                             Qt::AlignLeft);
            }
            x += widthOf(c);
        }
    }

    // The running sum over the values taken, in firing order, the block at the cell's bottom.
    void seriesCell(const QRectF& inner, const KXFinalsPdfGenerator::SeriesCell& cell,
                    const TextStyle& rowStyle) {
        // An empty sum means no shot was fired in this series, so the cell keeps its frame and
        // stays blank.
        if (cell.runningSum.isEmpty())
            return;
        const double sumHeight = canvas_.lineHeight(rowStyle);
        const double valueHeight = canvas_.lineHeight(regular(kShotSize));
        // Counting up from the bottom lines up the last shots across the row. In a row five values
        // high, a two-shot cell starts three value lines lower than a five-shot one.
        double y =
            inner.bottom() - sumHeight - static_cast<double>(cell.values.size()) * valueHeight;
        canvas_.text(QRectF(inner.left(), y, inner.width(), sumHeight), cell.runningSum, rowStyle,
                     Qt::AlignHCenter);
        y += sumHeight;
        for (const QString& value : cell.values) {
            canvas_.text(QRectF(inner.left(), y, inner.width(), valueHeight), value,
                         regular(kShotSize), Qt::AlignHCenter);
            y += valueHeight;
        }
    }

private:
    pdf::PdfCanvas& canvas_;
    const KXFinalsResult& result_;
    QString date_;
    std::vector<QStringList> headingLines_;
    double headingHeight_ = 0;
};

}  // namespace

// Half-open range of shot indices: two series of five, then pairs. Index 0 gives 0 to 5, index 1
// gives 5 to 10, index 2 gives 10 to 12 and index 8 gives 22 to 24.
std::pair<int, int> KXFinalsPdfGenerator::seriesShots(int index) {
    if (index < 2)
        return {index * 5, index * 5 + 5};
    const int first = 10 + (index - 2) * 2;
    return {first, first + 2};
}

// Splits the shots into series, with a sum that runs on from one series to the next. Adding whole
// tenths avoids floating-point drift: 10.5 and 10.1 add as 105 + 101 = 206, shown as 20.6.
std::vector<KXFinalsPdfGenerator::SeriesCell> KXFinalsPdfGenerator::seriesCells(
    const std::vector<double>& shotValues) {
    std::vector<SeriesCell> cells(kSeriesCount);
    std::int64_t running = 0;
    const int available = static_cast<int>(shotValues.size());
    for (int s = 0; s < kSeriesCount; ++s) {
        const auto [first, end] = seriesShots(s);
        SeriesCell& cell = cells[static_cast<std::size_t>(s)];
        // Stops at the last shot fired. With 11 shots, series 2 gets one value and the later cells
        // get none.
        for (int i = first; i < end && i < available; ++i) {
            const std::int64_t tenths = toTenths(shotValues[static_cast<std::size_t>(i)]);
            running += tenths;
            cell.values.push_back(oneDecimal(tenths));
        }
        // Without this test, the series after an athlete went out would repeat the last sum.
        if (!cell.values.empty())
            cell.runningSum = oneDecimal(running);
    }
    return cells;
}

// Survivors and the athlete out in round six can have a medal. Someone out in round five gets an
// empty remark whatever the position says, and so does a survivor placed below third.
QString KXFinalsPdfGenerator::remark(const KXFinalsStanding& standing) {
    const bool onPodium =
        !standing.isEliminated || standing.eliminationRound == kLastEliminationRound;
    if (!onPodium)
        return {};
    switch (standing.position) {
        case 1:
            return QStringLiteral("Gold");
        case 2:
            return QStringLiteral("Silver");
        case 3:
            return QStringLiteral("Bronze");
        default:
            return {};
    }
}

// Blanks in the event name become underscores; the prefix and the extension are added outside the
// safe-name rule.
QString KXFinalsPdfGenerator::fileName(const std::string& eventName) {
    return QStringLiteral("KXFinals_") + fileNamePart(eventName, true) + QStringLiteral(".pdf");
}

AcademyPdfReport KXFinalsPdfGenerator::build(const KXFinalsResult& result, const DateTime& now) {
    pdf::PdfCanvas canvas(QStringLiteral("KX Finals - Results"), pdf::PageOrientation::landscape);
    Sheet sheet(canvas, result, q(formatDate(now, "dd MMM yyyy")));
    // The callbacks hold the sheet by reference, so it is declared before the flow and outlives
    // it. The extra 4 is added to the footer's own height in the space set aside for it.
    pdf::PageFlow flow(
        canvas, sheet.content(), sheet.footerHeight() + 4,
        [&sheet](pdf::PdfCanvas&, const QRectF& area) { return sheet.drawHeader(area); },
        [&sheet](pdf::PdfCanvas&, const QRectF& area) { sheet.drawFooter(area); });
    flow.begin();
    // Sorts a copy, as the result is const. The stable sort leaves standings with equal positions
    // in the order they came.
    std::vector<KXFinalsStanding> rows = result.standings;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const KXFinalsStanding& a, const KXFinalsStanding& b) {
                         return a.position < b.position;
                     });
    for (const KXFinalsStanding& s : rows)
        sheet.drawRow(flow, s);
    flow.end();

    AcademyPdfReport report;
    report.pageCount = canvas.pageCount();
    report.bytes = canvas.finish();
    // Empty output is turned into an exception so that it takes the same failure path as other
    // build errors, instead of offering an empty file.
    if (report.bytes.isEmpty())
        throw std::runtime_error("the PDF document could not be written");
    report.suggestedName = fileName(result.eventName());
    return report;
}

// The closure owns a copy of the result, so the caller's may go away before the worker runs. The
// time is taken here, at the request, so the printed date does not depend on when the build
// starts.
void KXFinalsPdfGenerator::shareKXFinalsPdf(const KXFinalsResult& result, QWidget* host,
                                            AcademyPdfFailed onFailed) {
    shareAcademyPdf([result, now = Clock::nowLocal()] { return build(result, now); }, "KX Finals",
                    "KXFinalsPdf", host, std::move(onFailed));
}

}  // namespace korvex
