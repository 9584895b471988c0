// Getting the target by itself: auto-connect by network mode, the phased recovery after a lost
// link or a failed connect, and the background poll after the scan popup closed empty-handed.
#include <QAbstractSocket>
#include <QPointer>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <set>

#include "device/debug_log.h"
#include "device/home/home_connection.h"

namespace korvex {

using device::debugLog;

namespace {

std::string hostPort(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

}  // namespace

// --- Auto-connect -----------------------------------------------------------------------------

std::vector<FoundTarget> HomeConnection::candidatesForMode() const {
    // Reads the list the scanner already holds and starts no scan, so the result is only as fresh
    // as the last one.
    std::vector<FoundTarget> out;
    for (const FoundTarget& device : scanner_.devices())
        if (device.networkMode == networkMode_ && device.reachable) out.push_back(device);
    return out;
}

void HomeConnection::finishAutoConnect() { isAutoConnecting_ = false; }

// isAutoConnecting_ keeps a second run out while a scan or picker is still open. Any new path
// through these methods has to reach finishAutoConnect, or later calls return at the first line.
void HomeConnection::startAutoConnect() {
    if (disposed_ || isAutoConnecting_) return;
    isAutoConnecting_ = true;
    autoConnectRetryTimer_.stop();

    if (networkMode_ == NetworkMode::direct) {
        // A host outside the access point's subnet is left over from the range network and can't
        // be reached in direct mode, so the access point and default port replace it. A host
        // inside the subnet keeps its own port.
        const bool inSubnet = isInAccessPointSubnet(host_);
        const std::string host = inSubnet ? host_ : accessPoint();
        const int port = inSubnet ? port_ : options_.defaultPort;
        finishAutoConnect();
        if (isConnected_ || !autoConnect_) return;
        host_ = host;
        port_ = port;
        changed();
        log("Direct (AP) mode — connecting to " + hostPort(host, port) + " (no scan)");
        connect();
        return;
    }

    std::vector<FoundTarget> candidates = candidatesForMode();
    // Targets already known for this mode save the wait for a scan.
    if (!candidates.empty()) return continueAutoConnect(std::move(candidates));

    log("Scanning for " + std::string(label(networkMode_)) + " targets...");
    QPointer<HomeConnection> self(this);
    scanner_.startScan([self] {
        if (!self) return;
        self->guarded("Auto-connect", [&] {
            if (self->disposed_ || self->isConnected_) return self->finishAutoConnect();
            // The list is read again after the scan, using the mode in force now, which may have
            // changed meanwhile.
            self->continueAutoConnect(self->candidatesForMode());
        });
    });
}

// The number of candidates decides: none starts the retry timer, one is connected at once, and
// several are narrowed by the saved defaults. With three candidates of which one is a default,
// that one is taken; if two are defaults, or none, the picker shows all three.
void HomeConnection::continueAutoConnect(std::vector<FoundTarget> candidates) {
    const std::string modeLabel(label(networkMode_));
    if (candidates.empty()) {
        log("No " + modeLabel + " targets found. Retrying in 10s...");
        autoConnectRetryTimer_.start(kAutoConnectRetryMs);
        return finishAutoConnect();
    }
    if (candidates.size() == 1) {
        log("Found " + candidates.front().displayName() + " — connecting...");
        return chooseAutoConnectTarget(candidates.front());
    }

    std::set<std::string> defaults;
    for (const SavedTarget& saved : readDefaults()) defaults.insert(saved.address);
    if (disposed_) return finishAutoConnect();
    std::vector<FoundTarget> matches;
    for (const FoundTarget& c : candidates)
        if (defaults.count(c.address)) matches.push_back(c);
    if (matches.size() == 1) {
        log("Auto-connecting to saved default: " + matches.front().displayName());
        return chooseAutoConnectTarget(matches.front());
    }

    // A stable sort keeps targets with equal names in the scanner's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const FoundTarget& a, const FoundTarget& b) {
                         return a.displayName() < b.displayName();
                     });
    log(std::to_string(candidates.size()) + " targets found — select one");
    QPointer<HomeConnection> self(this);
    showDevicePicker(std::move(candidates), [self](std::optional<FoundTarget> chosen) {
        if (!self) return;
        self->guarded("Device picker", [&] {
            // Closing the picker without a choice ends this run and sets no retry timer.
            if (self->disposed_ || !chosen) return self->finishAutoConnect();
            self->chooseAutoConnectTarget(*chosen);
        });
    });
}

// Host and port are kept even when no connect follows, so the screen shows the choice. The flag is
// cleared before connect, which ends this run whatever the connect brings.
void HomeConnection::chooseAutoConnectTarget(const FoundTarget& target) {
    host_ = target.address;
    port_ = target.port;
    changed();
    finishAutoConnect();
    if (!isConnected_ && autoConnect_) connect();
}

void HomeConnection::showDevicePicker(std::vector<FoundTarget> devices,
                                      std::function<void(std::optional<FoundTarget>)> done) {
    // With a picker already open, or no hook to show one, the caller is answered at once with no
    // choice, so an auto-connect run ends instead of waiting.
    if (devicePickerOpen_ || !hooks_.showDevicePicker) return done(std::nullopt);
    devicePickerOpen_ = true;
    QPointer<HomeConnection> self(this);
    try {
        hooks_.showDevicePicker(devices, [self, done](std::optional<FoundTarget> chosen) {
            if (self) self->devicePickerOpen_ = false;
            // done runs even when the screen is gone, so the callback passed in must test for that
            // itself.
            done(std::move(chosen));
        });
    } catch (...) {
        // A hook that threw may not call back, and a flag left set would block later pickers.
        devicePickerOpen_ = false;
        throw;
    }
}

void HomeConnection::onAutoConnectRetry() {
    autoConnectRetryTimer_.stop();
    guarded("Auto-connect retry", [&] {
        if (disposed_ || isConnected_ || hold_ != Hold::none) return;
        QPointer<HomeConnection> self(this);
        scanner_.startScan([self] {
            if (!self) return;
            self->guarded("Auto-connect retry", [&] {
                // The user may have disconnected while the scan ran, so the hold is tested again,
                // not just before the scan.
                if (self->disposed_ || self->isConnected_ || self->hold_ != Hold::none) return;
                // Uses the list the scan has just filled. If range mode still has no candidate,
                // startAutoConnect scans once more before the retry timer is set again.
                self->startAutoConnect();
            });
        });
    });
}

// --- Phased recovery --------------------------------------------------------------------------

void HomeConnection::cancelPhasedRecovery() {
    recoveryTimer_.stop();
    autoConnectRetryTimer_.stop();
    recoveryPhase_ = 0;
    recoveryAttempt_ = 0;
    // Stopping timers can't recall a connect already under way. Its callback remembers the run
    // number it started with: begun in run 4, it finds 5 after a cancel and knows that it is
    // stale.
    ++recoveryRun_;
}

void HomeConnection::triggerPhasedRecovery() {
    if (disposed_ || !autoConnect_ || isConnected_) return;
    if (hold_ != Hold::none) {
        debugLog("[HomeScreen] Recovery not started: held after the user's disconnect or a refusal");
        return;
    }
    // Cancelling comes first because it resets the phase to 0 and gives this recovery a run number
    // of its own; setting the phase before it would be undone.
    cancelPhasedRecovery();
    recoveryPhase_ = 1;
    recoveryAttempt_ = 0;
    log("Starting connection recovery...");
    executePhasedRecovery();
}

void HomeConnection::onRecoveryTimer() {
    recoveryTimer_.stop();
    executePhasedRecovery();
}

// The delay separates attempts. The phase and attempt fields hold the place, so the timer handler
// needs no arguments to resume.
void HomeConnection::scheduleRecoveryStep() {
    if (!disposed_) recoveryTimer_.start(kRecoveryStepDelayMs);
}

// Any exception counts as having no defaults, so recovery moves on to the scan popup and the poll
// still tries its other addresses.
std::vector<SavedTarget> HomeConnection::readDefaults() {
    try {
        return savedDevices_.getDefaultDevices();
    } catch (const std::exception& e) {
        debugLog(std::string("[HomeScreen] Could not read the saved defaults: ") + e.what());
    } catch (...) {
        debugLog("[HomeScreen] Could not read the saved defaults");
    }
    return {};
}

// One connect attempt on behalf of recovery. next receives true when the link reports no error,
// and it is called for cancelled runs too, so each caller has to compare run numbers before acting
// on the result.
void HomeConnection::tryLink(const std::string& host, int port, std::function<void(bool)> next) {
    host_ = host;
    port_ = port;
    isConnecting_ = true;
    attemptPending_ = true;
    changed();
    QPointer<HomeConnection> self(this);
    link_->connect(host, port, targetType(), playerEvent(),
                   [self, next](const std::optional<std::string>& error) {
                       if (!self) return;
                       self->guarded("Recovery connect", [&] {
                           // Cleared ahead of the disposed_ test, so the attempt counts as
                           // finished even on a disposed screen.
                           self->attemptPending_ = false;
                           if (self->disposed_) return;
                           self->isConnecting_ = false;
                           if (error) self->changed();
                           next(!error);
                       });
                   });
}

void HomeConnection::onRecoverySuccess() {
    // Cancelling first moves the run number on, so no recovery step or poll round continues beside
    // the handshake.
    cancelPhasedRecovery();
    stopBackgroundPoll();
    markConnected();
    performPostConnectionHandshake();
}

// Runs the step that the current phase calls for; phase 0 means no recovery is active. Direct mode
// has no phases: it redials the same host after each delay until a link is up or the run is
// cancelled.
void HomeConnection::executePhasedRecovery() {
    guarded("Recovery step", [&] {
        if (disposed_ || isConnected_) return cancelPhasedRecovery();
        if (recoveryPhase_ == 0) return;
        const int run = recoveryRun_;
        if (networkMode_ != NetworkMode::direct) return recoveryStepRange(run);

        log("Recovery: retrying direct AP (" + hostPort(host_, port_) + ")...");
        QPointer<HomeConnection> self(this);
        tryLink(host_, port_, [self, run](bool ok) {
            if (run != self->recoveryRun_) {
                // A late success still opened a link, so the screen takes its state from the link
                // rather than dropping the result.
                if (ok) self->syncWithLink();
                return;
            }
            if (ok) return self->onRecoverySuccess();
            self->scheduleRecoveryStep();
        });
    });
}

// Phase 1 tries the access point, 2 the last connected target, 3 the saved defaults and 4 opens
// the scan popup. A phase with nothing to try calls this method again at once, while a failed
// connect in phase 1 or 2 waits for the timer.
void HomeConnection::recoveryStepRange(int run) {
    if (run != recoveryRun_) return;
    if (disposed_ || isConnected_) return cancelPhasedRecovery();
    QPointer<HomeConnection> self(this);
    // A connect that finished after its recovery was cancelled still leaves a link up.
    const auto stale = [self, run](bool ok) {
        if (run == self->recoveryRun_) return false;
        if (ok) self->syncWithLink();
        return true;
    };

    switch (recoveryPhase_) {
        case 1: {
            const std::string ap = accessPoint();
            // The last target is the access point itself, so phase 2 will dial it and trying it
            // here would only repeat that.
            if (lastConnectedHost_ == ap) {
                recoveryPhase_ = 2;
                recoveryAttempt_ = 0;
                return recoveryStepRange(run);
            }
            if (!scanner_.isIpReachableOnCurrentNetwork(ap)) {
                log("Recovery: Skipping AP (different subnet)");
                recoveryPhase_ = 2;
                recoveryAttempt_ = 0;
                return recoveryStepRange(run);
            }
            log("Recovery: Trying direct AP (" + ap + ")...");
            tryLink(ap, options_.defaultPort, [self, stale](bool ok) {
                if (stale(ok)) return;
                if (ok) return self->onRecoverySuccess();
                self->log("Recovery: AP not reachable");
                self->recoveryPhase_ = 2;
                self->recoveryAttempt_ = 0;
                self->scheduleRecoveryStep();
            });
            return;
        }
        case 2: {
            // The subnet is tested only before the first attempt; once attempts have begun, the
            // phase runs through its count.
            if (lastConnectedHost_ && recoveryAttempt_ == 0 &&
                !scanner_.isIpReachableOnCurrentNetwork(*lastConnectedHost_)) {
                log("Recovery: Skipping active target (different subnet)");
                recoveryPhase_ = 3;
                recoveryAttempt_ = 0;
                return recoveryStepRange(run);
            }
            if (lastConnectedHost_ && recoveryAttempt_ < kActiveTargetAttempts) {
                // Counted before dialling, so the log runs from 1 to kActiveTargetAttempts. After
                // the last failure the timer leads back here, the limit is reached and phase 3
                // begins.
                const int n = ++recoveryAttempt_;
                log("Recovery: Trying active target (attempt " + std::to_string(n) + "/" +
                    std::to_string(kActiveTargetAttempts) + ")...");
                tryLink(*lastConnectedHost_, lastConnectedPort_.value_or(options_.defaultPort),
                        [self, stale, n](bool ok) {
                            if (stale(ok)) return;
                            if (ok) return self->onRecoverySuccess();
                            self->log("Recovery attempt " + std::to_string(n) + " failed");
                            self->scheduleRecoveryStep();
                        });
                return;
            }
            recoveryPhase_ = 3;
            recoveryAttempt_ = 0;
            return recoveryStepRange(run);
        }
        case 3: {
            std::vector<SavedTarget> kept;
            for (SavedTarget& saved : readDefaults()) {
                if (disposed_ || isConnected_) return cancelPhasedRecovery();
                // Phase 2 has already tried this address or ruled it out by subnet.
                if (lastConnectedHost_ == saved.address) continue;
                if (scanner_.isIpReachableOnCurrentNetwork(saved.address))
                    kept.push_back(std::move(saved));
            }
            if (kept.empty()) {
                log("Recovery: No reachable default targets");
                recoveryPhase_ = 4;
                return recoveryStepRange(run);
            }
            return tryDefaults(std::move(kept), 0, run);
        }
        case 4:
            log("Recovery: Opening network scan...");
            // Recovery is idle from here on: the popup's outcome decides what follows, either a
            // connect to the chosen target or the background poll.
            recoveryPhase_ = 0;
            recoveryAttempt_ = 0;
            showAutoScanPopup();
            return;
        default:
            return;
    }
}

// Walks the list one target at a time, and a failure goes to the next index without the timer's
// delay. With two defaults the indexes are 0 and 1; index 2 equals the size and leads to phase 4.
void HomeConnection::tryDefaults(std::vector<SavedTarget> defaults, std::size_t index, int run) {
    if (run != recoveryRun_) return;
    if (disposed_ || isConnected_) return cancelPhasedRecovery();
    if (index >= defaults.size()) {
        recoveryPhase_ = 4;
        return recoveryStepRange(run);
    }
    // A copy, because the vector is moved into the callback below while the address and name are
    // still needed.
    const SavedTarget target = defaults[index];
    log("Recovery: Trying default " + target.name + "...");
    QPointer<HomeConnection> self(this);
    tryLink(target.address, target.port,
            [self, defaults = std::move(defaults), index, run, name = target.name](bool ok) {
                if (run != self->recoveryRun_) {
                    if (ok) self->syncWithLink();
                    return;
                }
                if (ok) return self->onRecoverySuccess();
                self->log("Recovery: " + name + " failed");
                self->tryDefaults(defaults, index + 1, run);
            });
}

void HomeConnection::showAutoScanPopup() {
    if (disposed_ || autoScanOpen_) return;
    autoScanOpen_ = true;
    QPointer<HomeConnection> self(this);
    auto closed = [self](std::optional<FoundTarget> chosen) {
        if (!self) return;
        self->guarded("Scan popup", [&] {
            self->autoScanOpen_ = false;
            if (self->disposed_) return;
            if (chosen) return self->chooseTarget(chosen->address, chosen->port);
            if (!self->isConnected_) self->startBackgroundPoll();
        });
    };
    // With no popup to show, this counts as one closed without a choice, so the background poll
    // takes over.
    if (!hooks_.showAutoScan) return closed(std::nullopt);
    try {
        hooks_.showAutoScan(closed);
    } catch (...) {
        autoScanOpen_ = false;
        throw;
    }
}

// --- Background poll --------------------------------------------------------------------------

void HomeConnection::stopBackgroundPoll() {
    backgroundPollTimer_.stop();
    isPollRunning_ = false;
    // Makes a probe still in flight stale, as the run number does for recovery.
    ++pollRun_;
}

// Any earlier poll is stopped first, even when the conditions then forbid a new one. Direct mode
// doesn't poll, and a hold keeps the poll off as it does recovery.
void HomeConnection::startBackgroundPoll() {
    stopBackgroundPoll();
    if (disposed_ || !autoConnect_ || isConnected_ || networkMode_ == NetworkMode::direct ||
        hold_ != Hold::none)
        return;
    log("Background scan: polling every 5s...");
    backgroundPollTimer_.start(kBackgroundPollIntervalMs);
}

void HomeConnection::backgroundPollTick() {
    guarded("Background poll", [&] {
        if (disposed_ || isConnected_) return stopBackgroundPoll();
        // A round probes its addresses one after another and can outlast the interval, so ticks
        // that fall inside it are skipped.
        if (isPollRunning_) return;
        isPollRunning_ = true;
        const int run = pollRun_;

        std::vector<std::pair<std::string, int>> candidates;
        // Compares addresses only, so the first entry wins along with its port. A last target that
        // is also a saved default is probed once, on the last connected port if one is known.
        const auto listed = [&](const std::string& address) {
            return std::any_of(candidates.begin(), candidates.end(),
                               [&](const auto& c) { return c.first == address; });
        };
        const std::string ap = accessPoint();
        if (scanner_.isIpReachableOnCurrentNetwork(ap)) candidates.emplace_back(ap, options_.defaultPort);
        if (lastConnectedHost_ && *lastConnectedHost_ != ap && !listed(*lastConnectedHost_) &&
            scanner_.isIpReachableOnCurrentNetwork(*lastConnectedHost_))
            candidates.emplace_back(*lastConnectedHost_,
                                    lastConnectedPort_.value_or(options_.defaultPort));
        for (const SavedTarget& saved : readDefaults())
            if (!listed(saved.address) && scanner_.isIpReachableOnCurrentNetwork(saved.address))
                candidates.emplace_back(saved.address, saved.port);

        if (disposed_ || isConnected_ || candidates.empty()) {
            // Without this reset the next ticks would take the round as still running and skip.
            isPollRunning_ = false;
            return;
        }
        pollCandidates(std::move(candidates), 0, run);
    });
}

// Probes in list order, so the access point comes first when reachable, and the first address that
// accepts is used. Running past the end clears the flag and leaves the next try to the timer.
void HomeConnection::pollCandidates(std::vector<std::pair<std::string, int>> candidates,
                                    std::size_t index, int run) {
    if (run != pollRun_) return;
    if (disposed_ || isConnected_ || index >= candidates.size()) {
        isPollRunning_ = false;
        return;
    }
    const auto [host, port] = candidates[index];
    QPointer<HomeConnection> self(this);
    quickTcpCheck(host, port, [self, candidates = std::move(candidates), index, run](bool ok) {
        if (!self) return;
        self->guarded("Background poll", [&] {
            // The flag is left alone here: stopping the poll already cleared it, and a newer round
            // may have set it since.
            if (run != self->pollRun_) return;
            if (!ok) return self->pollCandidates(candidates, index + 1, run);
            if (self->disposed_ || self->isConnected_) {
                self->isPollRunning_ = false;
                return;
            }
            const auto& [address, port] = candidates[index];
            // The poll ends before connect, so no further tick probes while the link is being
            // opened.
            self->stopBackgroundPoll();
            self->log("Background scan: found target at " + address + ", connecting...");
            self->host_ = address;
            self->port_ = port;
            // Recorded before the connect succeeds, so a recovery after a failure can retry this
            // address in phase 2.
            self->lastConnectedHost_ = address;
            self->lastConnectedPort_ = port;
            self->changed();
            self->connect();
        });
    });
}

// Opens a plain TCP connection and drops it again, which shows only that the port accepts, not
// that a target answers there. The result arrives through done, at most once, from whichever comes
// first: connection, error or time limit.
void HomeConnection::quickTcpCheck(const std::string& host, int port,
                                   std::function<void(bool)> done) {
    auto* socket = new QTcpSocket(this);
    // A child of the socket, so deleting the socket removes the timer too.
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    // Shared because finish is copied into three handlers, and each copy has to see that another
    // has already answered.
    auto finished = std::make_shared<bool>(false);
    auto finish = [socket, finished, done = std::move(done)](bool ok) {
        if (*finished) return;
        *finished = true;
        // The socket's signals are cut before abort so that it can't call back in here. Deletion
        // is deferred because this may be running inside one of the socket's own signals.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
        done(ok);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [finish] { finish(false); });
    QObject::connect(limit, &QTimer::timeout, socket, [finish] { finish(false); });
    limit->start(options_.quickTcpCheckTimeoutMs);
    socket->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

}  // namespace korvex
