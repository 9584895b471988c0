#pragma once

#include <QObject>
#include <optional>

#include "device/device_info.h"
#include "device/target_model.h"

namespace korvex {

// Keeps the identity of the connected target and the last model check, for the panels and
// dialogs that show them. One instance serves the program (instance()); tests make their own and
// hand it to the link.
class DeviceDetectionService : public QObject {
    Q_OBJECT
public:
    explicit DeviceDetectionService(QObject* parent = nullptr) : QObject(parent) {}

    static DeviceDetectionService& instance();

    const std::optional<DeviceInfo>& deviceInfo() const { return deviceInfo_; }
    const std::optional<DeviceValidationResult>& lastValidation() const { return lastValidation_; }

    void setAddressPlan(const AddressPlan& plan) { plan_ = plan; }

    // Reads an identity reply for the dialled address and publishes it.
    DeviceInfo parseEchoResponse(const Json& reply, const std::string& connectionIp);
    // Checks a model against an event and publishes the result.
    DeviceValidationResult validateModelForEvent(TargetModel model, EventType event);
    // Forgets both values (the link's cleanup calls this).
    void clearDeviceInfo();

signals:
    void deviceInfoChanged();
    void lastValidationChanged();

private:
    AddressPlan plan_;
    std::optional<DeviceInfo> deviceInfo_;
    std::optional<DeviceValidationResult> lastValidation_;
};

}  // namespace korvex
