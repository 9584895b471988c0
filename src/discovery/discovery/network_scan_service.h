#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/link_services.h"
#include "discovery/discovery/discovered_device.h"
#include "discovery/discovery/network_environment.h"

class QUdpSocket;

namespace korvex {

class SavedDeviceRepository;

// The periods of a scan. The defaults are the target protocol's; tests shorten them or call the
// handlers directly.
struct ScanTimings {
    static constexpr int kBroadcastIntervalMs = 500;  // the datagram is repeated this often
    static constexpr int kScanTimeoutMs = 10'000;     // a scan ends this long after its start
    static constexpr int kGracePeriodMs = 1'500;      // ... or this long after the last new find
    static constexpr int kProbeConnectTimeoutMs = 3'000;  // probeDevice: connecting
    static constexpr int kProbeReplyTimeoutMs = 2'000;    // probeDevice: the identity reply
    static constexpr int kRangeConnectTimeoutMs = 500;    // sweep: connecting
    static constexpr int kRangeProbeHoldMs = 2'000;       // sweep: a connected probe's slot

    int broadcastIntervalMs = kBroadcastIntervalMs;
    int scanTimeoutMs = kScanTimeoutMs;
    int gracePeriodMs = kGracePeriodMs;
    int probeConnectTimeoutMs = kProbeConnectTimeoutMs;
    int probeReplyTimeoutMs = kProbeReplyTimeoutMs;
    int rangeConnectTimeoutMs = kRangeConnectTimeoutMs;
    int rangeProbeHoldMs = kRangeProbeHoldMs;
};

struct ScanSettings {
    // The address plan in the settings, with the default ports and timings.
    static ScanSettings fromSettings(const SettingsService& settings);

    static constexpr quint16 kDiscoveryPort = 10902;
    static constexpr int kProbePort = 10901;
    static constexpr int kMaxProbesInFlight = 20;

    AddressPlan addressPlan;
    quint16 discoveryPort = kDiscoveryPort;  // where targets hear the datagram
    int probePort = kProbePort;              // the device-link port the TCP probes dial
    int maxProbesInFlight = kMaxProbesInFlight;
    ScanTimings timings;
};

// Finds targets on the local network. A scan sends the discovery datagram now and every 500 ms,
// probes the known addresses and the access point with {"ECHO":1}, and sweeps /24 subnets with
// short TCP probes (at most 20 in flight). It ends 10 s after its start, 1.5 s after the last
// newly found target, or on stopScan. Every target found is published in `devices` and saved.
//
// Which interfaces, broadcast addresses and subnets it may use is decided by its
// NetworkEnvironment alone. It never probes the target the link is connected to or is dialling.
//
// Everything runs on the event loop; nothing here throws to a caller.
class NetworkScanService : public QObject, public DiscoveryAddressBook {
    Q_OBJECT

public:
    using ScanDone = std::function<void(const std::vector<DiscoveredDevice>&)>;
    using ProbeDone = std::function<void(const std::optional<DiscoveredDevice>&)>;

    // repository may be null: found targets are then not saved.
    NetworkScanService(std::unique_ptr<NetworkEnvironment> environment,
                       SavedDeviceRepository* repository, ScanSettings settings = {},
                       QObject* parent = nullptr);
    ~NetworkScanService() override;

    // The program-wide service: the registered one, else one made on first use over the
    // environment the process environment asks for and the program's saved devices.
    static NetworkScanService& instance();
    static void setInstance(NetworkScanService* service);  // not owned; nullptr unregisters

    // Runs one scan; done gets the list when it ends. While a scan runs, done gets the current
    // list at once and nothing new starts. A scan that cannot start gives done an empty list.
    void startScan(ScanDone done = {});
    // Completes a running scan at once, as its time limit would; nothing otherwise.
    void stopScan();

    // Probes one address with {"ECHO":1}: the device, or none (protected address, not allowed,
    // no connection, no reply within the time limits).
    void probeDevice(const std::string& address, ProbeDone done);
    void probeDevice(const std::string& address, int port, ProbeDone done);

    // Whether the address is on one of the host's /24 subnets (reads them first when unknown).
    bool isIpReachableOnCurrentNetwork(const std::string& address);

    // The device link's side (DiscoveryAddressBook).
    void addKnownDeviceIp(const std::string& address) override;
    void setConnectedIp(const std::optional<std::string>& address) override;
    // The home screen's connect: no probe goes to the address it is dialling.
    void beginHandshake(const std::string& address);
    void endHandshake();

    const std::vector<DiscoveredDevice>& devices() const { return devices_; }
    ScanStatus status() const { return status_; }
    bool isScanning() const { return status_ == ScanStatus::scanning; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    const std::vector<std::string>& knownDeviceIps() const { return knownDeviceIps_; }
    const std::optional<std::string>& connectedIp() const { return connectedIp_; }
    const std::optional<std::string>& handshakeIp() const { return handshakeIp_; }
    const std::vector<std::string>& localIps() const { return localIps_; }
    const ScanSettings& settings() const { return settings_; }
    const NetworkEnvironment& environment() const { return *environment_; }

    // Range probes holding a slot, the most held at once in the current scan, the addresses
    // waiting, and the probe connections open now.
    int probesInFlight() const { return probesInFlight_; }
    int peakProbesInFlight() const { return peakProbesInFlight_; }
    int probeQueueLength() const { return static_cast<int>(probeQueue_.size()); }
    int openProbeCount() const;
    // Known-device probes (probeDevice) still running.
    int pendingDeviceProbes() const { return static_cast<int>(deviceProbes_.size()); }

    // --- Handlers (their timers and sockets call them; tests may too) ---------------------
    void sendDiscoveryBroadcast();
    void onScanTimeout();
    void onGracePeriodExpired();
    // One datagram from a target.
    void handleDatagram(const QByteArray& datagram, const QHostAddress& source);

    enum class Timer { broadcast, scanTimeout, grace };
    bool isTimerActive(Timer timer) const;

signals:
    void statusChanged(korvex::ScanStatus status);
    void devicesChanged();

private:
    friend struct NetworkScanServiceTestAccess;
    struct RangeProbe;
    struct DeviceProbe;

    bool isProtected(const std::string& address) const;
    void cacheLocalInterfaces();
    void setStatus(ScanStatus status);
    void publish();
    void rememberAddress(const std::string& address);
    bool isKnown(const std::string& address) const;
    bool isFoundInThisScan(const std::string& address) const;

    void openSocket();
    void onSocketReadyRead();
    void probeKnownDevices(const std::vector<DiscoveredDevice>& previous);
    void scanCommonIpRanges();
    void runProbe(const std::string& address);
    void drainProbeQueue();
    void onRangeConnected(RangeProbe* probe);
    void onRangeData(RangeProbe* probe);
    void onRangePeerClosed(RangeProbe* probe);
    void onRangeFailed(RangeProbe* probe);
    void onRangeHoldExpired(RangeProbe* probe);
    void finishRangeProbe(RangeProbe* probe);
    void releaseRangeSlot(RangeProbe* probe);
    void releaseRangeSlot(quint64 generation);
    void fileBasicEntry(const std::string& address);
    void finishDeviceProbe(DeviceProbe* probe, std::optional<DiscoveredDevice> result);

    void addDiscoveredDevice(const DiscoveredDevice& device);
    void autoSaveDevice(const DiscoveredDevice& device);
    void completeScan();
    void releaseScanResources();

    std::unique_ptr<NetworkEnvironment> environment_;
    SavedDeviceRepository* repository_;
    ScanSettings settings_;

    std::vector<std::string> knownDeviceIps_;
    std::optional<std::string> connectedIp_;
    std::optional<std::string> handshakeIp_;
    std::vector<std::string> localIps_;
    ScanStatus status_ = ScanStatus::idle;
    std::vector<DiscoveredDevice> devices_;
    std::optional<std::string> lastError_;

    std::unique_ptr<QUdpSocket> socket_;
    QTimer broadcastTimer_;
    QTimer scanTimer_;
    QTimer graceTimer_;
    ScanDone pendingDone_;

    std::vector<DiscoveredDevice> scanDevices_;  // insertion order, one per address
    std::deque<std::string> probeQueue_;
    int probesInFlight_ = 0;
    int peakProbesInFlight_ = 0;
    // Range probes of the current scan; a probe's slot counts only while its generation is the
    // current one, so a probe that ends after its scan can never change another scan's count.
    std::vector<RangeProbe*> rangeProbes_;
    quint64 generation_ = 1;
    std::vector<DeviceProbe*> deviceProbes_;
};

}  // namespace korvex
