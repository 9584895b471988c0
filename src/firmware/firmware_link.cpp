/*
 * Passes the update's commands and queries to a ConnectionHandler held by a pointer that turns
 * null when the handler is destroyed, which is why each call tests it first, and relays the
 * handler's deviceInfoChanged signal as its own.
 */
#include "firmware/firmware_link.h"

#include "device/connection_handler.h"

namespace korvex {

ConnectionFirmwareLink::ConnectionFirmwareLink(ConnectionHandler& handler, QObject* parent)
    : FirmwareLink(parent), handler_(&handler) {
    QObject::connect(&handler, &ConnectionHandler::deviceInfoChanged, this,
                     &FirmwareLink::deviceInfoChanged);
}

void ConnectionFirmwareLink::sendCommand(const std::string& text) {
    if (handler_)
        handler_->sendRawCommand(text);
}

bool ConnectionFirmwareLink::isConnected() const {
    return handler_ && handler_->isConnected();
}

std::optional<DeviceInfo> ConnectionFirmwareLink::deviceInfo() const {
    if (!handler_)
        return std::nullopt;
    return handler_->deviceInfo();
}

}  // namespace korvex
