/*
 * Reads the computer's battery charge and charging state, from the power status call on Windows
 * and from small text files under root_ elsewhere. Each reading goes to the source again. A timer
 * calls checkState, which compares the state with the last one known and emits stateChanged on a
 * difference, so announcements need a running event loop.
 */
#include "platform/host_battery.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace korvex {

namespace {

// Takes 64 bytes at most and trims the line break, since callers compare the text exactly. An
// empty file gives an empty string, not a failure.
std::optional<QString> readLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return QString::fromUtf8(file.readLine(64)).trimmed();
}

}  // namespace

SystemHostBattery::SystemHostBattery(QString powerSupplyRoot, QObject* parent)
    : HostBattery(parent), root_(std::move(powerSupplyRoot)) {
    stateTimer_.setInterval(kStateCheckMs);
    connect(&stateTimer_, &QTimer::timeout, this, &SystemHostBattery::checkState);
    stateTimer_.start();
}

// The first successful reading is only remembered. A failed one leaves lastState_ alone: charging,
// failure, charging announces nothing, while charging, failure, discharging announces the change.
void SystemHostBattery::checkState() {
    const std::optional<BatteryChargeState> now = state();
    if (!now)
        return;
    if (lastState_ && *lastState_ != *now)
        emit stateChanged(*now);
    lastState_ = now;
}

// Sorted by name, so BAT0 wins over BAT1 on each call; a supply whose type cannot be read is
// passed over.
QString SystemHostBattery::batteryFolder() const {
    const QDir dir(root_);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        const QString folder = dir.filePath(entry);
        if (readLine(folder + QStringLiteral("/type")) == QStringLiteral("Battery"))
            return folder;
    }
    return {};
}

std::optional<int> SystemHostBattery::level() {
#ifdef Q_OS_WIN
    SYSTEM_POWER_STATUS status;
    // Windows reports 255 for an unknown percentage and sets flag 128 when there is no battery.
    if (!GetSystemPowerStatus(&status) || status.BatteryLifePercent == 255 ||
        (status.BatteryFlag & 128) != 0)
        return std::nullopt;
    return static_cast<int>(status.BatteryLifePercent);
#else
    const QString folder = batteryFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<QString> text = readLine(folder + QStringLiteral("/capacity"));
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok);
    // toInt gives 0 for text that is no number, so without `ok` it would pass for an empty
    // battery.
    if (!ok || value < 0 || value > 100)
        return std::nullopt;
    return value;
#endif
}

std::optional<BatteryChargeState> SystemHostBattery::state() {
#ifdef Q_OS_WIN
    SYSTEM_POWER_STATUS status;
    if (!GetSystemPowerStatus(&status) || (status.BatteryFlag & 128) != 0)
        return std::nullopt;
    // Tested before the mains line, as a charging battery is on mains too. On mains without this
    // flag, 100 percent is full and 80 is connectedNotCharging.
    if ((status.BatteryFlag & 8) != 0)
        return BatteryChargeState::charging;
    if (status.ACLineStatus == 1)
        return status.BatteryLifePercent == 100 ? BatteryChargeState::full
                                                : BatteryChargeState::connectedNotCharging;
    if (status.ACLineStatus == 0)
        return BatteryChargeState::discharging;
    return BatteryChargeState::unknown;
#else
    const QString folder = batteryFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<QString> text = readLine(folder + QStringLiteral("/status"));
    if (!text)
        return std::nullopt;
    if (*text == QStringLiteral("Charging"))
        return BatteryChargeState::charging;
    if (*text == QStringLiteral("Discharging"))
        return BatteryChargeState::discharging;
    if (*text == QStringLiteral("Full"))
        return BatteryChargeState::full;
    if (*text == QStringLiteral("Not charging"))
        return BatteryChargeState::connectedNotCharging;
    // Other text counts as a reading, so checkState can announce unknown; only a missing battery
    // or unreadable file gives no value.
    return BatteryChargeState::unknown;
#endif
}

}  // namespace korvex
