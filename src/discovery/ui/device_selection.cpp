/*
 * Decides when the choosing dialogs open and what follows from their answers. WidgetDeviceDialogs
 * forwards each request to a real dialog over the host widget; DeviceSelection works only through
 * the DeviceDialogs and DeviceSelectionHost interfaces. A chosen device passes through
 * takeTarget(), or back to the caller's callback in the case of the picker. Answers may arrive
 * after the DeviceSelection is gone, so its callbacks hold a QPointer and test it before touching
 * any member. Two flags, one for the picker and one for the auto-scan popup, are set before a
 * dialog opens and cleared when it answers or fails to open.
 */
#include "discovery/ui/device_selection.h"

#include <QPointer>
#include <exception>

#include "core/settings/target_network.h"
#include "discovery/discovery/discovery_log.h"
#include "discovery/ui/device_picker_dialog.h"
#include "discovery/ui/network_scan_dialog.h"

namespace korvex {

// ---- WidgetDeviceDialogs --------------------------------------------------------------------

WidgetDeviceDialogs::WidgetDeviceDialogs(QWidget* host, ConnectionHandler* link, AddressPlan plan)
    : host_(host), link_(link), plan_(std::move(plan)) {}

void WidgetDeviceDialogs::showDevicePicker(const std::vector<DiscoveredDevice>& devices, Done done) {
    DevicePickerDialog::open(host_, devices, std::move(done), plan_);
}

void WidgetDeviceDialogs::showScanDialog(Done done) { NetworkScanDialog::show(host_, std::move(done)); }

void WidgetDeviceDialogs::showAutoScanDialog(Done done) {
    NetworkScanDialog::showAutoScan(host_, link_, std::move(done));
}

// ---- DeviceSelection ------------------------------------------------------------------------

DeviceSelection::DeviceSelection(DeviceSelectionHost& host, DeviceDialogs& dialogs,
                                 AddressPlan plan, QObject* parent)
    : QObject(parent), host_(host), dialogs_(dialogs), plan_(std::move(plan)) {}

// The target has to be set first: connectToTarget() takes no arguments and relies on the host and
// port stored by the call before it.
void DeviceSelection::takeTarget(const DiscoveredDevice& device) {
    host_.setActiveTarget(device.address, device.port);
    host_.connectToTarget();
}

// The plain fields are a snapshot of the host's state at this moment, but the functions ask the
// host again when they run. The choice of which functions are filled in also belongs to the
// snapshot, so a menu kept open across a connection change still offers the old set.
ConnectionQuickMenuActions DeviceSelection::quickMenuActions(const std::optional<DeviceInfo>& info) {
    ConnectionQuickMenuActions actions;
    actions.host = host_.currentHost();
    actions.deviceInfo = info;
    actions.isConnected = host_.isConnected();
    actions.networkMode = host_.networkMode();
    QPointer<DeviceSelection> self(this);

    if (!actions.isConnected) {
        actions.connect = [self] {
            if (!self) return;
            self->host_.setActiveTarget(self->plan_.targetAccessPointAddress, kDefaultTargetPort);
            self->host_.connectToTarget();
        };
    }
    actions.disconnect = [self] {
        if (!self) return;
        // Recovery and polling are stopped before the link is taken down, and the disconnected
        // state is marked last, once disconnectLink() has returned with the link finished.
        self->host_.cancelPhasedRecovery();
        self->host_.stopBackgroundPoll();
        self->host_.disconnectLink();
        self->host_.markDisconnected();
    };
    actions.changeMode = [self](NetworkMode mode) {
        if (self) self->host_.updateConnectionMode(mode);
    };
    actions.openSavedDevices = [self, info] {
        if (self) self->host_.showConnectionDropdown(info);
    };
    actions.scan = [self] {
        if (!self) return;
        self->dialogs_.showScanDialog([self](const std::optional<DiscoveredDevice>& device) {
            // The answer can come long after the menu closed, so a device chosen when the home
            // screen is no longer shown is dropped instead of starting a connection.
            if (self && device && self->host_.isScreenShown()) self->takeTarget(*device);
        });
    };
    if (actions.isConnected) {
        actions.wifiSetup = [self] {
            if (self) self->host_.showWifiSetupDialog();
        };
    }
    return actions;
}

void DeviceSelection::showConnectionQuickMenu(const std::optional<DeviceInfo>& info) {
    dialogs_.showConnectionQuickMenu(quickMenuActions(info));
}

void DeviceSelection::showDiscoveredDevicePicker(const std::vector<DiscoveredDevice>& devices,
                                                 DeviceDialogs::Done done) {
    if (isDevicePickerOpen_) {
        if (done) done(std::nullopt);
        return;
    }
    // Set before the dialog is asked for, because an implementation may answer from inside the
    // call. Set afterwards, the flag would stay true and block later pickers.
    isDevicePickerOpen_ = true;
    QPointer<DeviceSelection> self(this);
    try {
        dialogs_.showDevicePicker(devices, [self, done](const std::optional<DiscoveredDevice>& d) {
            // Cleared before the caller is told, so that its callback may open another picker at
            // once.
            if (self) self->isDevicePickerOpen_ = false;
            if (done) done(d);
        });
    } catch (const std::exception& e) {
        isDevicePickerOpen_ = false;
        discovery::debugLine(std::string("[HomeScreen] Device picker failed: ") + e.what());
        if (done) done(std::nullopt);
    }
}

void DeviceSelection::showAutoScanPopup() {
    if (!host_.isScreenShown() || isAutoScanOpen_) return;
    isAutoScanOpen_ = true;
    QPointer<DeviceSelection> self(this);
    // The flag is cleared even if the screen has gone, so that the popup can open again later.
    // After that a device leads to a connect, no device while disconnected restarts the background
    // poll, and no device while already connected needs nothing more.
    auto closed = [self](const std::optional<DiscoveredDevice>& device) {
        if (!self) return;
        self->isAutoScanOpen_ = false;
        if (!self->host_.isScreenShown()) return;
        if (device)
            self->takeTarget(*device);
        else if (!self->host_.isConnected())
            self->host_.startBackgroundPoll();
    };
    try {
        dialogs_.showAutoScanDialog(closed);
    } catch (const std::exception& e) {
        isAutoScanOpen_ = false;
        discovery::debugLine(std::string("[HomeScreen] Auto-scan dialog failed: ") + e.what());
    }
}

}  // namespace korvex
