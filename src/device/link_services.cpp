/*
 * Copies the address plan and peer-check key out of the settings service, leaving timings at their
 * defaults.
 */
#include "device/link_services.h"

#include "core/settings/settings_service.h"

namespace korvex {

LinkSettings LinkSettings::fromSettings(const SettingsService& settings) {
    LinkSettings out;
    out.addressPlan = settings.getAddressPlan();
    out.peerCheckKey = settings.getPeerCheckKey();
    return out;
}

}  // namespace korvex
