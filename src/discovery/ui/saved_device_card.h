#pragma once

#include <QFrame>
#include <QTimer>
#include <functional>

#include "discovery/saved_devices/saved_device.h"
#include "ui/click_gesture.h"

class QLabel;
class QToolButton;

namespace korvex {

// One saved target as a row of the connection drop-down: a status dot, the mode symbol, the name
// (the lane name when it has none) over the model and the last connection, a favourite star and,
// for the connected target, a check mark. A press taps it (not on the connected target, which is
// already in use); a long press opens its options.
class SavedDeviceCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int kLongPressMs = 500;

    enum class Dot { connected, online, offline };

    SavedDeviceCard(SavedDevice device, bool isConnected, bool isOnline, bool compact = true,
                    AddressPlan plan = {}, QWidget* parent = nullptr);

    std::function<void()> onTap;
    std::function<void()> onFavoriteToggle;
    std::function<void()> onLongPress;

    // The texts and marks the card shows.
    static std::string laneName(const SavedDevice& device, const AddressPlan& plan = {});
    static std::string title(const SavedDevice& device, const AddressPlan& plan = {});
    // "Pro • 5m ago", or only the last connection when the model is unknown.
    static std::string subtitle(const SavedDevice& device, const DateTime& now);
    static Dot dot(bool isConnected, bool isOnline);

    const SavedDevice& device() const { return device_; }
    bool isConnected() const { return isConnected_; }
    bool isCompact() const { return compact_; }

    // Input, also for tests.
    void tap();
    void longPress();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SavedDevice device_;
    bool isConnected_;
    bool isOnline_;
    bool compact_;
    QTimer longPressTimer_;
    bool longPressFired_ = false;
    ClickGesture click_;
};

}  // namespace korvex
