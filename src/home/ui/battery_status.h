#pragma once

#include <QWidget>

#include "home/battery_monitor.h"

namespace korvex {

// The host battery chip of the app bar. Its alerts are signals; the app bar decides what
// they do.
class BatteryStatus : public QWidget {
    Q_OBJECT
public:
    // The monitor starts reading at once.
    explicit BatteryStatus(HostBattery& battery, QWidget* parent = nullptr);
    BatteryMonitor& monitor() { return monitor_; }
    QString text() const;
    QSize sizeHint() const override;

signals:
    void onLow20();
    void onCritical10();
    void onCritical5();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BatteryMonitor monitor_;
};

}  // namespace korvex
