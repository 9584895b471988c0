/*
 * Turns a player's analysed sessions into a multi-page PDF report. Table builders reduce figures
 * to rows of text, render functions paint charts into off-screen images, and buildFullReport
 * renders the images first and then lays tables and images out page by page on one canvas. An
 * empty table or a null image means there is nothing to show, and a chart page whose images are
 * null is left out. inputsFromDashboard collects the inputs, and shareFullReport hands the build
 * to a job that saves the result. Data travels in AnalysisReportInputs and in local values, not in
 * members.
 */
#include "analysis/pdf/analysis_pdf_service.h"
#include "analysis/pdf/report_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "analysis/analysis_service.h"
#include "analysis/chart_painters.h"
#include "analysis/target_painters.h"
#include "core/settings/support_contacts.h"
#include "core/clock.h"
#include "core/date_time.h"
#include "core/format.h"
#include "core/jobs/background_job.h"
#include "core/logging/app_logger.h"
#include "core/safe_file_name.h"
#include "core/scoring/percent.h"
#include "core/scoring/tenths.h"
#include "faces/heatmap_target_painter.h"
#include "faces/target_auto_zoom.h"
#include "faces/target_faces.h"
#include "review/pdf/pdf_saver.h"
#include "review/pdf/report_table.h"

namespace korvex {

using pdf::PageFlow;
using pdf::PdfCanvas;
using pdf::TextStyle;

namespace {

const QColor kDarkGrey = pdf::rgb(0x374151);
const QColor kMidGrey = pdf::rgb(0x6B7280);
const QColor kLightGrey = pdf::rgb(0x9CA3AF);
const QColor kRule = pdf::rgb(0xD1D5DB);
const QColor kBanner = pdf::rgb(0x1F2937);
// Same value as kRule, but used for text on the dark banner; changing one leaves the other as it
// is.
const QColor kBannerText = pdf::rgb(0xD1D5DB);

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
QString fixed(double value, int digits) {
    return q(format::fixed(value, digits));
}
// QString::number ignores the locale, so 12345 prints without group separators.
QString number(long long value) {
    return QString::number(value);
}

// Positions for the target charts, the zoom and the spread figures. Shots that scored nothing are
// dropped, and so are coordinates that are NaN or infinite, since one such value would spoil any
// circle or scale computed from the set. The result can be shorter than the input, or empty, so
// its indices don't match those of the shots.
std::vector<std::pair<double, double>> scoredPositions(const std::vector<ShotPoint>& shots) {
    std::vector<std::pair<double, double>> positions;
    for (const auto& s : shots)
        if (s.score > 0 && std::isfinite(s.x) && std::isfinite(s.y))
            positions.emplace_back(s.x, s.y);
    return positions;
}

// Anything that is not practice counts, so an unfinished match is a competition session here and
// reaches the comparison, overlay and trend charts.
bool isCompetition(const SessionDataPoint& s) {
    return s.category != SessionCategory::practice;
}

// Keeps the input's order. buildFullReport relies on that when it takes the last ten as the latest
// and when it ties colours to positions in this list.
std::vector<SessionDataPoint> competitionSessions(const std::vector<SessionDataPoint>& sessions) {
    std::vector<SessionDataPoint> out;
    for (const auto& s : sessions)
        if (isCompetition(s))
            out.push_back(s);
    return out;
}

// Share of a count in a total, "45.0%"; "0.0%" below one shot.
QString share(int count, int total) {
    return fixed(percent::share(count, total), 1) + QLatin1Char('%');
}

// Key 0 stands for the centre and 1 to 11 for the hours. A key outside 0 to 12 prints as the bare
// number, so unexpected data stays visible in the table instead of vanishing.
QString clockLabel(int key) {
    switch (key) {
        case 12:
            return QStringLiteral("12 o'clock (Top)");
        case 3:
            return QStringLiteral("3 o'clock (Right)");
        case 6:
            return QStringLiteral("6 o'clock (Bottom)");
        case 9:
            return QStringLiteral("9 o'clock (Left)");
        case 0:
            return QStringLiteral("Center");
        default:
            return key >= 1 && key <= 11 ? QString::number(key) + QStringLiteral(" o'clock")
                                         : QString::number(key);
    }
}

}  // namespace

// ---- Styles ---------------------------------------------------------------------------------

TextStyle AnalysisPdfService::headerStyle() {
    return {.size = 18, .bold = true, .colour = kDarkGrey};
}
TextStyle AnalysisPdfService::subHeaderStyle() {
    return {.size = 13, .bold = true, .colour = kDarkGrey};
}
TextStyle AnalysisPdfService::labelStyle() {
    return {.size = 10, .bold = false, .colour = kMidGrey};
}
TextStyle AnalysisPdfService::tableCellStyle() {
    return {.size = 9, .bold = false, .colour = Qt::black};
}
TextStyle AnalysisPdfService::tableHeaderStyle() {
    return {.size = 9, .bold = true, .colour = Qt::white};
}
// drawFooter uses this style both to measure the web address and to draw it; the two must stay the
// same or the reserved width no longer fits the text.
TextStyle AnalysisPdfService::footerStyle() {
    return {.size = 8, .bold = false, .colour = kLightGrey};
}

// ---- Tables ---------------------------------------------------------------------------------

ReportTable AnalysisPdfService::buildSummaryStatsTable(const AnalysisSummary& s, bool useDecimal) {
    // Decimals for score figures only: an average of 94.3 prints as 94.3 with decimal scoring and
    // as a whole number without. The inner ten rate keeps one decimal in both modes.
    const int d1 = useDecimal ? 1 : 0;
    return {QStringLiteral("Summary Statistics"),
            {1, 1},
            std::nullopt,
            {
                statRow("Total Sessions", number(s.totalSessions)),
                statRow("Completed", number(s.completedSessions)),
                statRow("Unfinished", number(s.unfinishedSessions)),
                statRow("Practice", number(s.practiceSessions)),
                statRow("Avg Score", fixed(s.averageScore, d1) + QStringLiteral(" ± ") +
                                         fixed(s.scoreStdDev, d1)),
                statRow("Personal Best", fixed(s.bestScore, d1)),
                statRow("Inner 10 Rate", fixed(s.innerTenRate, 1) + QLatin1Char('%')),
                statRow("Completion Rate", number(s.completionPercent()) + QLatin1Char('%')),
                statRow("Trend", q(label(s.trend))),
            }};
}

// The category picks the wording: an unfinished session with 34 of 60 shots reads "34/60 shots",
// while a practice session has no required count to measure against and shows its number of series
// instead. The return after the switch covers a value that matches no case.
QString AnalysisPdfService::statusText(SessionCategory category, const SessionDataPoint& s) {
    switch (category) {
        case SessionCategory::completed:
            return QStringLiteral("Complete");
        case SessionCategory::unfinished:
            return number(s.totalShotsFired) + QLatin1Char('/') + number(s.requiredShots) +
                   QStringLiteral(" shots");
        // Sighting series are left out, so five series of which one is sighting give "Practice (4
        // series)".
        case SessionCategory::practice: {
            int count = 0;
            for (const auto& series : s.series)
                if (!series.isSightingOnly)
                    ++count;
            return QStringLiteral("Practice (") + number(count) + QStringLiteral(" series)");
        }
    }
    return {};
}

// Lists at most 30 sessions, taken from the end of the vector. The heading calls them the latest,
// which holds only when the caller passes sessions oldest first; nothing is sorted here.
ReportTable AnalysisPdfService::buildSessionListTable(const std::vector<SessionDataPoint>& sessions,
                                                      bool useDecimal) {
    const std::size_t n = sessions.size();
    // With 45 sessions first is 15 and rows 15 to 44 are written; with 30 or fewer it is 0. The
    // test comes before the subtraction because n is unsigned and n - 30 would wrap for a short
    // list.
    const std::size_t first = n > 30 ? n - 30 : 0;
    ReportTable table;
    table.heading = n <= 30 ? QStringLiteral("Session History (%1)").arg(n)
                            : QStringLiteral("Session History (latest 30 of %1)").arg(n);
    table.ratios = {2, 2, 1.5, 2};
    table.header = std::vector<QString>{"Date", "Match Type", "Score", "Status"};
    for (std::size_t i = first; i < n; ++i) {
        const auto& s = sessions[i];
        table.rows.push_back(
            {{tableCell(q(s.formattedDate())), tableCell(q(std::string(label(s.matchMode)))),
              tableCell(useDecimal ? fixed(s.decimalTotal, 1) : fixed(s.integerTotal, 0)),
              tableCell(statusText(s.category, s))}});
    }
    return table;
}

// One line for the focus strip on the first page. The average comes from the statistics when they
// are given, otherwise from the points themselves, and stays 0 when there are neither, which also
// avoids a division by zero.
QString AnalysisPdfService::focusSummaryText(const std::vector<FocusScorePoint>& points,
                                             const FocusScoreCorrelation& correlation,
                                             const std::optional<FocusStatistics>& statistics) {
    double avg = 0;
    if (statistics) {
        avg = statistics->avgFocus;
    } else if (!points.empty()) {
        for (const auto& p : points)
            avg += p.focus;
        avg /= static_cast<double>(points.size());
    }
    // Rounding before formatting settles halves away from zero, so 72.5 prints as 73% however the
    // formatter treats halves. buildFocusFiguresTable rounds the average in the same way, so the
    // two pages agree.
    return QStringLiteral("Avg Focus: ") + fixed(std::round(avg), 0) +
           QStringLiteral("%  |  Correlation: r=") + fixed(correlation.r, 2) +
           QStringLiteral(" (") + correlation.strength + QStringLiteral(")  |  ") +
           number(static_cast<long long>(points.size())) + QStringLiteral(" shots with focus data");
}

// Rings run from 10 down to 0 and those without shots get no row, while the inner ten row is
// written even at zero. Percentages and the Total row use rings.total, not a sum of the rows
// above.
ReportTable AnalysisPdfService::buildRingDistributionTable(const RingDistribution& rings) {
    ReportTable table{QStringLiteral("Ring Distribution"),
                      {1, 1.5, 1.5},
                      std::vector<QString>{"Ring", "Count", "%"},
                      {}};
    table.rows.push_back({{tableCell("X (Inner 10)"), tableCell(number(rings.innerTens)),
                           tableCell(share(rings.innerTens, rings.total))}});
    for (int ring = 10; ring >= 0; --ring) {
        // find instead of operator[], which would insert the missing ring and does not compile on
        // a const map. A missing ring reads as a count of 0 and is skipped below.
        const auto it = rings.counts.find(ring);
        const int count = it == rings.counts.end() ? 0 : it->second;
        if (count <= 0)
            continue;
        table.rows.push_back({{tableCell(number(ring)), tableCell(number(count)),
                               tableCell(share(count, rings.total))}});
    }
    // The 100% is fixed text, not a sum of rounded shares: three rings with one shot each show
    // 33.3% three times, which would add up to 99.9%.
    table.rows.push_back(
        {{tableCell("Total", true), tableCell(number(rings.total), true), tableCell("100%", true)},
         true});
    return table;
}

// Half averages get two decimals with decimal scoring and none without. They are rounded by their
// own type first, so the formatter receives a value already at the printed precision.
ReportTable AnalysisPdfService::buildFatigueSection(const FatigueAnalysis& f, bool useDecimal) {
    const int d2 = useDecimal ? 2 : 0;
    return {QStringLiteral("Fatigue Analysis"),
            {1, 1},
            std::nullopt,
            {
                statRow("First Half Avg", fixed(f.firstHalf.rounded(d2), d2)),
                statRow("Second Half Avg", fixed(f.secondHalf.rounded(d2), d2)),
                statRow("Drop", fixed(f.changePercent, 1) + QLatin1Char('%')),
                statRow("Best Series #", number(f.bestPosition)),
                statRow("Lowest Series #", number(f.lowestPosition)),
            }};
}

// Either series may be absent and then has no row. With neither, the result is a default
// ReportTable without heading or rows, which buildFullReport passes to layout.table without
// testing it.
ReportTable AnalysisPdfService::buildNotableSeriesSection(
    const std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>>& notable,
    bool useDecimal) {
    if (!notable.first && !notable.second)
        return {};
    const int d1 = useDecimal ? 1 : 0;
    ReportTable table{QStringLiteral("Notable Series"),
                      {1, 1.5, 3},
                      std::vector<QString>{"", "Score", "Description"},
                      {}};
    // Captures table and d1 by reference, so it may only be used inside this call.
    const auto row = [&](const char* name, const NotableSeries& s) {
        table.rows.push_back({{tableCell(name, true), tableCell(fixed(s.score, d1)),
                               tableCell(q(s.description()))}});
    };
    if (notable.first)
        row("Best", *notable.first);
    if (notable.second)
        row("Lowest", *notable.second);
    return table;
}

double AnalysisPdfService::averagePerShot(const std::vector<SessionDataPoint>& sessions) {
    // The dashboard's own figure, rounded to the two decimals both show.
    return AnalysisService::averagePerShot(sessions).rounded(2);
}

// Needs at least one session on each side; otherwise it returns an empty table, because a
// difference against nothing has no meaning.
ReportTable AnalysisPdfService::buildPracticeVsCompetitionSection(
    const std::vector<SessionDataPoint>& sessions) {
    std::vector<SessionDataPoint> practice, competition;
    // Both branches of the conditional are lvalues of the same type, so push_back works on the
    // real vector and not on a copy.
    for (const auto& s : sessions)
        (isCompetition(s) ? competition : practice).push_back(s);
    if (practice.empty() || competition.empty())
        return {};
    // Both averages arrive rounded to two decimals and the difference is taken from those, so the
    // three printed lines agree. Averages of 9.454 and 9.566 print as 9.45 and 9.57 with a
    // difference of 0.12; the unrounded values would give 0.11. A positive difference means more
    // per shot in competition.
    const double p = averagePerShot(practice);
    const double c = averagePerShot(competition);
    return {
        QStringLiteral("Practice vs Competition"),
        {1, 1},
        std::nullopt,
        {statRow("Practice Per-Shot Avg", fixed(p, 2)),
         statRow("Competition Per-Shot Avg", fixed(c, 2)), statRow("Difference", fixed(c - p, 2))}};
}

// One column per session and one row per metric. Ratios, header and every row must have
// sessions.size() + 1 entries, the extra one being the metric name on the left. The number of
// columns is not limited here, so buildFullReport passes ten sessions at most.
ReportTable AnalysisPdfService::buildComparisonTable(const std::vector<SessionDataPoint>& sessions,
                                                     bool useDecimal) {
    ReportTable table;
    table.heading = QStringLiteral("Session Comparison");
    table.ratios = {2};
    std::vector<QString> header{QString()};
    for (const auto& s : sessions) {
        table.ratios.push_back(1.5);
        header.push_back(q(formatDate(s.date, "dd MMM yyyy")));
    }
    table.header = header;
    // Adds one row by calling f once for each session, in the same order as the header dates. A
    // new metric must return text for every session, with "-" where it has no value, or the cells
    // would shift against the dates.
    const auto metric = [&](const char* name,
                            const std::function<QString(const SessionDataPoint&)>& f) {
        ReportRow row{{tableCell(name, true)}};
        for (const auto& s : sessions)
            row.cells.push_back(tableCell(f(s)));
        table.rows.push_back(row);
    };
    metric("Total Score", [&](const SessionDataPoint& s) {
        return useDecimal ? fixed(s.decimalTotal, 1) : fixed(s.integerTotal, 0);
    });
    metric("Inner 10s", [](const SessionDataPoint& s) { return number(s.innerTens); });
    // A radius of 0 means there was nothing to measure and prints as "-". The comparison is also
    // false for NaN, which therefore ends up as "-" too.
    metric("Group Size (mm)", [](const SessionDataPoint& s) {
        return s.meanRadius > 0 ? fixed(s.meanRadius, 1) : QStringLiteral("-");
    });
    // Diameter of the circle found by computeMEC, hence twice the radius: 12.3 gives 24.6. One
    // point has no extent, so fewer than two scored shots print "-". The colour is only needed for
    // drawing and is left invalid here.
    metric("Spread (mm)", [](const SessionDataPoint& s) {
        const auto positions = scoredPositions(s.shots);
        if (positions.size() < 2)
            return QStringLiteral("-");
        return fixed(2 * SpreadCirclePainter::computeMEC(positions, QColor()).radius, 1);
    });
    metric("Shot Interval (s)", [](const SessionDataPoint& s) {
        return s.avgShotInterval > 0 ? fixed(s.avgShotInterval, 1) : QStringLiteral("-");
    });
    metric("Shots Fired", [](const SessionDataPoint& s) { return number(s.totalShotsFired); });
    return table;
}

// Counts how many series reached each whole score, so with decimal scoring 93.6 and 94.4 fall into
// the same row, 94.
ReportTable AnalysisPdfService::buildSeriesScoreDistribution(
    const std::vector<SeriesDataPoint>& series, bool useDecimal) {
    // Sorted in descending order, so that the loop below writes the best score first.
    std::map<long long, int, std::greater<>> counts;
    for (const auto& s : series) {
        // std::round takes halves away from zero: 95.5 counts under 96.
        const double key = useDecimal ? std::round(s.decimalTotal) : s.integerTotal;
        // Casting NaN or infinity to an integer is undefined behaviour in C++, so such a total is
        // counted under 0. It still counts once, which keeps the rows adding up to n.
        ++counts[std::isfinite(key) ? static_cast<long long>(key) : 0];
    }
    const int n = static_cast<int>(series.size());
    ReportTable table{QStringLiteral("Series Score Distribution (%1 series)").arg(n),
                      {1.5, 1, 1},
                      std::vector<QString>{"Series Score", "Count", "%"},
                      {}};
    // Shares are of all series passed in: two of eight series with the same score give 25.0%.
    for (const auto& [key, count] : counts)
        table.rows.push_back(
            {{tableCell(number(key)), tableCell(number(count)), tableCell(share(count, n))}});
    table.rows.push_back(
        {{tableCell("Total", true), tableCell(number(n), true), tableCell("100%", true)}, true});
    return table;
}

// Positions without shots are left out. The heading, the shares and the last row all take
// clock.total from the data and don't recount it.
ReportTable AnalysisPdfService::buildClockPositionTable(const ClockPositionData& clock) {
    ReportTable table{QStringLiteral("Clock Position Distribution (%1 shots)").arg(clock.total),
                      {2.5, 1, 1},
                      std::vector<QString>{"Position", "Count", "%"},
                      {}};
    // Reading order of a clock face: the top first, then clockwise, with the centre (0) at the
    // end. The list is written out because the map's own order would not start at 12.
    for (const int key : {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}) {
        const auto it = clock.counts.find(key);
        const int count = it == clock.counts.end() ? 0 : it->second;
        if (count <= 0)
            continue;
        table.rows.push_back({{tableCell(clockLabel(key)), tableCell(number(count)),
                               tableCell(share(count, clock.total))}});
    }
    table.rows.push_back(
        {{tableCell("Total", true), tableCell(number(clock.total), true), tableCell("100%", true)},
         true});
    return table;
}

// Combines the stored statistics with figures recomputed from the points. Each optional has a
// fallback, so the table can be built from partial data; without points the score averages read
// N/A.
ReportTable AnalysisPdfService::buildFocusFiguresTable(const FocusReportData& focus) {
    const std::vector<FocusScorePoint> points =
        focus.points.value_or(std::vector<FocusScorePoint>{});
    // The fallback's total of 10 samples prints as "of 1s", because the time row divides samples
    // by ten.
    const FocusStatistics stats = focus.statistics.value_or(FocusStatistics{0, 0, 0, 10});
    double mean = 0;
    for (const auto& p : points)
        mean += p.focus;
    mean = points.empty() ? 0 : mean / static_cast<double>(points.size());
    double squares = 0;
    for (const auto& p : points)
        squares += (p.focus - mean) * (p.focus - mean);
    // Divides by the number of points, not by one less, so a single shot gives 0 instead of a
    // division by zero.
    const double sd = points.empty() ? 0 : std::sqrt(squares / static_cast<double>(points.size()));
    // Maps the spread of focus onto 0 to 100%: no spread gives 100, a deviation of 15 gives
    // exp(-1), or 37%, and a larger one moves towards 0 without going negative.
    const double stability = std::round(std::exp(-sd / 15) * 100);
    // Mean score of the shots whose focus passes the given test. The scores are added in
    // tenths::Sum and turned into a mean at the end, to one decimal. An empty selection returns
    // N/A before any division. The parameter is auto because each test below is a lambda of its
    // own type.
    const auto averageScore = [&](auto admits) {
        tenths::Sum sum;
        int n = 0;
        for (const auto& p : points)
            if (admits(p.focus)) {
                sum += p.score;
                ++n;
            }
        return n == 0 ? QStringLiteral("N/A") : fixed(tenths::mean(sum, n, 1), 1);
    };
    const FocusScoreCorrelation correlation = focus.correlation.value_or(FocusScoreCorrelation{});
    // The two score rows don't cover all shots: focus from 50 up to just below 70 enters neither,
    // so a shot at 60 affects only the other figures. For time, ten samples make a second, so 70
    // of 200 samples print as "7s (of 20s)".
    return {
        QStringLiteral("Focus Summary"),
        {1, 1},
        std::nullopt,
        {
            statRow("Avg Focus", fixed(std::round(stats.avgFocus), 0) + QLatin1Char('%')),
            statRow("Stability", fixed(stability, 0) + QLatin1Char('%')),
            statRow("Total Blinks", number(stats.totalBlinks)),
            statRow("High Focus Time", QStringLiteral("%1s (of %2s)")
                                           .arg(fixed(std::round(stats.highFocusSamples / 10.0), 0),
                                                fixed(std::round(stats.totalSamples / 10.0), 0))),
            statRow("Avg Score @ High Focus (≥70%)",
                    averageScore([](double f) { return f >= 70; })),
            statRow("Avg Score @ Low Focus (<50%)", averageScore([](double f) { return f < 50; })),
            statRow("Correlation", QStringLiteral("r = ") + fixed(correlation.r, 2) +
                                       QStringLiteral(" (") + correlation.strength +
                                       QLatin1Char(')')),
        }};
}

// ---- Chart images ---------------------------------------------------------------------------

QImage AnalysisPdfService::renderPainterToImage(const PaintFunction& paint, double height,
                                                double width) {
    try {
        // Written as a negated range test so that NaN is refused as well, since every comparison
        // with it is false. The upper bound limits the memory a single image can take.
        if (!(width >= 1 && height >= 1 && width <= 4096 && height <= 4096))
            return {};
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        if (image.isNull())
            return {};
        // A new QImage holds uninitialised pixels, so without the fill any area the painter leaves
        // untouched would show random colours.
        image.fill(Qt::white);
        QPainter painter(&image);
        if (!painter.isActive())
            return {};
        // The painter gets the truncated size, not the requested one, so its drawing matches the
        // pixels that exist: a width of 300.7 is drawn as 300.
        paint(painter, QSizeF(static_cast<int>(width), static_cast<int>(height)));
        // Painting must end before the image is handed out, because a QImage should not be copied
        // or returned while a painter is still active on it.
        painter.end();
        return image;
    } catch (const std::exception&) {
        return {};
    }
}

// Draws the layers back to front on one square image: the first entry is the background, so
// callers put the target face first.
QImage AnalysisPdfService::renderStackedPaintersToImage(
    const std::vector<PaintFunction>& painters) {
    return renderPainterToImage(
        [&](QPainter& painter, const QSizeF& size) {
            for (const auto& paint : painters) {
                // Save and restore keep each layer's transform, clip, pen and brush from leaking
                // into the next, which has to start from the same coordinates to line up with the
                // face.
                painter.save();
                paint(painter, size);
                painter.restore();
            }
        },
        600, 600);
}

namespace {

// Wraps the target face as the bottom layer. The lambda shares ownership of the painter, so the
// face outlives this function and the layer can be copied. The zoom must equal that of the layers
// above it, or shots land on the wrong rings.
AnalysisPdfService::PaintFunction faceLayer(EventType event, double zoom) {
    std::shared_ptr<TargetFacePainter> face = TargetPainterFactory::createPainter(event, {}, zoom);
    return [face](QPainter& painter, const QSizeF& size) { face->paint(painter, size); };
}

}  // namespace

// Target face, heat layer and spread circle on one image, all with the same event and zoom. Null
// when no shot scored with usable coordinates, in which case buildFullReport has no heatmap page.
QImage AnalysisPdfService::renderHeatmap(const std::vector<ShotPoint>& shots, EventType event,
                                         double zoomLevel) {
    auto positions = scoredPositions(shots);
    if (positions.empty())
        return {};
    // Has to run before positions is moved into the heatmap painter below; afterwards the vector
    // could not be relied on to hold the shots.
    const SpreadCircleData circle =
        SpreadCirclePainter::computeMEC(positions, QColor::fromRgba(0xFF4CAF50));
    // The lambdas in the list refer to these two painters, which works because the image is
    // complete before this function returns.
    const HeatmapTargetPainter heatmap(std::move(positions), event, zoomLevel);
    const SpreadCirclePainter spread({circle}, event, zoomLevel);
    return renderStackedPaintersToImage(
        {faceLayer(event, zoomLevel), [&](QPainter& p, const QSizeF& s) { heatmap.paint(p, s); },
         [&](QPainter& p, const QSizeF& s) { spread.paint(p, s); }});
}

// Draws the shots of every session in its own colour. A session without usable shots keeps an
// empty group, and the image is null only when all groups are empty.
QImage AnalysisPdfService::renderSessionOverlay(const std::vector<SessionDataPoint>& sessions,
                                                EventType event, double zoomLevel) {
    std::vector<SessionShotGroup> groups;
    bool any = false;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        auto positions = scoredPositions(sessions[i].shots);
        any = any || !positions.empty();
        // The colour follows the session's index, as in renderSpreadOverlay and in the legend of
        // buildFullReport. All three must run over the same list in the same order, or the legend
        // names the wrong session.
        groups.push_back(
            {q(formatDate(sessions[i].date, "MMM d")), sessionColor(i), std::move(positions)});
    }
    if (!any)
        return {};
    const SessionOverlayPainter overlay(std::move(groups), event, zoomLevel);
    return renderStackedPaintersToImage(
        {faceLayer(event, zoomLevel), [&](QPainter& p, const QSizeF& s) { overlay.paint(p, s); }});
}

// One circle per session with at least two usable shots. Sessions are skipped after the index is
// fixed, so the remaining circles keep their colours: if the second of three has one shot, the
// third is still drawn with sessionColor(2).
QImage AnalysisPdfService::renderSpreadOverlay(const std::vector<SessionDataPoint>& sessions,
                                               EventType event, double zoomLevel) {
    std::vector<SpreadCircleData> circles;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const auto positions = scoredPositions(sessions[i].shots);
        if (positions.size() >= 2)
            circles.push_back(SpreadCirclePainter::computeMEC(positions, sessionColor(i)));
    }
    if (circles.empty())
        return {};
    const SpreadCirclePainter spread(std::move(circles), event, zoomLevel);
    return renderStackedPaintersToImage(
        {faceLayer(event, zoomLevel), [&](QPainter& p, const QSizeF& s) { spread.paint(p, s); }});
}

// An empty distribution gives no image, which keeps the chart from having to work out shares of a
// total of zero.
QImage AnalysisPdfService::renderClockRadar(const ClockPositionData& clock) {
    if (clock.total == 0)
        return {};
    const ClockRadarPainter radar(clock.counts, clock.total, 10);
    return renderPainterToImage([&](QPainter& p, const QSizeF& s) { radar.paint(p, s); }, 400, 400);
}

// Competition sessions only, in the order given. Values and labels are filled together and must
// stay the same length. A trend needs two points, so a single session returns a null image.
QImage AnalysisPdfService::renderGroupSizeTrend(const std::vector<SessionDataPoint>& sessions) {
    std::vector<double> values;
    std::vector<QString> labels;
    for (const auto& s : sessions) {
        if (!isCompetition(s))
            continue;
        values.push_back(s.meanRadius);
        labels.push_back(q(formatDate(s.date, "MMM d")));
    }
    if (values.size() < 2)
        return {};
    const GroupSizeTrendPainter trend(std::move(values), std::move(labels), 10);
    // 300 is the height and 800 the width, in the parameter order of renderPainterToImage.
    return renderPainterToImage([&](QPainter& p, const QSizeF& s) { trend.paint(p, s); }, 300, 800);
}

// The diameter shown beside a session in the legend: a radius of 12.3 gives "— 24.6mm". Empty
// below two usable shots, the same limit as for drawing the circle, so a session without a circle
// has no figure either.
QString AnalysisPdfService::sessionSpreadLabel(const SessionDataPoint& session) {
    const auto positions = scoredPositions(session.shots);
    if (positions.size() < 2)
        return {};
    return QStringLiteral("— ") +
           fixed(2 * SpreadCirclePainter::computeMEC(positions, QColor()).radius, 1) +
           QStringLiteral("mm");
}

// ---- Page parts -----------------------------------------------------------------------------

QString AnalysisPdfService::infoLine(const QString& playerName, const std::optional<QString>& club,
                                     const QString& eventName) {
    QStringList parts{playerName};
    if (club && !club->isEmpty())
        parts << *club;
    parts << eventName;
    return parts.join(QStringLiteral("  |  "));
}

// Returns a square of 160 by 160 pixels, or a null image when the path is absent, not a file, or
// not readable as a picture. The report then goes on without a photo.
QImage AnalysisPdfService::loadPhoto(const std::optional<QString>& path) {
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile())
        return {};
    QImageReader reader(*path);
    // The dimensions are asked for before read() so that a huge picture is refused without being
    // decoded. A format that cannot tell its size in advance gives an invalid QSize and is refused
    // as well.
    const QSize size = reader.size();
    // A photo larger than this is not a portrait but a trap: it would take gigabytes to decode.
    constexpr qint64 kMaxPixels = 40'000'000;
    // The cast comes before the multiplication: 60000 by 60000 is 3.6 billion, too much for an
    // int. A picture of 8000 by 5000 is exactly at the limit and passes.
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 ||
        static_cast<qint64>(size.width()) * size.height() > kMaxPixels)
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Scaled to cover the header's circle at print resolution, centred.
    const QImage scaled =
        image.scaled(160, 160, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cuts the middle out of the longer side. A photo of 800 by 600 is scaled to 213 by 160, and
    // the copy starts at x = 26.
    return scaled.copy((scaled.width() - 160) / 2, (scaled.height() - 160) / 2, 160, 160);
}

// Draws the banner of the first page and returns its height, not a y position; the caller adds the
// top of the area and the gap below.
double AnalysisPdfService::drawReportHeader(PdfCanvas& canvas, const QRectF& content,
                                            const QString& title, const QString& playerName,
                                            const std::optional<QString>& club,
                                            const QString& eventName,
                                            const std::optional<QString>& coachName,
                                            const QImage& photo,
                                            const std::vector<SessionDataPoint>& sessions) {
    const bool coach = coachName && !coachName->isEmpty();
    const double pad = 14;
    // Adds up to 14 + 40 + 8 + 15 + 14 = 91, or 105 with a coach line. The offsets used for
    // drawing below repeat these numbers, so a change here needs the same change there.
    const double height = pad + 40 + 8 + 15 + (coach ? 14 : 0) + pad;
    const QRectF banner(content.left(), content.top(), content.width(), height);
    canvas.box(banner, kBanner, Qt::transparent, 0, 8);
    double x = banner.left() + pad;
    const double rowTop = banner.top() + pad;
    if (!photo.isNull()) {
        QPainter& p = canvas.painter();
        // The clip would cut off everything drawn later, including the title, if it were not
        // undone by restore.
        p.save();
        QPainterPath circle;
        circle.addEllipse(QRectF(x, rowTop, 40, 40));
        p.setClipPath(circle);
        p.drawImage(QRectF(x, rowTop, 40, 40), photo);
        p.restore();
        // The title moves right by the photo and a gap of 10 only when there is a photo; otherwise
        // it starts at the padding.
        x += 40 + 10;
    }
    canvas.text(QRectF(x, rowTop, banner.right() - pad - x, 40), title,
                {.size = 18, .bold = true, .colour = Qt::white});
    const double infoTop = rowTop + 40 + 8;
    QString range;
    if (!sessions.empty()) {
        // Searches for the earliest and latest date, so the range is right whatever the order of
        // the sessions. A single session shows the same date twice.
        auto dates =
            std::minmax_element(sessions.begin(), sessions.end(),
                                [](const auto& a, const auto& b) { return a.date < b.date; });
        range = q(formatDate(dates.first->date, "dd MMM yyyy")) + QStringLiteral(" - ") +
                q(formatDate(dates.second->date, "dd MMM yyyy"));
    }
    const TextStyle rangeStyle{.size = 10, .colour = kBannerText};
    // Measured before the info line is drawn, because that line is given only the width the range
    // leaves over, less a gap of 8.
    const double rangeWidth = range.isEmpty() ? 0 : canvas.textWidth(range, rangeStyle) + 4;
    const double inner = banner.width() - 2 * pad;
    canvas.text(QRectF(banner.left() + pad, infoTop, inner - rangeWidth - 8, 15),
                infoLine(playerName, club, eventName), {.size = 11, .colour = kBannerText});
    if (!range.isEmpty())
        canvas.text(QRectF(banner.right() - pad - rangeWidth, infoTop, rangeWidth, 15), range,
                    rangeStyle, Qt::AlignRight);
    if (coach)
        canvas.text(QRectF(banner.left() + pad, infoTop + 15, inner, 14),
                    QStringLiteral("Coach: ") + *coachName, {.size = 10, .colour = kBannerText});
    return height;
}

// Draws inside the bottom kFooterHeight of the content area. The page flow is given the same
// constant, so both have to change together or tables could run into the footer.
void AnalysisPdfService::drawFooter(PdfCanvas& canvas, const QRectF& content, const QString& text) {
    const double top = content.bottom() - kFooterHeight;
    canvas.line(QPointF(content.left(), top), QPointF(content.right(), top), kRule, 0.5);
    const QRectF line(content.left(), top + 4, content.width(), kFooterHeight - 4);
    // The station's support web address at the right, when its settings give one.
    const SupportContacts contacts = readSupportContacts();
    const QString web = contacts.web ? contacts.web->display : QString();
    // Without an address the width is 0 and the text on the left gets the whole line less the gap
    // of 8.
    const double webWidth = web.isEmpty() ? 0 : canvas.textWidth(web, footerStyle()) + 2;
    canvas.text(line.adjusted(0, 0, -webWidth - 8, 0), text, footerStyle());
    canvas.text(QRectF(line.right() - webWidth, line.top(), webWidth, line.height()), web,
                footerStyle(), Qt::AlignRight);
}

// Gives name, kind and date joined by hyphens; for 5 March the date part is 0503 followed by the
// year.
QString AnalysisPdfService::buildFilename(const QString& playerName, const QString& kind,
                                          const DateTime& date) {
    QString name;
    // Only ASCII letters, digits and the underscore survive, so "A. B_2" becomes "AB_2". Accented
    // and non-Latin letters are dropped, not transliterated, and a name made only of them leaves
    // this part empty.
    for (const QChar c : playerName) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            name += c;
    }
    return safeFileNamePart(name + QLatin1Char('-') + kind + QLatin1Char('-') +
                            q(formatDate(date, "ddMM")) + QString::number(date.year()) +
                            QStringLiteral(".pdf"));
}

// ---- The report -----------------------------------------------------------------------------

AnalysisReportInputs AnalysisPdfService::inputsFromDashboard(
    const Player& player, std::vector<SessionDataPoint> sessions, const AnalysisSummary& summary,
    std::optional<RingDistribution> rings, std::optional<ClockPositionData> clock,
    std::optional<FatigueAnalysis> fatigue,
    std::optional<std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>>> notable,
    bool useDecimal) {
    // Keeps an absent value apart from an empty one. Both are treated alike further on, since
    // infoLine, loadPhoto and the coach line test for empty text too.
    const auto optionalText = [](const std::optional<std::string>& s) -> std::optional<QString> {
        if (!s)
            return std::nullopt;
        return q(*s);
    };
    AnalysisReportInputs in;
    in.playerName = q(player.name);
    in.club = optionalText(player.club);
    in.coachName = optionalText(player.coachName);
    in.photoPath = optionalText(player.photoPath);
    in.event = player.currentEventType();
    in.eventName = q(std::string(shortName(in.event)));
    // Must come before sessions is moved in the next statement, since gatherFocus reads the shots
    // from it.
    in.focus = gatherFocus(sessions);
    in.sessions = std::move(sessions);
    in.summary = summary;
    in.ringDistribution = std::move(rings);
    in.clockPositions = std::move(clock);
    in.fatigue = std::move(fatigue);
    in.notable = std::move(notable);
    in.useDecimal = useDecimal;
    return in;
}

// Collects every shot with a finite focus level, from practice as well as competition. With none,
// all three optionals stay unset, which tells the report that there is no focus data.
FocusReportData AnalysisPdfService::gatherFocus(const std::vector<SessionDataPoint>& sessions) {
    std::vector<FocusScorePoint> points;
    for (const auto& s : sessions)
        for (const auto& shot : s.shots)
            if (shot.focusLevel && std::isfinite(*shot.focusLevel))
                points.push_back({*shot.focusLevel, shot.decimalScore, shot.isInnerTen});
    FocusReportData data;
    if (points.empty())
        return data;
    // Below five points the correlation stays unset instead of being computed from too few shots.
    if (points.size() >= 5)
        data.correlation = FocusScoreCorrelation::compute(points);
    double sum = 0;
    int high = 0;
    for (const auto& p : points) {
        sum += p.focus;
        if (p.focus >= 70)
            ++high;
    }
    // Each shot stands in for ten samples, which the focus table later divides by ten: 20 shots
    // with 7 at 70 or more read as "7s (of 20s)". The statistics have to be finished before points
    // is moved away.
    data.statistics = FocusStatistics{sum / static_cast<double>(points.size()), 0, 10 * high,
                                      10 * static_cast<int>(points.size())};
    data.points = std::move(points);
    return data;
}

using analysis_pdf::ReportLayout;

// Builds the whole document in memory. All images are rendered before the first page is started,
// because whether a page exists depends on whether its image is null. The page numbers in the
// comments below are for a report with every section; when one is left out, the later pages move
// up.
BuiltReport AnalysisPdfService::buildFullReport(const AnalysisReportInputs& in,
                                                const DateTime& now) {
    PdfCanvas canvas(QStringLiteral("Korvex - Performance Report"));
    const QString generation =
        QStringLiteral("Generated by Korvex | ") + q(formatDate(now, "dd MMM yyyy"));
    const QString info = infoLine(in.playerName, in.club, in.eventName);
    const QString coach = in.coachName && !in.coachName->isEmpty()
                              ? QStringLiteral("Coach: ") + *in.coachName
                              : QString();
    const QImage photo = loadPhoto(in.photoPath);

    // Chart images: most of the build's time on a long history, so a build on a worker counts
    // its steps by them (the pages come as the last step).
    constexpr int kSteps = 10;
    int stepsDone = 0;
    // Outside a job current() gives null and nothing is counted, so the function also works when
    // called directly. Steps are reported for absent charts too, so the count still reaches
    // kSteps.
    const auto step = [&stepsDone] {
        if (JobControl* job = JobControl::current())
            job->step(++stepsDone, kSteps);
    };
    // Takes the shots of all sessions, practice included, for the heatmap and the zoom. The
    // overlays further down use competition sessions only.
    std::vector<ShotPoint> allShots;
    for (const auto& s : in.sessions)
        allShots.insert(allShots.end(), s.shots.begin(), s.shots.end());
    const auto scored = scoredPositions(allShots);
    // One zoom for all the magnified images, computed from every scored shot, so that heatmap,
    // overlay and spread can be compared at the same scale.
    const double zoom = TargetAutoZoom::calculateFromCoords(scored, in.event);
    const QImage heatmap = renderHeatmap(allShots, in.event);
    step();
    const QImage heatmapZoomed = renderHeatmap(allShots, in.event, zoom);
    step();
    const QImage groupTrend = renderGroupSizeTrend(in.sessions);
    step();
    const QImage radar = in.clockPositions ? renderClockRadar(*in.clockPositions) : QImage();
    step();
    const std::vector<SessionDataPoint> competition = competitionSessions(in.sessions);
    const QImage overlay = renderSessionOverlay(competition, in.event);
    step();
    const QImage overlayZoomed = renderSessionOverlay(competition, in.event, zoom);
    step();
    const QImage spread = renderSpreadOverlay(competition, in.event);
    step();
    const QImage spreadZoomed = renderSpreadOverlay(competition, in.event, zoom);
    step();
    const bool focusPresent = in.focus.present();
    QImage scatter;
    if (focusPresent) {
        // Points and correlation are dereferenced on the strength of focusPresent alone, so
        // present() must be true only when both are set. The same holds for the focus strip on the
        // first page.
        const FocusScoreScatterPainter painter(*in.focus.points, *in.focus.correlation, 12);
        scatter = renderPainterToImage([&](QPainter& p, const QSizeF& s) { painter.paint(p, s); },
                                       700, 1000);
    }
    step();

    ReportLayout layout(canvas, generation);
    const QRectF content = canvas.contentRect(kMargin);

    // Page 1: header, summary, focus row, history.
    {
        // The first page has its own flow because it carries the large banner, while later pages
        // get their flow from layout.page. The first callback returns the y at which content may
        // start: 91 for the banner plus a gap of 14 puts it 105 below the top, or 119 with a
        // coach.
        PageFlow flow(
            canvas, content, kFooterHeight,
            [&](PdfCanvas& c, const QRectF& area) {
                return area.top() +
                       drawReportHeader(c, area, QStringLiteral("Korvex - Performance Report"),
                                        in.playerName, in.club, in.eventName, in.coachName, photo,
                                        in.sessions) +
                       14;
            },
            [&](PdfCanvas& c, const QRectF& area) { drawFooter(c, area, generation); });
        flow.begin();
        layout.table(flow, buildSummaryStatsTable(in.summary, in.useDecimal));
        if (focusPresent) {
            const double h = 30;
            // Reserves the strip in the flow before drawing into it by hand, so the table that
            // follows starts below it.
            const double y = flow.take(h);
            canvas.box(QRectF(content.left(), y, content.width(), h), pdf::rgb(0xF5F3FF),
                       pdf::rgb(0xC4B5FD), 0.5, 6);
            canvas.text(QRectF(content.left() + 10, y, 70, h), QStringLiteral("Lumivo"),
                        subHeaderStyle());
            // Starts where the label's box ends (10 + 70) and stops 10 short of the right edge,
            // hence the width less 90.
            canvas.text(
                QRectF(content.left() + 80, y, content.width() - 90, h),
                focusSummaryText(*in.focus.points, *in.focus.correlation, in.focus.statistics),
                labelStyle(), Qt::AlignRight);
            flow.skip(12);
        }
        layout.table(flow, buildSessionListTable(in.sessions, in.useDecimal));
        flow.end();
    }

    // Page 2: detailed analysis.
    if (in.ringDistribution || in.fatigue || in.notable) {
        PageFlow flow = layout.page(QStringLiteral("Detailed Analysis"), info, coach);
        flow.begin();
        if (in.ringDistribution)
            layout.table(flow, buildRingDistributionTable(*in.ringDistribution));
        if (in.fatigue)
            layout.table(flow, buildFatigueSection(*in.fatigue, in.useDecimal));
        if (in.notable)
            layout.table(flow, buildNotableSeriesSection(*in.notable, in.useDecimal));
        // Takes part only when one of the other three sections has opened this page; it does not
        // open the page itself. With sessions on one side only the table is empty.
        layout.table(flow, buildPracticeVsCompetitionSection(in.sessions));
        flow.end();
    }

    // Page 3: heatmap.
    if (!heatmap.isNull()) {
        QString spreadText;
        // The same limit of two points as elsewhere. The text is used for both pictures, since the
        // distance in millimetres doesn't depend on the zoom.
        if (scored.size() >= 2)
            spreadText = QStringLiteral("Spread: ") +
                         fixed(2 * SpreadCirclePainter::computeMEC(scored, QColor()).radius, 1) +
                         QStringLiteral("mm");
        PageFlow flow = layout.page(QStringLiteral("Shot Heatmap"), info, coach);
        flow.begin();
        std::vector<ReportLayout::Picture> pictures{
            {QStringLiteral("Full View"), heatmap, 320, spreadText}};
        if (!heatmapZoomed.isNull())
            pictures.push_back(
                {QStringLiteral("Magnified — Inner Rings (3×)"), heatmapZoomed, 320, spreadText});
        layout.fixedPage(flow, pictures);
        flow.end();
    }

    // Page 4: visual analysis.
    if (!groupTrend.isNull() || !radar.isNull()) {
        PageFlow flow = layout.page(QStringLiteral("Visual Analysis"), info, coach);
        flow.begin();
        if (!radar.isNull()) {
            // The last argument repeats the height of the image that follows, here and at the
            // other headings with a chart; keep the two equal when resizing a chart.
            layout.heading(flow, QStringLiteral("Clock Position Distribution"), 240);
            layout.image(flow, radar, 240, 240, true);
        }
        if (!groupTrend.isNull()) {
            layout.heading(flow, QStringLiteral("Group Size Trend"), 180);
            layout.image(flow, groupTrend, 500, 180, false);
        }
        flow.end();
    }

    // Page 5: comparison of the latest ten competition sessions.
    if (competition.size() >= 2) {
        // With 14 sessions this takes indices 4 to 13 and the subtitle says "Latest 10 of 14";
        // with 6 it takes them all and says "All 6". The list must run oldest first for "latest"
        // to be true.
        const std::size_t shown = std::min<std::size_t>(competition.size(), 10);
        const std::vector<SessionDataPoint> latest(
            competition.end() - static_cast<std::ptrdiff_t>(shown), competition.end());
        const QString extended =
            info + QStringLiteral("  |  ") +
            (shown == competition.size()
                 ? QStringLiteral("All %1").arg(shown)
                 : QStringLiteral("Latest %1 of %2").arg(shown).arg(competition.size())) +
            QStringLiteral(" sessions");
        PageFlow flow = layout.page(QStringLiteral("All-Sessions Comparison"), extended, coach);
        flow.begin();
        layout.table(flow, buildComparisonTable(latest, in.useDecimal));
        flow.end();
    }

    // Page 6: distributions.
    std::vector<SeriesDataPoint> counted;
    // Sighting series and series without shots are left out, since they would add rows of
    // meaningless low scores. Practice series are counted.
    for (const auto& s : in.sessions)
        for (const auto& series : s.series)
            if (!series.isSightingOnly && series.shotCount > 0)
                counted.push_back(series);
    // A distribution that is set but has a total of 0 must not open the page, so both conditions
    // are tested, here for the page and again for the table.
    const bool clockCounted = in.clockPositions && in.clockPositions->total > 0;
    if (!counted.empty() || clockCounted) {
        PageFlow flow = layout.page(QStringLiteral("Distribution Analysis"), info, coach);
        flow.begin();
        if (!counted.empty())
            layout.table(flow, buildSeriesScoreDistribution(counted, in.useDecimal));
        if (clockCounted)
            layout.table(flow, buildClockPositionTable(*in.clockPositions));
        flow.end();
    }

    // Pages 7 and 8: overlays with their legends.
    const auto overlayPage = [&](const QString& title, const QImage& full, const QImage& zoomed,
                                 bool withSpread) {
        // The caller has already checked that the full image is not null; only the magnified one
        // is tested here.
        PageFlow flow = layout.page(title, info, coach);
        flow.begin();
        std::vector<ReportLayout::Picture> pictures{{QStringLiteral("Full View"), full, 320, {}}};
        if (!zoomed.isNull())
            pictures.push_back({QStringLiteral("Magnified — Inner Rings (3×)"), zoomed, 320, {}});
        ReportLayout::LegendEntries entries;
        // Lists every competition session by the index used for its colour in the images,
        // including sessions that have no mark there. Skipping one without keeping its index would
        // shift the colours of all those after it.
        for (std::size_t i = 0; i < competition.size(); ++i) {
            QString text = q(formatDate(competition[i].date, "MMM d"));
            if (withSpread)
                text += QLatin1Char(' ') + sessionSpreadLabel(competition[i]);
            entries.emplace_back(sessionColor(i), text);
        }
        layout.fixedPage(flow, pictures, entries);
        flow.end();
    };
    if (!overlay.isNull())
        overlayPage(QStringLiteral("Shot Overlay"), overlay, overlayZoomed, false);
    if (!spread.isNull())
        overlayPage(QStringLiteral("Session Spread"), spread, spreadZoomed, true);

    // Page 9: focus.
    if (focusPresent && !scatter.isNull()) {
        PageFlow flow = layout.page(QStringLiteral("Lumivo Focus Analysis"), info, coach);
        flow.begin();
        layout.heading(flow, QStringLiteral("Focus-Score Correlation"), 350);
        layout.image(flow, scatter, 500, 350, true);
        layout.table(flow, buildFocusFiguresTable(in.focus));
        flow.end();
    }

    // All flows have ended by now, so the document can be closed. The page count is read before
    // finish() is called.
    BuiltReport report;
    report.pageCount = canvas.pageCount();
    report.bytes = canvas.finish();
    step();
    // An empty result is turned into an exception so that no caller can take it for a finished
    // report and save an empty file.
    if (report.bytes.isEmpty())
        throw std::runtime_error("the PDF document could not be written");
    report.suggestedName = buildFilename(in.playerName, QStringLiteral("Analysis"), now);
    return report;
}

// Starts the full report as a job; the inputs are taken over, so the caller may go on changing its
// own data.
BackgroundJob* AnalysisPdfService::shareFullReport(
    AnalysisReportInputs inputs, std::function<void(const QString& error)> onError,
    QWidget* host) {
    // Held through a shared pointer to const: copying the function object then copies a pointer
    // and not all sessions and shots, and the build cannot change the inputs.
    auto in = std::make_shared<const AnalysisReportInputs>(std::move(inputs));
    // The time is captured when the user asks, not when the job runs, so the date in the footer
    // and file name is that of the request.
    return shareBuiltReport([in, now = Clock::nowLocal()] { return buildFullReport(*in, now); },
                            std::move(onError), host);
}

// Common path for any report that can be built by a function without arguments. The build runs
// later, inside the job, so it must own what it reads and not refer to locals of the caller.
BackgroundJob* AnalysisPdfService::shareBuiltReport(
    std::function<BuiltReport()> build, std::function<void(const QString& error)> onError,
    QWidget* host) {
    // Writes the log entry first, so the error is on record even when no handler was given.
    // Calling an empty std::function would throw, hence the test.
    const auto fail = [onError = std::move(onError)](const QString& error) {
        AppLogger::log("Error generating PDF: " + error.toStdString(), "Analysis", LogLevel::error,
                       error.toStdString());
        if (onError)
            onError(error);
    };
    return PdfSaver::buildAndSave(
        [build = std::move(build)] {
            // Only the bytes and the suggested name go on to the saver; the page count is for
            // those who call the build directly.
            BuiltReport report = build();
            return PdfSaver::Built{report.bytes, report.suggestedName};
        },
        fail, host);
}

}  // namespace korvex
