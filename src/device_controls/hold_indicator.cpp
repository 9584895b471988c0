/*
 * Times the long press and decides what it leads to. A press on an unlocked device opens the
 * developer tool at once; otherwise tick_ drives onTick, which works out the progress from the
 * clock until the hold is complete. Then secondImpact_ adds a short pause, and onSecondImpact
 * picks the activation dialog or a message. Release and cancel both go through reset, which ends
 * the ticking but leaves a pending secondImpact_ running, so a completed hold still gets its
 * outcome.
 */
#include "device_controls/hold_indicator.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/clock.h"
#include "core/logging/app_logger.h"

namespace korvex::device_controls {

HoldIndicator::HoldIndicator(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    tick_.setInterval(kTickMs);
    secondImpact_.setSingleShot(true);
    secondImpact_.setInterval(kSecondImpactMs);
    connect(&tick_, &QTimer::timeout, this, &HoldIndicator::onTick);
    connect(&secondImpact_, &QTimer::timeout, this, &HoldIndicator::onSecondImpact);
}

void HoldIndicator::redraw() {
    if (hooks_.redraw)
        hooks_.redraw();
}

// Exceptions end here because onTick gives a pulse just before it starts secondImpact_: a throw
// from the haptics would otherwise cost the user the outcome of the hold.
void HoldIndicator::impact(Haptics::Impact strength) {
    if (!hooks_.haptics)
        return;
    try {
        hooks_.haptics->impact(strength);
    } catch (const std::exception& e) {
        AppLogger::logError(std::string("Haptic feedback failed: ") + e.what(), "HoldIndicator");
    }
}

void HoldIndicator::longPressStart() {
    if (hooks_.isUnlocked && hooks_.isUnlocked()) {
        if (hooks_.openDevTool)
            hooks_.openDevTool();
        // No hold begins, so progress_ stays 0 and the release that follows shows no hint.
        return;
    }
    holding_ = true;
    pressStart_ = Clock::nowLocal();
    progress_ = 0;
    tick_.start();
    redraw();
}

void HoldIndicator::reset() {
    tick_.stop();
    holding_ = false;
    progress_ = 0;
    pressStart_.reset();
    redraw();
}

void HoldIndicator::longPressEnd() {
    // Read before reset sets it to 0, or the hint would never appear.
    const double reached = progress_;
    reset();
    if (const auto hint = releaseHint(reached); hint && hooks_.showMessage)
        hooks_.showMessage(*hint, Notice::hint, 2000);
}

void HoldIndicator::longPressCancel() {
    reset();
}

void HoldIndicator::onTick() {
    if (!pressStart_) {
        tick_.stop();
        return;
    }
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               Clock::nowLocal().difference(*pressStart_))
                               .count();
    // Elapsed time counts, not the number of ticks, so a late tick does not slow the ring: 2,500
    // ms give 0.25. The unclamped value serves the checks below.
    const double raw = static_cast<double>(elapsedMs) / kHoldMs;
    progress_ = std::clamp(raw, 0.0, 1.0);
    redraw();
    // The window of 0.01 is 100 ms of the hold, the same as the tick interval, so ticks that come
    // on time give one pulse per threshold.
    if (raw >= 0.25 && raw < 0.26)
        impact(Haptics::Impact::light);
    if (raw >= 0.5 && raw < 0.51)
        impact(Haptics::Impact::medium);
    if (raw >= 0.75 && raw < 0.76)
        impact(Haptics::Impact::heavy);
    if (raw >= 1.0) {
        // Without this stop, later ticks would pulse again and keep restarting secondImpact_.
        tick_.stop();
        impact(Haptics::Impact::heavy);
        secondImpact_.start();
    }
}

void HoldIndicator::onSecondImpact() {
    secondImpact_.stop();
    impact(Haptics::Impact::heavy);
    // Asked again because the state may have changed during the hold.
    if (hooks_.isUnlocked && hooks_.isUnlocked()) {
        if (hooks_.showMessage)
            hooks_.showMessage("✅ Advanced features already unlocked", Notice::success, 2000);
        return;
    }
    if (hooks_.canAttemptUnlock && hooks_.canAttemptUnlock()) {
        if (hooks_.showActivationDialog)
            hooks_.showActivationDialog();
        return;
    }
    const int n = hooks_.remainingAttempts ? hooks_.remainingAttempts() : 0;
    if (hooks_.showMessage)
        hooks_.showMessage(attemptsMessage(n), Notice::failure, 4000);
}

QRgb HoldIndicator::ringColor(double p) {
    if (p < 0.33)
        return 0xFFFF9800;  // orange
    if (p < 0.66)
        return 0xFFFFC107;  // amber
    if (p < 0.9)
        return 0xFF8BC34A;  // light green
    return 0xFF4CAF50;      // green
}

std::optional<std::string> HoldIndicator::releaseHint(double progress) {
    if (progress <= 0.3 || progress >= 1.0)
        return std::nullopt;
    // The remaining tenths are cut to whole seconds: at 0.55, 4.5 become "4 more seconds", and at
    // 0.85, 1.5 become "1 more second".
    const int n = static_cast<int>((1 - progress) * 10);
    return "Hold for " + std::to_string(n) + " more second" + (n == 1 ? "" : "s") +
           " to unlock advanced features...";
}

std::string HoldIndicator::attemptsMessage(int n) {
    return "Too many unlock attempts. " + std::to_string(n) + " attempt" + (n == 1 ? "" : "s") +
           " remaining. Try again later.";
}

}  // namespace korvex::device_controls
