/*
 * Turns a session's shots and statistics into the numbers, short texts and target picture that the
 * reports print. SessionFigures::of takes what SessionStats has counted, adds group and timing
 * analysis of the match shots, and sums the series totals of the two session halves. Those halves
 * stay as exact tenths over a count, and endurance compares them unrounded where their size
 * allows. renderTargetImage does not depend on the figures and answers a failed drawing with a
 * null image.
 */
#include "review/pdf/report_figures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/scoring/percent.h"
#include "core/scoring/tenths.h"
#include "faces/target_auto_zoom.h"
#include "faces/target_faces.h"

namespace korvex::pdf {

int innerTenCount(const std::vector<Shot>& shots) {
    return static_cast<int>(
        std::count_if(shots.begin(), shots.end(), [](const Shot& s) { return s.isInnerTen; }));
}

int tenCount(const std::vector<Shot>& shots) {
    return static_cast<int>(std::count_if(shots.begin(), shots.end(),
                                          [](const Shot& s) { return s.decimalScore >= 10.0; }));
}

EventType eventForTarget(TargetType type) {
    switch (type) {
        case TargetType::airRifle:
            return EventType::airRifle10m;
        case TargetType::smallbore:
            return EventType::rifleProne50m;
        case TargetType::airPistol:
        // A custom target shares the air pistol's event, as does a value that no case lists.
        case TargetType::custom:
            return EventType::airPistol10m;
    }
    return EventType::airPistol10m;
}

QString eventDisplayName(EventType event) {
    return QString::fromUtf8(displayName(event).data(),
                             static_cast<qsizetype>(displayName(event).size()));
}

QString formatInterval(Duration duration) {
    if (duration.count() == 0)
        return QStringLiteral("-");
    // The zero test above uses the raw count, so a nonzero duration under one second would be cut
    // to 0 here and read "0s", not "-". Minutes are not folded into hours: 3725 s reads "62m 5s".
    const long long s = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
}

int clockHour(const Shot& shot) {
    return SessionStats::clockHour(shot.x, shot.y);
}

SessionFigures SessionFigures::of(const ReviewRequest& request, const SessionStats& stats) {
    SessionFigures f;
    f.shots = stats.matchShots();
    f.shotCount = stats.matchShotCount();
    f.innerTens = stats.innerTenCount();
    f.tens = tenCount(f.shots);
    f.average = stats.averageScore(request.totalScore, request.totalDecimalScore);
    // Without shots the centre, radius and spread keep their defaults, as the group size does
    // below two shots.
    if (f.shotCount > 0) {
        f.mpi = GroupAnalysis::calculateMPI(f.shots);
        f.meanRadius = GroupAnalysis::calculateMeanRadius(f.shots);
        f.spread = GroupAnalysis::calculateGroupDimensions(f.shots);
    }
    if (f.shotCount >= 2)
        f.groupSize = GroupAnalysis::calculateGroupSize(f.shots);
    f.durationText =
        QString::fromStdString(ShotTimingAnalyzer::formatDuration(stats.actualDuration()));
    f.timing = ShotTimingAnalyzer::getSeriesTimingStats(f.shots);
    f.timingConsistency = ShotTimingAnalyzer::getTimingConsistencyScore(f.shots);
    for (int score = 0; score <= 10; ++score)
        f.scoreCounts[static_cast<std::size_t>(score)] = stats.countOf(score);
    for (int hour = 1; hour <= 12; ++hour)
        f.clockCounts[static_cast<std::size_t>(hour)] = stats.countAtHour(hour);
    for (const Series& one : request.series)
        f.seriesValues.push_back(stats.seriesTotal(one));
    for (double value : f.seriesValues)
        f.best = std::max(f.best, value);
    // On an empty list min_element returns end(), which must not be dereferenced; worst then stays
    // 0, like best.
    if (!f.seriesValues.empty())
        f.worst = *std::min_element(f.seriesValues.begin(), f.seriesValues.end());
    if (f.seriesValues.size() >= 2) {
        // With an odd number of series the middle one falls in the second half: five split into 2
        // and 3. Each half carries its own count, so the means stay comparable.
        const std::size_t h = f.seriesValues.size() / 2;
        tenths::Sum a;
        tenths::Sum b;
        for (std::size_t i = 0; i < f.seriesValues.size(); ++i)
            (i < h ? a : b) += f.seriesValues[i];
        f.firstHalf = {a.tenths(), static_cast<std::int64_t>(h)};
        f.secondHalf = {b.tenths(), static_cast<std::int64_t>(f.seriesValues.size() - h)};
    }
    if (stats.hasFocusData()) {
        double sum = 0;
        for (const Shot& shot : f.shots) {
            // Shots without a focus level are left out of both sum and count, so they do not pull
            // the average down.
            if (shot.focusLevel) {
                ++f.focusShotCount;
                sum += *shot.focusLevel;
            }
        }
        if (f.focusShotCount > 0)
            f.averageFocus = sum / f.focusShotCount;
    }
    return f;
}

Endurance endurance(const tenths::Quotient& first, const tenths::Quotient& second) {
    Endurance e;
    const double a = first.value();
    const double b = second.value();
    // a and b over their common denominator 10 * m * n: p = A * n and q = B * m.
    constexpr std::int64_t kSumLimit = std::int64_t{1} << 40;
    // Below these limits each cross product stays under 2^60 and fits in 64 bits. Beyond them, or
    // with an empty half, the verdict rests on the doubles.
    constexpr std::int64_t kCountLimit = std::int64_t{1} << 20;
    const bool exact = first.count > 0 && second.count > 0 && first.count < kCountLimit &&
                       second.count < kCountLimit && std::abs(first.sumTenths) < kSumLimit &&
                       std::abs(second.sumTenths) < kSumLimit;
    bool improved = b > a;
    bool dropped = a > 0 && std::abs((a - b) / a * 100) >= 1;
    if (exact) {
        // Halves of 1901 tenths over 2 series (95.05) and 2853 over 3 (95.1) give p = 5703 and q =
        // 5706, so the second is higher.
        const std::int64_t p = first.sumTenths * second.count;
        const std::int64_t q = second.sumTenths * first.count;
        improved = q > p;
        // |p - q| / p * 100 >= 1, in whole numbers: |p - q| >= ceil(p / 100).
        const std::int64_t gap = p > q ? p - q : q - p;
        // Adding 99 makes the integer division round up: p = 5703 needs a gap of 58, since 57 is
        // just under 1 %.
        dropped = p > 0 && gap >= (p + 99) / 100;
    }
    // The shown figure from the exact halves too (a drop of 1.05 % reads 1.1, where the doubles
    // make it 1.0499...), as the analysis's fatigue change works it out.
    const double change = percent::change(first, second);
    // Negating a zero double gives -0.0, which can print with a minus sign, so zero is handled
    // apart.
    e.dropPercent = change == 0 ? 0.0 : -change;
    // dropped measures the size of the change without its direction, so a rise of 1 % sets it too;
    // improved must be tested first.
    e.verdict = improved  ? Endurance::Verdict::improved
                : dropped ? Endurance::Verdict::dropped
                          : Endurance::Verdict::consistent;
    return e;
}

QImage renderTargetImage(const std::vector<Shot>& shots, TargetType type,
                         std::optional<EventType> event, int pixels, double maxZoom) {
    try {
        const double zoom =
            event && !shots.empty() ? TargetAutoZoom::calculate(shots, *event, maxZoom) : 1.0;
        std::unique_ptr<TargetFacePainter> face =
            event
                ? TargetPainterFactory::createPainter(*event, shots, zoom,
                                                      FaceOptions{.isConnected = true})
                : TargetPainterFactory::createLegacyPainterFromMatchEnums(true, shots, type, zoom);
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        face->paint(painter, QSizeF(pixels, pixels));
        // Ends painting before the image is returned, as the painter would otherwise still be
        // active on it.
        painter.end();
        return image;
    } catch (...) {
        return {};
    }
}

}  // namespace korvex::pdf
