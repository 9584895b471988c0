#include "app/home_link_wiring.h"

#include "core/logging/app_logger.h"
#include "firmware/firmware_link.h"

namespace korvex {

HomeConnection::Options programLinkOptions(const SettingsService& settings,
                                           DiscoveryAddressBook& discovery,
                                           OtaResponseHandler& ota) {
    HomeConnection::Options options = HomeConnection::Options::fromSettings(settings);
    LinkServices& s = options.services;
    s.discovery = &discovery;
    s.ota = &ota;
    // Left empty on purpose: an empty detection service is the process-wide one, which is the
    // program's.
    s.detection = nullptr;
    s.logError = [](const std::string& tag, const std::string& message) {
        AppLogger::log(message, tag, LogLevel::error);
    };
    return options;
}

std::unique_ptr<FirmwareLink> makeProgramFirmwareLink(ConnectionHandler& link) {
    return std::make_unique<ConnectionFirmwareLink>(link);
}

}  // namespace korvex
