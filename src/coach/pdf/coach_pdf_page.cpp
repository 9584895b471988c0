/*
 * Draws the coach report on a PDF canvas in two runs of pages: the first tells the current
 * session's report, the second sets that session against the figures stored per mode.
 * generatePages drives both. Each run has its own PageFlow with header and footer callbacks, and
 * the drawing helpers are called in reading order, each placing its box at the flow's current
 * height and moving it on. The wording is kept apart from the drawing in the CoachPdfPage
 * functions, where an empty list of lines or rows means that no box is drawn. A flow must begin
 * before the first box and end after the last.
 */
#include "coach/pdf/coach_pdf_page.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "coach/baseline_wording.h"
#include "coach/rag_updater.h"
#include "core/analysis/sixty_shot_scale.h"
#include "core/format.h"
#include "core/scoring/percent.h"
#include "review/pdf/pdf_page_kit.h"

namespace korvex::coach {

namespace {

using format::fixed;
using pdf::PageFlow;
using pdf::PdfCanvas;
using pdf::rgb;
using pdf::TextStyle;

constexpr double kMargin = 40;
constexpr unsigned kSky = 0x0EA5E9;
constexpr unsigned kDark = 0x1E293B;
constexpr unsigned kText = 0x1F2937;
constexpr unsigned kGrey = 0x6B7280;
constexpr unsigned kLine = 0xE0E0E0;
constexpr unsigned kRed = 0xEF4444;
constexpr unsigned kGreen = 0x10B981;
constexpr unsigned kAmber = 0xF59E0B;
const std::string kDash = " \u2014 ";  // the historical page's em dash

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
long long roundHalfAway(double v) {
    return static_cast<long long>(std::round(v));
}

// Wrapped lines that keep the text's own blanks (the report's "  -  " separators) and line
// breaks.
QStringList wrapKeep(const PdfCanvas& c, const QString& text, const TextStyle& style,
                     double width) {
    QStringList out;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        // An empty paragraph becomes an empty line, which keeps blank lines of the text in the
        // box.
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        QString current;
        // The split keeps empty parts, and that is what preserves runs of blanks: "a", two blanks,
        // "b" splits into "a", "", "b", and joining with one blank each restores both blanks.
        const QStringList words = para.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            const QString candidate = i == 0 ? words[i] : current + QLatin1Char(' ') + words[i];
            // An empty line accepts the next piece at whatever width, so no blank line is put out
            // ahead of a long word.
            if (current.isEmpty() || c.textWidth(candidate, style) <= width) {
                current = candidate;
            } else {
                out << current;
                current = words[i];
            }
        }
        // A single word longer than the line is left to the canvas's own wrap (elided).
        if (!current.isEmpty() && c.textWidth(current, style) > width)
            out << c.wrap(current, style, width);
        else
            out << current;
    }
    return out;
}

// Passed by value as a pair of references, so copies draw on the same canvas and move the same
// flow. The canvas and the flow must outlive it.
struct Page {
    PdfCanvas& c;
    PageFlow& flow;
    double width() const { return flow.content().width(); }
    double left() const { return flow.content().left(); }
};

// A titled box whose lines run on over following pages when they do not fit.
void lineBox(Page p, const QString& title, const QStringList& lines, const TextStyle& style,
             double lineGap = 3, QColor border = rgb(kLine), QColor fill = Qt::transparent) {
    const TextStyle titleStyle{8, true, rgb(kSky), 1};
    const double pad = 10;
    const double titleH = p.c.lineHeight(titleStyle) + 4;
    const double lineH = p.c.lineHeight(style) + lineGap;
    // next is the first line not yet drawn. The loop body runs at least once, so an empty list
    // still gives a box with its title.
    std::size_t next = 0;
    bool first = true;
    while (first || next < static_cast<std::size_t>(lines.size())) {
        // Asks for room for the padding, the title on the first box and at least one line, so that
        // a title is not left alone at the foot of a page.
        p.flow.ensure(pad * 2 + (first ? titleH : 0) + lineH);
        const double top = p.flow.y();
        double y = top + pad;
        if (first) {
            p.c.text(QRectF(p.left() + pad, y, p.width() - 2 * pad, titleH - 4), title.toUpper(),
                     titleStyle);
            y += titleH;
        }
        // Counts the lines that fit with the bottom padding. With y at 100, lines of 15, padding
        // of 10 and a bottom of 150, the second line ends at 140 and fits, a third would need 155,
        // so n is 2.
        std::size_t n = 0;
        while (next + n < static_cast<std::size_t>(lines.size()) &&
               y + (n + 1) * lineH + pad <= p.flow.bottom())
            ++n;
        // On a continuation box one line is drawn even if it does not fit; with n at 0 the loop
        // would add pages without end.
        if (n == 0 && next < static_cast<std::size_t>(lines.size()) && !first)
            n = 1;
        const double h = (y - top) + n * lineH + pad;
        // The height depends on n, so the box can be drawn only after the count, and the text that
        // has to lie over its fill follows it.
        p.c.box(QRectF(p.left(), top, p.width(), h), fill, border, 0.5, 6);
        if (first)
            p.c.text(QRectF(p.left() + pad, top + pad, p.width() - 2 * pad, titleH - 4),
                     title.toUpper(), titleStyle);
        for (std::size_t i = 0; i < n; ++i)
            p.c.text(QRectF(p.left() + pad, y + i * lineH, p.width() - 2 * pad, lineH),
                     lines[static_cast<int>(next + i)], style);
        next += n;
        p.flow.moveTo(top + h);
        first = false;
        // The page is broken only while lines remain, so a box that ends exactly at the bottom
        // leaves no empty page behind.
        if (next < static_cast<std::size_t>(lines.size()))
            p.flow.breakPage();
    }
    p.flow.skip(8);
}

// The 20 taken off the width is lineBox's padding of 10 on both sides. The two must change
// together, or lines are wrapped for a width they are not drawn in.
void section(Page p, const std::string& title, const std::string& text) {
    const TextStyle style{9, false, rgb(kText)};
    lineBox(p, qs(title), wrapKeep(p.c, qs(text), style, p.width() - 20), style);
}

// Each entry is wrapped on its own, so it starts on a new line. An empty list draws no box and no
// title, just a gap.
void sectionLines(Page p, const std::string& title, const std::vector<std::string>& lines) {
    if (lines.empty()) {
        p.flow.skip(8);
        return;
    }
    const TextStyle style{9, false, rgb(kText)};
    QStringList wrapped;
    for (const auto& l : lines)
        wrapped << wrapKeep(p.c, qs(l), style, p.width() - 20);
    lineBox(p, qs(title), wrapped, style);
}

// Paints through the QPainter directly because the italic flag is set on the font itself. The save
// and restore keep the italic font and the pen from leaking into later drawing.
void italicText(PdfCanvas& c, const QRectF& box, const QString& text, double size, QColor colour,
                Qt::Alignment align) {
    QFont f = PdfCanvas::font(TextStyle{size, false, colour});
    f.setItalic(true);
    QPainter& painter = c.painter();
    painter.save();
    painter.setFont(f);
    painter.setPen(colour);
    painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter), text);
    painter.restore();
}

// The sum follows drawFooter from top to bottom: rule, gap, source row, gap, note, 31.5 in all.
// The page flows reserve this height plus 8, so a change in the footer's rows has to be made here
// too.
constexpr double kFootHeight = 0.5 + 8 + 10 + 3 + 10;

void drawFooter(PdfCanvas& c, const QRectF& content, const CoachPdfPage::Options& o) {
    const double top = content.bottom() - kFootHeight;
    c.line(QPointF(content.left(), top), QPointF(content.right(), top), rgb(kLine), 0.5);
    // The rule's 0.5 and the gap of 8. The note starts 13 below this row, being the row's 10 and a
    // gap of 3, and so ends exactly at the content's bottom.
    const double row = top + 8.5;
    c.text(QRectF(content.left(), row, content.width() * 0.65, 10),
           qs(CoachPdfPage::footerSource(o.sampleBaselines)), TextStyle{7, false, rgb(kGrey)});
    c.text(QRectF(content.left() + content.width() * 0.65, row, content.width() * 0.35, 10),
           o.webAddress, TextStyle{7, true, rgb(kSky)}, Qt::AlignRight);
    italicText(c, QRectF(content.left(), row + 13, content.width(), 10),
               QStringLiteral("For educational purposes only. Always consult your coach."), 7,
               rgb(kGrey), Qt::AlignHCenter);
}

// Returns the y at which the body starts, 16 below the bar; the page flow's header callback passes
// it on.
double drawHeader(PdfCanvas& c, const QRectF& content, const QString& title, const QString& sub,
                  const QString& badge) {
    const double h = 46;
    c.box(QRectF(content.left(), content.top(), content.width(), h), rgb(kDark), Qt::transparent, 0,
          8);
    const TextStyle badgeStyle{8, true, Qt::white};
    // The badge is measured first because the title and subtitle get what it leaves. The 36 is
    // three gaps of 12: left of the title, between title and badge, and right of the badge.
    const double badgeW = c.textWidth(badge, badgeStyle) + 16;
    c.text(QRectF(content.left() + 12, content.top() + 8, content.width() - badgeW - 36, 14), title,
           TextStyle{11, true, rgb(kSky), 1.5});
    c.text(QRectF(content.left() + 12, content.top() + 26, content.width() - badgeW - 36, 12), sub,
           TextStyle{9, false, Qt::white});
    const QRectF b(content.right() - 12 - badgeW, content.top() + (h - 18) / 2, badgeW, 18);
    c.box(b, rgb(kSky), Qt::transparent, 0, 9);
    c.text(b, badge, badgeStyle, Qt::AlignHCenter);
    return content.top() + h + 16;
}

// Takes the colour of the leading error for the finding box; a severity other than severe or
// moderate falls back to the ordinary line grey.
QColor severityBorder(ErrorSeverity s) {
    return s == ErrorSeverity::severe     ? rgb(kRed)
           : s == ErrorSeverity::moderate ? rgb(kAmber)
                                          : rgb(kLine);
}
// Colours the chips by the same two severities as the border, but gives the rest a fill of its
// own, since a chip needs a visible body.
QColor severityFill(ErrorSeverity s) {
    return s == ErrorSeverity::severe     ? rgb(kRed)
           : s == ErrorSeverity::moderate ? rgb(kAmber)
                                          : rgb(0xFFECB3);
}

// Without technique errors the report's own finding is shown as a plain section. Otherwise the
// first error gets its full description and the next two one sentence each, which relies on the
// list being sorted with the highest confidence first.
void findingSection(Page p, const AnalysisContext& ctx, const CoachingReport& report) {
    if (ctx.techniqueErrors.empty()) {
        section(p, "Technique Analysis", report.primaryFinding);
        return;
    }
    const auto& errors = ctx.techniqueErrors;
    const TextStyle body{9, false, rgb(kText)};
    const TextStyle minor{8, false, rgb(kGrey)};
    QStringList lines = wrapKeep(p.c, qs(errors.front().description), body, p.width() - 20);
    QStringList minorLines;
    for (std::size_t i = 1; i < std::min<std::size_t>(3, errors.size()); ++i) {
        const std::string& d = errors[i].description;
        // Keeps the text before the first full stop. Without one, find returns npos and substr
        // keeps the whole description; the stop is put back below either way.
        const std::string head = d.substr(0, d.find('.'));
        minorLines << wrapKeep(p.c, qs(errors[i].title + ": " + head + "."), minor, p.width() - 20);
    }
    const TextStyle chip{7, true, Qt::white};
    const double chipsH = 16;
    const double lineH = p.c.lineHeight(body) + 3;
    const double minorH = p.c.lineHeight(minor) + 3;
    // Adds up the same steps the drawing below takes: padding, chip row, gap, body lines, the
    // optional gap with the minor lines, padding. A new step in the drawing has to be added here
    // as well.
    const double h = 10 + chipsH + 6 + lines.size() * lineH +
                     (minorLines.isEmpty() ? 0 : 6 + minorLines.size() * minorH) + 10;
    // The box is drawn whole on one page; a box taller than a page is not expected of three
    // errors' texts, and the flow takes it at the top of a fresh page.
    const double top = p.flow.take(std::min(h, p.flow.bottom() - p.flow.bodyTop()));
    p.c.box(QRectF(p.left(), top, p.width(), h), Qt::transparent,
            severityBorder(errors.front().severity), 0.5, 6);
    p.c.text(QRectF(p.left() + 10, top + 10, 140, chipsH), QStringLiteral("TECHNIQUE ANALYSIS"),
             TextStyle{8, true, rgb(kSky), 1});
    double x = p.left() + p.width() - 10;
    // The chips are placed from the right edge leftwards, last error first, so that they read from
    // left to right in confidence order.
    for (int i = static_cast<int>(std::min<std::size_t>(3, errors.size())) - 1; i >= 0; --i) {
        const QString t = qs(errors[i].title);
        // The cap keeps three chips clear of the title, which ends 150 from the left. At a width
        // of 515 it is 115, so three chips with two gaps of 4 reach back to 152.
        const double w = std::min(p.c.textWidth(t, chip) + 12, (p.width() - 170) / 3);
        x -= w;
        const QRectF r(x, top + 10, w, chipsH);
        p.c.box(r, severityFill(errors[i].severity), Qt::transparent, 0, 8);
        p.c.text(r.adjusted(6, 0, -6, 0), t, chip, Qt::AlignHCenter);
        x -= 4;
    }
    double y = top + 10 + chipsH + 6;
    for (const QString& l : lines) {
        p.c.text(QRectF(p.left() + 10, y, p.width() - 20, lineH), l, body);
        y += lineH;
    }
    if (!minorLines.isEmpty()) {
        y += 6;
        for (const QString& l : minorLines) {
            p.c.text(QRectF(p.left() + 10, y, p.width() - 20, minorH), l, minor);
            y += minorH;
        }
    }
    // The position is held at the page's bottom, so that the flow is not left pointing into the
    // footer.
    p.flow.moveTo(std::min(top + h, p.flow.bottom()));
    p.flow.skip(8);
}

void targetSummary(Page p, const AnalysisContext& ctx, const std::optional<PlayerRag>& modeRag) {
    // The row is the verdict's: none for a session the 60-shot scale cannot judge, and the
    // box's colour from the same scaled total its text reads.
    const std::optional<long long> diff = CoachPdfPage::targetDifference(ctx, modeRag);
    if (!diff)
        return;
    // modeRag can be dereferenced from here on, because targetDifference gives a value only when
    // it is set.
    const auto& t = modeRag->expectedTarget;
    // A difference of 0 counts as reaching the target and takes the green colours, in line with
    // verdictText.
    const bool missed = *diff < 0;
    p.flow.skip(4);
    const double top = p.flow.take(24);
    p.c.box(QRectF(p.left(), top, p.width(), 24), missed ? rgb(0xFEF2F2) : rgb(0xF0FDF4),
            Qt::transparent, 0, 6);
    const TextStyle bold{9, true, rgb(kText)};
    const TextStyle grey{8, false, rgb(kGrey)};
    double x = p.left() + 10;
    // Draws a piece and moves x past it by its measured width plus 8, so the order of the calls is
    // the order on the row.
    auto put = [&](const QString& s, const TextStyle& st) {
        p.c.text(QRectF(x, top, p.c.textWidth(s, st) + 2, 24), s, st);
        x += p.c.textWidth(s, st) + 8;
    };
    put(QStringLiteral("Target: ") + QString::number(t.nextScore), bold);
    put(QStringLiteral("|"), grey);
    put(qs(CoachPdfPage::verdictText(*diff, ctx.matchShots)),
        TextStyle{9, true, missed ? rgb(kRed) : rgb(kGreen)});
    put(QStringLiteral("|"), grey);
    const RagUpdater::Count hits = RagUpdater::targetHitCount(t.history);
    QString hit = QStringLiteral("Hit rate: ") +
                  QString::number(percent::wholeShare(hits.part, hits.whole)) + QStringLiteral("%");
    // A streak is shown from two hits on; a single hit is not yet a run.
    if (modeRag->milestones.currentTargetHitStreak >= 2)
        hit += QStringLiteral(" | Streak: ") +
               QString::number(modeRag->milestones.currentTargetHitStreak);
    put(hit, grey);
}

void scorecard(Page p, const RagMap& rags) {
    const auto rows = CoachPdfPage::scorecardRows(rags);
    if (rows.empty()) {
        p.flow.skip(8);
        return;
    }
    const double rowH = 16;
    // Padding, title, gap, one header row and the data rows, padding. With the six rows that
    // scorecardRows allows at most, this is 152.
    const double h = 10 + 14 + 6 + rowH * (rows.size() + 1) + 10;
    const double top = p.flow.take(h);
    p.c.box(QRectF(p.left(), top, p.width(), h), Qt::transparent, rgb(kLine), 0.5, 6);
    p.c.text(QRectF(p.left() + 10, top + 10, p.width() - 20, 14),
             QStringLiteral("CROSS-MODE SCORECARD"), TextStyle{8, true, rgb(kSky), 1});
    // Relative column widths, and total must equal their sum: 2.5 + 1.5 + 1.2 + 1.5 + 1.5 + 1.0 =
    // 9.2. If a column changes without it, the row no longer fills the table's width.
    const double widths[] = {2.5, 1.5, 1.2, 1.5, 1.5, 1.0};
    const double total = 9.2;
    const double tw = p.width() - 20;
    // Expects six cells, one for each width. A fully transparent fill draws no background, which
    // is how the alternate rows stay plain.
    auto drawRow = [&](double y, const QStringList& cells, const TextStyle& st, QColor fill) {
        if (fill.alpha())
            p.c.box(QRectF(p.left() + 10, y, tw, rowH), fill);
        double x = p.left() + 10;
        for (int i = 0; i < 6; ++i) {
            const double w = tw * widths[i] / total;
            p.c.text(QRectF(x + 4, y, w - 8, rowH), cells[i], st);
            x += w;
        }
    };
    // The 30 is the padding of 10, the title's 14 and the gap of 6 counted in h.
    double y = top + 30;
    drawRow(y,
            {QStringLiteral("Mode"), QStringLiteral("Avg"), QStringLiteral("Best"),
             QStringLiteral("Sessions"), QStringLiteral("Inner 10"), QStringLiteral("Trend")},
            TextStyle{7, true, rgb(kGrey)}, rgb(0xF1F5F9));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        y += rowH;
        const auto& u = rows[i].second->universal;
        // The inner-ten share is counted over the recent sessions, while the average, the best and
        // the session count beside it come from the mode's universal figures.
        const RagUpdater::Count inner = RagUpdater::innerTenCount(rows[i].second->recentSessions);
        const QString trend = u.score.trend == TrendDirection::improving   ? "+"
                              : u.score.trend == TrendDirection::declining ? "-"
                                                                           : "=";
        drawRow(y,
                {qs(CoachPdfPage::modeDisplayName(rows[i].first)), qs(fixed(u.score.average, 0)),
                 qs(fixed(u.score.best, 0)), QString::number(u.sessionCount),
                 QString::number(percent::wholeShare(inner.part, inner.whole)) + "%", trend},
                TextStyle{8, false, rgb(kText)},
                i % 2 == 1 ? rgb(0xFAFAFA) : QColor(Qt::transparent));
    }
    p.flow.skip(8);
}

void actionBox(Page p, const std::vector<std::string>& items) {
    if (items.empty())
        return;
    const TextStyle st{9, false, rgb(kText)};
    // The 20 is the box's padding and the 24 the column for the numbered disc, so the text starts
    // 34 from the left edge.
    const double textW = p.width() - 20 - 24;
    const double lineH = p.c.lineHeight(st) + 3;
    std::vector<QStringList> wrapped;
    // Wrapping comes before the layout because the row heights, and with them the page breaks,
    // depend on the number of lines in each item.
    for (const auto& i : items)
        wrapped.push_back(wrapKeep(p.c, qs(i), st, textW));
    std::size_t next = 0;
    bool first = true;
    while (next < wrapped.size()) {
        // A row is at least 16 high, the disc's diameter, plus a gap of 4. The same formula is
        // used for counting and for drawing below, and the three must agree or the rows leave
        // their box.
        const double firstRowH = std::max(16.0, wrapped[next].size() * lineH) + 4;
        p.flow.ensure(20 + (first ? 20 : 0) + firstRowH);
        const double top = p.flow.y();
        double y = top + 10 + (first ? 20 : 0);
        std::size_t n = 0;
        double rowsH = 0;
        while (next + n < wrapped.size()) {
            const double rh = std::max(16.0, wrapped[next + n].size() * lineH) + 4;
            // The first row is taken without the test, so each pass places at least one item and
            // the loop ends. Later items move to the next page whole and are not split.
            if (n > 0 && y + rowsH + rh + 10 > p.flow.bottom())
                break;
            rowsH += rh;
            ++n;
        }
        const double h = (y - top) + rowsH + 10;
        p.c.box(QRectF(p.left(), top, p.width(), h), rgb(0xF0FDF4), rgb(kGreen), 0.5, 6);
        if (first)
            p.c.text(QRectF(p.left() + 10, top + 10, p.width() - 20, 12),
                     QStringLiteral("ACTION ITEMS"), TextStyle{8, true, rgb(kGreen), 1});
        for (std::size_t k = 0; k < n; ++k) {
            // The index into the full list, so the numbering runs on when the items continue on
            // another page.
            const std::size_t idx = next + k;
            p.c.disc(QPointF(p.left() + 18, y + 8), 8, rgb(kGreen));
            p.c.text(QRectF(p.left() + 10, y, 16, 16), QString::number(idx + 1),
                     TextStyle{8, true, Qt::white}, Qt::AlignHCenter);
            double ly = y;
            for (const QString& l : wrapped[idx]) {
                p.c.text(QRectF(p.left() + 34, ly, textW, lineH), l, st);
                ly += lineH;
            }
            y += std::max(16.0, wrapped[idx].size() * lineH) + 4;
        }
        next += n;
        p.flow.moveTo(top + h);
        first = false;
        if (next < wrapped.size())
            p.flow.breakPage();
    }
    p.flow.skip(8);
}

void disclaimer(Page p) {
    const TextStyle st{8, false, rgb(kGrey)};
    const QString text = QStringLiteral(
        "This report is generated by Veyra AI for training guidance only. It is not a substitute "
        "for professional coaching. Always consult a qualified coach for technique corrections "
        "and training programs.");
    const QStringList lines = p.c.wrap(text, st, p.width() - 20);
    const double lineH = p.c.lineHeight(st) + 3;
    const double h = 20 + lines.size() * lineH;
    p.flow.ensure(h + 8);
    // At the bottom of the page, above the footer.
    const double top = std::max(p.flow.y(), p.flow.bottom() - h - 8);
    // Moves the flow to the computed top before taking the height, so that the space above the box
    // is skipped and the flow ends below the box.
    p.flow.moveTo(top);
    p.flow.take(h);
    p.c.box(QRectF(p.left(), top, p.width(), h), rgb(0xF9FAFB), rgb(kLine), 0.5, 6);
    double y = top + 10;
    for (const QString& l : lines) {
        italicText(p.c, QRectF(p.left() + 10, y, p.width() - 20, lineH), l, 8, rgb(kGrey),
                   Qt::AlignLeft);
        y += lineH;
    }
}

}  // namespace

// Looks the key up by exact match in a table built once. An unknown key is returned as it is, so a
// new mode shows under its key until it gets a label.
std::string CoachPdfPage::modeDisplayName(const std::string& key) {
    static const std::vector<std::pair<std::string, std::string>> labels = {
        {"practice", "Practice"},
        {"match60", "M60"},
        {"match40", "M40"},
        {"finals", "Finals"},
        {"kxAcademy", "Challenger"},
        {"kxSpread", "Spread"},
        {"catchMe", "Darir Ed"},
        {"shadowMatch", "Vovivi Rurad"},
        {"championshipSim", "Championship Sim"},
        {"rankMe", "Revi Va"},
        {"kxFinalsComp", "KX Finals"}};
    for (const auto& [k, v] : labels)
        if (k == key)
            return v;
    return key;
}

// This title and the footer follow the sample flag in Options, while the rhythm, endurance and
// grouping lines follow the one in the analysis context. The caller has to set both alike for the
// pages to agree.
std::string CoachPdfPage::comparisonTitle(bool sample) {
    return baselineWording(sample).comparisonTitle;
}

std::string CoachPdfPage::footerSource(bool sample) {
    return baselineWording(sample).footerSource;
}

// The one source of the difference for both the drawn row and targetVerdict, so the text and the
// colour cannot disagree. Empty means that there is no verdict, which is not the same as a
// difference of 0.
std::optional<long long> CoachPdfPage::targetDifference(const AnalysisContext& c,
                                                        const std::optional<PlayerRag>& modeRag) {
    // The test for a missing memory comes first, so the target is not read from an empty optional.
    // A target of 0 or less counts as not set.
    if (!modeRag || modeRag->expectedTarget.nextScore <= 0 ||
        !sixty_shot_scale::comparable(c.matchShots))
        return std::nullopt;
    // The expected score is in whole rings on the 60-shot scale, as the memory keeps every
    // figure: compared with the whole total on that scale, never the decimal one.
    return roundHalfAway(sixty_shot_scale::scaled(c.wholeScore, c.matchShots)) -
           modeRag->expectedTarget.nextScore;
}

// The sign picks the word and the number is printed without it: -5 gives "Missed by 5", 3 gives
// "Exceeded by 3". The suffix appears when the session had another length than the scale, as the
// figure is then not in the session's own rings.
std::string CoachPdfPage::verdictText(long long diff, int matchShots) {
    const std::string scale =
        matchShots > 0 && matchShots != sixty_shot_scale::kShots ? " on the 60-shot scale" : "";
    return diff < 0 ? "Missed by " + format::integer(-diff) + scale
                    : "Exceeded by " + format::integer(diff) + scale;
}

std::optional<std::string> CoachPdfPage::targetVerdict(const AnalysisContext& c,
                                                       const std::optional<PlayerRag>& modeRag) {
    const std::optional<long long> diff = targetDifference(c, modeRag);
    if (!diff)
        return std::nullopt;
    return verdictText(*diff, c.matchShots);
}

// Adds the mode's trend to the session's score text once more than two sessions are stored; before
// that the text comes back unchanged. The line break survives into the box because wrapKeep splits
// on it.
std::string CoachPdfPage::enhancePerformance(const std::string& scoreContext,
                                             const std::optional<PlayerRag>& modeRag) {
    if (!modeRag || modeRag->universal.sessionCount <= 2)
        return scoreContext;
    const auto& u = modeRag->universal;
    std::string out = scoreContext + "\nRecent trend: " + std::string(trendName(u.score.trend)) +
                      " (avg " + fixed(u.score.average, 1) + " over " +
                      format::integer(u.sessionCount) + " sessions).";
    // Takes the first personal best of type "score" and stops there, rounded to whole rings.
    for (const auto& pb : modeRag->milestones.personalBests)
        if (pb.type == "score") {
            out += " PB: " + format::integer(roundHalfAway(pb.value)) + ".";
            break;
        }
    return out;
}

// The rows hold pointers into the map passed in, so they are valid only while that map lives and
// its entries stay in place.
std::vector<std::pair<std::string, const PlayerRag*>> CoachPdfPage::scorecardRows(
    const RagMap& rags) {
    std::vector<std::pair<std::string, const PlayerRag*>> rows;
    // The common entry is skipped because it is not a mode of its own, and modes without sessions
    // have nothing to show.
    for (const auto& [key, rag] : rags)
        if (key != PlayerRag::kCommonMode && rag.universal.sessionCount > 0)
            rows.emplace_back(key, &rag);
    // Most-played modes first, and equal counts keep the map's order. The sort has to come before
    // the cut to six, or the cut could drop a much-played mode.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second->universal.sessionCount > b.second->universal.sessionCount;
    });
    if (rows.size() > 6)
        rows.resize(6);
    return rows;
}

std::vector<std::string> CoachPdfPage::rhythmLines(const RagMap& allRags, const AnalysisContext& c,
                                                   const std::optional<PlayerRag>& modeRag) {
    std::vector<std::string> out;
    // The other lines are comparisons with this session's interval, so without a positive one the
    // whole section is left out.
    if (!c.avgInterval || *c.avgInterval <= 0)
        return out;
    const double a = *c.avgInterval;
    out.push_back("This session: " + fixed(a, 0) + "s avg interval");
    if (modeRag && modeRag->universal.rhythmAvgSec > 0)
        out.push_back("Your " + modeDisplayName(modeRag->matchMode) +
                      " avg: " + fixed(modeRag->universal.rhythmAvgSec, 0) + "s");
    // Lower-cased so that "Rifle" and "RIFLE" both match below; an event without that word takes
    // the 54-second figure. The unsigned char parameter matters, as tolower is undefined for
    // negative values.
    std::string lower = c.eventName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    out.push_back(baselineWording(c.sampleBaselines).pdfMedian + ": " +
                  (lower.find("rifle") != std::string::npos ? "72" : "54") + "s");
    for (const auto& [key, rag] : allRags) {
        if (key != "practice")
            continue;
        const double q = rag.universal.rhythmAvgSec;
        // The comparison is skipped when this session is itself in practice mode, and a gap of up
        // to 5 seconds is not mentioned. An interval of 52 against 60 in practice reads as rushing
        // 8 seconds more.
        if (q > 0 && (!modeRag || modeRag->matchMode != "practice") && std::abs(a - q) > 5)
            out.push_back("Practice rhythm: " + fixed(q, 0) + "s" + kDash +
                          (a > q ? "you take " + fixed(a - q, 0) + "s longer under match conditions"
                                 : "you rush " + fixed(q - a, 0) + "s more in matches"));
        break;
    }
    return out;
}

std::vector<std::string> CoachPdfPage::enduranceLines(const AnalysisContext& c,
                                                      const std::optional<PlayerRag>& modeRag) {
    std::vector<std::string> out;
    const auto& s = c.seriesScores;
    // Fewer than three series give no lines at all, not even the reference line.
    if (s.size() < 3)
        return out;
    std::string line = "This session: ";
    for (std::size_t i = 0; i < s.size(); ++i)
        line += (i ? ", " : "") + std::string("S") +
                format::integer(static_cast<long long>(i + 1)) + ": " + fixed(s[i], 0);
    out.push_back(line);
    if (modeRag && !modeRag->universal.fatigueSeriesAvgs.empty()) {
        // The stored index counts from 0 and the text from 1, hence the w + 1.
        const int w = modeRag->universal.fatigueWorstSeriesIndex;
        out.push_back("Your typical drop-off: Series " + format::integer(w + 1) + " (" +
                      fixed(modeRag->universal.fatigueDropMagnitude, 1) +
                      " pts below best series)");
        // The strict comparison keeps the earliest series when several share the lowest score.
        std::size_t weakest = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (s[i] < s[weakest])
                weakest = i;
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one. Scores of 95, 92 and 94 with a usual index of 2 print S2 as the weakest
        // and S3 as the usual one.
        if (w >= 0 && static_cast<std::size_t>(w) < s.size() &&
            weakest != static_cast<std::size_t>(w))
            out.push_back("This session weakest: S" +
                          format::integer(static_cast<long long>(weakest + 1)) + " (usually S" +
                          format::integer(w + 1) + ")");
    }
    out.push_back(baselineWording(c.sampleBaselines).pdfEliteReference +
                  ": ~1.2 pts drop across 6 series");
    return out;
}

std::vector<std::string> CoachPdfPage::groupingLines(const AnalysisContext& c,
                                                     const std::optional<PlayerRag>& modeRag) {
    std::vector<std::string> out;
    // A size of 0 or less is taken as no group measured, and the section is left out.
    if (c.groupSize <= 0)
        return out;
    out.push_back("This session: " + fixed(c.groupSize, 1) + "mm");
    if (modeRag && modeRag->universal.groupSizeAvgMm > 0) {
        const auto& u = modeRag->universal;
        out.push_back("Your avg: " + fixed(u.groupSizeAvgMm, 1) + "mm (" +
                      (u.groupSizeTrend == TrendDirection::improving   ? "tightening"
                       : u.groupSizeTrend == TrendDirection::declining ? "opening up"
                                                                       : "stable") +
                      ") | Best: " + fixed(u.groupSizeBestMm, 1) + "mm");
    }
    // Turns a percentile into a rank from the top: the 80th percentile prints as top 20%.
    if (c.groupPercentile)
        out.push_back(baselineWording(c.sampleBaselines).pdfRanking + ": top " +
                      format::integer(100 - *c.groupPercentile) + "%");
    if (c.expectedGroupSize && *c.expectedGroupSize > 0) {
        const double e = *c.expectedGroupSize;
        const std::string expected =
            "Expected for your score" + CoachingTemplates::scaleSuffix(c) + ": ";
        // Within 10 percent of the expected size nothing is said. For an expected 30 mm, a group
        // of 34 is called wider, one of 26 tighter, and one of 31 adds no line.
        if (c.groupSize > 1.1 * e)
            out.push_back(expected + fixed(e, 1) + "mm" + kDash + "groups are wider than typical");
        else if (c.groupSize < 0.9 * e)
            out.push_back(expected + fixed(e, 1) + "mm" + kDash + "groups are tighter than typical");
    }
    return out;
}

std::vector<std::string> CoachPdfPage::pressureLines(const std::optional<PlayerRag>& commonRag) {
    std::vector<std::string> out;
    // The stored statistics are loosely typed JSON, so the kind of each level is tested before it
    // is read, and a mismatch gives an empty list and no section.
    if (!commonRag || !commonRag->modeStats.is_object())
        return out;
    const auto it = commonRag->modeStats.find("pressureSensitivity");
    if (it == commonRag->modeStats.end() || !it->is_object())
        return out;
    // A missing key or a value that is not a number reads as 0, which the test on both averages
    // then turns into an empty result.
    auto number = [&](const char* key) {
        const auto v = it->find(key);
        return v != it->end() && v->is_number() ? v->get<double>() : 0.0;
    };
    const double p = number("practiceAvg");
    const double c = number("competitionAvg");
    // A gap needs both averages: with one of them 0 it would only measure the missing mode.
    if (!(p > 0 && c > 0))
        return out;
    out.push_back("Practice avg: " + fixed(p, 0) + " | Competition avg: " + fixed(c, 0));
    // Positive means that the player scores higher in competition. Above 3 is praised, -5 to 3
    // counts as no real effect, and below -5 is a drop: 560 in practice and 552 in competition
    // give -8.
    const double g = c - p;
    if (g > 3)
        out.push_back("Gap: +" + fixed(g, 0) + kDash +
                      "you perform better under pressure. Strong mental game.");
    else if (g >= -5)
        out.push_back("Gap: " + fixed(g, 0) + kDash + "minimal pressure effect. Solid composure.");
    else
        out.push_back("Gap: " + fixed(g, 0) + kDash +
                      "pressure drops your score. Consider more Vovivi Rurad and "
                      "competition-format sessions.");
    return out;
}

std::vector<std::string> CoachPdfPage::balanceLines(const std::optional<PlayerRag>& commonRag) {
    std::vector<std::string> out;
    if (!commonRag || !commonRag->modeStats.is_object())
        return out;
    const auto it = commonRag->modeStats.find("trainingBalance");
    // A balance needs at least two modes to compare, so a single entry gives no section.
    if (it == commonRag->modeStats.end() || !it->is_object() || it->size() < 2)
        return out;
    // Session counts: whole numbers as the analysis writes them (a fraction read is rounded).
    std::vector<std::pair<std::string, long long>> entries;
    // Entries that are not numbers, or are 0 or less, are dropped, so sum below is above 0
    // whenever an entry of at least one session remains.
    for (auto e = it->begin(); e != it->end(); ++e)
        if (e.value().is_number() && e.value().get<double>() > 0)
            entries.emplace_back(e.key(), e.value().is_number_integer()
                                              ? e.value().get<long long>()
                                              : roundHalfAway(e.value().get<double>()));
    // Reached when entries exist but none of them holds a positive count.
    if (entries.empty())
        return out;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string line;
    long long sum = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The sum includes the modes beyond the six that are printed; otherwise the leading mode's
        // share would come out too high.
        sum += entries[i].second;
        if (i < 6)
            line += (i ? " | " : "") + modeDisplayName(entries[i].first) + ": " +
                    format::integer(entries[i].second);
    }
    out.push_back(line);
    // After the sort the front entry is the largest. Counts of 30, 8 and 2 give 75 percent and add
    // the hint, while exactly 70 does not.
    const long long share = percent::wholeShare(entries.front().second, sum);
    if (share > 70)
        out.push_back(format::integer(share) + "% " + modeDisplayName(entries.front().first) +
                      kDash + "consider adding more variety for balanced development.");
    return out;
}

std::vector<std::string> CoachPdfPage::actionItems(const CoachingReport& report,
                                                   const std::optional<PlayerRag>& modeRag) {
    std::vector<std::string> items = report.actionItems;
    // Without items from the report the list stays empty and no box is drawn, even if a target is
    // stored.
    if (items.empty())
        return items;
    if (modeRag && modeRag->expectedTarget.nextScore > 0) {
        const auto& t = modeRag->expectedTarget;
        items.push_back("Next target: " + format::integer(t.nextScore) + " (" + t.confidence +
                        "). " + t.basis);
    }
    // The cut comes after the target was added at the end, so with nine items from the report the
    // target is the one that goes. It also keeps the numbers in the discs to one digit.
    if (items.size() > 9)
        items.resize(9);
    return items;
}

void CoachPdfPage::generatePages(PdfCanvas& canvas, const RagMap& allRags,
                                 const std::optional<PlayerRag>& commonRag,
                                 const AnalysisContext& ctx,
                                 const std::optional<PlayerRag>& modeRag,
                                 const CoachingReport& report, const Options& options) {
    const QRectF content = canvas.contentRect(kMargin);
    // Holds its own copy of the options, and both page flows use it, so the footer is the same on
    // both runs of pages.
    auto foot = [options](PdfCanvas& c, const QRectF& r) { drawFooter(c, r, options); };

    // Page 1: the report page.
    {
        // The player's tier goes on the badge, with a general word when there is none. It is
        // upper-cased byte by byte, through unsigned char for the same reason as in rhythmLines.
        std::string badge = ctx.tier ? *ctx.tier : "ANALYSIS";
        std::transform(badge.begin(), badge.end(), badge.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        const QString sub = qs(ctx.playerName + " | " + ctx.eventName + " | " +
                               (ctx.isRightHanded ? "Right" : "Left") + "-handed");
        // The subtitle and badge are captured by value because the flow keeps the callback for
        // later pages. The reserve of the footer's height plus 8 keeps boxes off the footer's
        // rule.
        PageFlow flow(
            canvas, content, kFootHeight + 8,
            [sub, badge](PdfCanvas& c, const QRectF& r) {
                return drawHeader(c, r, QStringLiteral("VEYRA INTELLIGENCE REPORT"), sub,
                                  qs(badge));
            },
            foot);
        flow.begin();
        Page p{canvas, flow};
        const TextStyle headline{18, true, rgb(kText)};
        const QStringList lines = wrapKeep(canvas, qs(report.headline), headline, p.width());
        for (const QString& l : lines) {
            // Space is taken line by line, so a headline of several lines pushes the sections down
            // by its real height.
            const double y = flow.take(canvas.lineHeight(headline) + 2);
            canvas.text(QRectF(p.left(), y, p.width(), canvas.lineHeight(headline) + 2), l,
                        headline);
        }
        targetSummary(p, ctx, modeRag);
        flow.skip(12);
        section(p, "Performance", enhancePerformance(report.scoreContext, modeRag));
        // The optional analyses are drawn only when the report has them; Performance, the finding
        // and the comparison are drawn for every report.
        if (report.clockAnalysis)
            section(p, "Directional Analysis", *report.clockAnalysis);
        findingSection(p, ctx, report);
        if (report.fatigueAnalysis)
            section(p, "Endurance", *report.fatigueAnalysis);
        if (report.rhythmAnalysis)
            section(p, "Shot Rhythm", *report.rhythmAnalysis);
        section(p, comparisonTitle(options.sampleBaselines), report.comparisonInsight);
        if (report.crossSessionTrend)
            section(p, "Session Trends", *report.crossSessionTrend);
        flow.end();
    }
    // Page 2: the historical page.
    {
        // A new flow, because the header callback belongs to the flow: if the history runs over
        // onto further pages, they repeat this header and badge.
        PageFlow flow(
            canvas, content, kFootHeight + 8,
            [](PdfCanvas& c, const QRectF& r) {
                return drawHeader(c, r, QStringLiteral("VEYRA INTELLIGENCE REPORT"),
                                  QString::fromUtf8("YOUR JOURNEY \u2014 Historical Analysis"),
                                  QStringLiteral("PAGE 2"));
            },
            foot);
        flow.begin();
        Page p{canvas, flow};
        scorecard(p, allRags);
        sectionLines(p, "Rhythm Comparison", rhythmLines(allRags, ctx, modeRag));
        sectionLines(p, "Endurance Profile", enduranceLines(ctx, modeRag));
        sectionLines(p, "Grouping Trend", groupingLines(ctx, modeRag));
        // Pressure and balance compare modes with each other, so they come from the common entry
        // and are left out together when there is none.
        if (commonRag) {
            sectionLines(p, "Pressure Profile", pressureLines(commonRag));
            sectionLines(p, "Training Balance", balanceLines(commonRag));
        }
        actionBox(p, actionItems(report, modeRag));
        // Has to stay the last box: it moves the flow down to the foot of the page, leaving no
        // room for another one below it.
        disclaimer(p);
        flow.end();
    }
}

}  // namespace korvex::coach
