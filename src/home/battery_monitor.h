#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/theme/home_screen_theme_colors.h"
#include "platform/host_battery.h"

namespace korvex {

enum class BatteryIcon { charging, full, bars6, bars5, bars4, bars3, bars2, bars1, bars0 };

// The battery indicator's state: the level polled every 30 s, the charging state as reported,
// and the three one-time low-charge alerts. A platform that cannot be read at start leaves the
// indicator at its start values (100 %, state unknown) and starts nothing further.
class BatteryMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 30000;
    explicit BatteryMonitor(HostBattery& battery, QObject* parent = nullptr);

    int level() const { return level_; }
    BatteryChargeState state() const { return state_; }
    bool isPolling() const { return pollTimer_.isActive(); }

    // Reads level and state, follows state changes and starts the poll.
    void initBattery();
    // The poll's handler: reads the level and runs the alert check with it.
    void pollTick();
    // Runs at most one alert. An alert that fires counts the milder ones as given, so a first
    // reading of 4 % does not announce 10 % and 20 % on the next polls; above 25 % all clear.
    void checkBatteryAlerts(int level);

    static BatteryIcon iconFor(int level, BatteryChargeState state);
    static Argb colorFor(int level, BatteryChargeState state);
    static QString tooltipFor(int level, BatteryChargeState state);

signals:
    void changed();
    void low20();
    void critical10();
    void critical5();

private:
    HostBattery& battery_;
    QTimer pollTimer_;
    int level_ = 100;
    BatteryChargeState state_ = BatteryChargeState::unknown;
    bool alerted20_ = false;
    bool alerted10_ = false;
    bool alerted5_ = false;
};

}  // namespace korvex
