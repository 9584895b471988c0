/*
 * Draws the dashboard's charts from data handed over at construction; paint only reads it, so a
 * painter can be painted again at another size. Except for the ring chart, each paint derives a
 * value range, builds a Frame from it, gives up when the frame has no room, and then maps its
 * values through that frame. Drawing runs from back to front: grid and labels first, then lines or
 * bars, with markers last. Values that are not finite are kept out of the range and are not drawn
 * as points or bars. Each paint saves the painter's state before it draws and restores it at the
 * end.
 */
#include "analysis/chart_painters.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "analysis/chart_frame.h"
#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex {

namespace {

using chart::Frame;

// The alpha argument replaces the one in the colour constant, so a constant's own top byte has no
// effect here.
QColor rgba(unsigned argb, int alpha = 255) {
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(alpha);
    return c;
}

// Guards the drawing calls: a NaN or infinite value passes through mapY unchanged in kind and
// would reach QPainter as a coordinate.
bool finitePoint(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// (min - pad, max + pad) of the finite values; pad is `share` of the spread, or 1 without one.
std::pair<double, double> paddedRange(const std::vector<double>& values, double share) {
    // The bounds start inverted, so lo stays above hi exactly when no finite value was seen.
    double lo = INFINITY;
    double hi = -INFINITY;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo > hi)
        return {0, 1};  // nothing finite: an empty, harmless range
    // 10 to 20 with a share of 0.1 gives 9 to 21, and a lone 5 gives 4 to 6. The fallback of 1
    // keeps equal values from making a range of zero width, by which mapY would divide.
    const double pad = hi > lo ? (hi - lo) * share : 1;
    return {lo - pad, hi + pad};
}

void drawThinnedLabels(QPainter& painter, const Frame& frame, const std::vector<QString>& labels,
                       int pointCount, double fontSize) {
    const int n = static_cast<int>(labels.size());
    // The number of labels decides the thinning, but the position comes from the number of points,
    // so label i stands under point i even when the two lists differ in length.
    for (int i : chart::thinnedLabels(n, frame.plotWidth()))
        frame.drawXLabel(painter, labels[i], frame.pointX(i, pointCount), 0.9 * fontSize);
}

}  // namespace

// ---- Score trend ----------------------------------------------------------------------------

namespace {
constexpr double kBestRadius = 7;
constexpr double kBestReach = kBestRadius + 1;
}  // namespace

ScoreTrendPainter::ScoreTrendPainter(std::vector<double> scores, std::vector<QString> labels,
                                     std::vector<bool> completedFlags,
                                     std::optional<std::vector<double>> movingAverage,
                                     std::optional<int> bestIndex, double fontSize)
    : scores_(std::move(scores)),
      labels_(std::move(labels)),
      completedFlags_(std::move(completedFlags)),
      movingAverage_(std::move(movingAverage)),
      bestIndex_(bestIndex),
      fontSize_(fontSize) {}

// Averages each score with the four before it. The first four have no full window and pass through
// as they are: 10, 20, 30, 40, 50, 60 gives 10, 20, 30, 40, 30, 40. The result is as long as the
// input, which lets paint place average i at the x of score i.
std::vector<double> ScoreTrendPainter::movingAverage(const std::vector<double>& scores) {
    std::vector<double> out;
    out.reserve(scores.size());
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (i < 4) {
            out.push_back(scores[i]);
            continue;
        }
        double sum = 0;
        // Each window is summed afresh, so a value that is not finite spoils only the windows that
        // contain it.
        for (std::size_t k = i - 4; k <= i; ++k)
            sum += scores[k];
        out.push_back(sum / 5);
    }
    return out;
}

// Picks the highest completed score. The strict comparison keeps the earliest on a tie, and
// starting from 0 means that a score of 0 or less is never the best, so the result can be empty
// even with completed scores. Scores without a flag are not looked at.
std::optional<int> ScoreTrendPainter::bestIndex(const std::vector<double>& scores,
                                                const std::vector<bool>& completedFlags) {
    std::optional<int> best;
    double bestScore = 0;
    for (std::size_t i = 0; i < scores.size() && i < completedFlags.size(); ++i) {
        if (!completedFlags[i])
            continue;
        if (scores[i] > bestScore) {
            bestScore = scores[i];
            best = static_cast<int>(i);
        }
    }
    return best;
}

void ScoreTrendPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (scores_.empty())
        return;
    const auto [yMin, yMax] = paddedRange(scores_, 0.1);
    // The best's ring (radius 7 and half its pen) reaches 8 px left of its point: the first
    // point stands that far in, so that the ring keeps the grid labels' 6 px clear.
    const Frame frame{size, yMin, yMax, kBestReach};
    if (!frame.drawable())
        return;
    const int n = static_cast<int>(scores_.size());
    const auto completed = [&](int i) {
        // A score beyond the end of the flags counts as not completed.
        return i < static_cast<int>(completedFlags_.size()) && completedFlags_[i];
    };
    const auto at = [&](int i) { return QPointF(frame.pointX(i, n), frame.mapY(scores_[i])); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    frame.drawGrid(painter, fontSize_);
    drawThinnedLabels(painter, frame, labels_, n, fontSize_);

    QPen line(rgba(kLineColor), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    // A segment needs both of its ends completed, so a session that is not completed leaves a gap
    // in the line and stands alone as a hollow marker.
    for (int i = 0; i + 1 < n; ++i)
        if (completed(i) && completed(i + 1) && finitePoint(at(i)) && finitePoint(at(i + 1)))
            painter.drawLine(at(i), at(i + 1));

    if (movingAverage_ && !movingAverage_->empty()) {
        const auto& avg = *movingAverage_;
        // The pen itself is solid because drawDashedLine cuts the dashes. Its round caps add 0.75
        // px at both ends of a dash, which narrows the 4 px gaps to 2.5 px.
        const QPen dashed(rgba(kMovingAverageColor), 1.5, Qt::SolidLine, Qt::RoundCap);
        const int m = static_cast<int>(avg.size());
        // Positions use n, the number of scores, to stay aligned with the markers. No check for
        // finite points is needed, since drawDashedLine draws nothing when the length is not
        // finite.
        for (int i = 0; i + 1 < m; ++i)
            chart::drawDashedLine(painter, QPointF(frame.pointX(i, n), frame.mapY(avg[i])),
                                  QPointF(frame.pointX(i + 1, n), frame.mapY(avg[i + 1])), dashed);
    }

    for (int i = 0; i < n; ++i) {
        if (!finitePoint(at(i)))
            continue;
        if (completed(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(rgba(kLineColor));
        } else {
            painter.setPen(QPen(rgba(kLineColor), 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(at(i), 4, 4);
    }

    // The index comes from the caller, so it is checked against the scores before use. Drawn last,
    // the larger disc covers the point's ordinary marker.
    if (bestIndex_ && *bestIndex_ >= 0 && *bestIndex_ < n && finitePoint(at(*bestIndex_))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgba(kBestColor));
        painter.drawEllipse(at(*bestIndex_), kBestRadius, kBestRadius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(rgba(kBestColor, 200), 2));
        painter.drawEllipse(at(*bestIndex_), kBestRadius, kBestRadius);
    }
    painter.restore();
}

// ---- Group size trend -----------------------------------------------------------------------

GroupSizeTrendPainter::GroupSizeTrendPainter(std::vector<double> values,
                                             std::vector<QString> labels, double fontSize)
    : values_(std::move(values)), labels_(std::move(labels)), fontSize_(fontSize) {}

void GroupSizeTrendPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (values_.empty())
        return;
    auto [yMin, yMax] = paddedRange(values_, 0.15);
    // The padding can push the lower bound below zero: 1 to 11 is padded by 1.5 to -0.5, which
    // becomes 0. This must happen before the frame is built, because the grid and every point are
    // mapped with its bounds.
    yMin = std::max(0.0, yMin);
    const Frame frame{size, yMin, yMax};
    if (!frame.drawable())
        return;
    const int n = static_cast<int>(values_.size());
    const QColor steel = rgba(0xFF4682B4);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    frame.drawGrid(painter, fontSize_);
    drawThinnedLabels(painter, frame, labels_, n, fontSize_);

    if (n >= 2) {
        // Sums for a least-squares line of value against index. For 2, 4, 6 they are sx = 3, sy =
        // 12, sxx = 5 and sxy = 16, so d = 6, the slope b = 2 and the intercept a = 2.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = 0; i < n; ++i) {
            sx += i;
            sy += values_[i];
            sxx += static_cast<double>(i) * i;
            sxy += i * values_[i];
        }
        const double d = n * sxx - sx * sx;
        if (std::abs(d) > 1e-9) {
            const double b = (n * sxy - sx * sy) / d;
            const double a = (sy - sx * b) / n;
            const QPointF from(frame.pointX(0, n), frame.mapY(a));
            const QPointF to(frame.pointX(n - 1, n), frame.mapY(a + b * (n - 1)));
            // One value that is not finite carries through the sums into a and b, so the whole
            // trend line is left out while the finite points are still drawn.
            if (finitePoint(from) && finitePoint(to))
                chart::drawDashedLine(painter, from, to, QPen(rgba(chart::kGrey), 1.2));
        }
        // Segment by segment with round caps, as the score trend draws its line: for an opaque
        // pen the same line as one path with round joins, and a long history's thousand points
        // are stroked as small pieces instead of one outline that crosses itself everywhere,
        // which took the rasterizer most of the dashboard's first paint.
        std::vector<QLineF> segments;
        segments.reserve(static_cast<std::size_t>(n));
        // Holds the last finite point, not the previous index, so the line bridges a value that is
        // not finite instead of breaking there.
        std::optional<QPointF> last;
        for (int i = 0; i < n; ++i) {
            const QPointF p(frame.pointX(i, n), frame.mapY(values_[i]));
            if (!finitePoint(p))
                continue;
            if (last)
                segments.emplace_back(*last, p);
            last = p;
        }
        painter.setPen(QPen(steel, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawLines(segments.data(), static_cast<int>(segments.size()));
    }
    // The markers go over the line and lie outside the n >= 2 branch: a single value has no line
    // but still shows its marker, in the middle of the plot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(steel);
    for (int i = 0; i < n; ++i) {
        const QPointF p(frame.pointX(i, n), frame.mapY(values_[i]));
        if (finitePoint(p))
            painter.drawEllipse(p, 4, 4);
    }
    painter.restore();
}

// ---- Fatigue --------------------------------------------------------------------------------

FatigueChartPainter::FatigueChartPainter(std::map<int, double> seriesAverages, int bestPosition,
                                         int lowestPosition, double fontSize)
    : seriesAverages_(std::move(seriesAverages)),
      bestPosition_(bestPosition),
      lowestPosition_(lowestPosition),
      fontSize_(fontSize) {}

void FatigueChartPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (seriesAverages_.empty())
        return;
    std::vector<double> values;
    // The map iterates by ascending position, so the bars run left to right in that order. A
    // position absent from the map leaves no empty slot.
    for (const auto& [position, average] : seriesAverages_)
        values.push_back(average);
    auto [yMin, yMax] = paddedRange(values, 0.15);
    // The scale starts just below the smallest average, or at 0 if that is higher. Bar heights
    // therefore bring out the differences between positions and are not proportional to the
    // averages.
    yMin = std::max(0.0, yMin);
    const Frame frame{size, yMin, yMax};
    if (!frame.drawable())
        return;
    const int n = static_cast<int>(values.size());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    frame.drawGrid(painter, fontSize_);
    double sum = 0;
    for (double v : values)
        sum += v;
    // The mean covers every position, so one average that is not finite removes the mean line.
    const double meanY = frame.mapY(sum / n);
    if (std::isfinite(meanY))
        chart::drawDashedLine(painter, QPointF(Frame::kLeft, meanY),
                              QPointF(size.width() - Frame::kRight, meanY),
                              QPen(rgba(chart::kGrey), 1.2));
    // A bar takes the middle 70% of its slot: a plot 400 px wide with 5 positions has slots of 80
    // px, each with a 56 px bar and 12 px free on either side.
    const double slot = frame.plotWidth() / n;
    int i = 0;
    for (const auto& [position, average] : seriesAverages_) {
        const double left = Frame::kLeft + i * slot + 0.15 * slot;
        const double top = frame.mapY(average);
        // The best position is tested first, so its colour wins when best and lowest are the same
        // position.
        const unsigned colour = position == bestPosition_     ? 0xFF4CAF50
                                : position == lowestPosition_ ? 0xFFF44336
                                                              : 0xFF6B7280;
        if (std::isfinite(top))
            painter.fillRect(
                QRectF(QPointF(left, top), QPointF(left + 0.7 * slot, frame.baseline())),
                rgba(colour));
        // The label is drawn even where the bar was skipped, and left + 0.35 * slot is the bar's
        // centre.
        frame.drawXLabel(painter, QStringLiteral("S") + QString::number(position),
                         left + 0.35 * slot, fontSize_);
        ++i;
    }
    painter.restore();
}

// ---- Timing ---------------------------------------------------------------------------------

TimingChartPainter::TimingChartPainter(std::vector<double> averages, std::vector<double> deviations,
                                       std::vector<QString> labels, double fontSize)
    : averages_(std::move(averages)),
      deviations_(std::move(deviations)),
      labels_(std::move(labels)),
      fontSize_(fontSize) {}

void TimingChartPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (averages_.empty())
        return;
    const int n = static_cast<int>(averages_.size());
    const auto deviation = [&](int i) {
        // An average without a matching deviation counts as having none, so it gets a bar but no
        // error bar.
        return i < static_cast<int>(deviations_.size()) ? deviations_[i] : 0.0;
    };
    double top = 0;
    // The scale must hold the tops of the error bars, not just the bars. Averages 30 and 40 with
    // deviations 6 and 2 give a top of 42 and, with 15% headroom, T = 48.3.
    for (int i = 0; i < n; ++i)
        if (std::isfinite(averages_[i] + deviation(i)))
            top = std::max(top, averages_[i] + deviation(i));
    const double T = top > 0 ? 1.15 * top : 1;
    const Frame frame{size, 0, T};
    if (!frame.drawable())
        return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Grid from 0 in steps of a nice fifth of the scale, labelled in seconds.
    const double step = chart::niceInterval(T / 5);
    const QFont font = chart::fontAt(painter, fontSize_);
    const double height = chart::textHeight(painter, font);
    // For T = 48.3 the step is 10 and the lines stand at 0, 10, 20, 30 and 40. The limit on k
    // bounds the loop whatever the step is.
    for (int k = 0; k <= 100 && k * step <= T; ++k) {
        const double y = frame.mapY(k * step);
        painter.setPen(QPen(rgba(chart::kGrey, 51), 0.5));
        painter.drawLine(QPointF(Frame::kLeft, y), QPointF(size.width() - Frame::kRight, y));
        const QString text = chart::gridLabel(k * step) + QLatin1Char('s');
        chart::drawText(painter, text, font, rgba(chart::kLabelGrey),
                        Frame::kLeft - 6 - chart::textWidth(painter, font, text), y - height / 2);
    }
    const double slot = frame.plotWidth() / n;
    for (int i = 0; i < n; ++i) {
        const double average = averages_[i];
        const double left = Frame::kLeft + i * slot + 0.15 * slot;
        const double centre = left + 0.35 * slot;
        if (std::isfinite(average))
            painter.fillRect(QRectF(QPointF(left, frame.mapY(average)),
                                    QPointF(left + 0.7 * slot, frame.baseline())),
                             rgba(0xFF374151));
        const double d = deviation(i);
        if (d > 0 && std::isfinite(average) && std::isfinite(d)) {
            const double high = frame.mapY(average + d);
            // The lower end stops at zero, the baseline of this chart: an average of 5 with a
            // deviation of 8 spans 0 to 13.
            const double low = frame.mapY(std::max(0.0, average - d));
            // Half the length of an end mark; the full 0.42 of a slot is 60% of the bar's width.
            const double cap = 0.21 * slot;
            painter.setPen(QPen(rgba(0xFF616161), 1.5));
            painter.drawLine(QPointF(centre, high), QPointF(centre, low));
            painter.drawLine(QPointF(centre - cap, high), QPointF(centre + cap, high));
            painter.drawLine(QPointF(centre - cap, low), QPointF(centre + cap, low));
        }
        // Labels are not thinned here: each bar that has a label shows it.
        if (i < static_cast<int>(labels_.size()))
            frame.drawXLabel(painter, labels_[i], centre, 0.9 * fontSize_);
    }
    painter.restore();
}

// ---- Interval against score -----------------------------------------------------------------

ScatterPlotPainter::ScatterPlotPainter(std::vector<std::pair<double, double>> points,
                                       double fontSize)
    : points_(std::move(points)), fontSize_(fontSize) {}

void ScatterPlotPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (points_.empty())
        return;
    std::vector<double> xs, ys;
    for (const auto& [x, y] : points_) {
        xs.push_back(x);
        ys.push_back(y);
    }
    // Each axis gets its own range, with a tenth of its spread as padding. Only x is held at zero
    // or above; y may start below it.
    const auto xRange = paddedRange(xs, 0.1);
    const double xMin = std::max(0.0, xRange.first);
    const double xMax = xRange.second;
    const auto [yMin, yMax] = paddedRange(ys, 0.1);
    const Frame frame{size, yMin, yMax};
    if (!frame.drawable())
        return;
    const auto mapX = [&](double x) {
        // The horizontal counterpart of Frame::mapY. With x from 10 to 30 on a plot 400 px wide,
        // 15 lands at 40 + 100 = 140.
        return Frame::kLeft + (x - xMin) / (xMax - xMin) * frame.plotWidth();
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    frame.drawGrid(painter, fontSize_);
    const QFont font = chart::fontAt(painter, fontSize_);
    // The vertical lines use the same step rule as the horizontal ones, and their labels stand at
    // grid values, not at points.
    for (const double x : chart::gridValues(xMin, xMax)) {
        const double px = mapX(x);
        painter.setPen(QPen(rgba(chart::kGrey, 51), 0.5));
        painter.drawLine(QPointF(px, Frame::kTop), QPointF(px, frame.baseline()));
        frame.drawXLabel(painter, chart::gridLabel(x) + QLatin1Char('s'), px, fontSize_);
    }
    // Without this the pen of the last grid line would outline the markers.
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgba(0xFF374151));
    for (const auto& [x, y] : points_) {
        const QPointF p(mapX(x), frame.mapY(y));
        if (finitePoint(p))
            painter.drawEllipse(p, 4, 4);
    }
    painter.restore();
}

// ---- Ring distribution ----------------------------------------------------------------------

RingDistributionPainter::RingDistributionPainter(std::map<int, int> ringCounts, int innerTens,
                                                 int totalShots, double fontSize)
    : ringCounts_(std::move(ringCounts)),
      innerTens_(innerTens),
      totalShots_(totalShots),
      fontSize_(fontSize) {}

// Rings 10, 9 and 8 have fixed colours; below them t runs from 0 at ring 7 to 1 at ring 0 and
// blends two colours channel by channel. Ring 3 has t = 4/7, which gives red 249, green 103 and
// blue 31. Clamping the ring keeps t from 0 to 1, so each channel fits its byte and the shifts
// cannot overlap.
unsigned RingDistributionPainter::ringColor(int ring) {
    if (ring >= 10)
        return 0xFFFFD700;
    if (ring == 9)
        return 0xFFC0C0C0;
    if (ring == 8)
        return 0xFFCD7F32;
    const double t = 1.0 - std::clamp(ring, 0, 7) / 7.0;
    const auto blend = [t](int from, int to) {
        return static_cast<unsigned>(std::lround(from + (to - from) * t));
    };
    return 0xFF000000u | blend(0xFF, 0xF4) << 16 | blend(0x98, 0x43) << 8 | blend(0x00, 0x36);
}

std::string RingDistributionPainter::countText(int count, int totalShots) {
    return format::integer(count) + " (" + format::fixed(percent::share(count, totalShots), 1) +
           "%)";
}

void RingDistributionPainter::paint(QPainter& painter, const QSizeF& size) const {
    // Without shots there is nothing to draw, and the shares in the row texts would have no total
    // to relate to.
    if (totalShots_ <= 0)
        return;
    // Eleven equal rows, ring 10 at the top down to ring 0.
    const double r = size.height() / 11;
    // The longest bar starts at x = 30 and so ends 80 px before the right edge, 6 px clear of the
    // count text that starts at width - 74.
    const double L = size.width() - 110;
    // Bars are scaled to the fullest ring, not to the total, so that ring always fills the whole
    // length L.
    int most = 0;
    for (const auto& [ring, count] : ringCounts_)
        most = std::max(most, count);
    const auto countOf = [&](int ring) {
        const auto it = ringCounts_.find(ring);
        // A ring missing from the map counts as zero: its row keeps the number and the count text
        // but has no bar.
        return it == ringCounts_.end() ? 0 : it->second;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont bold = chart::fontAt(painter, fontSize_, true);
    const QFont plain = chart::fontAt(painter, fontSize_);
    for (int i = 0; i <= 10; ++i) {
        const int ring = 10 - i;
        const double centre = i * r + r / 2;
        const QString number = QString::number(ring);
        // Right-aligned to end at x = 26, 4 px before the bars, so that 10 and the single digits
        // line up.
        chart::drawText(painter, number, bold, rgba(0xFF374151),
                        30 - 4 - chart::textWidth(painter, bold, number),
                        centre - chart::textHeight(painter, bold) / 2);
        const int count = countOf(ring);
        // On a canvas of 110 px or narrower L is not positive; the bars are dropped and only the
        // texts remain.
        if (count > 0 && most > 0 && L > 0) {
            const double barHeight = 0.75 * r;
            const auto bar = [&](double length, const QColor& colour) {
                const QRectF rect(30, centre - barHeight / 2, length, barHeight);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                painter.drawRoundedRect(rect, barHeight / 2, barHeight / 2);
            };
            // With a width of 400, L is 290, and a ring with 12 shots where the fullest has 20
            // gets a bar of 174 px. The cast keeps the division from truncating to 0.
            bar(static_cast<double>(count) / most * L, rgba(ringColor(ring)));
            if (ring == 10 && innerTens_ > 0)
                bar(std::min(1.0, static_cast<double>(innerTens_) / most) * L,
                    rgba(0xFFFFD700, 100));
        }
        const QString text = QString::fromStdString(countText(count, totalShots_));
        chart::drawText(painter, text, plain, rgba(0xFF6B7280), size.width() - 74,
                        centre - chart::textHeight(painter, plain) / 2);
    }
    painter.restore();
}

}  // namespace korvex
