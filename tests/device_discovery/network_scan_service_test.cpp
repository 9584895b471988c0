/*
 * Tests the network scan service against real sockets on loopback, with an emulated target
 * answering both the discovery datagrams and the TCP identity probes. A test calls make() with the
 * hosts to ask by datagram and the subnets to sweep, which decides by which route a target can be
 * found, then starts a scan and runs the event loop until the result or a counter shows what
 * happened. Log lines are checked where the outcome alone would not tell the reason. Several tests
 * stretch one of the time limits to a minute so that just the event under test can end a probe or
 * a scan.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "core/clock.h"
#include "discovery_test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/discovery_responder.h"
#include "target_emulator/target_emulator.h"

namespace korvex {
namespace {

using emulator::DiscoveryResponder;
using emulator::TargetEmulator;
using test::waitUntil;

// A scan service on a network of the test's own making: the emulator on loopback answers both
// the datagram (unicast to 127.0.0.x) and the TCP probes.
class ScanServiceTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose, so the tests do not collide with other programs. make() later
    // copies both chosen ports into the settings.
    ScanServiceTest() {
        EXPECT_TRUE(target_.listen(0));
        EXPECT_TRUE(target_.discovery().listen(0));
    }

    // Builds a service whose ports are always those of the emulator, whatever the given settings
    // say. Each call destroys the service made before, so a reference from an earlier call must
    // not be used any more.
    NetworkScanService& make(std::vector<std::string> datagramHosts,
                             std::vector<std::string> subnets,
                             ScanSettings settings = test::quickSettings(),
                             SavedDeviceRepository* repository = nullptr) {
        auto env = std::make_unique<test::FakeNetworkEnvironment>();
        env->datagramHosts = std::move(datagramHosts);
        env->subnets = std::move(subnets);
        // Kept so that a test can still change the environment after it has moved into the
        // service, which owns it.
        env_ = env.get();
        settings.discoveryPort = target_.discovery().port();
        settings.probePort = target_.port();
        service_ = std::make_unique<NetworkScanService>(std::move(env), repository, settings);
        return *service_;
    }

    // Runs one scan to its end; answers the list the scan's caller got.
    std::vector<DiscoveredDevice> scan(NetworkScanService& s, int timeoutMs = 8000) {
        // The optional tells a scan that ended with an empty list from one that has not ended. If
        // the wait runs out, the failure is recorded and the caller gets an empty list.
        std::optional<std::vector<DiscoveredDevice>> result;
        s.startScan([&](const std::vector<DiscoveredDevice>& list) { result = list; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, timeoutMs));
        return result.value_or(std::vector<DiscoveredDevice>{});
    }

    // The pointer leads into the caller's list, so the list has to be kept in a variable while the
    // pointer is in use.
    const DiscoveredDevice* find(const std::vector<DiscoveredDevice>& list,
                                 const std::string& address) {
        for (const auto& d : list)
            if (d.address == address)
                return &d;
        return nullptr;
    }

    test::DiscoveryLines lines_;
    // Declared before the service, so the service and its open probes are destroyed while the
    // target still exists.
    TargetEmulator target_;
    test::FakeNetworkEnvironment* env_ = nullptr;
    std::unique_ptr<NetworkScanService> service_;
};

TEST_F(ScanServiceTest, OneReplyEndsTheScanAfterTheGracePeriod) {
    auto& s = make({"127.0.0.1"}, {});
    std::vector<ScanStatus> statuses;
    // Connected before the scan starts, so that the change to scanning is recorded too.
    QObject::connect(&s, &NetworkScanService::statusChanged,
                     [&](ScanStatus status) { statuses.push_back(status); });
    const auto list = scan(s);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].address, "127.0.0.1");
    EXPECT_EQ(list[0].name, "KORVEX");
    EXPECT_EQ(list[0].networkMode, NetworkMode::range);  // Wi-Fi up in the emulator's reply
    // The version 1.0.9 becomes 109, one decimal digit for each part: 1 * 100 + 0 * 10 + 9.
    EXPECT_EQ(list[0].versionNumber, 109);
    EXPECT_EQ(list[0].port, target_.port());
    EXPECT_EQ(s.status(), ScanStatus::completed);
    EXPECT_EQ(statuses, (std::vector<ScanStatus>{ScanStatus::scanning, ScanStatus::completed}));
    EXPECT_TRUE(
        lines_.has("[NetworkScan] Grace period expired \u2014 1 device(s) found, completing "
                   "scan early"));
    EXPECT_TRUE(lines_.has("[NetworkScan] Sent KX_DISCOVER_V2 broadcast to 1 addresses"));
    EXPECT_GE(target_.discovery().requestsReceived(), 1);
    EXPECT_FALSE(s.isTimerActive(NetworkScanService::Timer::broadcast));
    EXPECT_EQ(s.knownDeviceIps(), std::vector<std::string>{"127.0.0.1"});

    // The broadcast set the service would have liked; the environment reduced it to loopback.
    ASSERT_FALSE(env_->wantedDestinations.empty());
    // The fake environment notes the list the service asked for before cutting it down. The
    // general broadcast comes first, and the broadcast address of the host's own subnet is among
    // the rest.
    const auto& wanted = env_->wantedDestinations.front();
    EXPECT_EQ(wanted.front(), "255.255.255.255");
    EXPECT_NE(std::find(wanted.begin(), wanted.end(), "127.0.0.255"), wanted.end());
}

TEST_F(ScanServiceTest, SeveralRepliesAndMalformedOnesAmongThem) {
    // The service sends to one discovery port, so every further target has to listen on that same
    // number, each on its own loopback address.
    const quint16 port = target_.discovery().port();
    TargetEmulator second, broken, tooFew;
    second.discovery().setField(DiscoveryResponder::Name, QStringLiteral("LANE12"));
    second.discovery().setField(DiscoveryResponder::EthIp, QStringLiteral("10.10.10.112"));
    second.discovery().setField(DiscoveryResponder::LanState, QStringLiteral("GREEN"));
    // A part that is no number counts as 0, so 2.x.5 becomes 205.
    second.discovery().setField(DiscoveryResponder::Version, QStringLiteral("2.x.5"));
    ASSERT_TRUE(second.discovery().listen(port, QHostAddress(QStringLiteral("127.0.0.2"))));
    // One above 65535, the highest port there is, so the whole reply is refused.
    broken.discovery().setField(DiscoveryResponder::Port, QStringLiteral("65536"));
    ASSERT_TRUE(broken.discovery().listen(port, QHostAddress(QStringLiteral("127.0.0.3"))));
    // Seven fields, where a full reply has eight.
    tooFew.discovery().setReplyText(QStringLiteral("LANE14,127.0.0.4,,10901,1.0.0,0,1"));
    ASSERT_TRUE(tooFew.discovery().listen(port, QHostAddress(QStringLiteral("127.0.0.4"))));

    auto& s = make({"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}, {});
    const auto list = scan(s);
    ASSERT_EQ(list.size(), 3u);
    ASSERT_TRUE(find(list, "127.0.0.1"));
    const auto* station = find(list, "127.0.0.2");
    ASSERT_TRUE(station);
    EXPECT_EQ(station->name, "LANE12");
    EXPECT_EQ(station->versionNumber, 205);
    const auto* wired = find(list, "10.10.10.112");
    ASSERT_TRUE(wired);
    EXPECT_EQ(wired->networkMode, NetworkMode::lan);
    EXPECT_FALSE(wired->isReachable);  // not on the host's 127.0.0 subnet
    EXPECT_FALSE(find(list, "127.0.0.3"));
    EXPECT_FALSE(find(list, "127.0.0.4"));
    // Both faulty targets were really asked, so they are absent because their replies were refused
    // and not because no request reached them.
    EXPECT_GE(broken.discovery().requestsReceived(), 1);
    EXPECT_GE(tooFew.discovery().requestsReceived(), 1);
}

TEST_F(ScanServiceTest, FoundTargetsAreSavedOnceUnlessTheyChange) {
    test::SavedDevicesFixture db;
    auto& s = make({"127.0.0.1"}, {}, test::quickSettings(), &db.repository());
    scan(s);
    auto saved = db.repository().getDeviceByIp("127.0.0.1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "KORVEX");
    EXPECT_EQ(saved->lastNetworkMode, NetworkMode::range);
    EXPECT_EQ(saved->firmwareVersion, "v1.0.9");
    EXPECT_TRUE(lines_.has("[NetworkScan] NEW device found: KORVEX @ 127.0.0.1"));

    // The same reply again within one scan changes nothing; a new name is saved.
    const auto reply = target_.discovery().replyText().toUtf8();
    s.startScan();
    // Counted after the new scan has begun. The event loop does not run between here and the
    // check, so the emulator's own replies cannot add to the number: the first reply of a scan
    // saves once, and the identical second one adds nothing.
    const int before = lines_.count("[NetworkScan] Auto-saved device: KORVEX @ 127.0.0.1");
    s.handleDatagram(reply, QHostAddress(QStringLiteral("127.0.0.1")));
    s.handleDatagram(reply, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(lines_.count("[NetworkScan] Auto-saved device: KORVEX @ 127.0.0.1"), before + 1);
    target_.discovery().setField(DiscoveryResponder::Name, QStringLiteral("RENAMED"));
    // The reply text is read again after the field was changed, so it carries the new name from
    // the same address. The stored row is renamed and not left as it was.
    s.handleDatagram(target_.discovery().replyText().toUtf8(),
                     QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(lines_.has("[NetworkScan] Device info UPDATED: RENAMED @ 127.0.0.1"));
    EXPECT_EQ(db.repository().getDeviceByIp("127.0.0.1")->name, "RENAMED");
    s.stopScan();
}

TEST_F(ScanServiceTest, ProbeDeviceAnswersWithTheIdentity) {
    auto& s = make({}, {});
    // Two levels: the outer optional is empty until the callback has run, the inner one is empty
    // if the probe found no target.
    std::optional<std::optional<DiscoveredDevice>> result;
    s.probeDevice("127.0.0.1", [&](const std::optional<DiscoveredDevice>& d) { result = d; });
    EXPECT_FALSE(result);  // answered from the event loop, never inside the call
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    const DiscoveredDevice& d = **result;
    EXPECT_EQ(d.name, "KORVEX");
    EXPECT_EQ(d.model, TargetModel::model1);
    EXPECT_EQ(d.versionNumber, 109);
    EXPECT_EQ(d.port, target_.port());
    EXPECT_EQ(target_.commandBytes().front(), QByteArray("{\"ECHO\":1}"));

    // A target that never answers, and an address where nothing listens.
    target_.setSilent(true);
    result.reset();
    s.probeDevice("127.0.0.1", [&](const std::optional<DiscoveredDevice>& d) { result = d; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    result.reset();
    s.probeDevice("127.0.0.1", 1, [&](const std::optional<DiscoveredDevice>& d) { result = d; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(lines_.anyStartsWith("[NetworkScan] Probe failed for 127.0.0.1: "));
    // Failed probes must be taken off the count as well, or the service would go on as if they
    // were still pending.
    EXPECT_EQ(s.pendingDeviceProbes(), 0);
}

TEST_F(ScanServiceTest, TheConnectedAndTheDialledTargetAreNeverProbed) {
    auto& s = make({}, {"127.0.0"});
    s.setConnectedIp(std::string("127.0.0.1"));
    std::optional<std::optional<DiscoveredDevice>> result;
    s.probeDevice("127.0.0.1", [&](const std::optional<DiscoveredDevice>& d) { result = d; });
    // A refused probe answers within the call itself, unlike one that dials, so there is no wait
    // here.
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(lines_.has("[NetworkScan] Skipping probe for 127.0.0.1  -  connected/mid-connect"));

    s.setConnectedIp(std::nullopt);
    // The second way to protect an address: a handshake in progress instead of an established
    // connection. The address is also made a known one, so both the known-device probe and the
    // sweep have a reason to dial it.
    s.beginHandshake("127.0.0.1");
    s.addKnownDeviceIp("127.0.0.1");
    s.startScan();  // the known probe and the sweep both leave it alone
    ASSERT_TRUE(waitUntil([&] {
        return s.probesInFlight() == 0 && s.probeQueueLength() == 0 && s.pendingDeviceProbes() == 0;
    }));
    // Shows that the sweep really probed other addresses. Without this, a target with no
    // connections would prove nothing.
    EXPECT_GT(s.peakProbesInFlight(), 0);
    s.onScanTimeout();
    EXPECT_TRUE(s.devices().empty());
    EXPECT_EQ(target_.connectionCount(), 0);
    EXPECT_TRUE(target_.commands().empty());
    s.endHandshake();
    EXPECT_TRUE(lines_.has("[NetworkScan] Handshake lock OFF for 127.0.0.1"));
    EXPECT_FALSE(s.handshakeIp());
}

TEST_F(ScanServiceTest, TheSweepFindsTheTargetWithAtMostTwentyProbesInFlight) {
    // No host is asked by datagram, so the target can be found by the TCP sweep alone.
    auto& s = make({}, {"127.0.0"});
    const auto list = scan(s);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].address, "127.0.0.1");
    EXPECT_EQ(list[0].model, TargetModel::model1);
    EXPECT_EQ(list[0].name, "KORVEX");
    // Exactly 20 and not merely at most: the subnet has far more addresses than slots, so the
    // limit is reached as well as kept.
    EXPECT_EQ(s.peakProbesInFlight(), 20);
    // At the end of a scan every slot is handed back, the queue is empty and no socket is left
    // open.
    EXPECT_EQ(s.probesInFlight(), 0);
    EXPECT_EQ(s.probeQueueLength(), 0);
    EXPECT_EQ(s.openProbeCount(), 0);
    EXPECT_TRUE(lines_.has("[NetworkScan] TCP range scan found device at: 127.0.0.1"));
}

TEST_F(ScanServiceTest, ProbeFoundTargetsTakeTheirModeFromTheIdentity) {
    // The stand-in target reports the network it is on as data; the probes still dial only the
    // loopback port this test opened.
    emulator::ControlRunner control(target_);
    const struct {
        const char* network;
        NetworkMode mode;
    } cases[] = {
        {"network direct", NetworkMode::direct},
        {"network range 192.168.1.105", NetworkMode::range},
        {"network lan 10.10.10.105", NetworkMode::lan},
        // A station link without an address of its own is still the access point's client.
        {"network range 0.0.0.0", NetworkMode::direct},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(control.execute(c.network).ok) << c.network;
        auto& s = make({}, {});
        std::optional<std::optional<DiscoveredDevice>> result;
        s.probeDevice("127.0.0.1", [&](const std::optional<DiscoveredDevice>& d) { result = d; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); })) << c.network;
        ASSERT_TRUE(*result) << c.network;
        EXPECT_EQ((*result)->networkMode, c.mode) << c.network;
        EXPECT_EQ(json::string((*result)->rawData, "MAC"), "02:4B:58:00:00:01");
    }
}

TEST_F(ScanServiceTest, TheSweepFindsARangeTargetAndAWiredTarget) {
    emulator::ControlRunner control(target_);
    for (const auto& [network, mode] :
         {std::pair{"network range 192.168.1.105", NetworkMode::range},
          std::pair{"network lan 10.10.10.105", NetworkMode::lan}}) {
        ASSERT_TRUE(control.execute(network).ok);
        ASSERT_TRUE(control.execute("identity name=LANE05 model=2").ok);
        auto& s = make({}, {"127.0.0"});
        const auto list = scan(s);
        ASSERT_EQ(list.size(), 1u) << network;
        EXPECT_EQ(list[0].address, "127.0.0.1");
        EXPECT_EQ(list[0].networkMode, mode) << network;
        EXPECT_EQ(list[0].model, TargetModel::model2);
        EXPECT_EQ(list[0].displayName(), "LANE05");
        EXPECT_TRUE(lines_.has("[NetworkScan] TCP range scan found device at: 127.0.0.1"));
    }
}

TEST_F(ScanServiceTest, ATargetThatNeverAnswersIsFiledAsABasicEntry) {
    // An open probe port is enough for an entry. As no identity arrives, it has no name, mode or
    // model, and its display name falls back to the masked address.
    target_.setSilent(true);
    auto& s = make({}, {"127.0.0"});
    const auto list = scan(s);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].address, "127.0.0.1");
    EXPECT_TRUE(list[0].name.empty());
    EXPECT_FALSE(list[0].networkMode);
    EXPECT_FALSE(list[0].model);
    EXPECT_EQ(list[0].displayName(), "*.*.*.*");
    EXPECT_TRUE(lines_.has("[NetworkScan] TCP probe 127.0.0.1: timeout, adding basic entry"));
}

// A peer that answers the identity request with an object that never ends: the probes drop it
// once the reply outgrows any target's, instead of buffering all it sends until a timeout.
TEST_F(ScanServiceTest, APeerSendingAnEndlessReplyIsDropped) {
    QTcpServer flood;
    ASSERT_TRUE(flood.listen(QHostAddress::LocalHost, 0));
    int dropped = 0;
    QObject::connect(&flood, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = flood.nextPendingConnection()) {
            QObject::connect(peer, &QTcpSocket::disconnected, [&dropped] { ++dropped; });
            // An object that is opened and never closed, with a value of 1 << 20 = 1,048,576
            // bytes, so a reader waiting for its end would go on collecting.
            peer->write("{\"NAME\":\"" + QByteArray(1 << 20, 'x'));
        }
    });
    ScanSettings settings = test::quickSettings();
    settings.timings.probeReplyTimeoutMs = 60'000;  // only the bound may end the probe
    auto& s = make({}, {}, settings);
    std::optional<std::optional<DiscoveredDevice>> result;
    s.probeDevice("127.0.0.1", flood.serverPort(),
                  [&](const std::optional<DiscoveredDevice>& d) { result = d; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(lines_.has("[NetworkScan] Probe response from 127.0.0.1 too long, dropped"));
    // Seen from the peer's side: the service has closed the connection and not merely stopped
    // reading from it.
    ASSERT_TRUE(waitUntil([&] { return dropped == 1; }));

    // The sweep files no entry for it, not even a basic one.
    auto env = std::make_unique<test::FakeNetworkEnvironment>();
    // Set up by hand because make() would point the probe port at the emulator instead of the
    // flooding server.
    env->subnets = {"127.0.0"};
    settings.discoveryPort = target_.discovery().port();
    settings.probePort = flood.serverPort();
    settings.timings.scanTimeoutMs = 3'000;  // with nothing found, the scan ends at its timeout
    NetworkScanService sweep(std::move(env), nullptr, settings);
    EXPECT_TRUE(scan(sweep).empty());
    EXPECT_TRUE(lines_.has("[NetworkScan] TCP probe 127.0.0.1: reply too long, dropped"));
    EXPECT_FALSE(lines_.anyStartsWith("[NetworkScan] TCP probe 127.0.0.1: timeout"));
    // The sweep's probe was cut off too, one drop for each of the two probes.
    EXPECT_TRUE(waitUntil([&] { return dropped == 2; }));
}

TEST_F(ScanServiceTest, InFlightCountStaysRightWhenProbesOutliveTheirScan) {
    // The silent target keeps one sweep probe connected and holding its slot.
    target_.setSilent(true);
    ScanSettings settings = test::quickSettings();
    // Both limits are far beyond the test's length, so neither the probe's hold nor the grace
    // period can end anything; the slot is given up by stopScan() alone.
    settings.timings.rangeProbeHoldMs = 60'000;
    settings.timings.gracePeriodMs = 60'000;
    auto& s = make({}, {"127.0.0"}, settings);
    s.startScan();
    // Waits until the other addresses have been dealt with and just the silent target's connection
    // is open.
    ASSERT_TRUE(waitUntil([&] { return s.openProbeCount() == 1 && s.probeQueueLength() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return s.probesInFlight() == 1; }));
    // Each scan has its own generation number, which a probe hands back along with its slot. The
    // old number is kept here to play a probe that reports late.
    const quint64 firstScan = NetworkScanServiceTestAccess::generation(s);

    s.stopScan();
    EXPECT_EQ(s.status(), ScanStatus::completed);
    EXPECT_EQ(s.probesInFlight(), 0);
    EXPECT_EQ(s.openProbeCount(), 0);
    EXPECT_TRUE(lines_.has("[NetworkScan] Stopping scan..."));

    // The next scan's count is its own: a slot of the first scan handed back late is ignored.
    target_.setSilent(false);
    s.startScan();
    ASSERT_TRUE(waitUntil([&] { return s.probesInFlight() > 0; }));
    const int during = s.probesInFlight();
    // If the old number were accepted, the count would fall by one without a probe having ended,
    // and the new scan could then run more than 20 at once.
    NetworkScanServiceTestAccess::releaseSlot(s, firstScan);
    EXPECT_EQ(s.probesInFlight(), during);
    ASSERT_TRUE(waitUntil([&] { return s.probesInFlight() == 1 && s.probeQueueLength() == 0; }));
    s.stopScan();
    EXPECT_EQ(s.probesInFlight(), 0);
    EXPECT_LE(s.peakProbesInFlight(), 20);

    // A known-device probe that ends after the scan files its find but restarts nothing.
    settings = test::quickSettings();
    auto& k = make({}, {}, settings);
    k.addKnownDeviceIp("127.0.0.1");
    k.startScan();
    // Stopped before the event loop has run, so the probe of the known address is certain to
    // outlive its scan: stopping does not cancel it, and it still counts as pending.
    k.stopScan();
    ASSERT_EQ(k.pendingDeviceProbes(), 1);
    ASSERT_TRUE(waitUntil([&] { return k.pendingDeviceProbes() == 0 && !k.devices().empty(); }));
    EXPECT_EQ(k.status(), ScanStatus::completed);
    // A find during a scan would start the grace period. After the scan it must not, or its expiry
    // would complete a scan that is already over.
    EXPECT_FALSE(k.isTimerActive(NetworkScanService::Timer::grace));
    EXPECT_EQ(k.probesInFlight(), 0);
    EXPECT_EQ(k.devices().front().name, "KORVEX");
}

TEST_F(ScanServiceTest, ASecondStartDuringAScanAnswersAtOnce) {
    ScanSettings settings = test::quickSettings();
    // Keeps the first scan running after its find, so that the second start meets a scan in
    // progress.
    settings.timings.gracePeriodMs = 60'000;
    auto& s = make({"127.0.0.1"}, {}, settings);
    std::optional<std::vector<DiscoveredDevice>> first, second;
    s.startScan([&](const auto& list) { first = list; });
    ASSERT_TRUE(waitUntil([&] { return !s.devices().empty(); }));
    s.startScan([&](const auto& list) { second = list; });
    // The second caller gets the list as it stands, within the call, while the first one goes on
    // waiting for the real end.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 1u);
    EXPECT_TRUE(lines_.has("[NetworkScan] Scan already in progress"));
    EXPECT_FALSE(first);
    s.onScanTimeout();  // the 10 s limit, by hand
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 1u);

    // stopScan outside a scan does nothing.
    const auto count = lines_.lines.size();
    s.stopScan();
    EXPECT_EQ(lines_.lines.size(), count);
    EXPECT_EQ(s.status(), ScanStatus::completed);
}

TEST_F(ScanServiceTest, AScanThatCannotStartReportsItsError) {
    auto& s = make({}, {});
    env_->bind = QHostAddress(QStringLiteral("203.0.113.7"));  // not ours: the bind fails
    std::optional<std::vector<DiscoveredDevice>> result;
    s.startScan([&](const auto& list) { result = list; });
    // The failure is reported before startScan() returns, so the caller is answered even though no
    // scan ever ran.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->empty());
    EXPECT_EQ(s.status(), ScanStatus::error);
    ASSERT_TRUE(s.lastError());
    EXPECT_NE(s.lastError()->find("Cannot bind"), std::string::npos);
    EXPECT_TRUE(lines_.anyStartsWith("[NetworkScan] Error starting scan: "));

    // The same service recovers once the address can be bound; an error does not lock it.
    env_->bind = QHostAddress(QHostAddress::LocalHost);
    s.startScan();
    EXPECT_FALSE(s.lastError());  // cleared when a scan starts
    EXPECT_EQ(s.status(), ScanStatus::scanning);
    s.stopScan();
}

TEST_F(ScanServiceTest, KnownAddressesOffTheHostsSubnetsAreDropped) {
    auto& s = make({}, {});
    s.addKnownDeviceIp("192.168.1.50");
    s.addKnownDeviceIp("127.0.0.9");
    s.addKnownDeviceIp("127.0.0.9");
    // Adding an address a second time is logged again, so this line counts calls and not distinct
    // addresses.
    EXPECT_EQ(lines_.count("[NetworkScan] Added known device IP: 127.0.0.9"), 2);
    env_->failInterfaces = true;  // no interface at all
    s.startScan();
    EXPECT_TRUE(s.knownDeviceIps().empty());
    EXPECT_TRUE(lines_.has("[NetworkScan] Error getting local interfaces: no interfaces"));
    EXPECT_FALSE(lines_.anyStartsWith("[NetworkScan] TCP probing default AP: "));
    // The fixed subnets are still asked for.
    const auto& wanted = env_->wantedSubnets.back();
    EXPECT_NE(std::find(wanted.begin(), wanted.end(), "192.168.1"), wanted.end());
    EXPECT_FALSE(s.isIpReachableOnCurrentNetwork("127.0.0.1"));
    s.stopScan();

    env_->failInterfaces = false;
    EXPECT_TRUE(s.isIpReachableOnCurrentNetwork("127.0.0.44"));  // read again when empty
    EXPECT_FALSE(s.isIpReachableOnCurrentNetwork("192.168.4.1"));
}

}  // namespace
}  // namespace korvex
