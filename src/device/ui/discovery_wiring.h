#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/home/connection_ports.h"
#include "device/home/home_connection_hooks.h"
#include "discovery/discovery/discovered_device.h"

class QWidget;

namespace korvex {

class ConnectionHandler;
class NetworkScanService;
class SavedDeviceRepository;

// The connection logic's view of a found target.
FoundTarget toFoundTarget(const DiscoveredDevice& device, const AddressPlan& plan = {});

// Target discovery for the home screen's connection logic.
class DiscoveryTargetScanner : public TargetScanner {
public:
    // The address plan is the scan service's unless given.
    explicit DiscoveryTargetScanner(NetworkScanService& scan);
    DiscoveryTargetScanner(NetworkScanService& scan, AddressPlan plan);

    std::vector<FoundTarget> devices() const override;
    void startScan(std::function<void()> done) override;
    bool isIpReachableOnCurrentNetwork(const std::string& address) override;
    void beginHandshake(const std::string& address) override;
    void endHandshake() override;

    // The scan's record of a found target (by address), else one rebuilt from what is known.
    DiscoveredDevice discovered(const FoundTarget& target) const;
    const AddressPlan& plan() const { return plan_; }

private:
    NetworkScanService& scan_;
    AddressPlan plan_;
};

// The saved devices for the home screen's connection logic.
class RepositorySavedDeviceStore : public SavedDeviceStore {
public:
    explicit RepositorySavedDeviceStore(SavedDeviceRepository& repository);

    std::vector<SavedTarget> getDefaultDevices() override;
    void saveFromConnection(const DeviceInfo& info, const std::string& address, int port) override;

private:
    SavedDeviceRepository& repository_;
};

// Fills the hooks that discovery's dialogs answer: the device picker, the scan dialog and its
// auto-scan form (which closes itself when the link comes back; link() may answer null). They
// open over host; the scanner, the services and host must outlive the hooks' use. Names follow
// the scanner's address plan unless another is given.
void installDiscoveryDialogs(HomeConnectionHooks& hooks, QWidget* host,
                             DiscoveryTargetScanner& scanner, NetworkScanService& scan,
                             SavedDeviceRepository& repository,
                             std::function<ConnectionHandler*()> link, const AddressPlan& plan);
inline void installDiscoveryDialogs(HomeConnectionHooks& hooks, QWidget* host,
                                    DiscoveryTargetScanner& scanner, NetworkScanService& scan,
                                    SavedDeviceRepository& repository,
                                    std::function<ConnectionHandler*()> link) {
    installDiscoveryDialogs(hooks, host, scanner, scan, repository, std::move(link),
                            scanner.plan());
}

}  // namespace korvex
