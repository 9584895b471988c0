/*
 * Holds the last parsed identity and the last model check, and announces changes by signal. Each
 * method stores its result before it emits, so a slot that reads the getters sees the new value.
 * The address plan affects just the network label in the debug line here, not the stored identity.
 */
#include "device/device_detection_service.h"

#include "device/debug_log.h"

namespace korvex {

DeviceDetectionService& DeviceDetectionService::instance() {
    static DeviceDetectionService service;
    return service;
}

DeviceInfo DeviceDetectionService::parseEchoResponse(const Json& reply,
                                                     const std::string& connectionIp) {
    DeviceInfo info = DeviceInfo::fromEchoResponse(reply, connectionIp);
    deviceInfo_ = info;
    device::debugLog(
        "[DeviceDetection] Parsed ECHO: model=" + std::string(displayName(info.targetModel())) +
        ", network=" + std::string(label(info.networkMode(plan_))) +
        ", version=" + info.formattedVersion() + ", connectionIp=" + connectionIp);
    emit deviceInfoChanged();
    return info;
}

DeviceValidationResult DeviceDetectionService::validateModelForEvent(TargetModel model,
                                                                     EventType event) {
    // The qualified name picks the free function; unqualified, the member of the same name would
    // be found and call itself.
    DeviceValidationResult result = korvex::validateModelForEvent(model, event);
    lastValidation_ = result;
    emit lastValidationChanged();
    device::debugLog(
        "[DeviceDetection] Validation: " + std::string(displayName(model)) + " + " +
        std::string(enumName(event)) + " = " +
        (result.isCompatible ? "COMPATIBLE" : "INCOMPATIBLE"));
    return result;
}

void DeviceDetectionService::clearDeviceInfo() {
    deviceInfo_.reset();
    // Both values are emptied before either signal, so no slot sees one without the other.
    lastValidation_.reset();
    device::debugLog("[DeviceDetection] Cleared device info");
    emit deviceInfoChanged();
    emit lastValidationChanged();
}

}  // namespace korvex
