/*
 * Draws focus over time, as a full chart of one series and as a small chart around one shot, and
 * prepares the texts and colours of that shot's card. Both paint methods map time linearly to x
 * and focus to y with 100 at the top, and share the helpers for the coloured line and the dashes.
 * Each returns before touching the painter when the time span or the plot area isn't positive, and
 * otherwise brackets its drawing with save and restore. samplesAroundShot cuts the small chart's
 * window out of a time-sorted series.
 */
#include "focus/focus_timeline_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/format.h"
#include "focus/focus_score_scatter_painter.h"

namespace korvex {

using namespace focus_palette;

// Ends of 80 and 50 have a mean of 65, so the segment is amber although its first end alone would
// be green.
unsigned focus_palette::segmentColor(double a, double b) {
    const double m = (a + b) / 2;
    return m >= 70 ? kGreen : m >= 50 ? kAmber : m >= 30 ? kOrange : kRed;
}

namespace {

// The palette values carry their own alpha in the top byte; setAlpha replaces it with a value from
// 0 to 255.
QColor withAlpha(unsigned argb, int alpha) {
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(alpha);
    return c;
}

// Starts from the painter's current font, so the family carries over. The floor of 1 is there
// because Qt does not accept a point size of 0 or less.
QFont fontOf(const QPainter& painter, double size, QFont::Weight weight = QFont::Normal) {
    QFont font = painter.font();
    font.setPointSizeF(std::max(1.0, size));
    font.setWeight(weight);
    return font;
}

enum class HAlign { left, centre, right };

// Text placed by one horizontal edge (or centre) and its top.
void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              double x, double top, HAlign align) {
    // Measured for the painter's own device, so that the width used for alignment matches the
    // resolution the text is drawn at.
    const QFontMetricsF metrics(font, painter.device());
    const double width = metrics.horizontalAdvance(text);
    const double left = align == HAlign::left ? x : align == HAlign::centre ? x - width / 2 : x - width;
    painter.setFont(font);
    painter.setPen(color);
    // QPainter places text by its baseline, so the ascent is added to turn the given top into one.
    painter.drawText(QPointF(left, top + metrics.ascent()), text);
}

double textHeight(const QPainter& painter, const QFont& font) {
    return QFontMetricsF(font, painter.device()).height();
}

void drawDashed(QPainter& painter, QPointF from, QPointF to, const QPen& pen, double dash, double gap) {
    FocusScoreScatterPainter::drawDashedLine(painter, from, to, pen, dash, gap);
}

// Strokes each pair of neighbours separately, because every segment has its own colour; the round
// caps close the joints between the strokes. With fewer than two samples the loop does not run.
void drawFocusLine(QPainter& painter, const std::vector<FocusSample>& samples, double width,
                   const std::function<QPointF(const FocusSample&)>& map) {
    for (std::size_t i = 1; i < samples.size(); ++i) {
        QPen pen(QColor::fromRgba(segmentColor(samples[i - 1].focus, samples[i].focus)), width);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(map(samples[i - 1]), map(samples[i]));
    }
}

}  // namespace

std::vector<int> FocusTimelinePainter::timeLabels(double s) {
    const int step = s <= 30 ? 5 : s <= 120 ? 15 : 30;
    std::vector<int> labels;
    // The small tolerance keeps the last label when rounding leaves the span just below a multiple
    // of the step. A span of 45 s takes step 15 and gives 0, 15, 30 and 45.
    for (int v = 0; v <= s + 1e-9; v += step)
        labels.push_back(v);
    return labels;
}

void FocusTimelinePainter::paint(QPainter& painter, const QSizeF& size) const {
    if (samples.empty())
        return;
    const double w = size.width() - kMarginLeft - kMarginRight;
    const double h = size.height() - kMarginTop - kMarginBottom;
    const double span = static_cast<double>(endTimestamp - startTimestamp);
    // mapX divides by the span, so a zero or reversed one must be stopped here, before save()
    // would need its matching restore().
    if (span <= 0 || w <= 0 || h <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto mapX = [&](std::int64_t t) {
        return kMarginLeft + static_cast<double>(t - startTimestamp) / span * w;
    };
    // With a plot 200 high, focus 75 lands at 15 + 200 * 0.25 = 65, a quarter of the way down.
    const auto mapY = [&](double focus) { return kMarginTop + h * (1 - focus / 100); };
    const double right = kMarginLeft + w;
    const double bottom = kMarginTop + h;

    painter.setPen(QPen(withAlpha(kGrey, 100), 1));
    painter.drawLine(QPointF(kMarginLeft, bottom), QPointF(right, bottom));
    painter.drawLine(QPointF(kMarginLeft, kMarginTop), QPointF(kMarginLeft, bottom));
    for (double f : {25.0, 50.0, 75.0})
        drawDashed(painter, QPointF(kMarginLeft, mapY(f)), QPointF(right, mapY(f)),
                   QPen(withAlpha(kGrey, 50), 0.5), 6, 4);

    if (samples.size() >= 2)
        drawFocusLine(painter, samples, 2,
                      [&](const FocusSample& s) { return QPointF(mapX(s.timestamp), mapY(s.focus)); });

    const double avgY = mapY(avgFocus);
    drawDashed(painter, QPointF(kMarginLeft, avgY), QPointF(right, avgY),
               QPen(withAlpha(kBlue, 120), 1.5), 6, 4);
    const QFont avgFont = fontOf(painter, fontSize * 0.9, QFont::Medium);
    // The text's height is subtracted along with the gap of 2, so it ends just above the mean line
    // instead of crossing it.
    drawText(painter, QString::fromStdString("avg " + format::fixed(avgFocus, 0) + "%"), avgFont,
             QColor::fromRgba(kBlue300), right - 2, avgY - 2 - textHeight(painter, avgFont), HAlign::right);

    const QFont scoreFont = fontOf(painter, fontSize * 0.85, QFont::Bold);
    for (const ShotMarker& marker : shotMarkers) {
        const double x = mapX(marker.timestamp);
        // The axis covers only startTimestamp to endTimestamp; a shot outside it would otherwise
        // be drawn beyond the plot.
        if (x < kMarginLeft || x > right)
            continue;
        drawDashed(painter, QPointF(x, kMarginTop), QPointF(x, bottom),
                   QPen(marker.isInnerTen ? withAlpha(kAmber, 150) : withAlpha(0xFFFFFFFF, 120), 1), 6, 4);
        // Centred on its shot, but kept between the plot's left edge and the canvas' right one:
        // a shot at the start of the series stands on the plot's edge, and its score centred
        // there would be drawn on the focus axis' labels ("100%").
        const QString score = QString::fromStdString(format::fixed(marker.score, 1));
        const double width = QFontMetricsF(scoreFont, painter.device()).horizontalAdvance(score);
        // The left limit is applied last, so it wins when the canvas is too narrow to satisfy
        // both.
        const double left =
            std::max(kMarginLeft, std::min(x - width / 2, size.width() - width));
        drawText(painter, score, scoreFont,
                 QColor::fromRgba(marker.isInnerTen ? kAmber : kGrey400), left,
                 kMarginTop - 1 - textHeight(painter, scoreFont), HAlign::left);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(kRed, 180));
    for (std::int64_t t : blinkTimes) {
        const double x = mapX(t);
        if (x < kMarginLeft || x > right)
            continue;
        // The dot reaches from 3.5 to 8.5 below the axis, which keeps it clear of the time labels
        // starting at 10.
        painter.drawEllipse(QPointF(x, bottom + 6), 2.5, 2.5);
    }
    painter.setBrush(Qt::NoBrush);

    const QFont labelFont = fontOf(painter, fontSize);
    const QColor labelColor = QColor::fromRgba(kGrey500);
    const double labelHeight = textHeight(painter, labelFont);
    for (int v : {0, 25, 50, 75, 100})
        drawText(painter, QString::number(v) + "%", labelFont, labelColor, kMarginLeft - 4,
                 mapY(v) - labelHeight / 2, HAlign::right);
    const double seconds = span / 1000;
    // Labels are placed by their share of the real span, not spread evenly: over 40 s the label
    // for 30 s stands at three quarters of the width.
    for (int v : timeLabels(seconds))
        drawText(painter, QString::number(v) + "s", labelFont, labelColor,
                 kMarginLeft + v / seconds * w, bottom + 10, HAlign::centre);
    painter.restore();
}

bool FocusTimelinePainter::shouldRepaint(const FocusTimelinePainter& old) const {
    return samples.size() != old.samples.size() || shotMarkers.size() != old.shotMarkers.size() ||
           avgFocus != old.avgFocus;
}

void MiniFocusPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (samples.size() < 2)
        return;
    const double w = size.width() - kMarginLeft - kMarginRight;
    const double h = size.height() - kMarginTop - kMarginBottom;
    // The axis runs from the first to the last sample, so the samples must be in time order.
    const std::int64_t t0 = samples.front().timestamp;
    const double span = static_cast<double>(samples.back().timestamp - t0);
    if (span <= 0 || w <= 0 || h <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto mapX = [&](std::int64_t t) { return kMarginLeft + static_cast<double>(t - t0) / span * w; };
    drawFocusLine(painter, samples, 1.5, [&](const FocusSample& s) {
        return QPointF(mapX(s.timestamp), kMarginTop + h * (1 - s.focus / 100));
    });
    // The shot's place follows from the samples' span: with samples from exactly 10 s before to 5
    // s after, it stands at two thirds of the plot's width.
    const double shotX = mapX(shotTimestamp);
    const double bottom = kMarginTop + h;
    drawDashed(painter, QPointF(shotX, kMarginTop), QPointF(shotX, bottom),
               QPen(withAlpha(0xFFFFFFFF, 120), 1), 4, 3);
    const QFont font = fontOf(painter, 8);
    const QColor grey = QColor::fromRgba(kGrey600);
    drawText(painter, "-10s", font, grey, kMarginLeft, bottom + 2, HAlign::centre);
    drawText(painter, "0", font, grey, shotX, bottom + 2, HAlign::centre);
    drawText(painter, "+5s", font, grey, kMarginLeft + w, bottom + 2, HAlign::centre);
    painter.restore();
}

bool MiniFocusPainter::shouldRepaint(const MiniFocusPainter& old) const {
    return samples.size() != old.samples.size() || shotTimestamp != old.shotTimestamp;
}

TrimmedShotCardTexts TrimmedShotCardTexts::of(int shotNumber, int score, bool isInnerTen,
                                              std::optional<double> focusLevel, std::size_t sampleCount) {
    TrimmedShotCardTexts t;
    t.number = "#" + QString::number(shotNumber);
    t.score = QString::fromStdString(format::fixed(score, 1)) + (isInnerTen ? "*" : "");
    t.scoreColor = isInnerTen ? kAmber : 0xFFFFFFFF;
    if (focusLevel) {
        t.focus = QString::fromStdString("Fo: " + format::fixed(*focusLevel, 0) + "%");
        // There is no orange band here, unlike in segmentColor: a level of 35 is red on the card,
        // while a segment with that mean is orange.
        t.focusColor = *focusLevel >= 70 ? kGreen : *focusLevel >= 50 ? kAmber : kRed;
        // Clears the alpha byte and puts 180 in its place, so green 0xFF4CAF50 becomes 0xB44CAF50.
        t.outlineColor = (t.focusColor & 0x00FFFFFFu) | (180u << 24);
    } else {
        t.focus = QStringLiteral("Fo:  - ");
        t.focusColor = kGrey600;
        t.outlineColor = (kGrey & 0x00FFFFFFu) | (60u << 24);
    }
    // The same minimum as in MiniFocusPainter::paint, which draws nothing with fewer than two
    // samples.
    t.showChart = sampleCount >= 2;
    return t;
}

// For a shot at 60000 this keeps time stamps 50000 to 65000. lower_bound stops at the first sample
// not before the start and upper_bound at the first one after the end, which is why samples
// exactly on a limit stay in. The result is a copy, independent of the input.
std::vector<FocusSample> samplesAroundShot(const std::vector<FocusSample>& sorted, std::int64_t shotMs) {
    const auto byTime = [](const FocusSample& s, std::int64_t t) { return s.timestamp < t; };
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), shotMs - 10'000, byTime);
    const auto last = std::upper_bound(sorted.begin(), sorted.end(), shotMs + 5'000,
                                       [](std::int64_t t, const FocusSample& s) { return t < s.timestamp; });
    return first < last ? std::vector<FocusSample>(first, last) : std::vector<FocusSample>{};
}

}  // namespace korvex
