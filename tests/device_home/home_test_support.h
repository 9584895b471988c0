#pragma once

#include <QLoggingCategory>
#include <QTcpServer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/device_detection_service.h"
#include "device/home/home_connection.h"
#include "device/peer_check.h"
#include "support/fake_credential_store.h"
#include "support/test_support.h"
#include "target_emulator/target_emulator.h"

namespace korvex::test {

// Discovery as the connection logic sees it: a device list the test sets, a scan that ends at
// once (or when the test says), and "on a local subnet" for the addresses the test names.
class FakeScanner : public TargetScanner {
public:
    std::vector<FoundTarget> list;
    std::set<std::string> offSubnet;  // every other address is on a local subnet
    bool holdScans = false;
    int scans = 0;
    std::vector<std::function<void()>> pendingScans;
    std::vector<std::string> handshakes;  // "begin <address>", "end"
    // Devices that the next scan "finds".
    std::vector<FoundTarget> foundByNextScan;

    std::vector<FoundTarget> devices() const override { return list; }
    void startScan(std::function<void()> done) override {
        ++scans;
        if (!foundByNextScan.empty()) {
            list = foundByNextScan;
            foundByNextScan.clear();
        }
        if (holdScans)
            pendingScans.push_back(std::move(done));
        else
            done();
    }
    bool isIpReachableOnCurrentNetwork(const std::string& address) override {
        return offSubnet.count(address) == 0;
    }
    void beginHandshake(const std::string& address) override {
        handshakes.push_back("begin " + address);
    }
    void endHandshake() override { handshakes.push_back("end"); }
};

class FakeSavedDevices : public SavedDeviceStore {
public:
    std::vector<SavedTarget> defaults;
    bool failing = false;
    std::vector<std::pair<std::string, int>> saved;  // address, port of each saveFromConnection

    std::vector<SavedTarget> getDefaultDevices() override {
        if (failing) throw std::runtime_error("database is locked");
        return defaults;
    }
    void saveFromConnection(const DeviceInfo&, const std::string& address, int port) override {
        if (failing) throw std::runtime_error("database is locked");
        saved.emplace_back(address, port);
    }
};

// The home screen as the connection logic reaches it.
struct FakeScreen {
    std::vector<std::string> messages;   // the connection logic's own lines
    std::vector<std::string> linkLines;  // the link's console lines
    bool clockPaused = false;
    int clockStarts = 0;
    int saves = 0;
    int troubleshooting = 0;
    int incompatible = 0;
    int unauthorized = 0;
    int autoScans = 0;
    int scanDialogs = 0;
    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, std::string>> information;
    std::vector<std::vector<FoundTarget>> pickers;
    std::vector<std::pair<DeviceInfo, EventType>> wrongDeviceDialogs;
    std::optional<EventType> playerEvent = EventType::airRifle10m;
    std::optional<EventType> matchEvent;
    std::optional<HardwarePreferences> hardware;

    // How the dialogs answer; empty: they stay open (the reply is kept).
    std::function<std::optional<FoundTarget>()> pickerAnswer;
    std::function<std::optional<FoundTarget>()> autoScanAnswer;
    std::function<std::optional<WrongDeviceAction>()> wrongDeviceAnswer;
    HomeConnectionHooks::Reply<FoundTarget> openPicker;
    HomeConnectionHooks::Reply<FoundTarget> openAutoScan;
    HomeConnectionHooks::Reply<FoundTarget> openScanDialog;
    // What the screen was told of the link, one entry per report: connected, name, verified.
    struct LinkReport {
        bool connected;
        std::optional<std::string> name;
        bool verified;
    };
    std::vector<LinkReport> linkReports;
    // The connection whose reports are recorded (set by the fixture).
    std::function<LinkReport()> currentLink;

    HomeConnectionHooks hooks() {
        HomeConnectionHooks h;
        h.stateChanged = [this] {
            if (currentLink)
                linkReports.push_back(currentLink());
        };
        h.addMessage = [this](const std::string& line) { messages.push_back(line); };
        h.linkLine = [this](const std::string& line) { linkLines.push_back(line); };
        h.targetType = [] { return TargetType::airRifle; };
        h.playerEvent = [this] { return playerEvent; };
        h.matchEvent = [this] { return matchEvent; };
        h.hardwarePreferences = [this] { return hardware; };
        h.isClockPaused = [this] { return clockPaused; };
        h.pauseClock = [this] {
            clockPaused = true;
            return true;
        };
        h.startClockIfIdle = [this] {
            ++clockStarts;
            clockPaused = false;
        };
        h.saveSessionState = [this] { ++saves; };
        h.showTroubleshootingDialog = [this] { ++troubleshooting; };
        h.handleIncompatibleDevice = [this](const DeviceInfo&, EventType) { ++incompatible; };
        h.showUnauthorizedHardwareDialog = [this] { ++unauthorized; };
        h.showWarning = [this](const std::string& text) { warnings.push_back(text); };
        h.showInformation = [this](const std::string& title, const std::string& text) {
            information.emplace_back(title, text);
        };
        h.showDevicePicker = [this](const std::vector<FoundTarget>& devices,
                                    HomeConnectionHooks::Reply<FoundTarget> done) {
            pickers.push_back(devices);
            if (pickerAnswer)
                done(pickerAnswer());
            else
                openPicker = std::move(done);
        };
        h.showAutoScan = [this](HomeConnectionHooks::Reply<FoundTarget> done) {
            ++autoScans;
            if (autoScanAnswer)
                done(autoScanAnswer());
            else
                openAutoScan = std::move(done);
        };
        h.showScanDialog = [this](HomeConnectionHooks::Reply<FoundTarget> done) {
            ++scanDialogs;
            openScanDialog = std::move(done);
        };
        h.showWrongDeviceDialog = [this](const DeviceInfo& info, EventType event,
                                         HomeConnectionHooks::Reply<WrongDeviceAction> done) {
            wrongDeviceDialogs.emplace_back(info, event);
            done(wrongDeviceAnswer ? wrongDeviceAnswer() : std::nullopt);
        };
        return h;
    }

    bool has(const std::string& line) const {
        return std::find(messages.begin(), messages.end(), line) != messages.end();
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), line));
    }
    bool anyContains(const std::string& part) const {
        return std::any_of(messages.begin(), messages.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        });
    }
    // The lines that begin with one of the recovery, auto-connect or poll prefixes, in order.
    std::vector<std::string> linesStartingWith(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& l : messages)
            for (const char* p : prefixes)
                if (l.rfind(p, 0) == 0) {
                    out.push_back(l);
                    break;
                }
        return out;
    }
};

// A home connection wired to fakes and to a stand-in target on 127.0.0.1. The access point is
// 127.0.0.2 unless a test says otherwise: nothing listens there, so connects to it fail at once.
class HomeConnectionFixture {
public:
    static constexpr const char* kDeadAddress = "127.0.0.3";

    HomeConnectionFixture() {
        QLoggingCategory::setFilterRules(QStringLiteral("korvex.device.debug=false"));
        emu.listen(0);
        emu.setMarkerProvider([this](const QString&) {
            return QString::fromStdString(
                peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
        options.link.addressPlan.targetAccessPointAddress = "127.0.0.2";
        options.link.timings.reconnectAttempts = 1;
        options.defaultPort = emu.port();
        options.quickTcpCheckTimeoutMs = 1000;
        // Nothing in these tests may dial the program's built-in address.
        settings().saveConnectionSettings("127.0.0.1", emu.port());
    }
    virtual ~HomeConnectionFixture() = default;

    std::string iniPath() const { return folder.path("settings.ini"); }
    SettingsService settings() { return SettingsService(QString::fromStdString(iniPath()), &keyring); }

    HomeConnection& make() {
        LinkServices services;
        services.detection = &detection;
        options.services = services;
        hc = std::make_unique<HomeConnection>(settings(), scanner, savedDevices, screen.hooks(),
                                              options);
        screen.currentLink = [this] {
            return FakeScreen::LinkReport{hc->isConnected(), hc->link().targetNameValue(),
                                          hc->link().deviceInfo().has_value()};
        };
        return *hc;
    }

    int port() const { return emu.port(); }

    // A loopback port that nothing listens on right now.
    static int closedPort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

    // Connects through the screen's connect to host:port and waits for the identity reply.
    void connectTo(const std::string& host = "127.0.0.1", std::optional<int> port = std::nullopt,
                   bool waitForIdentity = true) {
        if (!hc) make();
        hc->dropdownActions().connectTo(host, port.value_or(emu.port()));
        waitConnected(waitForIdentity);
    }
    bool waitConnected(bool waitForIdentity = true) {
        if (!waitUntil([&] { return hc->isConnected(); })) return false;
        if (waitForIdentity && !waitUntil([&] { return hc->link().deviceInfo().has_value(); }))
            return false;
        drainEvents();
        return true;
    }
    // Waits until the link gave up and no attempt of the screen is running.
    bool waitIdle() {
        const bool ok = waitUntil([&] {
            return !hc->link().isConnecting() && !hc->link().isReconnecting() &&
                   !hc->isConnecting();
        });
        drainEvents();
        return ok;
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const QByteArray& b : emu.commandBytes()) out.push_back(b.toStdString());
        return out;
    }
    // The hardware settings commands received, in order.
    std::vector<std::string> settingsCommands() const {
        std::vector<std::string> out;
        for (const std::string& c : commands())
            if (c.rfind(R"({"LED_BRIGHT")", 0) == 0 || c.rfind(R"({"PAPER_)", 0) == 0)
                out.push_back(c);
        return out;
    }
    int commandCount(const std::string& command) const {
        const auto all = commands();
        return static_cast<int>(std::count(all.begin(), all.end(), command));
    }

    TempFolder folder;
    FakeCredentialStore keyring;
    emulator::TargetEmulator emu;
    DeviceDetectionService detection;
    FakeScanner scanner;
    FakeSavedDevices savedDevices;
    FakeScreen screen;
    HomeConnection::Options options;
    std::unique_ptr<HomeConnection> hc;
};

}  // namespace korvex::test
