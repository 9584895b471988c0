// The connection logic over the real scan service, saved devices and picker: a target found on
// loopback is connected to and remembered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "database/database_helper.h"
#include "device/ui/discovery_wiring.h"
#include "discovery/discovery/discovery_log.h"
#include "discovery/discovery/network_environment.h"
#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "discovery/ui/device_picker_dialog.h"
#include "home_test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/discovery_responder.h"

namespace korvex {
namespace {

using test::waitUntil;

class DiscoveryWiring : public ::testing::Test, public test::HomeConnectionFixture {
protected:
    DiscoveryWiring()
        : database_(QString::fromStdString(folder.path())), repository_(database_) {
        discovery::setDebugCapture([](const std::string&) {});
        EXPECT_TRUE(emu.discovery().listen(0));
        // A range target in its identity too: the probe's answer and the discovery reply agree,
        // whichever arrives first (a direct identity arriving last turned the find into a
        // direct target, and the range auto-connect found nothing).
        EXPECT_TRUE(emulator::ControlRunner(emu).execute("network range 192.168.1.105").ok);
        RestrictedNetworkEnvironment::Config config;
        config.subnets = {"127.0.0"};
        config.datagramHosts = {"127.0.0.1"};
        config.localAddresses = std::vector<std::string>{"127.0.0.1"};
        ScanSettings scan;
        scan.discoveryPort = emu.discovery().port();
        scan.probePort = emu.port();
        scan.timings.gracePeriodMs = 150;
        scan.timings.broadcastIntervalMs = 100;
        scan.timings.probeReplyTimeoutMs = 300;
        // Only the target answers, and at once; the slack is for a loaded machine, where a
        // reply later than the hold filed the target as a basic entry of no mode.
        scan.timings.rangeProbeHoldMs = 2'000;
        scan_ = std::make_unique<NetworkScanService>(
            std::make_unique<RestrictedNetworkEnvironment>(config), &repository_, scan);
        scanner_ = std::make_unique<DiscoveryTargetScanner>(*scan_);
        store_ = std::make_unique<RepositorySavedDeviceStore>(repository_);
        window_.resize(1280, 800);
        window_.show();
    }
    ~DiscoveryWiring() override {
        // The connection logic and its link use the scan service, the scanner and the store
        // below: they go first.
        hc.reset();
        discovery::setDebugCapture({});
    }

    void makeWired() {
        HomeConnectionHooks hooks = screen.hooks();
        installDiscoveryDialogs(hooks, &window_, *scanner_, *scan_, repository_,
                                [this] { return hc ? &hc->link() : nullptr; });
        LinkServices services;
        services.detection = &detection;
        services.discovery = scan_.get();
        options.services = services;
        {
            SettingsService s = settings();
            s.setConnectionMode(NetworkMode::range);
        }
        hc = std::make_unique<HomeConnection>(settings(), *scanner_, *store_, std::move(hooks),
                                              options);
    }

    DatabaseHelper database_;
    SavedDeviceRepository repository_;
    std::unique_ptr<NetworkScanService> scan_;
    std::unique_ptr<DiscoveryTargetScanner> scanner_;
    std::unique_ptr<RepositorySavedDeviceStore> store_;
    QWidget window_;
};

TEST_F(DiscoveryWiring, RangeAutoConnectFindsConnectsAndRemembersTheTarget) {
    makeWired();
    hc->start();
    EXPECT_TRUE(screen.has("Scanning for RANGE targets..."));
    ASSERT_TRUE(waitUntil([&] { return hc->isConnected(); }, 8000)) << [&] {
        std::string all;
        for (const auto& line : screen.messages) all += line + "\n";
        for (const auto& line : screen.linkLines) all += "link: " + line + "\n";
        return all;
    }();
    EXPECT_TRUE(screen.has("Found KORVEX — connecting..."));
    EXPECT_EQ(hc->host(), "127.0.0.1");
    EXPECT_EQ(hc->port(), port());
    EXPECT_EQ(scan_->connectedIp(), "127.0.0.1");
    EXPECT_FALSE(scan_->handshakeIp().has_value());

    ASSERT_TRUE(waitUntil([&] { return repository_.getDeviceByIp("127.0.0.1").has_value() &&
                                       repository_.getDeviceByIp("127.0.0.1")->connectionCount == 1; }));
    const SavedDevice saved = *repository_.getDeviceByIp("127.0.0.1");
    EXPECT_EQ(saved.name, "KORVEX");
    EXPECT_EQ(saved.port, port());
    EXPECT_TRUE(saved.lastConnected.has_value());
}

TEST_F(DiscoveryWiring, ThePickerChoosesAmongSeveralTargets) {
    makeWired();
    // Two range targets the scan has heard of, neither a saved default.
    scan_->handleDatagram(QByteArray("Mike,127.0.0.1,,") + QByteArray::number(port()) +
                              ",1.0.9,0,1,0",
                          QHostAddress(QStringLiteral("127.0.0.1")));
    scan_->handleDatagram(QByteArray("Alpha,127.0.0.4,,") + QByteArray::number(port()) +
                              ",1.0.9,0,1,0",
                          QHostAddress(QStringLiteral("127.0.0.4")));
    ASSERT_EQ(scanner_->devices().size(), 2u);
    hc->loadConnectionSettings();
    hc->startAutoConnect();
    EXPECT_TRUE(screen.has("2 targets found — select one"));
    DevicePickerDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = window_.findChild<DevicePickerDialog*>()); }));
    ASSERT_EQ(picker->rowCount(), 2);
    picker->choose(1);  // sorted by name: Alpha, Mike
    ASSERT_TRUE(waitUntil([&] { return hc->isConnected(); }));
    EXPECT_EQ(hc->host(), "127.0.0.1");
}

}  // namespace
}  // namespace korvex
