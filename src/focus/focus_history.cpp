/*
 * Turns a player's stored sessions into a focus chart. Database rows become points, in the order
 * the rows come; computeTrend() sums those points up in a direction and a message; and paint()
 * draws the points and the trend that the painter holds on one canvas. computeTrend() takes the
 * end of the list as the most recent part, so the rows must run from oldest to newest. The text
 * helpers serve the chart's dates and the words around it.
 */
#include "focus/focus_history.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/session_event_rows.h"
#include "focus/focus_score_scatter_painter.h"
#include "focus/focus_timeline_painter.h"

namespace korvex {

namespace {

// A key that is missing, null or not a number gives nullopt, so each caller picks its own
// fallback.
std::optional<double> number(const sql::Row& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

}  // namespace

std::vector<FocusHistoryPoint> FocusHistoryService::getPlayerFocusHistory(
    const std::string& playerId, std::optional<EventType> eventType) const {
    return pointsFromRows(database_.getFocusHistoryForPlayer(playerId), eventType);
}

// Keeps the order of the rows and makes one point for each that passes the event filter and has a
// readable start time. Other missing values do not drop a row: numbers fall back to 0 and the
// session id to an empty text.
std::vector<FocusHistoryPoint> FocusHistoryService::pointsFromRows(const sql::Rows& rows,
                                                                   std::optional<EventType> eventType) {
    std::vector<FocusHistoryPoint> points;
    for (const sql::Row& row : rows) {
        if (eventType && !session_event_rows::counts(row, *eventType))
            continue;
        const auto start = row.find("startTime");
        const std::string startText = start != row.end() && start->is_string() ? start->get<std::string>() : "";
        DateTime startTime;
        try {
            startTime = DateTime::parse(startText);
        } catch (const std::exception&) {
            continue;
        }
        FocusHistoryPoint p;
        p.startTime = startTime;
        p.avgFocus = number(row, "avg_focus").value_or(0);
        p.score = tenths::snap(number(row, "decimalTotalScore").value_or(number(row, "totalScore").value_or(0)));
        p.sampleCount = static_cast<int>(number(row, "sample_count").value_or(0));
        const auto id = row.find("session_id");
        p.sessionId = id != row.end() && id->is_string() ? id->get<std::string>() : "";
        points.push_back(std::move(p));
    }
    return points;
}

// Compares the mean of the last five points with the mean of all. For 40, 70, 70, 70, 70, 70 the
// overall mean is 65 and the recent one 70, so d is 5, the direction is improving and the text
// reads "↑ Focus: 70% avg (+5% recent trend)". Exactly 3 or -3 still counts as stable. Up to five
// points both means cover the same list, so a direction other than stable needs at least six.
FocusTrend FocusHistoryService::computeTrend(const std::vector<FocusHistoryPoint>& points) {
    const std::size_t n = points.size();
    if (n == 0)
        return FocusTrend::noData();
    double sum = 0;
    for (const auto& p : points)
        sum += p.avgFocus;
    const double m = sum / static_cast<double>(n);
    if (n < 3)
        return {FocusTrendDirection::stable, "Focus: " + format::fixed(m, 0) + "% avg"};
    const std::size_t k = std::min<std::size_t>(n, 5);
    double recent = 0;
    for (std::size_t i = n - k; i < n; ++i)
        recent += points[i].avgFocus;
    recent /= static_cast<double>(k);
    const double d = recent - m;
    const FocusTrendDirection direction = d > 3    ? FocusTrendDirection::improving
                                          : d < -3 ? FocusTrendDirection::declining
                                                   : FocusTrendDirection::stable;
    const char* arrow = direction == FocusTrendDirection::improving   ? "↑"
                        : direction == FocusTrendDirection::declining ? "↓"
                                                                      : "→";
    return {direction, std::string(arrow) + " Focus: " + format::fixed(recent, 0) + "% avg (" +
                           (d >= 0 ? "+" : "") + format::fixed(d, 0) + "% recent trend)"};
}

std::string focus_history_texts::insufficientData(std::size_t n) {
    // The test comes first because n is unsigned: 3 - n would wrap round for n above 3.
    const std::size_t missing = n >= 3 ? 0 : 3 - n;
    return std::to_string(missing) + " more session" + (n == 2 ? "" : "s") +
           " with Lumivo data needed for trend analysis.";
}

std::string focus_history_texts::shortDate(const DateTime& t) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(months[(t.month() - 1) % 12]) + " " + std::to_string(t.day());
}

std::string focus_history_texts::basedOn(std::size_t n, std::optional<EventType> eventType) {
    std::string text = "Based on " + std::to_string(n) + " sessions";
    if (eventType)
        text += " (" + std::string(displayName(*eventType)) + ")";
    return text;
}

// Takes ten samples as a second and cuts off the rest: 125 samples read "12s".
std::string focus_history_texts::duration(int sampleCount) { return std::to_string(sampleCount / 10) + "s"; }

unsigned focus_history_texts::focusColor(double avg) {
    return avg >= 70 ? focus_palette::kGreen : avg >= 50 ? focus_palette::kAmber : focus_palette::kRed;
}

// ---- Chart ------------------------------------------------------------------------------------

std::vector<std::size_t> FocusTrendPainter::dateLabelIndices(std::size_t n) {
    std::vector<std::size_t> out;
    if (n == 0)
        return out;
    const std::size_t e = std::min<std::size_t>(n, 8);
    // The division rounds up, so there are never more than eight labels: 20 points give a step of
    // 3 and labels at 0, 3, 6 and so on to 18. The last point gets a date only if the step lands
    // on it.
    const std::size_t step = e == n ? 1 : (n + e - 1) / e;
    for (std::size_t i = 0; i < n; i += step)
        out.push_back(i);
    return out;
}

// Spreads the points evenly between 40 from the left and 45 from the right. With a width of 485
// and five points they stand at 40, 140, 240, 340 and 440; a single point takes the middle, 240,
// as n - 1 would divide by zero.
double FocusTrendPainter::pointX(std::size_t i, std::size_t n, double width) {
    const double w = width - 85;
    return n <= 1 ? 40 + w / 2 : 40 + static_cast<double>(i) / static_cast<double>(n - 1) * w;
}

namespace {
// The plot's left edge; the focus axis' labels stand left of it.
constexpr double kPlotLeft = 40;
// The rings round the best session's point (gold) and the current one's (white).
constexpr double kBestRingRadius = 7;
constexpr double kCurrentRingRadius = 8;
constexpr double kRingPen = 2;
// How far the outer ring's ink reaches above its point.
constexpr double kOuterRingExtent = kCurrentRingRadius + kRingPen / 2;

QColor withAlpha(unsigned argb, int alpha) {
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(alpha);
    return c;
}
void drawTextAt(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                double left, double top) {
    painter.setFont(font);
    painter.setPen(color);
    // drawText places the baseline, so the ascent is added to let callers give the top edge. The
    // metrics come from the painter's device because text sizes follow its resolution.
    painter.drawText(QPointF(left, top + QFontMetricsF(font, painter.device()).ascent()), text);
}
double widthOf(const QPainter& painter, const QFont& font, const QString& text) {
    return QFontMetricsF(font, painter.device()).horizontalAdvance(text);
}
double heightOf(const QPainter& painter, const QFont& font) {
    return QFontMetricsF(font, painter.device()).height();
}
QFont sized(const QPainter& painter, double size, QFont::Weight weight = QFont::Normal) {
    QFont f = painter.font();
    f.setPointSizeF(std::max(1.0, size));
    f.setWeight(weight);
    return f;
}
}  // namespace

// Paints in layers, later ones on top: bands, grid, focus line, dots and values, best ring,
// rolling mean, scores, current ring, labels. Pen and brush carry over from one block to the next,
// so moving a block can change how its neighbours look.
void FocusTrendPainter::paint(QPainter& painter, const QSizeF& size) const {
    const std::size_t n = history.size();
    if (n == 0)
        return;
    const double W = size.width();
    const double h = size.height() - 60;
    const double right = W - 45;
    if (h <= 0 || right <= 40)
        return;
    // The early returns stand before the save, so it is always met by the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Focus runs upwards while y grows downwards. With a height of 260, h is 200: 100% lands at
    // 30, 50% at 130 and 0% at 230.
    const auto y = [&](double v) { return 30 + h * (1 - v / 100); };
    const auto x = [&](std::size_t i) { return pointX(i, n, W); };

    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(QPointF(40, y(40)), QPointF(right, y(0))), withAlpha(focus_palette::kRed, 10));
    painter.fillRect(QRectF(QPointF(40, y(70)), QPointF(right, y(40))), withAlpha(focus_palette::kAmber, 8));
    painter.fillRect(QRectF(QPointF(40, y(100)), QPointF(right, y(70))), withAlpha(focus_palette::kGreen, 10));
    for (double v : {25.0, 50.0, 75.0})
        FocusScoreScatterPainter::drawDashedLine(painter, QPointF(40, y(v)), QPointF(right, y(v)),
                                                 QPen(withAlpha(focus_palette::kGrey, 40), 0.5), 6, 4);

    QPen line(QColor::fromRgba(kIndigo), 2.5);
    line.setCapStyle(Qt::RoundCap);
    painter.setPen(line);
    for (std::size_t i = 1; i < n; ++i)
        painter.drawLine(QPointF(x(i - 1), y(history[i - 1].avgFocus)), QPointF(x(i), y(history[i].avgFocus)));
    const QFont valueFont = sized(painter, fontSize * 0.85, QFont::Bold);
    // The value stands clear of the rings drawn round the best and the current session, or the
    // white ring would sit in its digits' background.
    const double valueBaselineLift = kOuterRingExtent + 3;
    const double valueAscent = QFontMetricsF(valueFont, painter.device()).ascent();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF p(x(i), y(history[i].avgFocus));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kIndigo));
        painter.drawEllipse(p, 4, 4);
        const QString text = QString::fromStdString(format::fixed(history[i].avgFocus, 0));
        // Centred on its point, but never left of the plot: the first point stands on the plot's
        // edge, and a centred value there would be drawn on the focus axis' labels ("100%").
        const double width = widthOf(painter, valueFont, text);
        // drawTextAt() adds the ascent back, which puts the baseline 12 above the point: 8 for the
        // ring's radius, 1 for half its pen and 3 of air.
        drawTextAt(painter, text, valueFont, QColor::fromRgba(kIndigo200),
                   std::max(kPlotLeft, p.x() - width / 2),
                   p.y() - valueBaselineLift - valueAscent);
    }
    // Rings are outlines; with the dots' brush left in, they would cover the point and the line.
    painter.setBrush(Qt::NoBrush);
    if (n > 1) {
        std::size_t best = 0;
        // Only a strictly higher focus takes over, so of equal bests the earliest is ringed.
        for (std::size_t i = 1; i < n; ++i)
            if (history[i].avgFocus > history[best].avgFocus)
                best = i;
        painter.setPen(QPen(QColor::fromRgba(kGold), kRingPen));
        painter.drawEllipse(QPointF(x(best), y(history[best].avgFocus)), kBestRingRadius,
                            kBestRingRadius);
    }
    // rolling[i] is the mean of points i - 4 to i, so the first real entry is at index 4 and the
    // zeros before it are never drawn. A segment needs two entries, which makes six points the
    // least that shows the line.
    if (n >= 5) {
        std::vector<double> rolling(n, 0);
        for (std::size_t i = 4; i < n; ++i) {
            double s = 0;
            for (std::size_t j = i - 4; j <= i; ++j)
                s += history[j].avgFocus;
            rolling[i] = s / 5;
        }
        for (std::size_t i = 5; i < n; ++i)
            FocusScoreScatterPainter::drawDashedLine(painter, QPointF(x(i - 1), y(rolling[i - 1])),
                                                     QPointF(x(i), y(rolling[i])),
                                                     QPen(withAlpha(kIndigo, 80), 1.5), 6, 4);
    }
    const bool anyScore = std::any_of(history.begin(), history.end(), [](const auto& p) { return p.score > 0; });
    if (showScoreOverlay && anyScore) {
        double lo = history[0].score, hi = history[0].score;
        for (const auto& p : history) {
            lo = std::min(lo, p.score);
            hi = std::max(hi, p.score);
        }
        const double d = hi - lo;
        // Scores get their own scale, the lowest at the foot of the plot and the highest at its
        // top: between 90 and 100, a 95 lies halfway up. Equal scores leave d at 0, which would
        // divide by zero, so no overlay is drawn.
        if (d > 0) {
            const auto sy = [&](double s) { return 30 + h * (1 - (s - lo) / d); };
            QPen pen(withAlpha(focus_palette::kGreen, 120), 1.5);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            for (std::size_t i = 1; i < n; ++i)
                painter.drawLine(QPointF(x(i - 1), sy(history[i - 1].score)), QPointF(x(i), sy(history[i].score)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(focus_palette::kGreen, 150));
            for (std::size_t i = 0; i < n; ++i)
                painter.drawEllipse(QPointF(x(i), sy(history[i].score)), 3, 3);
            // Clears the dots' fill again so that the current session's ring stays hollow.
            painter.setBrush(Qt::NoBrush);
        }
    }
    // Points without an id hold an empty one, so an empty currentSessionId must be kept from
    // matching them.
    for (std::size_t i = 0; i < n; ++i)
        if (!currentSessionId.empty() && history[i].sessionId == currentSessionId) {
            painter.setPen(QPen(Qt::white, kRingPen));
            painter.drawEllipse(QPointF(x(i), y(history[i].avgFocus)), kCurrentRingRadius,
                                kCurrentRingRadius);
            break;
        }
    const QFont labelFont = sized(painter, fontSize);
    const QColor grey = QColor::fromRgba(focus_palette::kGrey500);
    for (int v : {0, 25, 50, 75, 100}) {
        const QString text = QString::number(v) + "%";
        drawTextAt(painter, text, labelFont, grey, 40 - 4 - widthOf(painter, labelFont, text),
                   y(v) - heightOf(painter, labelFont) / 2);
    }
    for (std::size_t i : dateLabelIndices(n)) {
        const QString text = QString::fromStdString(focus_history_texts::shortDate(history[i].startTime));
        drawTextAt(painter, text, labelFont, grey, x(i) - widthOf(painter, labelFont, text) / 2, 30 + h + 8);
    }
    // The message is drawn as handed over; only its colour is worked out here, from the direction.
    const unsigned trendColor = trend.direction == FocusTrendDirection::improving ? focus_palette::kGreen
                                : trend.direction == FocusTrendDirection::declining ? focus_palette::kRed
                                                                                    : focus_palette::kGrey400;
    drawTextAt(painter, QString::fromStdString(trend.message), sized(painter, fontSize + 1, QFont::Bold),
               QColor::fromRgba(trendColor), 40, 4);
    painter.restore();
}

bool FocusTrendPainter::shouldRepaint(const FocusTrendPainter& old) const {
    return !(history.size() == old.history.size() && currentSessionId == old.currentSessionId &&
             showScoreOverlay == old.showScoreOverlay);
}

}  // namespace korvex
