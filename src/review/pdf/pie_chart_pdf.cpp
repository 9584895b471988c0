/*
 * Lays out the one-page shot analysis as a PDF and makes its file name. The shots are first
 * counted into tables by score and by clock hour, and each table then feeds both a chart and its
 * legend. Drawing runs from top to bottom at fixed positions: header band, match summary, two
 * chart columns, footer. Each part takes its y from the one above, so changing a height moves what
 * follows, except the footer, which hangs from the page's bottom margin. The small drawing helpers
 * keep no state and work on the canvas they are given.
 */
#include <QPainter>
#include <algorithm>
#include <array>
#include <vector>

#include "core/analysis/group_analysis.h"
#include "core/date_time.h"
#include "core/format.h"
#include "core/safe_file_name.h"
#include "core/scoring/percent.h"
#include "core/scoring/tenths.h"
#include "review/pdf/pdf_page_kit.h"
#include "review/pdf/report_figures.h"
#include "review/pdf/report_fonts.h"
#include "review/pdf/session_reports.h"

namespace korvex {

using namespace pdf;

namespace {

constexpr double kMargin = 20;
const QColor kBlue = rgb(0x1E3A8A);

QColor scoreColour(int score) {
    switch (score) {
        case 10:
            return rgb(0x22C55E);
        case 9:
            return rgb(0x84CC16);
        case 8:
            return rgb(0xEAB308);
        case 7:
            return rgb(0xF97316);
        case 6:
            return rgb(0xEF4444);
        // Scores of 5 and below share one grey.
        default:
            return rgb(0x6B7280);
    }
}

QColor hourColour(int hour) {
    static const unsigned colours[12] = {0xEF4444, 0xF97316, 0xEAB308, 0x84CC16,
                                         0x22C55E, 0x10B981, 0x06B6D4, 0x3B82F6,
                                         0x6366F1, 0x8B5CF6, 0xA855F7, 0xEC4899};
    // Hours count from 1 and the table from 0, so 12 reads the last slot, 11; the clamp keeps any
    // other value inside the table.
    return rgb(colours[std::clamp(hour, 1, 12) - 1]);
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QString share(int count, int total) {
    return q(format::fixed(percent::share(count, total), 1));
}

struct Entry {
    int key;
    int count;
};

// A badge of text on a coloured ground; returns its width.
double badge(PdfCanvas& c, double x, double y, const QString& text, const TextStyle& style,
             const QColor& fill, const QColor& outline) {
    // Six points of padding on each side. Callers that align a badge to the right work out this
    // same width beforehand, so the 12 here and theirs must change together.
    const double w = c.textWidth(text, style) + 12;
    const double h = c.lineHeight(style) + 4;
    c.box(QRectF(x, y, w, h), fill, outline, 1, 4);
    c.text(QRectF(x + 6, y + 2, w - 12, h - 4), text, style);
    return w;
}

void drawChart(PdfCanvas& c, const QRectF& area, const std::vector<Entry>& entries, int totalShots,
               bool scoreChart) {
    const QPointF centre = area.center();
    const TextStyle label{.size = 14, .bold = true, .colour = rgb(0x6B7280)};
    // Decided by the number of shots, not by the entries: with shots but no entries the normal
    // chart is drawn, with "N/A" in its middle.
    if (totalShots == 0) {
        c.disc(centre, 99, rgb(0xF3F4F6), rgb(0xD1D5DB), 2);
        c.text(QRectF(area.left(), centre.y() - 18, area.width(), 18), QStringLiteral("No Data"),
               label, Qt::AlignHCenter);
        c.text(QRectF(area.left(), centre.y(), area.width(), 18), QStringLiteral("Available"),
               label, Qt::AlignHCenter);
        return;
    }
    c.disc(centre, 99, rgb(0xF3F4F6), rgb(0x374151), 2);
    const double step = scoreChart ? 30 : 25;
    // The discs show the order of the entries, not their counts: the radius starts at 80 and
    // shrinks by `step`, so the second is 50 for scores and 55 for hours. They are painted from
    // large to small, as a larger disc painted later would cover the earlier ones.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, entries.size()); ++i) {
        const double diameter = 160 - 2 * static_cast<double>(i) * step;
        const QColor colour = scoreChart ? scoreColour(entries[i].key) : hourColour(entries[i].key);
        c.disc(centre, diameter / 2, colour, Qt::white, 1);
    }
    c.disc(centre, 30, Qt::white, rgb(0x374151), 1);
    const TextStyle inner{.size = 10, .bold = true, .colour = rgb(0x374151)};
    QString first = QStringLiteral("N/A");
    QString second;
    // The first entry names the chart: the highest score that occurs, or the hour with the most
    // shots, because the caller passes scores from high to low and hours by count.
    if (!entries.empty()) {
        if (scoreChart) {
            first = QStringLiteral("Score");
            second = QString::number(entries.front().key);
        } else {
            first = QStringLiteral("%1:00").arg(entries.front().key);
            second = QStringLiteral("Pos");
        }
    }
    // One line is centred on the middle; two lines of 13 points meet there.
    if (second.isEmpty()) {
        c.text(QRectF(centre.x() - 28, centre.y() - 7, 56, 14), first, inner, Qt::AlignHCenter);
    } else {
        c.text(QRectF(centre.x() - 28, centre.y() - 13, 56, 13), first, inner, Qt::AlignHCenter);
        c.text(QRectF(centre.x() - 28, centre.y(), 56, 13), second, inner, Qt::AlignHCenter);
    }
}

// A flowing row of legend entries; returns its height.
double drawLegend(PdfCanvas& c, const QRectF& area, const QStringList& texts,
                  const std::vector<QColor>& colours) {
    const TextStyle style{.size = 10, .colour = rgb(0x374151)};
    // At least 12, the diameter of the colour dot, so that dots in neighbouring rows cannot touch.
    const double lineH = std::max(12.0, c.lineHeight(style));
    double x = area.left();
    double y = area.top();
    for (int i = 0; i < texts.size(); ++i) {
        // An entry takes 16 points for its dot and gap plus its text, cut to the column's width.
        const double w = std::min(area.width(), 16 + c.textWidth(texts[i], style));
        // The test on x keeps a full-width entry from wrapping off a row that is still empty. In a
        // column 257.5 wide, entries of 100 start at 0 and 108; the third would run from 216 to
        // 316, so it opens a new row.
        if (x > area.left() && x + w > area.right()) {
            x = area.left();
            y += lineH + 4;
        }
        // `colours` is read by the index of the text, so it needs at least as many items as
        // `texts`.
        c.disc(QPointF(x + 6, y + lineH / 2), 6, colours[static_cast<std::size_t>(i)]);
        c.text(QRectF(x + 16, y, w - 16, lineH), texts[i], style);
        x += w + 8;
    }
    return texts.isEmpty() ? 0 : y + lineH - area.top();
}

}  // namespace

QString pieChartPdfFileName(const ReviewRequest& request) {
    QString name = request.player ? q(request.player->name) : QStringLiteral("Player");
    QString type = q(request.matchType);
    // Spaces become underscores before safeFileNamePart sees the text; the hyphens are added
    // afterwards and separate the fields.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    type.replace(QLatin1Char(' '), QLatin1Char('_'));
    const DateTime& t = request.startTime;
    return safeFileNamePart(name) + QLatin1Char('-') + safeFileNamePart(type) + QLatin1Char('-') +
           QStringLiteral("%1%2%3").arg(t.day()).arg(t.month()).arg(t.year()) +
           QStringLiteral("-Analysis.pdf");
}

SessionStats reviewStatsOf(const ReviewRequest& request) {
    return SessionStats(request.series, request.useDecimalScoring, request.elapsedTime);
}

QByteArray buildPieChartPdf(const ReviewRequest& request) {
    // For callers without statistics at hand; the other overload takes ready ones, so they need
    // not be worked out again.
    return buildPieChartPdf(request, reviewStatsOf(request));
}

QByteArray buildPieChartPdf(const ReviewRequest& request, const SessionStats& stats) {
    // This page counts only shots of 0 or more in its charts (every shot in its total), so it
    // keeps its own tables.
    const std::vector<Shot>& shots = stats.matchShots();
    // Includes the shots the tables leave out, so the legend's shares can add up to less than 100:
    // of 10 shots with one below 0, the counts come to 9 while the shares are still taken of 10.
    const int totalShots = static_cast<int>(shots.size());
    std::array<int, 11> scoreCounts{};
    std::array<int, 13> hourCounts{};
    for (const Shot& shot : shots) {
        if (shot.score < 0)
            continue;
        // The table has slots 0 to 10, so a score above 10 is counted as 10; the check above keeps
        // negative scores from becoming an index.
        ++scoreCounts[static_cast<std::size_t>(std::min(shot.score, 10))];
        // The hour is used as the index directly, so clockHour must return 0 to 12. Slot 0 is
        // never read below, as the loops start at 1.
        ++hourCounts[static_cast<std::size_t>(clockHour(shot))];
    }
    // Built from 10 downwards and left in that order, so the score chart's outermost disc is the
    // best score, however rarely it occurs.
    std::vector<Entry> scoreEntries;
    for (int score = 10; score >= 0; --score)
        if (scoreCounts[static_cast<std::size_t>(score)] > 0)
            scoreEntries.push_back({score, scoreCounts[static_cast<std::size_t>(score)]});
    std::vector<Entry> hourEntries;
    for (int hour = 1; hour <= 12; ++hour)
        if (hourCounts[static_cast<std::size_t>(hour)] > 0)
            hourEntries.push_back({hour, hourCounts[static_cast<std::size_t>(hour)]});
    // Stable, so hours with equal counts stay in clock order: 2:00 with 3 shots, 5:00 with 4 and
    // 9:00 with 3 come out as 5, 2, 9.
    std::stable_sort(hourEntries.begin(), hourEntries.end(),
                     [](const Entry& a, const Entry& b) { return a.count > b.count; });

    const QImage logo = loadReportLogo();
    PdfCanvas c(QStringLiteral("Shot Analysis Report"));
    c.beginPage();
    const QRectF content = c.contentRect(kMargin);

    // Header band.
    const QRectF header(content.left(), content.top(), content.width(), 64);
    c.box(header, kBlue, Qt::transparent, 0, 8);
    double x = header.left() + 12;
    if (!logo.isNull()) {
        c.image(QRectF(x, header.top() + 12, 40, 40), logo);
        // The logo's 40 points and a gap of 12; without a logo the text starts at the band's
        // padding instead.
        x += 52;
    }
    // The left texts end 24 points before the band's centre whether or not there is a logo, since
    // their width is reduced by the distance x has moved. The name on the right starts at the
    // centre, so long texts are elided and do not meet.
    const double half = header.width() / 2 - 24;
    c.text(QRectF(x, header.top() + 12, half - (x - header.left()), 22), QStringLiteral("KORVEX"),
           {.size = 18, .bold = true, .colour = Qt::white});
    c.text(QRectF(x, header.top() + 36, half - (x - header.left()), 14),
           QStringLiteral("Shot Analysis Report"), {.size = 10, .colour = Qt::white});
    const QString who =
        (request.player ? q(request.player->name) : QStringLiteral("Shooter")).toUpper();
    const QRectF right(header.center().x(), header.top() + 12, header.width() / 2 - 12, 20);
    c.text(right, who, {.size = 16, .bold = true, .colour = Qt::white}, Qt::AlignRight);
    const DateTime& t = request.startTime;
    // Moves the box down 24 and trims it to 14 points, which puts the date on the same row as the
    // subtitle on the left.
    c.text(right.translated(0, 24).adjusted(0, 0, 0, -6),
           QStringLiteral("%1/%2/%3 %4")
               .arg(t.day())
               .arg(t.month())
               .arg(t.year())
               .arg(q(formatDate(t, "HH:mm"))),
           {.size = 10, .colour = Qt::white}, Qt::AlignRight);

    // Match summary.
    double y = header.bottom() + 20;
    const QRectF summary(content.left(), y, content.width(), 76);
    // Chooses the colours and contents of the summary, the badges over the charts and what the
    // legends list.
    const bool any = totalShots > 0;
    c.box(summary, any ? rgb(0xEBF4FF) : rgb(0xFEF3C7), any ? kBlue : rgb(0xF59E0B), 1, 8);
    const double sx = summary.left() + 16;
    const double sw = summary.width() / 2 - 16;
    c.text(QRectF(sx, summary.top() + 12, sw, 18), QStringLiteral("MATCH SUMMARY"),
           {.size = 14, .bold = true, .colour = kBlue});
    const TextStyle body{.size = 12, .colour = rgb(0x374151)};
    c.text(QRectF(sx, summary.top() + 34, sw, 15),
           QStringLiteral("Total Shots: %1").arg(totalShots), body);
    c.text(QRectF(sx, summary.top() + 52, sw, 15),
           QStringLiteral("Match Type: ") + q(request.matchType), body);
    const QRectF sRight(summary.center().x(), summary.top() + 20, summary.width() / 2 - 16, 16);
    // The average divides by totalShots, so it is worked out only in this branch. The total comes
    // from the request and is not added up from the shots here.
    if (any) {
        c.text(sRight,
               QStringLiteral("Total Score: ") + q(format::fixed(request.totalDecimalScore, 1)),
               {.size = 12, .bold = true, .colour = kBlue}, Qt::AlignRight);
        c.text(sRight.translated(0, 20),
               QStringLiteral("Average: ") +
                   q(format::fixed(tenths::mean(tenths::of(request.totalDecimalScore),
                                                totalShots, 1),
                                   1)),
               body, Qt::AlignRight);
    } else {
        const TextStyle red{.size = 12, .bold = true, .colour = rgb(0xDC2626)};
        const QString text = QStringLiteral("NO SHOTS RECORDED");
        // The badge is placed by its left edge, so its width is needed first to line its right
        // edge up with the summary's text.
        const double w = c.textWidth(text, red) + 12;
        badge(c, sRight.right() - w, summary.center().y() - 10, text, red, rgb(0xFEE2E2),
              rgb(0xEF4444));
    }

    // The two charts.
    y = summary.bottom() + 30;
    const double colW = (content.width() - 40) / 2;
    // The content is 555 points wide, so each column gets (555 - 40) / 2 = 257.5. The height stays
    // 0 because only the horizontal extent of these rectangles is used.
    const QRectF cols[2] = {QRectF(content.left(), y, colW, 0),
                            QRectF(content.left() + colW + 40, y, colW, 0)};
    const TextStyle title{.size = 16, .bold = true, .colour = kBlue};
    const TextStyle badgeStyle{.size = 9, .colour = rgb(0x92400E)};
    const QString titles[2] = {QStringLiteral("SCORE DISTRIBUTION"),
                               QStringLiteral("CLOCK POSITION DISTRIBUTION")};
    const QString badges[2] = {QStringLiteral("No shots fired"),
                               QStringLiteral("No data available")};
    for (int i = 0; i < 2; ++i) {
        const QRectF& col = cols[i];
        double titleW = col.width();
        if (!any) {
            const double bw = c.textWidth(badges[i], badgeStyle) + 12;
            // The title gives up the badge's width and a gap of 6, so a long one is elided before
            // it reaches the badge.
            titleW -= bw + 6;
            badge(c, col.right() - bw, y + 3, badges[i], badgeStyle, rgb(0xFEF3C7), rgb(0xF59E0B));
        }
        c.text(QRectF(col.left(), y, titleW, 22), titles[i], title);
        // A square of 200 holds the chart's outer disc exactly: radius 99 plus half of its outline
        // of 2.
        const QRectF chart(col.center().x() - 100, y + 42, 200, 200);
        drawChart(c, chart, i == 0 ? scoreEntries : hourEntries, totalShots, i == 0);
        QStringList texts;
        std::vector<QColor> colours;
        if (i == 0) {
            for (int score = 10; score >= 0; --score) {
                const int n = scoreCounts[static_cast<std::size_t>(score)];
                // With shots, only values that occur are listed. Without any, every value is
                // listed with a count of 0, and share() is then called with a total of 0.
                if (any && n == 0)
                    continue;
                texts << QStringLiteral("Score %1: %2 (%3%)")
                             .arg(score)
                             .arg(n)
                             .arg(share(n, totalShots));
                colours.push_back(scoreColour(score));
            }
        } else {
            // Listed in clock order, while the chart beside it takes its hours by count.
            for (int hour = 1; hour <= 12; ++hour) {
                const int n = hourCounts[static_cast<std::size_t>(hour)];
                if (any && n == 0)
                    continue;
                texts
                    << QStringLiteral("%1:00: %2 (%3%)").arg(hour).arg(n).arg(share(n, totalShots));
                colours.push_back(hourColour(hour));
            }
        }
        // The rectangle has no height because drawLegend adds rows as it needs them and does not
        // check for the footer. The legend starts at 467 and the footer's rule is at 804, so about
        // 337 points are free.
        drawLegend(c, QRectF(col.left(), chart.bottom() + 15, col.width(), 0), texts, colours);
    }

    // Footer.
    const TextStyle footLeft{.size = 8, .colour = rgb(0x666666)};
    // Measured up from the bottom margin: the text starts at 808 and the rule lies 4 points above
    // it.
    const double footTop = content.bottom() - 14;
    c.line(QPointF(content.left(), footTop - 4), QPointF(content.right(), footTop - 4),
           rgb(0xE0E0E0), 0.5);
    c.text(QRectF(content.left(), footTop, content.width() / 2, 12),
           QStringLiteral("Generated by Korvex App"), footLeft);
    c.text(QRectF(content.center().x(), footTop, content.width() / 2, 12), reportWebAddress(),
           {.size = 8, .bold = true, .colour = kBlue}, Qt::AlignRight);
    return c.finish();
}

}  // namespace korvex
