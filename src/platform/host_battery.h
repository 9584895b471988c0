#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

namespace korvex {

enum class BatteryChargeState { full, charging, discharging, connectedNotCharging, unknown };

// The battery of the computer that runs the program. A reading that fails (no battery, an
// unreadable source) gives no value; callers decide what that means.
class HostBattery : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HostBattery() override = default;
    // Charge in percent, 0..100.
    virtual std::optional<int> level() = 0;
    virtual std::optional<BatteryChargeState> state() = 0;

signals:
    // The charging state changed (delivered by the implementation as it learns of it).
    void stateChanged(BatteryChargeState state);
};

// The desktop's battery: the power status API on Windows, /sys/class/power_supply on Linux
// (the first supply of type "Battery"). Elsewhere, and where no battery exists, every reading
// fails. The state is looked at every few seconds, and a change is announced.
class SystemHostBattery : public HostBattery {
    Q_OBJECT
public:
    static constexpr int kStateCheckMs = 5000;
    // powerSupplyRoot: the Linux folder to read (tests give a folder of their own).
    explicit SystemHostBattery(QString powerSupplyRoot = QStringLiteral("/sys/class/power_supply"),
                               QObject* parent = nullptr);
    std::optional<int> level() override;
    std::optional<BatteryChargeState> state() override;
    // The periodic state check's handler.
    void checkState();

private:
    QString batteryFolder() const;

    QString root_;
    QTimer stateTimer_;
    std::optional<BatteryChargeState> lastState_;
};

}  // namespace korvex
