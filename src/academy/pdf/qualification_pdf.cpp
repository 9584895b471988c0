/*
 * Turns ranked results into a landscape table document. The two generators only convert their own
 * result types into page texts and rows of ready-made strings, and QualificationSheet::build does
 * the layout and drawing for both, so a change there shows in both documents. The split into pages
 * is worked out before anything is drawn, because each footer names the page count. Then every
 * page gets its header, its share of the rows and its footer, with one running index going through
 * the rows across the pages.
 */
#include "academy/pdf/qualification_pdf.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "core/clock.h"
#include "core/format.h"
#include "review/pdf/pdf_page_kit.h"

namespace korvex {

namespace {

using pdf::TextStyle;

const QColor kGridLine = pdf::rgb(0xE0E0E0);
const QColor kHeadingBand = pdf::rgb(0xE5E7EB);
const QColor kUserBand = pdf::rgb(0xFFF9C4);
const QColor kDivider = pdf::rgb(0x9E9E9E);

constexpr double kCellPadX = 3;
constexpr double kCellPadY = 2;
constexpr double kTableTextSize = 8;
constexpr double kGapBelowDivider = 8;
constexpr double kGapAboveFooter = 8;
// Must equal the length of Row::series and the number of series widths in kColumnWidths. The loops
// that fill a row use it as their bound when they write into that fixed array.
constexpr int kSeriesColumns = 6;
// The ranks that reach the final and earn a "Q".
constexpr int kFinalsPlaces = 8;

TextStyle regular(double size) {
    return TextStyle{.size = size};
}

TextStyle bold(double size) {
    return TextStyle{.size = size, .bold = true};
}

// The table's text in its two faces, measured once: a tier of thousands draws tens of thousands
// of cells.
class CellText {
public:
    // The fonts are declared before the metrics, so they already exist when the metrics are built
    // from them. The metrics take the painter's device and so measure at the document's
    // resolution, not the screen's. The painter is kept by reference and must outlive this object.
    explicit CellText(QPainter& painter)
        : painter_(painter),
          regular_(pdf::PdfCanvas::font(regular(kTableTextSize))),
          bold_(pdf::PdfCanvas::font(bold(kTableTextSize))),
          regularMetrics_(regular_, painter.device()),
          boldMetrics_(bold_, painter.device()) {}

    // Takes the taller of the two faces, so a bold row is exactly as high as a regular one. The
    // page split counts on this single height for every row.
    double rowHeight() const {
        return std::max(regularMetrics_.height(), boldMetrics_.height()) + 2 * kCellPadY;
    }

    // Shortens the text with an ellipsis to the width inside the padding, so a long name can't run
    // into the next column: the 160 wide name cell leaves 160 - 2 * 3 = 154 for text. The painter
    // keeps the font and black pen set here, so callers must set their own pen before they draw
    // lines.
    void draw(const QRectF& cell, const QString& text, bool isBold, Qt::Alignment align) {
        if (text.isEmpty())
            return;
        const QFontMetricsF& metrics = isBold ? boldMetrics_ : regularMetrics_;
        const QRectF inner = cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY);
        const QString shown =
            metrics.elidedText(text, Qt::ElideRight, std::max(0.0, inner.width()));
        painter_.setFont(isBold ? bold_ : regular_);
        painter_.setPen(Qt::black);
        painter_.drawText(inner, static_cast<int>(align | Qt::AlignVCenter), shown);
    }

private:
    QPainter& painter_;
    QFont regular_;
    QFont bold_;
    QFontMetricsF regularMetrics_;
    QFontMetricsF boldMetrics_;
};

// The numbers are positions in kColumnWidths: 1 is the name and 9 the total. Moving a column means
// changing this function, cellText, the headings and the widths together.
Qt::Alignment columnAlignment(int column) {
    if (column == 1)
        return Qt::AlignLeft;
    if (column == 9)
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// Columns 3 to 8 fall to the default case and become series 0 to 5, so column 5 reads series[2].
// The column must lie in 0 to 10, as any other number would index outside the array. Without
// remarks the table has ten columns and column 10 isn't asked for.
QString cellText(const QualificationSheet::Row& row, int column) {
    switch (column) {
        case 0:
            return row.rank;
        case 1:
            return row.name;
        case 2:
            return row.nation;
        case 9:
            return row.total;
        case 10:
            return row.remark;
        default:
            return row.series[column - 3];
    }
}

// One row of the table at y: its band, its text and the lines round every cell.
void drawRow(QPainter& painter, CellText& cells, double left, double y, double height,
             const std::vector<double>& widths, const std::vector<QString>& texts, bool isBold,
             const QColor& band) {
    double total = 0;
    for (double w : widths)
        total += w;
    // The band is filled first so that text and grid lines lie on top of it. A fully transparent
    // colour means the row has no band.
    if (band.alpha() != 0)
        painter.fillRect(QRectF(left, y, total, height), band);
    double x = left;
    // Expects at least one text for each width; an empty text leaves its cell blank but still
    // moves x on.
    for (std::size_t c = 0; c < widths.size(); ++c) {
        cells.draw(QRectF(x, y, widths[c], height), texts[c], isBold,
                   columnAlignment(static_cast<int>(c)));
        x += widths[c];
    }
    // The grid pen is set only now because drawing the cell texts leaves a black pen behind. Just
    // the bottom edge and the uprights are drawn: the top edge is the bottom line of the row above
    // or, for the first row of a page, the line that build draws.
    painter.setPen(QPen(kGridLine, 0.5));
    painter.drawLine(QPointF(left, y + height), QPointF(left + total, y + height));
    x = left;
    painter.drawLine(QPointF(x, y), QPointF(x, y + height));
    for (double w : widths) {
        x += w;
        painter.drawLine(QPointF(x, y), QPointF(x, y + height));
    }
    painter.setPen(Qt::black);
}

struct PageParts {
    double bodyTop = 0;
    double bodyBottom = 0;
};

// Adds up the same heights and gaps that drawHeader steps through, without drawing, so the table's
// top is known before the first page. The two must change together, or the table would overlap the
// header or drift away from it. The last 0.5 is the thickness of the divider.
double headerBottom(const pdf::PdfCanvas& canvas, const QRectF& content) {
    const double leftHeight = canvas.lineHeight(bold(14)) + canvas.lineHeight(regular(10));
    const double rightHeight = canvas.lineHeight(bold(12)) + canvas.lineHeight(regular(10));
    return content.top() + std::max(leftHeight, rightHeight) + 6 + canvas.lineHeight(bold(16)) + 8 +
           0.5;
}

void drawHeader(pdf::PdfCanvas& canvas, const QRectF& content,
                const QualificationSheet::Texts& texts) {
    // The right column keeps its whole width up to 40 % of the line; a long name on the left
    // gives way (elided).
    const double rightWidth =
        std::min(std::max(canvas.textWidth(texts.rightTitle, bold(12)),
                          canvas.textWidth(texts.rightSubtitle, regular(10))) +
                     1,
                 content.width() * 0.4);
    // The left column gets what the right one leaves, less a gap of 16. With a content width of
    // 780 and a very long right title, the right side stops at 312 and the left gets 780 - 312 -
    // 16 = 452.
    const double leftWidth = content.width() - rightWidth - 16;
    double y = content.top();
    canvas.text(QRectF(content.left(), y, leftWidth, canvas.lineHeight(bold(14))), texts.leftTitle,
                bold(14));
    const double leftSubTop = y + canvas.lineHeight(bold(14));
    canvas.text(QRectF(content.left(), leftSubTop, leftWidth, canvas.lineHeight(regular(10))),
                texts.leftSubtitle, regular(10));
    const double rightLeft = content.right() - rightWidth;
    canvas.text(QRectF(rightLeft, y, rightWidth, canvas.lineHeight(bold(12))), texts.rightTitle,
                bold(12), Qt::AlignRight);
    canvas.text(QRectF(rightLeft, y + canvas.lineHeight(bold(12)), rightWidth,
                       canvas.lineHeight(regular(10))),
                texts.rightSubtitle, regular(10), Qt::AlignRight);
    // Both columns start at the same top but use different type sizes, so the heading goes below
    // the taller of the two.
    y += std::max(canvas.lineHeight(bold(14)) + canvas.lineHeight(regular(10)),
                  canvas.lineHeight(bold(12)) + canvas.lineHeight(regular(10))) +
         6;
    canvas.text(QRectF(content.left(), y, content.width(), canvas.lineHeight(bold(16))),
                texts.heading, bold(16), Qt::AlignHCenter);
    y += canvas.lineHeight(bold(16)) + 8;
    // A line is drawn centred on its coordinates, so the shift of 0.25 makes the 0.5 thick divider
    // cover y to y + 0.5, which is the depth headerBottom allows for.
    canvas.line(QPointF(content.left(), y + 0.25), QPointF(content.right(), y + 0.25), kDivider,
                0.5);
}

void drawFooter(pdf::PdfCanvas& canvas, const QRectF& content, const QString& reportDate, int page,
                int pages) {
    const double h = canvas.lineHeight(regular(8));
    const double top = content.bottom() - h;
    const QString number = QStringLiteral("Page %1 of %2").arg(page).arg(pages);
    // The page number is measured first and keeps its full width; the text on the left gets the
    // rest less a gap of 16. The footer stands on the bottom of the content area, in the line
    // height that build keeps free for it.
    const double numberWidth = canvas.textWidth(number, regular(8)) + 1;
    canvas.text(QRectF(content.left(), top, content.width() - numberWidth - 16, h),
                QStringLiteral("Generated by Korvex  ") + reportDate, regular(8));
    canvas.text(QRectF(content.right() - numberWidth, top, numberWidth, h), number, regular(8),
                Qt::AlignRight);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Replaces NaN and the infinities with 0 so that a score always formats as a number.
double finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

// Fills the first page, then takes full later pages until no rows are left. 20 rows with room for
// 9 and then 10 give 9, 10 and 1. No rows give a single page with 0 rows, so an empty result still
// makes a document with its headings.
std::vector<int> QualificationSheet::rowsPerPage(int rowCount, int firstPageRows,
                                                 int laterPageRows) {
    // A room of zero or less is raised to 1. Without this the loop below would add empty pages
    // forever, since the remaining rows would never shrink.
    firstPageRows = std::max(1, firstPageRows);
    laterPageRows = std::max(1, laterPageRows);
    std::vector<int> pages;
    int left = std::max(0, rowCount);
    pages.push_back(std::min(left, firstPageRows));
    left -= pages.back();
    while (left > 0) {
        pages.push_back(std::min(left, laterPageRows));
        left -= pages.back();
    }
    return pages;
}

AcademyPdfReport QualificationSheet::build(const Texts& texts, const std::vector<Row>& rows,
                                           bool withRemarks) {
    pdf::PdfCanvas canvas(texts.documentTitle, pdf::PageOrientation::landscape);
    const QRectF content = canvas.contentRect(kMargin);
    std::vector<double> widths(std::begin(kColumnWidths), std::end(kColumnWidths));
    // Remarks is the last width, so dropping it removes the column from every row: the loops over
    // cells run over the widths. The heading list has to leave it out as well, which happens
    // below.
    if (!withRemarks)
        widths.pop_back();

    // Lay out first: the footer of every page names the number of pages.
    const double bodyTop = headerBottom(canvas, content) + kGapBelowDivider;
    const double bodyBottom = content.bottom() - canvas.lineHeight(regular(8)) - kGapAboveFooter;
    canvas.beginPage();  // the painter measures against the open document
    CellText cells(canvas.painter());
    const double rowHeight = cells.rowHeight();
    const double bodyHeight = bodyBottom - bodyTop;
    // Rounding down keeps a partly fitting row off the page. The first page gives up one row
    // height to the headings: a body of 430 with rows of 14 holds 30 rows on later pages and 29 on
    // the first.
    const int laterRows = static_cast<int>(std::floor(bodyHeight / rowHeight));
    const int firstRows = static_cast<int>(std::floor((bodyHeight - rowHeight) / rowHeight));
    const std::vector<int> pages = rowsPerPage(static_cast<int>(rows.size()), firstRows, laterRows);
    const int pageCount = static_cast<int>(pages.size());

    std::vector<QString> heading = {QStringLiteral("Rank"), QStringLiteral("Name"),
                                    QStringLiteral("NOC")};
    for (int s = 1; s <= kSeriesColumns; ++s)
        heading.push_back(QString::number(s));
    heading.push_back(QStringLiteral("Total"));
    if (withRemarks)
        heading.push_back(QStringLiteral("Remarks"));

    QPainter& painter = canvas.painter();
    std::vector<QString> line(widths.size());
    // Runs on across the pages and isn't reset. The page sizes add up to the number of rows, so it
    // stays in range and each row is drawn once, in the given order.
    std::size_t next = 0;
    for (int page = 0; page < pageCount; ++page) {
        // The first page was already begun for measuring; beginning it again would put a blank
        // page in front.
        if (page > 0)
            canvas.beginPage();
        drawHeader(canvas, content, texts);
        double y = bodyTop;
        // Drawing the table changes the painter's pen and font directly. Saving here and restoring
        // after the rows gives the canvas its own state back before the footer is drawn.
        painter.save();
        painter.setPen(QPen(kGridLine, 0.5));
        painter.drawLine(
            QPointF(content.left(), y),
            QPointF(content.left() + std::accumulate(widths.begin(), widths.end(), 0.0), y));
        painter.setPen(Qt::black);
        // The headings use the one row height that was taken off the first page's room, so this
        // condition and firstRows belong together.
        if (page == 0) {
            drawRow(painter, cells, content.left(), y, rowHeight, widths, heading, true,
                    kHeadingBand);
            y += rowHeight;
        }
        for (int i = 0; i < pages[static_cast<std::size_t>(page)]; ++i, ++next) {
            const Row& row = rows[next];
            for (std::size_t c = 0; c < line.size(); ++c)
                line[c] = cellText(row, static_cast<int>(c));
            drawRow(painter, cells, content.left(), y, rowHeight, widths, line, row.isUser,
                    row.isUser ? kUserBand : QColor(Qt::transparent));
            y += rowHeight;
        }
        painter.restore();
        drawFooter(canvas, content, texts.reportDate, page + 1, pageCount);
    }
    // The footers already carry pageCount, so a different number of real pages would make them
    // wrong. Such a document is given up instead of returned.
    if (canvas.pageCount() != pageCount)
        throw std::logic_error("the results table did not keep to its page layout");

    AcademyPdfReport report;
    report.pageCount = pageCount;
    report.bytes = canvas.finish();
    if (report.bytes.isEmpty())
        throw std::runtime_error("the PDF document could not be written");
    return report;
}

// --- Revi Va ---------------------------------------------------------------------------------

QString RankMePdfGenerator::fileName(const std::string& tier, const std::string& eventName) {
    return QStringLiteral("RankMe_") + fileNamePart(tier, true) + QLatin1Char('_') +
           fileNamePart(eventName, true) + QStringLiteral(".pdf");
}

AcademyPdfReport RankMePdfGenerator::build(const RankMeResult& result, const DateTime& now) {
    const QString date = q(formatDate(now, "dd MMM yyyy"));
    QualificationSheet::Texts texts;
    texts.leftTitle =
        QStringLiteral("Revi Va  -  ") + reportLine(result.tier) + QStringLiteral(" Tier");
    texts.leftSubtitle = reportLine(result.eventName);
    texts.rightTitle = QStringLiteral("Rank #%1 of %2").arg(result.rank).arg(result.fieldSize);
    texts.rightSubtitle = date;
    texts.heading = QStringLiteral("Qualification Results");
    texts.reportDate = date;
    texts.documentTitle = QStringLiteral("Revi Va - Qualification Results");

    std::vector<QualificationSheet::Row> rows;
    rows.reserve(result.entries.size());
    for (const RankMeEntry& e : result.entries) {
        QualificationSheet::Row row;
        row.rank = QString::number(e.rank);
        row.name = reportLine(e.name);
        row.nation = reportLine(e.nation);
        // Stops at the shorter of the two lengths: an athlete with four series leaves the last two
        // cells blank, and entries beyond the sixth are not shown.
        for (std::size_t s = 0; s < kSeriesColumns && s < e.series.size(); ++s)
            row.series[s] = QString::number(e.series[s]);
        row.total = reportLine(e.totalText);
        row.isUser = e.isUser;
        rows.push_back(std::move(row));
    }
    AcademyPdfReport report = QualificationSheet::build(texts, rows, false);
    report.suggestedName = fileName(result.tier, result.eventName);
    return report;
}

void RankMePdfGenerator::shareRankMePdf(const RankMeResult& result, QWidget* host,
                                        AcademyPdfFailed onFailed) {
    // The lambda owns a copy of the result, so it doesn't depend on the caller's object when it
    // runs. The clock is read when the lambda is made, so the report is dated by the request and
    // not by the moment it is built.
    shareAcademyPdf([result, now = Clock::nowLocal()] { return build(result, now); }, "Revi Va",
                    "RankMePdf", host, std::move(onFailed));
}

// --- Championship Sim ------------------------------------------------------------------------

QString ChampionshipPdfGenerator::fileName(const std::string& city, const std::string& eventCode) {
    return QStringLiteral("Championship_") + fileNamePart(city, false) + QLatin1Char('_') +
           fileNamePart(eventCode, true) + QStringLiteral(".pdf");
}

std::vector<LeaderboardPdfEntry> ChampionshipPdfGenerator::entriesFrom(
    const result_rows::Table& table) {
    std::vector<LeaderboardPdfEntry> entries;
    entries.reserve(table.rows.size());
    for (const result_rows::Row& row : table.rows) {
        LeaderboardPdfEntry e{row.name, row.nation, row.totalText, {}, row.rank, row.isUser};
        // The page writes each series as the PDF does; a "-" marks the first missing one.
        for (const std::string& s : row.series) {
            double value = 0;
            // The whole text must be a number: "98.5" is taken, while "-" fails to parse and "98x"
            // stops before its end. Leaving the loop at the first such text keeps later values
            // from sliding into an earlier column, so "98", "-", "95" gives just 98.
            const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
            if (error != std::errc() || end != s.data() + s.size())
                break;
            e.series.push_back(value);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

AcademyPdfReport ChampionshipPdfGenerator::build(const std::vector<LeaderboardPdfEntry>& entries,
                                                 const ChampSimResult& result,
                                                 const DateTime& now) {
    QualificationSheet::Texts texts;
    texts.leftTitle = reportLine(result.competitionName);
    texts.leftSubtitle = reportLine(result.competitionCity);
    texts.rightTitle = reportLine(result.eventCode);
    texts.rightSubtitle = QStringLiteral("Qualification");
    texts.heading = QStringLiteral("Results");
    texts.reportDate = q(formatDate(now, "dd MMM yyyy"));
    texts.documentTitle = QStringLiteral("Championship Sim - Qualification Results");

    std::vector<QualificationSheet::Row> rows;
    rows.reserve(entries.size());
    for (const LeaderboardPdfEntry& e : entries) {
        QualificationSheet::Row row;
        row.rank = QString::number(e.rank);
        row.name = reportLine(e.name);
        row.nation = reportLine(e.nation);
        // The parsing in entriesFrom accepts texts such as "nan" and "inf", so each value goes
        // through finite before it is formatted. Missing series leave their cells blank.
        for (std::size_t s = 0; s < kSeriesColumns && s < e.series.size(); ++s)
            row.series[s] = q(result_rows::formatScore(finite(e.series[s]), result.isAirPistol));
        row.total = reportLine(e.totalText);
        // Goes by rank and not by position in the list, so two athletes who share rank 8 both get
        // the mark. An entry left at the default rank 0 gets none.
        row.remark = e.rank >= 1 && e.rank <= kFinalsPlaces ? QStringLiteral("Q") : QString();
        row.isUser = e.isUser;
        rows.push_back(std::move(row));
    }
    AcademyPdfReport report = QualificationSheet::build(texts, rows, true);
    report.suggestedName = fileName(result.competitionCity, result.eventCode);
    return report;
}

void ChampionshipPdfGenerator::shareQualificationPdf(
    const std::vector<LeaderboardPdfEntry>& entries, const ChampSimResult& result, QWidget* host,
    AcademyPdfFailed onFailed) {
    // Copies the entries and the result into the lambda and fixes the time now, as shareRankMePdf
    // does.
    shareAcademyPdf(
        [entries, result, now = Clock::nowLocal()] { return build(entries, result, now); },
        "Championship Sim", "ChampionshipPdf", host, std::move(onFailed));
}

}  // namespace korvex
