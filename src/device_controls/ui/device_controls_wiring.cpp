/*
 * Fills callback structs so the home screen can reach the device controls without knowing their
 * classes. One function answers requests for the wrong-device dialog and the connection drop-down;
 * the other builds a SystemControls around a connection, the settings and a log sink. The
 * callbacks run long after these functions return, so widgets and the connection made reachable
 * through QPointer are tested again on each call.
 */
#include "device_controls/ui/device_controls_wiring.h"

#include <QPointer>
#include <QWidget>

#include "device/home/home_connection.h"
#include "device_controls/ui/connection_dropdown_menu.h"
#include "device_controls/ui/wrong_device_dialog.h"

namespace korvex {

void installDeviceControls(HomeConnectionHooks& hooks, QWidget* host,
                           std::function<HomeConnection*()> connection,
                           SavedDeviceRepository& repository, NetworkScanService& scan,
                           std::function<QWidget*()> dropdownAnchor) {
    // A weak pointer, since the hooks can be called after host is destroyed; it then reads as
    // null.
    QPointer<QWidget> over(host);
    hooks.showWrongDeviceDialog = [over](const DeviceInfo& info, EventType event,
                                         HomeConnectionHooks::Reply<WrongDeviceAction> done) {
        // With no host to show the dialog on, the caller still gets its reply: an empty one,
        // meaning no action was chosen.
        if (!over) {
            done(std::nullopt);
            return;
        }
        device_controls::WrongDeviceDialog::showFor(over, info, event, std::move(done));
    };
    hooks.showConnectionDropdown = [over, connection, &repository, &scan, dropdownAnchor](
                                       const std::optional<DeviceInfo>& info,
                                       const DropdownActions& actions) {
        // Asked for at each opening rather than at installation, so the menu describes the
        // connection that exists now. An empty function counts as no connection.
        HomeConnection* home = connection ? connection() : nullptr;
        if (!over || !home)
            return;
        device_controls::ConnectionDropdownMenu::Opening opening;
        opening.currentAddress = home->host();
        opening.currentPort = home->port();
        opening.deviceInfo = info;
        opening.isConnected = home->isConnected();
        opening.plan = home->addressPlan();
        device_controls::ConnectionDropdownMenu::showFor(
            over, dropdownAnchor ? dropdownAnchor() : nullptr, std::move(opening), actions,
            repository, scan);
    };
}

device_controls::SystemControls* makeSystemControls(
    QWidget* host, HomeConnection& connection, SettingsService settings,
    std::function<void(const std::string&)> log,
    std::function<std::optional<int>()> playerLedBrightness) {
    using device_controls::SystemControls;
    // Resolved once, here: host must already sit in its final window, or closeApplication closes
    // whatever was its top-level widget at this moment.
    QPointer<QWidget> window(host->window());
    QPointer<HomeConnection> home(&connection);
    SystemControls::Hooks hooks;
    hooks.log = log;
    hooks.send = [home, log](const Json& map) {
        // The null test comes first, so a destroyed connection reports a failed send and its link
        // is not touched.
        return home && SystemControls::sendThroughLink(home->link(), log)(map);
    };
    hooks.isConnected = [home] { return home && home->link().isConnected(); };
    hooks.playerLedBrightness = std::move(playerLedBrightness);
    // Read from the settings at each call, so a value stored after this setup is still seen.
    hooks.storedLedBrightness = [settings]() -> std::optional<int> {
        return settings.getLedBrightness();
    };
    hooks.factoryResetGuard = [settings] { return settings.getFactoryResetGuard(); };
    // The normal close: the window's close handling saves a running session first.
    hooks.closeApplication = [window] {
        if (window)
            window->close();
    };
    return new SystemControls(std::move(hooks), host);
}

}  // namespace korvex
