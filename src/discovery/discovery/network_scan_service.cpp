/*
 * Runs one network scan at a time on the Qt event loop, from three sources: answers to a repeated
 * UDP datagram, ECHO probes of single addresses, and a TCP sweep of whole subnets with a limited
 * number of slots. What a scan finds goes through addDiscoveredDevice, which files it by address,
 * publishes the list and saves it. startScan sets up state, socket and timers; the scan ends in
 * completeScan or in startScan's own error path, and both call releaseScanResources. A generation
 * number ties each sweep slot to its scan, so late events cannot disturb the next one.
 */
#include "discovery/discovery/network_scan_service.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/clock.h"
#include "core/settings/settings_service.h"
#include "discovery/discovery/discovery_log.h"
#include "discovery/discovery/discovery_reply.h"
#include "discovery/saved_devices/saved_device_repository.h"

namespace korvex {

namespace {

// Written to the socket as a C string, so exactly these bytes go out, with no line end or
// terminating zero after them.
constexpr const char* kEchoRequest = "{\"ECHO\":1}";
// The log keeps the start of each chunk of an identity reply, not whatever a peer sends.
constexpr std::size_t kLoggedReplyBytes = 1024;

// Not owned. Null means nobody registered a service, and instance() then falls back to its own.
NetworkScanService* registeredInstance = nullptr;

void log(const std::string& line) {
    discovery::debugLine("[NetworkScan] " + line);
}

std::string qs(const QString& text) {
    return text.toStdString();
}

// Two items "a" and "b" with "{" and "}" give "{a, b}"; an empty list gives "{}".
std::string join(const std::vector<std::string>& items, const char* open, const char* close) {
    std::string out = open;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + items[i];
    return out + close;
}

// Keeps the order in which values were first added. The sweep depends on that: the subnets added
// first are dialled first.
void addUnique(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// A sender's address as dotted text, also when the socket reports it IPv4-mapped.
std::string dotted(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? qs(QHostAddress(v4).toString()) : qs(address.toString());
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

// The first three numbers of a prefix given with or without its trailing dot.
std::string subnetOfPrefix(std::string prefix) {
    // "10.0.5." and "10.0.5" both give "10.0.5", so callers can append ".255" or a host number
    // with exactly one dot between. Nothing else about the text is checked.
    while (!prefix.empty() && prefix.back() == '.')
        prefix.pop_back();
    return prefix;
}

}  // namespace

// One TCP probe of the subnet sweep. It holds its slot from the start until 2 s after it
// connected (or until the connection failed).
struct NetworkScanService::RangeProbe : QObject {
    std::string address;
    // The scan this probe took its slot in; releaseRangeSlot compares it with the service's
    // current generation before counting the slot as free.
    quint64 generation = 0;
    QTcpSocket* socket = nullptr;
    QTimer connectTimer;
    // Started on connecting and not shortened by an early reply: it limits the wait for the reply
    // and also decides when the slot is given back.
    QTimer holdTimer;
    discovery_reply::IdentityReplyBuffer reply;
    bool connected = false;
    bool finished = false;  // the conversation is over (the slot may still be held)
    // The reply has been settled, so no basic entry may be filed for this address any more.
    bool decoded = false;
    // The slot has been given back. It keeps a second release from lowering the count twice.
    bool released = false;
};

// One probe of a single address (known device, access point, or a caller's probeDevice).
struct NetworkScanService::DeviceProbe : QObject {
    std::string address;
    int port = 0;
    // May be empty. It is moved out when the probe finishes, so it can run once at most.
    ProbeDone done;
    QTcpSocket* socket = nullptr;
    QTimer connectTimer;
    QTimer replyTimer;
    discovery_reply::IdentityReplyBuffer reply;
    bool connected = false;
    bool finished = false;
};

// A null environment is replaced by the restricted one, so environment_ is never null and is used
// without checks elsewhere. Nothing is sent or opened here; the timers are only prepared and
// startScan starts them.
NetworkScanService::NetworkScanService(std::unique_ptr<NetworkEnvironment> environment,
                                       SavedDeviceRepository* repository, ScanSettings settings,
                                       QObject* parent)
    : QObject(parent),
      environment_(environment ? std::move(environment)
                               : std::make_unique<RestrictedNetworkEnvironment>()),
      repository_(repository),
      settings_(std::move(settings)) {
    broadcastTimer_.setInterval(settings_.timings.broadcastIntervalMs);
    connect(&broadcastTimer_, &QTimer::timeout, this, [this] { sendDiscoveryBroadcast(); });
    // The scan and grace timers fire once per start, while the broadcast timer keeps repeating
    // until releaseScanResources stops it.
    scanTimer_.setSingleShot(true);
    scanTimer_.setInterval(settings_.timings.scanTimeoutMs);
    connect(&scanTimer_, &QTimer::timeout, this, [this] { onScanTimeout(); });
    graceTimer_.setSingleShot(true);
    graceTimer_.setInterval(settings_.timings.gracePeriodMs);
    connect(&graceTimer_, &QTimer::timeout, this, [this] { onGracePeriodExpired(); });
    log("Network environment: " + environment_->describe());
}

NetworkScanService::~NetworkScanService() {
    // Without this, instance() would go on handing out a pointer to a destroyed service.
    if (registeredInstance == this)
        registeredInstance = nullptr;
    // Callbacks still waiting are dropped, not called: whoever passed them may be gone by now. The
    // probes are children of this object and are deleted by the base class after the members here,
    // so their socket signals are cut first and no handler can run on destroyed members.
    pendingDone_ = nullptr;
    for (RangeProbe* p : rangeProbes_)
        p->socket->disconnect();
    for (DeviceProbe* p : deviceProbes_) {
        p->done = nullptr;
        p->socket->disconnect();
    }
}

ScanSettings ScanSettings::fromSettings(const SettingsService& settings) {
    ScanSettings out;
    out.addressPlan = settings.getAddressPlan();
    return out;
}

NetworkScanService& NetworkScanService::instance() {
    // Looked up on each call, so a service registered after the fallback was made takes over at
    // once, and unregistering it brings back the same fallback with the addresses it remembers.
    if (registeredInstance)
        return *registeredInstance;
    // Made once and kept for the life of the process, like the program's other services.
    static NetworkScanService* fallback = new NetworkScanService(
        network_environment::fromProcessEnvironment(), &SavedDeviceRepository::instance(),
        ScanSettings::fromSettings(SettingsService()));
    return *fallback;
}

void NetworkScanService::setInstance(NetworkScanService* service) {
    registeredInstance = service;
}

// ---- Addresses ------------------------------------------------------------------------------

bool NetworkScanService::isProtected(const std::string& address) const {
    return (connectedIp_ && *connectedIp_ == address) || (handshakeIp_ && *handshakeIp_ == address);
}

bool NetworkScanService::isKnown(const std::string& address) const {
    return std::find(knownDeviceIps_.begin(), knownDeviceIps_.end(), address) !=
           knownDeviceIps_.end();
}

bool NetworkScanService::isFoundInThisScan(const std::string& address) const {
    return std::any_of(scanDevices_.begin(), scanDevices_.end(),
                       [&](const DiscoveredDevice& d) { return d.address == address; });
}

void NetworkScanService::rememberAddress(const std::string& address) {
    addUnique(knownDeviceIps_, address);
}

void NetworkScanService::addKnownDeviceIp(const std::string& address) {
    rememberAddress(address);
    log("Added known device IP: " + address);
}

void NetworkScanService::setConnectedIp(const std::optional<std::string>& address) {
    connectedIp_ = address;
}

void NetworkScanService::beginHandshake(const std::string& address) {
    // There is one handshake address at a time; a second call replaces the first, and endHandshake
    // clears whichever is set.
    handshakeIp_ = address;
    log("Handshake lock ON for " + address + " (no probes)");
}

void NetworkScanService::endHandshake() {
    if (handshakeIp_)
        log("Handshake lock OFF for " + *handshakeIp_);
    handshakeIp_.reset();
}

void NetworkScanService::cacheLocalInterfaces() {
    try {
        // Replaces the whole list, so addresses of an interface that went away do not linger. If
        // reading fails the list is left empty, and the error goes no further than the log.
        localIps_ = environment_->localIPv4Addresses();
    } catch (const std::exception& e) {
        localIps_.clear();
        log(std::string("Error getting local interfaces: ") + e.what());
    }
}

bool NetworkScanService::isIpReachableOnCurrentNetwork(const std::string& address) {
    // An empty list counts as not read yet, so an earlier failed read is tried again here. A
    // filled list is used as it stands until the next startScan refreshes it.
    if (localIps_.empty())
        cacheLocalInterfaces();
    return discovery_reply::isSubnetReachable(address, localIps_);
}

// ---- State ----------------------------------------------------------------------------------

void NetworkScanService::setStatus(ScanStatus status) {
    status_ = status;
    emit statusChanged(status);
}

void NetworkScanService::publish() {
    emit devicesChanged();
}

bool NetworkScanService::isTimerActive(Timer timer) const {
    switch (timer) {
        case Timer::broadcast:
            return broadcastTimer_.isActive();
        case Timer::scanTimeout:
            return scanTimer_.isActive();
        case Timer::grace:
            return graceTimer_.isActive();
    }
    return false;
}

// Differs from probesInFlight_: a probe still connecting, or one whose conversation is over but
// whose slot is still held, is not counted here.
int NetworkScanService::openProbeCount() const {
    return static_cast<int>(
        std::count_if(rangeProbes_.begin(), rangeProbes_.end(),
                      [](const RangeProbe* p) { return p->connected && !p->finished; }));
}

// ---- Scan -----------------------------------------------------------------------------------

void NetworkScanService::startScan(ScanDone done) {
    // The second caller gets the list as it is now and its callback is not kept, so it hears
    // nothing when the running scan ends.
    if (status_ == ScanStatus::scanning) {
        log("Scan already in progress");
        if (done)
            done(devices_);
        return;
    }

    cacheLocalInterfaces();

    // Devices of the last list join the known addresses before the pruning, so each one still on a
    // local subnet gets a direct probe instead of waiting for its turn in the sweep. Addresses of
    // another network are forgotten here.
    for (const DiscoveredDevice& d : devices_)
        rememberAddress(d.address);
    std::erase_if(knownDeviceIps_, [this](const std::string& ip) {
        return !discovery_reply::isSubnetReachable(ip, localIps_);
    });
    log("Pruned known IPs to reachable: " + join(knownDeviceIps_, "{", "}"));

    // A copy, because devices_ is rebuilt below while probeKnownDevices still needs the ports the
    // devices were last found on.
    const std::vector<DiscoveredDevice> previous = devices_;
    scanDevices_.clear();
    lastError_.reset();
    probeQueue_.clear();
    probesInFlight_ = 0;
    peakProbesInFlight_ = 0;
    // From here on a slot taken under an older number no longer counts, which is why
    // probesInFlight_ can simply start again at 0.
    ++generation_;

    setStatus(ScanStatus::scanning);
    // Earlier devices that are still reachable stay listed while the scan looks for them. The
    // first find replaces the list with this scan's own results, so from then on a device that has
    // not answered is missing from it.
    devices_.clear();
    for (const DiscoveredDevice& d : previous)
        if (discovery_reply::isSubnetReachable(d.address, localIps_))
            devices_.push_back(d);
    publish();

    try {
        openSocket();
        sendDiscoveryBroadcast();
        broadcastTimer_.start(settings_.timings.broadcastIntervalMs);
        probeKnownDevices(previous);
        scanTimer_.start(settings_.timings.scanTimeoutMs);
        // Moved last on purpose: if a step above throws, done is still held here and the handler
        // below can call it.
        pendingDone_ = std::move(done);
    } catch (const std::exception& e) {
        log(std::string("Error starting scan: ") + e.what());
        // Set before the status changes, so a listener on statusChanged can already read
        // lastError().
        lastError_ = e.what();
        setStatus(ScanStatus::error);
        releaseScanResources();
        if (done)
            done({});
    }
}

void NetworkScanService::openSocket() {
    socket_ = std::make_unique<QUdpSocket>();
    // Port 0 lets the system pick a free port, and answers sent back to it are read by
    // onSocketReadyRead.
    if (!socket_->bind(environment_->datagramBindAddress(), 0)) {
        const std::string error = qs(socket_->errorString());
        // The error text is read first, since it dies with the socket. A null socket_ means "not
        // open" to the other methods, and startScan catches the exception.
        socket_.reset();
        throw std::runtime_error("Cannot bind the discovery socket: " + error);
    }
    log("UDP socket bound to port " + std::to_string(socket_->localPort()));
    connect(socket_.get(), &QUdpSocket::readyRead, this, [this] { onSocketReadyRead(); });
    connect(socket_.get(), &QUdpSocket::errorOccurred, this,
            [this] { log("Socket error: " + qs(socket_ ? socket_->errorString() : QString())); });
}

void NetworkScanService::onSocketReadyRead() {
    // socket_ is tested again on every turn because handling a datagram publishes the list, and a
    // listener may stop the scan, which takes the socket away in the middle of this loop.
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        if (!datagram.isValid())
            break;
        handleDatagram(datagram.data(), datagram.senderAddress());
    }
}

void NetworkScanService::sendDiscoveryBroadcast() {
    if (!socket_)
        return;
    const auto& plan = settings_.addressPlan;
    std::vector<std::string> wanted;
    addUnique(wanted, "255.255.255.255");
    if (auto ap = discovery_reply::subnetPrefix(plan.targetAccessPointAddress))
        addUnique(wanted, *ap + ".255");
    addUnique(wanted, "192.168.1.255");
    addUnique(wanted, "192.168.0.255");
    addUnique(wanted, subnetOfPrefix(plan.targetWiredNetworkPrefix) + ".255");
    for (const std::string& ip : localIps_)
        if (auto subnet = discovery_reply::subnetPrefix(ip))
            addUnique(wanted, *subnet + ".255");

    const QByteArray datagram(discovery_reply::kRequest);
    int sent = 0;
    for (const std::string& destination : environment_->datagramDestinations(wanted)) {
        const QHostAddress address(QString::fromStdString(destination));
        if (address.isNull())
            continue;
        // Counts a destination only when the whole datagram was accepted. A failed send is not
        // repeated by itself; the next timer tick sends to all destinations again.
        if (socket_->writeDatagram(datagram, address, settings_.discoveryPort) == datagram.size())
            ++sent;
    }
    log("Sent KX_DISCOVER_V2 broadcast to " + std::to_string(sent) + " addresses");
}

void NetworkScanService::handleDatagram(const QByteArray& datagram, const QHostAddress& source) {
    try {
        const std::string text = trimmed(QString::fromUtf8(datagram).toStdString());
        const std::string from = dotted(source);
        log("Received from " + from + ": " + text);
        // Other traffic on the port is dropped here without an error. What passes is parsed, and
        // one reply can yield several entries, each filed on its own.
        if (!discovery_reply::isValidDeviceResponse(text))
            return;
        const auto reply = discovery_reply::parse(text);
        if (!reply) {
            log("Error parsing discovery response: not a device reply");
            return;
        }
        for (const DiscoveredDevice& d :
             discovery_reply::entries(*reply, from, localIps_, Clock::nowLocal()))
            addDiscoveredDevice(d);
    } catch (const std::exception& e) {
        log(std::string("Error processing datagram: ") + e.what());
    }
}

void NetworkScanService::probeKnownDevices(const std::vector<DiscoveredDevice>& previous) {
    // Loops over a copy, so a known address added while a probe is being started could not
    // invalidate the iteration.
    const std::vector<std::string> known = knownDeviceIps_;
    for (const std::string& ip : known) {
        // The port the device was last found on wins over the default, so a device listed with
        // port 12000 is dialled there and not on probePort.
        int port = settings_.probePort;
        for (const DiscoveredDevice& d : previous)
            if (d.address == ip) {
                port = d.port;
                break;
            }
        log("TCP probing known device: " + ip + ":" + std::to_string(port));
        probeDevice(ip, port, [this, ip](const std::optional<DiscoveredDevice>& result) {
            if (result) {
                addDiscoveredDevice(*result);
                log("TCP probe SUCCESS: " + result->displayName(settings_.addressPlan) + " @ " +
                    ip);
            } else {
                log("TCP probe FAILED: " + ip + " (offline)");
            }
        });
    }

    const std::string& ap = settings_.addressPlan.targetAccessPointAddress;
    // A known access point already had its probe in the loop above. One outside the local subnets
    // is not dialled at all.
    if (!isKnown(ap) && discovery_reply::isSubnetReachable(ap, localIps_)) {
        log("TCP probing default AP: " + ap);
        probeDevice(ap, settings_.probePort, [this](const std::optional<DiscoveredDevice>& result) {
            if (!result)
                return;
            addDiscoveredDevice(*result);
            log("Default AP found: " + result->displayName(settings_.addressPlan));
        });
    }

    scanCommonIpRanges();
}

void NetworkScanService::scanCommonIpRanges() {
    log("Scanning common IP ranges via TCP...");
    const auto& plan = settings_.addressPlan;
    // Order matters, because the scan's end empties the queue. With 20 slots and 500 ms per silent
    // host about 40 addresses are tried per second, so one subnet of 254 takes some 6.5 s. Subnets
    // of known devices therefore come before the usual defaults.
    std::vector<std::string> wanted;
    for (const std::string& ip : knownDeviceIps_)
        if (auto s = discovery_reply::subnetPrefix(ip))
            addUnique(wanted, *s);
    for (const DiscoveredDevice& d : scanDevices_)
        if (auto s = discovery_reply::subnetPrefix(d.address))
            addUnique(wanted, *s);
    log("Detected subnets from known devices: " + join(wanted, "{", "}"));
    addUnique(wanted, "192.168.1");
    addUnique(wanted, "192.168.0");
    addUnique(wanted, "192.168.2");
    addUnique(wanted, subnetOfPrefix(plan.targetWiredNetworkPrefix));
    if (auto ap = discovery_reply::subnetPrefix(plan.targetAccessPointAddress))
        addUnique(wanted, *ap);
    for (const std::string& ip : localIps_)
        if (auto s = discovery_reply::subnetPrefix(ip))
            addUnique(wanted, *s);

    const std::vector<std::string> subnets = environment_->sweepSubnets(wanted);
    log("Scanning subnets: " + join(subnets, "[", "]"));

    for (const std::string& subnet : subnets) {
        // Host 0 is the network address and 255 the broadcast address of a /24, so both are left
        // out.
        for (int host = 1; host <= 254; ++host) {
            const std::string address = subnet + "." + std::to_string(host);
            // Known addresses have their own probe from probeKnownDevices, with a longer connect
            // limit, and a second connection from the sweep would only compete with it.
            if (isKnown(address) || isFoundInThisScan(address) || isProtected(address))
                continue;
            if (!environment_->mayProbe(address))
                continue;
            // With nothing skipped, the first subnet starts 20 probes and queues its other 234
            // addresses. Slots are given back from the event loop only, so the count cannot fall
            // while this loop runs.
            if (probesInFlight_ < settings_.maxProbesInFlight)
                runProbe(address);
            else
                probeQueue_.push_back(address);
        }
    }
}

// ---- Range probes ---------------------------------------------------------------------------

void NetworkScanService::runProbe(const std::string& address) {
    // The slot is counted before dialling, and each path out of the probe must give it back
    // through releaseRangeSlot, or be covered by releaseScanResources resetting the count.
    ++probesInFlight_;
    peakProbesInFlight_ = std::max(peakProbesInFlight_, probesInFlight_);

    auto* probe = new RangeProbe;
    probe->setParent(this);
    probe->address = address;
    probe->generation = generation_;
    probe->socket = new QTcpSocket(probe);
    rangeProbes_.push_back(probe);

    QTcpSocket* socket = probe->socket;
    connect(socket, &QTcpSocket::connected, probe, [this, probe] { onRangeConnected(probe); });
    connect(socket, &QTcpSocket::readyRead, probe, [this, probe] { onRangeData(probe); });
    connect(socket, &QTcpSocket::disconnected, probe, [this, probe] { onRangePeerClosed(probe); });
    connect(socket, &QTcpSocket::errorOccurred, probe,
            [this, probe](QAbstractSocket::SocketError error) {
                // Before the connection stands, an error means nobody is there. Afterwards, a
                // close by the peer is left to the disconnected signal, which may file a basic
                // entry; other errors end the conversation without one, and the hold timer still
                // returns the slot.
                if (!probe->connected) {
                    onRangeFailed(probe);
                } else if (error != QAbstractSocket::RemoteHostClosedError) {
                    finishRangeProbe(probe);  // an error only ends the conversation
                }
            });
    probe->connectTimer.setSingleShot(true);
    connect(&probe->connectTimer, &QTimer::timeout, probe, [this, probe] { onRangeFailed(probe); });
    probe->holdTimer.setSingleShot(true);
    connect(&probe->holdTimer, &QTimer::timeout, probe,
            [this, probe] { onRangeHoldExpired(probe); });

    // Armed before dialling, so a failure reported from within connectToHost finds a running timer
    // to stop.
    probe->connectTimer.start(settings_.timings.rangeConnectTimeoutMs);
    socket->connectToHost(QHostAddress(QString::fromStdString(address)),
                          static_cast<quint16>(settings_.probePort));
}

void NetworkScanService::onRangeFailed(RangeProbe* probe) {
    // The connect timer and the socket error can both report the same failure; the first one wins.
    if (probe->connected || probe->finished)
        return;
    probe->finished = true;
    probe->connectTimer.stop();
    // disconnect() is QObject's and cuts the signal connections; it does not close the link. It
    // comes before abort(), whose own signals would otherwise lead back into these handlers.
    probe->socket->disconnect();
    probe->socket->abort();
    // Released from the event loop, never from inside connectToHost (a refused loopback
    // connection may be reported at once): the queue is drained without recursion.
    QPointer<RangeProbe> guard(probe);
    QMetaObject::invokeMethod(
        this,
        [this, guard] {
            // The guard is empty when the scan ended in the meantime and the probe was already
            // deleted.
            if (guard)
                releaseRangeSlot(guard.data());
        },
        Qt::QueuedConnection);
}

void NetworkScanService::onRangeConnected(RangeProbe* probe) {
    if (probe->finished)
        return;
    probe->connectTimer.stop();
    probe->connected = true;
    log("TCP range scan found device at: " + probe->address);
    probe->socket->write(kEchoRequest);
    // The 2 s run from the connection, not from the reply: a device that answers after 100 ms
    // still keeps its slot for the other 1.9 s.
    probe->holdTimer.start(settings_.timings.rangeProbeHoldMs);
}

void NetworkScanService::onRangeData(RangeProbe* probe) {
    if (probe->finished)
        return;
    const std::string text = QString::fromUtf8(probe->socket->readAll()).toStdString();
    log("TCP probe " + probe->address + " response: " + text.substr(0, kLoggedReplyBytes));
    // A reply may arrive in pieces. The buffer collects them, and pending just waits for the next
    // readyRead or for the hold timer.
    switch (probe->reply.add(text)) {
    case discovery_reply::IdentityReplyBuffer::Status::complete:
        probe->decoded = true;
        // Filing publishes the list, and a listener may stop the scan right there. The probe is
        // then marked finished but only scheduled for deletion, so it is still valid below and
        // finishRangeProbe returns at once.
        addDiscoveredDevice(discovery_reply::fromEchoResponse(
            probe->reply.reply(), probe->address, settings_.probePort, Clock::nowLocal()));
        finishRangeProbe(probe);
        break;
    case discovery_reply::IdentityReplyBuffer::Status::tooLong:
        // Not a target: no entry, not even a basic one.
        log("TCP probe " + probe->address + ": reply too long, dropped");
        probe->decoded = true;
        finishRangeProbe(probe);
        break;
    case discovery_reply::IdentityReplyBuffer::Status::pending:
        log("TCP probe " + probe->address + " parse pending");
        break;
    }
}

void NetworkScanService::onRangePeerClosed(RangeProbe* probe) {
    // A peer that accepted the connection and closed it without a full reply still proves that
    // something listens on the port, so it gets an entry without identity.
    if (probe->finished || !probe->connected)
        return;
    if (!probe->decoded) {
        log("TCP probe " + probe->address + ": adding basic entry (ECHO failed)");
        fileBasicEntry(probe->address);
    }
    finishRangeProbe(probe);
}

void NetworkScanService::finishRangeProbe(RangeProbe* probe) {
    if (probe->finished)
        return;
    // Ends the conversation only. The probe stays in rangeProbes_ and keeps its slot until the
    // hold timer fires.
    probe->finished = true;
    probe->socket->disconnect();
    probe->socket->abort();
}

void NetworkScanService::onRangeHoldExpired(RangeProbe* probe) {
    // A probe that already had its answer has nothing left to file and just gives back its slot.
    if (!probe->finished) {
        if (!probe->decoded) {
            log("TCP probe " + probe->address + ": timeout, adding basic entry");
            fileBasicEntry(probe->address);
        }
        finishRangeProbe(probe);
    }
    releaseRangeSlot(probe);
}

void NetworkScanService::releaseRangeSlot(RangeProbe* probe) {
    if (probe->released)
        return;
    probe->released = true;
    // Taken off the list before deletion is scheduled, so releaseScanResources never meets a
    // deleted probe. Deletion is deferred because this can run inside the probe's own timer
    // signal.
    std::erase(rangeProbes_, probe);
    probe->deleteLater();
    releaseRangeSlot(probe->generation);
}

void NetworkScanService::releaseRangeSlot(quint64 generation) {
    // A probe of a completed scan gave its slot back when the scan completed.
    if (generation != generation_ || probesInFlight_ <= 0)
        return;
    // With 20 in flight and a queue, the count drops to 19 and draining takes it back to 20 with
    // the next address.
    --probesInFlight_;
    drainProbeQueue();
}

void NetworkScanService::drainProbeQueue() {
    while (!probeQueue_.empty() && probesInFlight_ < settings_.maxProbesInFlight) {
        // Copied, because pop_front destroys the element that front() refers to.
        const std::string address = probeQueue_.front();
        probeQueue_.pop_front();
        runProbe(address);
    }
}

void NetworkScanService::fileBasicEntry(const std::string& address) {
    // Carries no name, model or version, yet it is filed like any other find: a new address
    // restarts the grace period and is saved.
    DiscoveredDevice d;
    d.address = address;
    d.port = settings_.probePort;
    d.discoveredAt = Clock::nowLocal();
    d.isReachable = true;
    addDiscoveredDevice(d);
}

// ---- Single-address probes ------------------------------------------------------------------

void NetworkScanService::probeDevice(const std::string& address, ProbeDone done) {
    probeDevice(address, settings_.probePort, std::move(done));
}

void NetworkScanService::probeDevice(const std::string& address, int port, ProbeDone done) {
    // Refused addresses are answered inside this call, with none. Once a probe has been started,
    // its answer comes through the event loop.
    if (isProtected(address)) {
        log("Skipping probe for " + address + "  -  connected/mid-connect");
        if (done)
            done(std::nullopt);
        return;
    }
    if (!environment_->mayProbe(address)) {
        log("Skipping probe for " + address + "  -  outside the allowed networks");
        if (done)
            done(std::nullopt);
        return;
    }
    log("Probing device at " + address + ":" + std::to_string(port));

    // Device probes belong to no scan and take no sweep slot. The end of a scan leaves them
    // running, and a late result is still filed by the callback that probeKnownDevices passed.
    auto* probe = new DeviceProbe;
    probe->setParent(this);
    probe->address = address;
    probe->port = port;
    probe->done = std::move(done);
    probe->socket = new QTcpSocket(probe);
    deviceProbes_.push_back(probe);

    QTcpSocket* socket = probe->socket;
    connect(socket, &QTcpSocket::connected, probe, [this, probe] {
        if (probe->finished)
            return;
        probe->connectTimer.stop();
        probe->connected = true;
        probe->socket->write(kEchoRequest);
        // Started once and not extended by later pieces of the reply, so with the default limits a
        // probe is over after at most 3 s of connecting plus 2 s of waiting.
        probe->replyTimer.start(settings_.timings.probeReplyTimeoutMs);
    });
    connect(socket, &QTcpSocket::readyRead, probe, [this, probe] {
        if (probe->finished)
            return;
        const std::string text = QString::fromUtf8(probe->socket->readAll()).toStdString();
        log("Probe response: " + text.substr(0, kLoggedReplyBytes));
        switch (probe->reply.add(text)) {
        case discovery_reply::IdentityReplyBuffer::Status::complete:
            finishDeviceProbe(probe, discovery_reply::fromEchoResponse(probe->reply.reply(),
                                                                       probe->address, probe->port,
                                                                       Clock::nowLocal()));
            break;
        case discovery_reply::IdentityReplyBuffer::Status::tooLong:
            log("Probe response from " + probe->address + " too long, dropped");
            finishDeviceProbe(probe, std::nullopt);
            break;
        case discovery_reply::IdentityReplyBuffer::Status::pending:
            log("Buffering probe response");
            break;
        }
    });
    connect(socket, &QTcpSocket::disconnected, probe, [this, probe] {
        // A peer that closes before its reply is complete gives none; unlike the sweep, a single
        // probe files no basic entry.
        if (probe->connected)
            finishDeviceProbe(probe, std::nullopt);
    });
    connect(
        socket, &QTcpSocket::errorOccurred, probe,
        [this, probe](QAbstractSocket::SocketError error) {
            if (probe->finished)
                return;
            // A close by the peer after connecting is left to the disconnected handler, so it does
            // not show up in the log as a socket error.
            if (!probe->connected) {
                log("Probe failed for " + probe->address + ": " + qs(probe->socket->errorString()));
                finishDeviceProbe(probe, std::nullopt);
            } else if (error != QAbstractSocket::RemoteHostClosedError) {
                log("Probe socket error: " + qs(probe->socket->errorString()));
                finishDeviceProbe(probe, std::nullopt);
            }
        });
    probe->connectTimer.setSingleShot(true);
    connect(&probe->connectTimer, &QTimer::timeout, probe, [this, probe] {
        log("Probe failed for " + probe->address + ": connection timed out");
        finishDeviceProbe(probe, std::nullopt);
    });
    probe->replyTimer.setSingleShot(true);
    connect(&probe->replyTimer, &QTimer::timeout, probe,
            [this, probe] { finishDeviceProbe(probe, std::nullopt); });

    probe->connectTimer.start(settings_.timings.probeConnectTimeoutMs);
    socket->connectToHost(QHostAddress(QString::fromStdString(address)),
                          static_cast<quint16>(port));
}

void NetworkScanService::finishDeviceProbe(DeviceProbe* probe,
                                           std::optional<DiscoveredDevice> result) {
    // Reply, timeout, close and error all end up here, and only the first of them decides the
    // result.
    if (probe->finished)
        return;
    probe->finished = true;
    probe->connectTimer.stop();
    probe->replyTimer.stop();
    probe->socket->disconnect();
    probe->socket->abort();
    std::erase(deviceProbes_, probe);
    // Moved out of the probe, which may be deleted before the queued call runs. That call is bound
    // to the service and is dropped if the service is destroyed first.
    ProbeDone done = std::move(probe->done);
    probe->deleteLater();
    // Delivered from the event loop: a caller never sees its answer inside its own call, even
    // when the connection failed at once.
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done), result = std::move(result)] {
            if (done)
                done(result);
        },
        Qt::QueuedConnection);
}

// ---- Filing and completion ------------------------------------------------------------------

void NetworkScanService::addDiscoveredDevice(const DiscoveredDevice& device) {
    auto it = std::find_if(scanDevices_.begin(), scanDevices_.end(),
                           [&](const DiscoveredDevice& d) { return d.address == device.address; });
    // Worked out before push_back, which may invalidate the iterator.
    const bool isNew = it == scanDevices_.end();
    std::optional<DiscoveredDevice> previous;
    if (isNew) {
        scanDevices_.push_back(device);
    } else {
        // The old entry is kept for the comparison below; the new report then replaces it whole,
        // in the same place in the list.
        previous = *it;
        *it = device;
    }
    rememberAddress(device.address);
    // The published list becomes this scan's finds alone, which is the moment entries carried over
    // from the last scan disappear.
    devices_ = scanDevices_;
    publish();

    // Only a new address restarts the grace period: finds at 0.4 s and 1.2 s end the scan at 2.7
    // s, however often both answer again. The status is read after publishing, so a listener that
    // stopped the scan does not get the timer started again.
    if (isNew && status_ == ScanStatus::scanning)
        graceTimer_.start(settings_.timings.gracePeriodMs);

    // A device may answer each broadcast, about 20 times in a 10 s scan, and this keeps it from
    // being saved and logged each time. Only name, version and network mode are compared.
    if (previous && previous->name == device.name &&
        previous->versionNumber == device.versionNumber &&
        previous->networkMode == device.networkMode)
        return;
    log(std::string(isNew ? "NEW device found: " : "Device info UPDATED: ") +
        device.displayName(settings_.addressPlan) + " @ " + device.address);
    autoSaveDevice(device);
}

void NetworkScanService::autoSaveDevice(const DiscoveredDevice& device) {
    if (!repository_)
        return;
    try {
        const std::string name = device.displayName(settings_.addressPlan);
        const auto saved =
            repository_->saveFromDiscovery(device.address, device.model, name, device.networkMode,
                                           device.port, device.versionNumber);
        // A refusal takes the same path as an exception from the store: it is logged, and the
        // device stays in the list unsaved.
        if (!saved)
            throw std::runtime_error("the saved-device store refused it");
        log("Auto-saved device: " + name + " @ " + device.address);
    } catch (const std::exception& e) {
        log(std::string("Error auto-saving device: ") + e.what());
    }
}

void NetworkScanService::onScanTimeout() {
    // The handler can also be called directly, and without this check it would complete a scan
    // that is not running.
    if (status_ == ScanStatus::scanning)
        completeScan();
}

void NetworkScanService::onGracePeriodExpired() {
    if (status_ != ScanStatus::scanning)
        return;
    log("Grace period expired \u2014 " + std::to_string(devices_.size()) +
        " device(s) found, completing scan early");
    completeScan();
}

void NetworkScanService::stopScan() {
    if (status_ != ScanStatus::scanning)
        return;
    log("Stopping scan...");
    completeScan();
}

void NetworkScanService::releaseScanResources() {
    // Stopped first, so no broadcast or time limit of this scan can fire once its socket and
    // probes are gone.
    broadcastTimer_.stop();
    scanTimer_.stop();
    graceTimer_.stop();
    // Every sweep probe ends with its scan, connecting ones included, and its slot with it.
    for (RangeProbe* probe : rangeProbes_) {
        // Both flags are set so that a handler or queued release still on its way finds nothing
        // left to do.
        probe->finished = true;
        probe->released = true;
        probe->connectTimer.stop();
        probe->holdTimer.stop();
        probe->socket->disconnect();
        probe->socket->abort();
        // Not deleted directly, because the scan may be ending from within one of this probe's own
        // signals.
        probe->deleteLater();
    }
    rangeProbes_.clear();
    ++generation_;
    probeQueue_.clear();
    probesInFlight_ = 0;
    if (socket_) {
        socket_->disconnect(this);
        socket_->close();
        // The scan may end while the socket is still delivering a datagram to us.
        socket_.release()->deleteLater();
        log("Socket closed");
    }
}

void NetworkScanService::completeScan() {
    log("Scan complete. Found " + std::to_string(devices_.size()) + " device(s)");
    // Released before done is called, so a callback may start the next scan and finds the timers,
    // queue and slots free.
    releaseScanResources();
    setStatus(ScanStatus::completed);
    // Taken out of the member before it runs. Otherwise a callback that starts a new scan would
    // have the new scan's pendingDone_ mixed up with its own.
    if (ScanDone done = std::exchange(pendingDone_, nullptr))
        done(devices_);
}

}  // namespace korvex
