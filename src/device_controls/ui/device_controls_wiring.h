#pragma once

#include <functional>
#include <optional>

#include "core/settings/settings_service.h"
#include "device_controls/system_controls.h"

#include "device/home/home_connection_hooks.h"

class QWidget;

namespace korvex {

class HomeConnection;
class NetworkScanService;
class SavedDeviceRepository;

// Fills the hooks that the device controls answer: the incompatible-target dialog and the
// connection drop-down. The home screen calls it with itself as host; `dropdownAnchor` names
// the control under which the drop-down opens (none: the window's top right corner). The
// connection, the services and host must outlive the hooks' use.
void installDeviceControls(HomeConnectionHooks& hooks, QWidget* host,
                           std::function<HomeConnection*()> connection,
                           SavedDeviceRepository& repository, NetworkScanService& scan,
                           std::function<QWidget*()> dropdownAnchor = {});

// The System Controls' routine for the home screen: it sends through the connection's link
// (logging "Sent test command: " after a written send), logs through `log`, restores the
// player's LED brightness, and ends the program by closing host's window the normal way. Owned
// by host, so its delayed steps outlive the sheet and end with the home screen.
device_controls::SystemControls* makeSystemControls(
    QWidget* host, HomeConnection& connection, SettingsService settings,
    std::function<void(const std::string&)> log,
    std::function<std::optional<int>()> playerLedBrightness);

}  // namespace korvex
