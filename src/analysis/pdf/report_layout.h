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

    // The spacing of the design: under a page's head, under an image, between two pictures.
    static constexpr double kHeadGap = 12;
    static constexpr double kImageGap = 6;
    static constexpr double kPictureGap = 8;

    double headingHeight() const {
        return c_.lineHeight(AnalysisPdfService::subHeaderStyle()) + 4;
    }

    void heading(PageFlow& flow, const QString& text, double keepWithNext = 0) {
        const TextStyle style = AnalysisPdfService::subHeaderStyle();
        const double h = headingHeight();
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
        flow.skip(kImageGap);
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

    using LegendEntries = std::vector<std::pair<QColor, QString>>;
    static constexpr double kLegendLineHeight = 14;

    // Legend entries left to right, wrapping onto further lines.
    void legend(PageFlow& flow, const LegendEntries& entries) {
        const QRectF content = flow.content();
        const std::vector<LegendPlace> places = legendPlaces(content, entries);
        int line = -1;
        double y = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            while (line < places[i].line) {
                y = flow.take(kLegendLineHeight);
                ++line;
            }
            drawLegendEntry(content, places[i], y, entries[i]);
        }
    }

    // The height the legend takes across the content's width.
    double legendHeight(const QRectF& content, const LegendEntries& entries) const {
        const std::vector<LegendPlace> places = legendPlaces(content, entries);
        return places.empty() ? 0 : (places.back().line + 1) * kLegendLineHeight;
    }

    // A picture of a fixed page: its heading, the image at its design size (square) and an
    // optional caption centred under it.
    struct Picture {
        QString heading;
        QImage image;
        double size = 320;
        QString caption;
    };

    // A page laid out as one page whatever it holds: a page begun by page(), its pictures one
    // under the other and the legend under them. The design's spacing is kept while everything
    // fits; then the spacing gives way, down to none, and only then do the pictures shrink, all
    // alike, so that no heading, caption or legend is left alone on a page of its own.
    void fixedPage(PageFlow& flow, const std::vector<Picture>& pictures,
                   const LegendEntries& entries = {}) {
        const QRectF content = flow.content();
        const double headingH = headingHeight();
        const double captionH = c_.lineHeight(AnalysisPdfService::labelStyle()) + 2;
        const double legendH = legendHeight(content, entries);
        double fixed = legendH, images = 0;
        double gaps = kHeadGap;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            fixed += headingH + (pictures[i].caption.isEmpty() ? 0 : captionH);
            images += pictures[i].size;
            gaps += kImageGap + (i > 0 ? kPictureGap : 0);
        }
        // The head's gap is the page's first spacing: measured from the head's last line.
        const double top = flow.y() - kHeadGap;
        const double room = flow.bottom() - top;
        double spacing = 1, scale = 1;
        if (fixed + images + gaps > room) {
            spacing = std::max(0.0, (room - fixed - images) / gaps);
            if (fixed + images > room && images > 0)
                scale = std::max(0.0, (room - fixed) / images);
        }
        double y = top + kHeadGap * spacing;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const Picture& p = pictures[i];
            if (i > 0)
                y += kPictureGap * spacing;
            c_.text(QRectF(content.left(), y, content.width(), headingH), p.heading,
                    AnalysisPdfService::subHeaderStyle());
            y += headingH;
            const double side = p.size * scale;
            c_.image(QRectF(content.left() + (content.width() - side) / 2, y, side, side),
                     p.image);
            y += side + kImageGap * spacing;
            if (!p.caption.isEmpty()) {
                c_.text(QRectF(content.left(), y, content.width(), captionH), p.caption,
                        AnalysisPdfService::labelStyle(), Qt::AlignHCenter);
                y += captionH;
            }
        }
        const std::vector<LegendPlace> places = legendPlaces(content, entries);
        for (std::size_t i = 0; i < entries.size(); ++i)
            drawLegendEntry(content, places[i], y + places[i].line * kLegendLineHeight,
                            entries[i]);
        flow.moveTo(std::min(y + legendH, flow.bottom()));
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
                return y + kHeadGap;
            },
            [this](PdfCanvas& canvas, const QRectF& content) {
                AnalysisPdfService::drawFooter(canvas, content, generation_);
            });
    }

private:
    struct LegendPlace {
        int line = 0;
        double x = 0;
        double width = 0;
    };
    static TextStyle legendStyle() { return {.size = 9, .colour = Qt::black}; }

    std::vector<LegendPlace> legendPlaces(const QRectF& content,
                                          const LegendEntries& entries) const {
        std::vector<LegendPlace> places;
        double x = content.left();
        int line = 0;
        for (const auto& entry : entries) {
            const double w = 8 + 4 + c_.textWidth(entry.second, legendStyle()) + 14;
            if (x > content.left() && x + w > content.right()) {
                x = content.left();
                ++line;
            }
            places.push_back({line, x, w});
            x += w;
        }
        return places;
    }

    void drawLegendEntry(const QRectF& content, const LegendPlace& place, double y,
                         const std::pair<QColor, QString>& entry) {
        const double lineH = kLegendLineHeight;
        c_.disc(QPointF(place.x + 4, y + lineH / 2), 4, entry.first);
        c_.text(QRectF(place.x + 12, y, std::min(place.width, content.right() - place.x) - 12,
                       lineH),
                entry.second, legendStyle());
    }

    PdfCanvas& c_;
    QString generation_;
};

}  // namespace korvex::analysis_pdf
