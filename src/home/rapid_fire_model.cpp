/*
 * Turns one series of shots into the colours, texts and sizes a five-target rapid-fire display
 * needs. The constructor files shots by target number, and the totals later filter the same stored
 * list through the same range test. Nothing changes after construction, so the queries may be
 * called in any order.
 */
#include "home/rapid_fire_model.h"

#include <algorithm>

#include "core/format.h"
#include "core/scoring/tenths.h"

namespace korvex {

namespace {
// Guards the array index built from the number: 0, 6 or a missing number would fall outside the
// five slots.
bool hasTarget(const Shot& s) {
    return s.targetNumber && *s.targetNumber >= 1 && *s.targetNumber <= 5;
}
}  // namespace

RapidFireSeries::RapidFireSeries(std::vector<Shot> shots, bool isFinals)
    : shots_(std::move(shots)), isFinals_(isFinals) {
    // Later shots overwrite earlier ones in a slot, whereas columnShot returns the first.
    for (const Shot& s : shots_)
        if (hasTarget(s))
            slots_[static_cast<std::size_t>(*s.targetNumber - 1)] = s;
}

Argb RapidFireSeries::targetColor(int target) {
    // The clamp keeps the index in range: target 0 gives red, target 7 gives purple.
    static constexpr Argb kColors[] = {0xFFF44336, 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0};
    return kColors[std::clamp(target, 1, 5) - 1];
}

Argb RapidFireSeries::scoreColor(double v) const {
    // Tested before the finals rule, so a zero is grey in both modes.
    if (v == 0)
        return rapid_fire_colors::kGrey;
    // Finals know only two outcomes: 9.7 is green, 9.6 red.
    if (isFinals_)
        return v >= 9.7 ? targetColor(3) : targetColor(1);
    if (v >= 10)
        return targetColor(3);
    if (v >= 9)
        return rapid_fire_colors::kLightGreen;
    if (v >= 8)
        return rapid_fire_colors::kYellow;
    if (v >= 7)
        return targetColor(4);
    return targetColor(1);
}

std::optional<Shot> RapidFireSeries::columnShot(int target) const {
    // Ordered by target number with firing order kept among equals, the first of number n is
    // simply the first in firing order that carries n.
    for (const Shot& s : shots_)
        if (s.targetNumber == target)
            return s;
    return std::nullopt;
}

std::vector<Shot> RapidFireSeries::combinedShots() const {
    std::vector<Shot> out;
    std::copy_if(shots_.begin(), shots_.end(), std::back_inserter(out), hasTarget);
    return out;
}

QString RapidFireSeries::totalText() const {
    tenths::Sum total;
    for (const Shot& s : combinedShots())
        total += s.decimalScore;
    return QString::fromStdString(format::fixed(total.value(), 1));
}

QString RapidFireSeries::countText() const {
    return QStringLiteral(" (%1/5)").arg(combinedShots().size());
}

QString RapidFireSeries::scoreText(const Shot& shot) {
    return QString::fromStdString(format::fixed(shot.decimalScore, 1));
}

QString RapidFireSeries::timeText(const Shot& shot) {
    if (!shot.shotTime)
        return {};
    return QString::fromStdString(format::fixed(*shot.shotTime, 2)) + QStringLiteral("s");
}

double RapidFireSeries::combinedSide(double w, double h) {
    return std::min(0.7 * w, 0.55 * h);
}

double RapidFireSeries::smallSide(double w) {
    // A width of 580 gives 100; widths up to 380 stay at 60, and from 680 on at 120.
    return std::clamp((w - 80) / 5, 60.0, 120.0);
}

double RapidFireSeries::largeSide(double w, double h) {
    return std::min(0.8 * w, 0.7 * h);
}

}  // namespace korvex
