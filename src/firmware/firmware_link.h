#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

#include "device/device_info.h"

namespace korvex {

class ConnectionHandler;

// What the firmware update and its panel need of the device link: writing a command, whether a
// link is up, and the identity the target reported. The target's update replies do not come
// through here: the link hands them to the process-wide OtaService, which it is given as its
// OtaResponseHandler (LinkServices::ota).
class FirmwareLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Writes one command (compact JSON text, no terminator). Without a link the command is lost
    // and the link reports that on its own console; the update then runs into its time-out.
    virtual void sendCommand(const std::string& text) = 0;
    virtual bool isConnected() const = 0;
    // The target's identity; none before its first identity reply and after a disconnect.
    virtual std::optional<DeviceInfo> deviceInfo() const = 0;

signals:
    void deviceInfoChanged();
};

// The firmware link over the program's ConnectionHandler. The handler must outlive this object
// or be destroyed with it; a destroyed handler reads as no link.
class ConnectionFirmwareLink : public FirmwareLink {
    Q_OBJECT
public:
    explicit ConnectionFirmwareLink(ConnectionHandler& handler, QObject* parent = nullptr);

    void sendCommand(const std::string& text) override;
    bool isConnected() const override;
    std::optional<DeviceInfo> deviceInfo() const override;

private:
    QPointer<ConnectionHandler> handler_;
};

}  // namespace korvex
