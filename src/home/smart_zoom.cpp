/*
 * Chooses a zoom that frames a series' shots on the target face, and decides when that choice is
 * made. calculateSmartZoom() turns shot positions and a face radius into a zoom within the allowed
 * range. AutoZoomScheduler handles no shots itself: a request passes a debounce, then a minimum
 * gap since the last evaluation, and then its hooks compute the zoom and apply it if it differs
 * enough. Two single-shot timers and the last evaluation's time carry that state.
 */
#include "home/smart_zoom.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/group_analysis.h"
#include "core/clock.h"
#include "core/format.h"

namespace korvex {

double targetRadiusMm(std::optional<EventType> event) {
    if (!event)
        return 77.75;
    switch (*event) {
        case EventType::airPistol10m:
            return 77.75;
        case EventType::airRifle10m:
            return 22.75;
        case EventType::rapidFire25m:
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
        case EventType::freePistol50m:
            return 250;
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return 77.2;
    }
    return 77.75;
}

double targetRadiusMm(std::optional<EventType> event, TargetType face) {
    if (event)
        return targetRadiusMm(event);
    switch (face) {
        case TargetType::airPistol:
            return targetRadiusMm(EventType::airPistol10m);
        case TargetType::airRifle:
            return targetRadiusMm(EventType::airRifle10m);
        case TargetType::smallbore:
            return targetRadiusMm(EventType::rifleProne50m);
        case TargetType::custom:
            return targetRadiusMm(EventType::standardPistol25m);
    }
    return targetRadiusMm(std::nullopt);
}

double clampZoom(double zoom) {
    // std::clamp would hand NaN back unchanged because its comparisons are false, so it is caught
    // first. Infinity also gives kMinZoom here, not kMaxZoom.
    if (!std::isfinite(zoom))
        return kMinZoom;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

double calculateSmartZoom(const std::vector<Series>& series, int currentSeriesIndex,
                          double radiusMm) {
    if (currentSeriesIndex < 0 || currentSeriesIndex >= static_cast<int>(series.size()))
        return 1;
    const std::vector<Shot>& shots = series[static_cast<std::size_t>(currentSeriesIndex)].shots;
    if (shots.empty())
        return 1;
    const double r = radiusMm;
    double z = 1;
    if (shots.size() == 1) {
        const Shot& s = shots.front();
        if (s.score <= 0)
            return 1;
        const double d = std::hypot(s.x, s.y);
        // Halfway out (d / r = 0.5) this gives 3.5, but the limit below gives 1 / 0.65 = 1.54 and
        // wins.
        z = 6 - 5 * std::min(std::max(d / r, 0.0), 1.0);
        // The group rule with no spread: the shot and a 30 % margin stay on the page.
        if (d > 0)
            z = std::min(z, r / (1.3 * d));
    } else {
        const bool anyScoring =
            std::any_of(shots.begin(), shots.end(), [](const Shot& s) { return s.score >= 1; });
        if (!anyScoring)
            return 1;
        const MECResult mec = GroupAnalysis::calculateMEC(shots);
        // The reach from the face's centre to the far side of the group's circle, plus 30 %. With
        // r = 77.75, a centre 10 mm out and a radius of 10 mm give 26 and a zoom of 2.99. Misses
        // count here too once one shot scores.
        const double extent = (std::hypot(mec.centerX, mec.centerY) + mec.radius) * 1.3;
        if (!(extent > 0))
            return 6;
        z = r / extent;
    }
    return clampZoom(z);
}

QString zoomDisplayText(bool autoZoomEnabled, double zoom) {
    if (!autoZoomEnabled)
        return QStringLiteral("Zoom:");
    // 2.995 counts as step 3 and hides the value; 6 shows as "Zoom: 6.0x" because the steps end at
    // 5.
    for (int step = 1; step <= 5; ++step)
        if (std::abs(zoom - step) < 0.01)
            return QStringLiteral("Zoom:");
    return QStringLiteral("Zoom: ") + zoomValueText(zoom);
}

QString zoomValueText(double zoom) {
    return QString::fromStdString(format::fixed(zoom, 1)) + QStringLiteral("x");
}

AutoZoomScheduler::AutoZoomScheduler(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, &AutoZoomScheduler::onDebounce);
    held_.setSingleShot(true);
    connect(&held_, &QTimer::timeout, this, &AutoZoomScheduler::onHeld);
}

void AutoZoomScheduler::setEnabled(bool on) {
    enabled_ = on;
    if (on)
        request();
    else
        cancelPending();
}

void AutoZoomScheduler::request() {
    if (!enabled_)
        return;
    debounce_.start();
}

void AutoZoomScheduler::cancelPending() {
    debounce_.stop();
    held_.stop();
}

void AutoZoomScheduler::onDebounce() {
    debounce_.stop();
    if (!enabled_ || !hooks_.stillShown())
        return;
    if (last_) {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                               Clock::nowLocal().difference(*last_))
                               .count();
        if (since < kMinIntervalMs) {
            // With an evaluation at 0 ms and a debounce ending at 300 ms, this waits 200 ms more.
            // A request made meanwhile leaves held_ running and goes through its own debounce.
            held_.start(static_cast<int>(kMinIntervalMs - since));
            return;
        }
    }
    evaluate();
}

void AutoZoomScheduler::onHeld() {
    held_.stop();
    if (!enabled_ || !hooks_.stillShown())
        return;
    evaluate();
}

void AutoZoomScheduler::evaluate() {
    // Stamped before the comparison, so an evaluation that leaves the zoom alone still starts the
    // 500 ms gap.
    last_ = Clock::nowLocal();
    ++evaluations_;
    const double z = hooks_.compute();
    if (std::abs(z - hooks_.currentZoom()) > kMinChange)
        hooks_.apply(z);
}

}  // namespace korvex
