/*
 * Holds the last battery level and charging state and turns them into change signals, one-time
 * alerts, an icon, a colour and a tooltip. Polling starts only once initBattery has read both
 * values; from then on each timer tick refreshes the level and passes it to the alert check, while
 * state changes arrive by signal between ticks. The static functions work on their arguments
 * alone.
 */
#include "home/battery_monitor.h"

namespace korvex {

BatteryMonitor::BatteryMonitor(HostBattery& battery, QObject* parent)
    : QObject(parent), battery_(battery) {
    pollTimer_.setInterval(kPollMs);
    connect(&pollTimer_, &QTimer::timeout, this, &BatteryMonitor::pollTick);
}

// Call this once: another successful call would add a second stateChanged connection. The first
// level is not checked for alerts, so an alert comes with the first poll at the earliest.
void BatteryMonitor::initBattery() {
    const std::optional<int> level = battery_.level();
    if (!level)
        return;
    const std::optional<BatteryChargeState> state = battery_.state();
    if (!state)
        return;
    level_ = *level;
    state_ = *state;
    emit changed();
    connect(&battery_, &HostBattery::stateChanged, this, [this](BatteryChargeState s) {
        state_ = s;
        emit changed();
    });
    pollTimer_.start();
}

void BatteryMonitor::pollTick() {
    const std::optional<int> level = battery_.level();
    if (!level)
        return;  // the next poll tries again
    level_ = *level;
    emit changed();
    checkBatteryAlerts(level_);
}

void BatteryMonitor::checkBatteryAlerts(int level) {
    // Levels 21 to 25 neither fire nor clear, so a charge swinging between 20 and 21 is announced
    // once, not on each dip.
    if (level > 25) {
        alerted20_ = alerted10_ = alerted5_ = false;
        return;
    }
    if (level <= 5 && !alerted5_) {
        alerted5_ = alerted10_ = alerted20_ = true;
        emit critical5();
    } else if (level <= 10 && !alerted10_) {
        alerted10_ = alerted20_ = true;
        emit critical10();
    } else if (level <= 20 && !alerted20_) {
        alerted20_ = true;
        emit low20();
    }
}

BatteryIcon BatteryMonitor::iconFor(int level, BatteryChargeState state) {
    if (state == BatteryChargeState::charging)
        return BatteryIcon::charging;
    if (level >= 90)
        return BatteryIcon::full;
    if (level >= 60)
        return BatteryIcon::bars6;
    if (level >= 50)
        return BatteryIcon::bars5;
    if (level >= 40)
        return BatteryIcon::bars4;
    if (level >= 30)
        return BatteryIcon::bars3;
    if (level >= 20)
        return BatteryIcon::bars2;
    if (level >= 10)
        return BatteryIcon::bars1;
    return BatteryIcon::bars0;
}

Argb BatteryMonitor::colorFor(int level, BatteryChargeState state) {
    if (state == BatteryChargeState::charging)
        return 0xFF2196F3;
    if (level > 50)
        return 0xFF4CAF50;
    // Both bounds are exclusive, unlike those in iconFor: exactly 50 is already orange and exactly
    // 20 red.
    if (level > 20)
        return 0xFFFF9800;
    return 0xFFF44336;
}

QString BatteryMonitor::tooltipFor(int level, BatteryChargeState state) {
    return QStringLiteral("Battery: %1%").arg(level) +
           (state == BatteryChargeState::charging ? QStringLiteral(" (Charging)") : QString());
}

}  // namespace korvex
