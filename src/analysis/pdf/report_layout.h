#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

#include "analysis/pdf/analysis_pdf_service.h"
#include "review/pdf/pdf_page_kit.h"
#include "review/pdf/report_table.h"

// The analysis reports' block layout, shared by the full and the comparison report.
namespace korvex::analysis_pdf {

using pdf::PageFlow;
using pdf::PdfCanvas;
using pdf::TextStyle;

inline const QColor kTableHeaderFill = pdf::rgb(0x374151);
inline const QColor kTableTotalFill = pdf::rgb(0xF3F4F6);

// Lays out the blocks of one report on flowing pages.
class ReportLayout {
public:
    ReportLayout(PdfCanvas& canvas, QString generation)
        : c_(canvas), generation_(std::move(generation)) {}

    PdfCanvas& canvas() { return c_; }
    const QString& generation() const { return generation_; }

    double rowHeight() const { return pdf::tableRowHeight(c_, AnalysisPdfService::labelStyle()); }

    void heading(PageFlow& flow, const QString& text, double keepWithNext = 0) {
        const TextStyle style = AnalysisPdfService::subHeaderStyle();
        const double h = c_.lineHeight(style) + 4;
        flow.ensure(h + keepWithNext);
        const double y = flow.take(h);
        c_.text(QRectF(flow.content().left(), y, flow.content().width(), h), text, style);
    }

    void centredText(PageFlow& flow, const QString& text, const TextStyle& style) {
        const double h = c_.lineHeight(style) + 2;
        const double y = flow.take(h);
        c_.text(QRectF(flow.content().left(), y, flow.content().width(), h), text, style,
                Qt::AlignHCenter);
    }

    // The height a table takes when it is not split: heading, header row, rows.
    double tableHeight(const ReportTable& t) const {
        const double heading = c_.lineHeight(AnalysisPdfService::subHeaderStyle()) + 4;
        return heading + rowHeight() * (static_cast<double>(t.rows.size()) + (t.header ? 1 : 0));
    }

    // The table across `width` points from the left margin; the full width when 0.
    void table(PageFlow& flow, const ReportTable& t, double width = 0) {
        if (t.empty())
            return;
        const QRectF content = flow.content();
        const double across = width > 0 ? std::min(width, content.width()) : content.width();
        double sum = 0;
        for (double r : t.ratios)
            sum += r;
        std::vector<double> widths;
        for (double r : t.ratios)
            widths.push_back(across * r / sum);
        const double rowH = rowHeight();
        heading(flow, t.heading, rowH * (t.header ? 2 : 1));
        const auto drawHeader = [&] {
            if (!t.header)
                return;
            std::vector<pdf::TableCell> cells;
            for (std::size_t i = 0; i < t.header->size(); ++i)
                cells.push_back(
                    {(*t.header)[i], fitted((*t.header)[i], AnalysisPdfService::tableHeaderStyle(),
                                            widths[std::min(i, widths.size() - 1)])});
            const double y = flow.take(rowH);
            pdf::drawTableRow(c_, content.left(), y, widths, cells, kTableHeaderFill);
        };
        drawHeader();
        for (const auto& row : t.rows) {
            const int pages = c_.pageCount();
            flow.ensure(rowH);
            if (c_.pageCount() != pages)
                drawHeader();  // the table goes on under its header
            std::vector<pdf::TableCell> cells;
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                const auto& cell = row.cells[i];
                const TextStyle style = cell.isLabel || row.isTotal
                                            ? AnalysisPdfService::labelStyle()
                                            : AnalysisPdfService::tableCellStyle();
                cells.push_back(
                    {cell.text, fitted(cell.text, style, widths[std::min(i, widths.size() - 1)])});
            }
            const double y = flow.take(rowH);
            pdf::drawTableRow(c_, content.left(), y, widths, cells,
                              row.isTotal ? kTableTotalFill : QColor(Qt::white));
        }
        flow.skip(12);
    }

    void image(PageFlow& flow, const QImage& image, double w, double h, bool centred) {
        const QRectF content = flow.content();
        const double y = flow.take(h);
        const double x = centred ? content.left() + (content.width() - w) / 2 : content.left();
        c_.image(QRectF(x, y, w, h), image);
        flow.skip(6);
    }

    // The style made small enough for the text to fit its column whole (a table of ten sessions
    // has narrow columns); never below a size that still prints legibly.
    TextStyle fitted(const QString& text, TextStyle style, double columnWidth) const {
        const double room = columnWidth - 1.5;
        const double width = c_.textWidth(text, style);
        if (!(width > room) || !(width > 0))
            return style;
        // Text sizes snap to whole device units, so the width does not shrink in proportion:
        // start from the proportional size and step down until it really fits.
        style.size = std::max(5.5, std::floor(style.size * room / width * 4) / 4);
        while (style.size > 5.5 && c_.textWidth(text, style) > room)
            style.size -= 0.25;
        return style;
    }

    // Legend entries left to right, wrapping onto further lines.
    void legend(PageFlow& flow, const std::vector<std::pair<QColor, QString>>& entries) {
        const TextStyle style{.size = 9, .colour = Qt::black};
        const double lineH = 14;
        const QRectF content = flow.content();
        double x = content.left();
        double y = flow.take(lineH);
        for (const auto& [colour, text] : entries) {
            const double w = 8 + 4 + c_.textWidth(text, style) + 14;
            if (x > content.left() && x + w > content.right()) {
                x = content.left();
                y = flow.take(lineH);
            }
            c_.disc(QPointF(x + 4, y + lineH / 2), 4, colour);
            c_.text(QRectF(x + 12, y, std::min(w, content.right() - x) - 12, lineH), text, style);
            x += w;
        }
    }

    // A page of the report's usual head (title, info line, coach line) and footer.
    PageFlow page(const QString& title, const QString& info, const QString& coach) {
        return PageFlow(
            c_, c_.contentRect(AnalysisPdfService::kMargin), AnalysisPdfService::kFooterHeight,
            [this, title, info, coach](PdfCanvas& canvas, const QRectF& content) {
                double y = content.top();
                const TextStyle header = AnalysisPdfService::headerStyle();
                const double h = canvas.lineHeight(header) + 4;
                canvas.text(QRectF(content.left(), y, content.width(), h), title, header);
                y += h;
                const TextStyle label = AnalysisPdfService::labelStyle();
                const double lh = canvas.lineHeight(label) + 2;
                canvas.text(QRectF(content.left(), y, content.width(), lh), info, label);
                y += lh;
                if (!coach.isEmpty()) {
                    canvas.text(QRectF(content.left(), y, content.width(), lh), coach, label);
                    y += lh;
                }
                return y + 12;
            },
            [this](PdfCanvas& canvas, const QRectF& content) {
                AnalysisPdfService::drawFooter(canvas, content, generation_);
            });
    }

private:
    PdfCanvas& c_;
    QString generation_;
};

}  // namespace korvex::analysis_pdf
