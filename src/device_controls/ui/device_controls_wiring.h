#pragma once

#include <functional>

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

}  // namespace korvex
