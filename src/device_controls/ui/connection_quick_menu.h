#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

#include "device/device_info.h"
#include "device/home/home_connection_hooks.h"
#include "ui/click_gesture.h"
#include "ui/modal_overlay.h"

class QAbstractButton;
class QLabel;
class QPushButton;

namespace korvex::device_controls {

// The app bar's badge: the selected network mode and whether the link is up.
class ConnectionModeBadge : public QFrame {
    Q_OBJECT

public:
    ConnectionModeBadge(NetworkMode mode, bool isConnected, QWidget* parent = nullptr);
    void setState(NetworkMode mode, bool isConnected);
    std::function<void()> onTap;
    QLabel* label() const { return label_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* light_;
    QLabel* icon_;
    QLabel* label_;
    QLabel* chevron_;
    ClickGesture click_;
};

// The small pop-up of the connection chrome: the current connection, the mode chips and the
// actions that fit the mode and the link. Every action closes it before its callback runs.
class ConnectionQuickMenu : public QFrame {
    Q_OBJECT

public:
    ConnectionQuickMenu(const std::string& currentIp, std::optional<DeviceInfo> info,
                        bool isConnected, NetworkMode currentMode, QuickMenuActions actions,
                        AddressPlan plan = {}, QWidget* parent = nullptr);

    // Opens above `anchor` (below it when there is no room); nothing when the anchor is not
    // shown.
    static ConnectionQuickMenu* showFor(QWidget* anchor, const std::string& currentIp,
                                        std::optional<DeviceInfo> info, bool isConnected,
                                        NetworkMode currentMode, QuickMenuActions actions,
                                        AddressPlan plan = {});

    QAbstractButton* actionButton(const QString& label) const;
    QPushButton* modeChip(NetworkMode mode) const;
    QWidget* currentConnection() const { return current_; }
    void closeMenu();

private:
    void run(std::function<void()> action);

    QuickMenuActions actions_;
    QWidget* current_ = nullptr;
    QPointer<ModalOverlay> overlay_;
};

}  // namespace korvex::device_controls
