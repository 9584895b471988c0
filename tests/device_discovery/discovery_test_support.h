#pragma once

#include <QHostAddress>
#include <QLoggingCategory>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/database_helper.h"
#include "discovery/discovery/discovery_log.h"
#include "discovery/discovery/network_environment.h"
#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "support/test_support.h"

namespace korvex {

// Reaches into the scan service where a test needs a state the network cannot produce.
struct NetworkScanServiceTestAccess {
    static quint64 generation(const NetworkScanService& s) { return s.generation_; }
    static void releaseSlot(NetworkScanService& s, quint64 generation) {
        s.releaseRangeSlot(generation);
    }
};

namespace test {

// A network of the test's own making: every answer is set by the test, and everything it
// allows is on loopback.
class FakeNetworkEnvironment : public NetworkEnvironment {
public:
    std::vector<std::string> local{"127.0.0.1"};
    std::vector<std::string> datagramHosts;  // unicast loopback hosts only
    std::vector<std::string> subnets;        // sweepable, loopback only
    QHostAddress bind{QHostAddress::LocalHost};
    bool failInterfaces = false;
    mutable std::vector<std::vector<std::string>> wantedDestinations;
    mutable std::vector<std::vector<std::string>> wantedSubnets;

    std::vector<std::string> localIPv4Addresses() const override {
        if (failInterfaces) throw std::runtime_error("no interfaces");
        return local;
    }
    std::vector<std::string> datagramDestinations(
        const std::vector<std::string>& wanted) const override {
        wantedDestinations.push_back(wanted);
        return datagramHosts;
    }
    std::vector<std::string> sweepSubnets(const std::vector<std::string>& wanted) const override {
        wantedSubnets.push_back(wanted);
        std::vector<std::string> out;
        for (const auto& s : wanted)
            if (std::find(subnets.begin(), subnets.end(), s) != subnets.end()) out.push_back(s);
        return out;
    }
    bool mayProbe(const std::string& address) const override {
        return address.rfind("127.", 0) == 0;
    }
    QHostAddress datagramBindAddress() const override { return bind; }
    std::string describe() const override { return "test network"; }
};

// The discovery lines printed while it lives.
class DiscoveryLines {
public:
    DiscoveryLines() {
        QLoggingCategory::setFilterRules(QStringLiteral("korvex.device.debug=false"));
        discovery::setDebugCapture([this](const std::string& line) { lines.push_back(line); });
    }
    ~DiscoveryLines() { discovery::setDebugCapture({}); }
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool anyStartsWith(const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<std::string> lines;
};

// A database of its own in a temp folder and the saved-device store over it.
class SavedDevicesFixture {
public:
    SavedDevicesFixture()
        : helper_(std::make_unique<DatabaseHelper>(QString::fromStdString(folder_.path()))),
          repository_(std::make_unique<SavedDeviceRepository>(*helper_)) {}
    DatabaseHelper& helper() { return *helper_; }
    SavedDeviceRepository& repository() { return *repository_; }
    SQLite::Database& db() { return helper_->database(); }

private:
    TempFolder folder_;
    std::unique_ptr<DatabaseHelper> helper_;
    std::unique_ptr<SavedDeviceRepository> repository_;
};

// Timings short enough for a test, long enough for loopback.
inline ScanSettings quickSettings() {
    ScanSettings s;
    s.timings.scanTimeoutMs = 20'000;  // never reached: tests end scans by grace or stopScan
    s.timings.gracePeriodMs = 150;
    s.timings.broadcastIntervalMs = 100;
    s.timings.probeConnectTimeoutMs = 2'000;
    s.timings.probeReplyTimeoutMs = 300;
    s.timings.rangeConnectTimeoutMs = 500;
    s.timings.rangeProbeHoldMs = 200;
    return s;
}

}  // namespace test
}  // namespace korvex
