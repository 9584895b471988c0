/*
 * Adapts the scan service and the saved-device repository to the interfaces the connection logic
 * uses, and fills the hooks that open discovery's dialogs. Records are converted both ways:
 * toFoundTarget() turns a scan record into a FoundTarget, and discovered() finds or rebuilds the
 * scan record when a dialog needs one. The adapters and hooks hold references to the services and
 * own none of them, while the address plan is copied.
 */
#include "device/ui/discovery_wiring.h"

#include <QPointer>
#include <QWidget>

#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "discovery/ui/device_picker_dialog.h"
#include "discovery/ui/network_scan_dialog.h"

namespace korvex {

FoundTarget toFoundTarget(const DiscoveredDevice& device, const AddressPlan& plan) {
    FoundTarget t;
    t.address = device.address;
    t.port = device.port;
    // An empty name becomes no name at all; discovered() turns that back into an empty string.
    if (!device.name.empty()) t.name = device.name;
    t.laneName = device.laneName(plan);
    t.networkMode = device.networkMode;
    t.reachable = device.isReachable;
    return t;
}

// Copies the plan out of the settings now, so a later change there does not reach this scanner.
DiscoveryTargetScanner::DiscoveryTargetScanner(NetworkScanService& scan)
    : DiscoveryTargetScanner(scan, scan.settings().addressPlan) {}

DiscoveryTargetScanner::DiscoveryTargetScanner(NetworkScanService& scan, AddressPlan plan)
    : scan_(scan), plan_(std::move(plan)) {}

std::vector<FoundTarget> DiscoveryTargetScanner::devices() const {
    std::vector<FoundTarget> out;
    for (const DiscoveredDevice& d : scan_.devices()) out.push_back(toFoundTarget(d, plan_));
    return out;
}

void DiscoveryTargetScanner::startScan(std::function<void()> done) {
    // The scan's result list is dropped; the caller reads devices() once done runs. An empty done
    // is allowed.
    scan_.startScan([done = std::move(done)](const std::vector<DiscoveredDevice>&) {
        if (done) done();
    });
}

bool DiscoveryTargetScanner::isIpReachableOnCurrentNetwork(const std::string& address) {
    return scan_.isIpReachableOnCurrentNetwork(address);
}

void DiscoveryTargetScanner::beginHandshake(const std::string& address) {
    scan_.beginHandshake(address);
}

void DiscoveryTargetScanner::endHandshake() { scan_.endHandshake(); }

DiscoveredDevice DiscoveryTargetScanner::discovered(const FoundTarget& target) const {
    // Address and port must both match, so two targets at one address on different ports stay
    // apart.
    for (const DiscoveredDevice& d : scan_.devices())
        if (d.address == target.address && d.port == target.port) return d;
    // The scan no longer lists the target: fields not set below keep their defaults.
    DiscoveredDevice d;
    d.address = target.address;
    d.port = target.port;
    d.name = target.name.value_or(std::string());
    d.networkMode = target.networkMode;
    d.isReachable = target.reachable;
    return d;
}

RepositorySavedDeviceStore::RepositorySavedDeviceStore(SavedDeviceRepository& repository)
    : repository_(repository) {}

std::vector<SavedTarget> RepositorySavedDeviceStore::getDefaultDevices() {
    std::vector<SavedTarget> out;
    for (const SavedDevice& d : repository_.getDefaultDevices())
        out.push_back(SavedTarget{d.name, d.ipAddress, d.port});
    return out;
}

void RepositorySavedDeviceStore::saveFromConnection(const DeviceInfo& info,
                                                    const std::string& address, int port) {
    repository_.saveFromConnection(info, address, port);
}

void installDiscoveryDialogs(HomeConnectionHooks& hooks, QWidget* host,
                             DiscoveryTargetScanner& scanner, NetworkScanService& scan,
                             SavedDeviceRepository& repository,
                             std::function<ConnectionHandler*()> link, const AddressPlan& plan) {
    // Turns null by itself if the host is destroyed, so the hooks never hold a dangling widget
    // pointer.
    QPointer<QWidget> over(host);
    // Wraps a FoundTarget reply as the DiscoveredDevice reply the dialogs expect. Closing without
    // a choice is passed on as nullopt, so the caller hears of that too. The plan is captured by
    // copy because the hooks run after this function has returned.
    const auto answer = [plan](HomeConnectionHooks::Reply<FoundTarget> done) {
        return [plan, done = std::move(done)](const std::optional<DiscoveredDevice>& chosen) {
            if (!done) return;
            done(chosen ? std::optional<FoundTarget>(toFoundTarget(*chosen, plan)) : std::nullopt);
        };
    };
    hooks.showDevicePicker = [over, &scanner, answer, plan](
                                 const std::vector<FoundTarget>& targets,
                                 HomeConnectionHooks::Reply<FoundTarget> done) {
        std::vector<DiscoveredDevice> devices;
        // Looked up when the picker opens, so it shows the scan's current record where there is
        // one.
        for (const FoundTarget& t : targets) devices.push_back(scanner.discovered(t));
        DevicePickerDialog::open(over, std::move(devices), answer(std::move(done)), plan);
    };
    hooks.showScanDialog = [over, &scan, &repository, answer,
                            plan](HomeConnectionHooks::Reply<FoundTarget> done) {
        NetworkScanDialogModel::Options options;
        options.addressPlan = plan;
        NetworkScanDialog::open(over, scan, repository, options, nullptr, answer(std::move(done)));
    };
    hooks.showAutoScan = [over, &scan, &repository, answer, plan,
                          link](HomeConnectionHooks::Reply<FoundTarget> done) {
        NetworkScanDialogModel::Options options;
        options.autoScan = true;
        options.addressPlan = plan;
        // link is called at each opening and not at installation, so the dialog gets the handler
        // of that moment; an empty link gives null.
        NetworkScanDialog::open(over, scan, repository, options, link ? link() : nullptr,
                                answer(std::move(done)));
    };
}

}  // namespace korvex
