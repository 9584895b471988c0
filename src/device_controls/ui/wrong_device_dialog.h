#pragma once

#include <QFrame>
#include <QList>
#include <functional>
#include <optional>

#include "device/device_info.h"
#include "device/home/home_connection_hooks.h"

class QPushButton;

namespace korvex {
class ModalOverlay;
}

namespace korvex::device_controls {

// Tells the user that the target cannot run the session's event: what the target is, why, and
// the events it supports. A tap outside does not close it; it answers once, with the button or
// chip chosen (none when it was closed otherwise).
class WrongDeviceDialog : public QFrame {
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<WrongDeviceAction>)>;

    static WrongDeviceDialog* showFor(QWidget* host, const DeviceInfo& info, EventType event,
                                      Done done);
    ~WrongDeviceDialog() override;

    QPushButton* disconnectButton() const { return disconnect_; }
    QPushButton* useButton() const { return use_; }  // null without a suggestion
    const QList<QPushButton*>& chips() const { return chips_; }
    ModalOverlay* overlay() const { return overlay_; }

private:
    WrongDeviceDialog(const DeviceInfo& info, EventType event, Done done);
    void finish(std::optional<WrongDeviceAction> action);

    Done done_;
    ModalOverlay* overlay_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    QPushButton* use_ = nullptr;
    QList<QPushButton*> chips_;
};

}  // namespace korvex::device_controls
