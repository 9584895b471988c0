/*
 * Runs the TCP link to one target as a state machine on Qt's event loop, driven by socket signals
 * and timers. An attempt ends in onSocketConnected() or failConnect(); an open link is then probed
 * for identity and liveness until one of several paths tears it down through cleanup(). A close by
 * the remote side starts a reconnection loop, whereas silence or a socket error only counts
 * against a loop already running. The flags connecting_, isConnected_, isReconnecting_ and
 * isManualDisconnect_ decide what each handler may do, so they are changed before callbacks run: a
 * callback can call straight back into the handler.
 */
#include "device/connection_handler.h"

#include <QAbstractSocket>
#include <QTcpSocket>
#include <exception>

#include "core/clock.h"
#include "device/console_text.h"
#include "device/debug_log.h"
#include "device/device_detection_service.h"

namespace korvex {

using device::debugLog;

namespace {

std::string hostPort(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

}  // namespace

ConnectionHandler::ConnectionHandler(std::function<void()> onDisconnect,
                                     IncompatibleCallback onIncompatibleDevice,
                                     MessageCallback onMessage, ShotCallback onShot,
                                     std::function<void()> onUnauthorizedHardware,
                                     LinkSettings settings, LinkServices services, QObject* parent)
    : QObject(parent),
      onDisconnect_(std::move(onDisconnect)),
      onIncompatibleDevice_(std::move(onIncompatibleDevice)),
      onMessage_(std::move(onMessage)),
      onShot_(std::move(onShot)),
      onUnauthorizedHardware_(std::move(onUnauthorizedHardware)),
      settings_(std::move(settings)),
      services_(std::move(services)) {
    // The later calls through this pointer make no null check, so the shared instance has to be
    // filled in before anything else runs.
    if (!services_.detection) services_.detection = &DeviceDetectionService::instance();
    // Keeps a weak token of the address book's lifetime, not the book itself. With no book the
    // token stays empty, which also reads as expired, so discovery() returns null both for a
    // missing book and for one already destroyed.
    if (services_.discovery) discoveryAlive_ = services_.discovery->lifetime();
    services_.detection->setAddressPlan(settings_.addressPlan);
    const LinkTimings& t = settings_.timings;

    // Liveness is the one repeating timer; the others are single-shot and fire once per start.
    // Nothing is started in the constructor.
    livenessTimer_.setInterval(t.livenessIntervalMs);
    echoRetryTimer_.setSingleShot(true);
    echoRetryTimer_.setInterval(t.echoRetryMs);
    nameRequestTimer_.setSingleShot(true);
    nameRequestTimer_.setInterval(t.nameRequestMs);
    peerCheckTimer_.setSingleShot(true);
    peerCheckTimer_.setInterval(t.peerCheckDeadlineMs);
    statusDebounceTimer_.setSingleShot(true);
    statusDebounceTimer_.setInterval(t.statusDebounceMs);
    reconnectDelayTimer_.setSingleShot(true);
    reconnectDelayTimer_.setInterval(t.reconnectDelayMs);
    connectTimeoutTimer_.setSingleShot(true);
    connectTimeoutTimer_.setInterval(t.connectTimeoutMs);

    // A handler's exception never leaves a timer: each handler catches its own.
    QObject::connect(&livenessTimer_, &QTimer::timeout, this, &ConnectionHandler::onLivenessTick);
    QObject::connect(&echoRetryTimer_, &QTimer::timeout, this, &ConnectionHandler::onEchoRetry);
    QObject::connect(&nameRequestTimer_, &QTimer::timeout, this, &ConnectionHandler::onNameRequest);
    QObject::connect(&peerCheckTimer_, &QTimer::timeout, this,
                     &ConnectionHandler::onPeerCheckDeadline);
    QObject::connect(&statusDebounceTimer_, &QTimer::timeout, this,
                     &ConnectionHandler::onStatusDebounceElapsed);
    QObject::connect(&reconnectDelayTimer_, &QTimer::timeout, this,
                     &ConnectionHandler::onReconnectDelayElapsed);
    QObject::connect(&connectTimeoutTimer_, &QTimer::timeout, this,
                     &ConnectionHandler::onConnectTimeout);
}

ConnectionHandler::~ConnectionHandler() {
    // The owner is going away with us: close quietly, calling none of its callbacks.
    releaseSocket();
}

// A listener that throws a std::exception must not interrupt the caller, which is often halfway
// through a state change such as failConnect(). The failure goes to the debug log, not back
// through this method, which would call the same listener again.
void ConnectionHandler::console(const std::string& line) {
    if (!onMessage_) return;
    try {
        onMessage_(console::maskSecrets(line));
    } catch (const std::exception& e) {
        debugLog(std::string("[ConnectionHandler] Message callback failed: ") + e.what());
    }
}

DiscoveryAddressBook* ConnectionHandler::discovery() const {
    return discoveryAlive_.expired() ? nullptr : services_.discovery;
}

std::string ConnectionHandler::logData(std::string_view tag, std::string_view text) const {
    return console::trafficLine(tag, text, Clock::nowLocal());
}

bool ConnectionHandler::isTimerActive(Timer timer) const {
    switch (timer) {
        case Timer::liveness: return livenessTimer_.isActive();
        case Timer::echoRetry: return echoRetryTimer_.isActive();
        case Timer::nameRequest: return nameRequestTimer_.isActive();
        case Timer::peerCheck: return peerCheckTimer_.isActive();
        case Timer::statusDebounce: return statusDebounceTimer_.isActive();
        case Timer::reconnectDelay: return reconnectDelayTimer_.isActive();
    }
    return false;
}

// --- Connecting -------------------------------------------------------------------------------

void ConnectionHandler::connect(const std::string& host, int port, TargetType targetType,
                                std::optional<EventType> eventType, ConnectDone done) {
    if (connecting_) {
        // Both the reconnection loop and the screen's recovery may try at once; the second
        // waits for its own next turn instead of tearing down the first one's socket.
        const std::string error = "Another connection attempt is in progress";
        debugLog("[ConnectionHandler] Connect to " + hostPort(host, port) + " refused: " + error);
        if (done) done(error);
        return;
    }
    // disconnect() sets isManualDisconnect_ and ends a running reconnection. The flag stays set
    // until a socket connects, so if this new attempt fails, reconnect() refuses to start. When
    // the loop is merely waiting between attempts there is no link to drop, and the loop stays on
    // and follows this connect's outcome.
    if (isConnected_) disconnect();

    isBlocked_ = false;
    hardwareVerified_ = false;
    // Stored before the outcome is known, so that reconnect() can repeat an attempt that never
    // succeeded.
    lastHost_ = host;
    lastPort_ = port;
    targetType_ = targetType;
    eventType_ = eventType;

    debugLog("[ConnectionHandler] Attempting to connect to " + hostPort(host, port));
    debugLog("[ConnectionHandler] Target type: " + std::string(enumName(targetType)) +
             ", Event type: " + (eventType ? std::string(enumName(*eventType)) : "NULL"));
    // A missing event type is treated as 10 m air pistol here, so it gives no 25m/50m notice.
    if (is25mOr50mEvent(eventType.value_or(EventType::airPistol10m)))
        debugLog(
            "[ConnectionHandler] ⚠️ 25m/50m event selected - will require confirmed device "
            "compatibility");
    console("Initiating connection to target system at " + hostPort(host, port) + "...");

    // Must be set before connectToHost(): the socket handlers read it to tell a failed open from a
    // lost link, and onSocketConnected() ignores the signal without it.
    connecting_ = true;
    connectDone_ = std::move(done);
    auto* socket = new QTcpSocket(this);
    socket_ = socket;
    QObject::connect(socket, &QTcpSocket::connected, this, &ConnectionHandler::onSocketConnected);
    QObject::connect(socket, &QTcpSocket::readyRead, this, &ConnectionHandler::onSocketReadyRead);
    QObject::connect(socket, &QTcpSocket::disconnected, this,
                     &ConnectionHandler::onSocketDisconnected);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this,
                     &ConnectionHandler::onSocketError);
    // Started ahead of connectToHost() so that an outcome reported during that call finds the
    // timer running and stops it, instead of leaving it to fire later.
    connectTimeoutTimer_.start(settings_.timings.connectTimeoutMs);
    socket->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

void ConnectionHandler::onConnectTimeout() {
    if (!connecting_) return;
    failConnect("Connection timed out");
}

// The common end of an open that timed out, met an error or was closed. The completion is moved
// out first and run last, when connecting_ is already false and the old socket released, so it can
// start another connect() without being refused. Releasing the socket also cuts its signals, so an
// error followed by a disconnected signal is counted once.
void ConnectionHandler::failConnect(const std::string& error) {
    connectTimeoutTimer_.stop();
    connecting_ = false;
    ConnectDone done = std::move(connectDone_);
    connectDone_ = nullptr;
    console("Connection attempt failed: " + error);
    debugLog("Connection failed to " + hostPort(lastHost_.value_or(""), lastPort_.value_or(0)) +
             ": " + error);
    cleanup();
    console("Connection failed: " + error);
    // Whoever asked for this connect, a running reconnection counts it as one of its attempts.
    if (isReconnecting_ && !isManualDisconnect_) reconnectAttemptFailed(error);
    if (done) done(error);
}

void ConnectionHandler::onSocketConnected() {
    if (!connecting_ || !socket_) return;
    connectTimeoutTimer_.stop();
    connecting_ = false;
    ConnectDone done = std::move(connectDone_);
    connectDone_ = nullptr;
    const std::string where = hostPort(*lastHost_, *lastPort_);

    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Set before startListening() and sendRawCommand(), which both do nothing useful while it is
    // false. Clearing isManualDisconnect_ next to it allows automatic reconnection again.
    isConnected_ = true;
    isManualDisconnect_ = false;
    debugLog("Successfully connected to " + where);
    WifiLockService::acquire();
    updateStatus("Connected successfully to target system");
    console("Connected successfully to target system at " + where);
    if (DiscoveryAddressBook* book = discovery()) {
        book->addKnownDeviceIp(*lastHost_);
        book->setConnectedIp(*lastHost_);
    }

    startListening();
    livenessTimer_.start(settings_.timings.livenessIntervalMs);
    // The identity request goes out at once. The single-shot timers below follow it up: one more
    // echo if the peer is still unverified, a name request if no name has come, and the peer check
    // deadline. cleanup() stops all of them.
    sendRawCommand(R"({"ECHO":1})");
    echoRetryTimer_.start(settings_.timings.echoRetryMs);
    nameRequestTimer_.start(settings_.timings.nameRequestMs);
    peerCheckTimer_.start(settings_.timings.peerCheckDeadlineMs);
    if (done) done(std::nullopt);
}

void ConnectionHandler::startListening() {
    // Starts the silence clock at connect time. Without a value onLivenessTick() keeps pinging and
    // never measures silence, so a peer that accepts and says nothing would not be noticed by it.
    lastDataTime_ = Clock::nowLocal();
    // Bytes that came with the connection itself are read now.
    if (socket_ && socket_->bytesAvailable() > 0) onSocketReadyRead();
}

void ConnectionHandler::onSocketReadyRead() {
    if (!socket_ || !isConnected_) return;
    const QByteArray bytes = socket_->readAll();
    if (bytes.isEmpty()) return;
    // The view points into the local byte array and is valid only during this call. The explicit
    // size keeps any zero bytes inside the chunk.
    handleSocketData(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void ConnectionHandler::onSocketDisconnected() {
    if (connecting_) {
        failConnect(socket_ ? socket_->errorString().toStdString() : "Connection closed");
        return;
    }
    if (!isConnected_) return;
    // What arrived just before the close is still the target's to say.
    if (socket_ && socket_->bytesAvailable() > 0) onSocketReadyRead();
    // Routing the last bytes can itself tear the link down; the close has then been handled and
    // must not be reported a second time.
    if (!isConnected_) return;
    // Only a target that proved itself earns a fresh round of attempts; a peer that accepts and
    // closes before that would otherwise be reconnected to without pause and without end.
    const bool identified = hardwareVerified_;
    debugLog("[ConnectionHandler] Socket closed by remote");
    cleanup("Connection closed");
    // The callback may call connect() or disconnect(). That is why the verified flag was copied
    // beforehand, since connect() clears it, and why isManualDisconnect_ is tested again
    // afterwards.
    if (onDisconnect_) onDisconnect_();
    if (isManualDisconnect_) return;
    if (identified) {
        // A verified target gets its first attempt immediately, while lostBeforeIdentity() counts
        // a failure first and waits the delay.
        reconnect();
        return;
    }
    lostBeforeIdentity("Connection closed before the target identified itself");
}

void ConnectionHandler::onSocketError() {
    if (!socket_) return;
    const auto error = socket_->error();
    // Copied while the socket still exists, because the paths below release it before they are
    // done with the text.
    const std::string text = socket_->errorString().toStdString();
    if (connecting_) {
        failConnect(text);
        return;
    }
    if (!isConnected_) return;
    // The end of the stream takes the remote-close path, whatever the socket calls it.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    debugLog("Socket error: " + text);
    onConnectionError("Socket error: " + text);
    cleanup("Connection closed");
}

void ConnectionHandler::onConnectionError(const std::string& text) {
    console("Connection error: " + text);
    cleanup();
    if (onDisconnect_) onDisconnect_();
    // A link that dies like this starts no reconnection, but one already waiting on it goes on.
    if (reconnectionWaitsOnLink()) reconnectAttemptFailed(text);
}

// The order matters. Clearing socket_ first makes late handlers see no socket; cutting the signals
// before abort() keeps its disconnected signal from re-entering onSocketDisconnected();
// deleteLater() is needed because this often runs inside a signal of that same socket.
void ConnectionHandler::releaseSocket() {
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    if (!socket) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// Brings the link state back to unconnected, whether or not a link was up. The last connect's
// parameters, the reconnection state and hardwareVerified_ are left alone because the callers
// still need them. isConnected_ falls first and updateStatus() comes last, so status listeners
// find everything else already cleared.
void ConnectionHandler::cleanup(const std::string& message) {
    isConnected_ = false;
    livenessTimer_.stop();
    echoRetryTimer_.stop();
    nameRequestTimer_.stop();
    peerCheckTimer_.stop();
    releaseSocket();
    lastDataTime_.reset();
    WifiLockService::release();
    // Drops a half-received message, which would otherwise be joined to the first bytes of the
    // next link.
    framer_.clear();
    targetName_.reset();
    if (deviceInfo_) {
        deviceInfo_.reset();
        emit deviceInfoChanged();
    }
    services_.detection->clearDeviceInfo();
    if (DiscoveryAddressBook* book = discovery()) book->setConnectedIp(std::nullopt);
    updateStatus(message);
}

void ConnectionHandler::disconnect() {
    if (!isConnected_) {
        // Between two attempts of a reconnection there is no link, yet the user's disconnect
        // still means no reconnection: the loop ends, with the attempt it was opening.
        if (!isReconnecting_) return;
        isManualDisconnect_ = true;
        if (connecting_) abandonConnect("Disconnected");
        finishReconnect(false);
        return;
    }
    // Raised before the callback below, so that a reconnect() called from it is refused. The
    // callback may also have ended the loop itself, hence the fresh isReconnecting_ test after it.
    isManualDisconnect_ = true;
    cleanup("Disconnected");
    console("Disconnected from target system");
    if (onDisconnect_) onDisconnect_();
    if (isReconnecting_) finishReconnect(false);
}

// Ends an open on request and not as a failure: unlike failConnect() it writes no failure lines,
// publishes no status and counts no reconnection attempt. The waiting caller still gets the
// reason.
void ConnectionHandler::abandonConnect(const std::string& reason) {
    connectTimeoutTimer_.stop();
    connecting_ = false;
    ConnectDone done = std::move(connectDone_);
    connectDone_ = nullptr;
    releaseSocket();
    if (done) done(reason);
}

void ConnectionHandler::dispose() {
    if (disposed_) return;
    // Comes before the listeners are dropped, so they still hear the link go down. disconnect()
    // returns early for an open that belongs to no reconnection, which leaves that case to the
    // connecting_ test below.
    disconnect();
    // An open still under way is abandoned; its caller hears of it.
    if (connecting_) abandonConnect("Link disposed");
    reconnectDelayTimer_.stop();
    if (isReconnecting_) finishReconnect(false);
    statusDebounceTimer_.stop();
    pendingStatus_.reset();
    // Null receiver and slot act as wildcards: every connection to this signal is removed.
    // Listeners of statusChanged are not removed.
    QObject::disconnect(this, &ConnectionHandler::targetNameChanged, nullptr, nullptr);
    QObject::disconnect(this, &ConnectionHandler::deviceInfoChanged, nullptr, nullptr);
    QObject::disconnect(this, &ConnectionHandler::reconnectingChanged, nullptr, nullptr);
    disposed_ = true;
}

// --- Liveness and the connect-time requests -----------------------------------------------------

void ConnectionHandler::onLivenessTick() {
    if (!isConnected_) return;
    try {
        const DateTime now = Clock::nowLocal();
        const auto limit = std::chrono::milliseconds(settings_.timings.silenceLimitMs);
        // Silence shorter than the limit earns another ping; reaching the limit ends the link.
        // With a limit of 9000 ms, 8999 ms still pings and 9000 ms does not. The reported figure
        // is cut to whole seconds, so 9900 ms reads as 9s.
        if (!lastDataTime_ || now.difference(*lastDataTime_) < limit) {
            std::string error;
            // Writes directly instead of through sendRawCommand(), so a successful ping adds no
            // console lines and a failed one can end the link here.
            if (!writeBytes(R"({"GET_NAME":0})", &error)) {
                debugLog("[ConnectionHandler] Liveness check failed: " + error);
                cleanup("Connection lost");
                if (onDisconnect_) onDisconnect_();
                if (reconnectionWaitsOnLink()) reconnectAttemptFailed("Connection lost");
            }
            return;
        }
        const auto silence =
            std::chrono::duration_cast<std::chrono::seconds>(now.difference(*lastDataTime_));
        const std::string n = std::to_string(silence.count());
        debugLog("[ConnectionHandler] No reply for " + n + "s (3 pings) — declaring connection dead");
        console("Connection dead: no reply for " + n + "s");
        cleanup("Connection lost (silent target)");
        if (onDisconnect_) onDisconnect_();
        // Silence does not start a reconnection. If the callback above has already opened a new
        // connect, reconnectionWaitsOnLink() is false and that connect's outcome counts instead.
        if (reconnectionWaitsOnLink()) reconnectAttemptFailed("Connection lost (silent target)");
    } catch (const std::exception& e) {
        debugLog(std::string("[ConnectionHandler] Liveness tick failed: ") + e.what());
    }
}

void ConnectionHandler::onEchoRetry() {
    if (isConnected_ && !hardwareVerified_) sendRawCommand(R"({"ECHO":1})");
}

void ConnectionHandler::onNameRequest() {
    if (isConnected_ && !targetName_) sendRawCommand(R"({"GET_NAME":0})");
}

// --- Reconnection -----------------------------------------------------------------------------

void ConnectionHandler::reconnect(std::function<void(bool)> done) {
    if (isReconnecting_ || isManualDisconnect_) {
        if (done) done(false);
        return;
    }
    if (!lastHost_ || !lastPort_ || !targetType_) {
        debugLog("Cannot reconnect: No previous connection parameters");
        if (done) done(false);
        return;
    }
    // The count survives from one loop to the next, so calling reconnect() again after it gave up
    // does not buy new attempts.
    if (reconnectAttempts_ >= settings_.timings.reconnectAttempts) {
        debugLog("[ConnectionHandler] Not reconnecting: " + std::to_string(reconnectAttempts_) +
                 " attempts failed since a target last identified itself");
        if (done) done(false);
        return;
    }
    setReconnecting(true);
    reconnectDone_ = std::move(done);
    attemptReconnect();
}

void ConnectionHandler::attemptReconnect() {
    if (!isReconnecting_) return;
    // Someone else (the user, the screen's recovery) acted meanwhile.
    if (isManualDisconnect_) return finishReconnect(false);
    // An open socket alone is not success; the peer must also be verified. Until then the loop
    // stays on and leaves the link be.
    if (isConnected_ && hardwareVerified_) return finishReconnect(true);
    // A connect of the screen's is opening or up: its outcome moves the loop on.
    if (connecting_ || isConnected_) return;

    // The counter holds failures so far, hence the plus one: after 2 failures with a limit of 5
    // the line reads 3/5.
    const std::string line = "Reconnection attempt " + std::to_string(reconnectAttempts_ + 1) +
                             "/" + std::to_string(settings_.timings.reconnectAttempts);
    debugLog(line);
    console(line);
    // The attempt succeeds only when the target passes the peer check; a failed open, or a close
    // before that, counts as a failed attempt (failConnect, onSocketDisconnected).
    connect(*lastHost_, *lastPort_, *targetType_, eventType_);
}

// The delay timer test prevents double counting: once it runs, the lost link has already been
// counted and the next attempt is scheduled.
bool ConnectionHandler::reconnectionWaitsOnLink() const {
    return isReconnecting_ && !isManualDisconnect_ && !connecting_ && !isConnected_ &&
           !reconnectDelayTimer_.isActive();
}

void ConnectionHandler::lostBeforeIdentity(const std::string& reason) {
    if (isReconnecting_) {
        if (reconnectionWaitsOnLink()) reconnectAttemptFailed(reason);
        return;
    }
    if (!lastHost_ || !lastPort_ || !targetType_) return;
    console(reason);
    // The lost link was an attempt that failed, whoever opened it: it is counted, and the next
    // attempt waits the delay.
    if (reconnectAttempts_ >= settings_.timings.reconnectAttempts) {
        debugLog("[ConnectionHandler] Not reconnecting: " + std::to_string(reconnectAttempts_) +
                 " attempts failed since a target last identified itself");
        return;
    }
    // Starts a loop without a completion and without an immediate attempt. With a limit of 3, a
    // peer that accepts and closes counts 1 here, is tried as 2/3 and 3/3 after a delay each, and
    // the third loss ends the loop.
    setReconnecting(true);
    reconnectDone_ = nullptr;
    countFailedAttempt();
}

void ConnectionHandler::reconnectAttemptFailed(const std::string& error) {
    const std::string failed = "Reconnection attempt failed: " + error;
    debugLog(failed);
    console(failed);
    countFailedAttempt();
}

// With a limit of 5, failures 1 to 4 each start the delay and the fifth ends the loop.
void ConnectionHandler::countFailedAttempt() {
    ++reconnectAttempts_;
    if (reconnectAttempts_ < settings_.timings.reconnectAttempts) {
        reconnectDelayTimer_.start(settings_.timings.reconnectDelayMs);
        return;
    }
    console("Reconnection failed after " + std::to_string(settings_.timings.reconnectAttempts) +
            " attempts");
    updateStatus("Disconnected");
    finishReconnect(false);
}

// The count is zeroed before the loop is finished, so the completion and reconnectingChanged
// listeners already see a full set of attempts.
void ConnectionHandler::targetIdentified() {
    reconnectAttempts_ = 0;
    if (isReconnecting_) finishReconnect(true);
}

void ConnectionHandler::onReconnectDelayElapsed() {
    // The handler can also be called directly while the timer is still running. Stopping it avoids
    // a second attempt and lets reconnectionWaitsOnLink() count this one's failure.
    reconnectDelayTimer_.stop();
    attemptReconnect();
}

void ConnectionHandler::setReconnecting(bool on) {
    if (isReconnecting_ == on) return;
    isReconnecting_ = on;
    emit reconnectingChanged();
}

// Can be called when no loop is running: no signal is sent and there is no completion to run. The
// completion is moved out and called last, so it runs once and may itself call reconnect().
void ConnectionHandler::finishReconnect(bool success) {
    setReconnecting(false);
    reconnectDelayTimer_.stop();
    auto done = std::move(reconnectDone_);
    reconnectDone_ = nullptr;
    if (done) done(success);
}

// --- Sending ----------------------------------------------------------------------------------

bool ConnectionHandler::writeBytes(std::string_view bytes, std::string* error) {
    if (!socket_) {
        if (error) *error = "Socket is closed";
        return false;
    }
    // Success means the socket took all the bytes into its buffer, not that the target received
    // them. A partial count is treated as failure.
    const qint64 written =
        socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        if (error) *error = socket_->errorString().toStdString();
        return false;
    }
    socket_->flush();
    return true;
}

bool ConnectionHandler::sendRawCommand(const std::string& text) {
    if (!isConnected_ || !socket_) {
        console(">> ERROR: Cannot send command: Not connected");
        return false;
    }
    std::string error;
    // A failed write is reported but leaves the link up; closing it is left to the socket's own
    // signals or the liveness tick.
    if (!writeBytes(text, &error)) {
        console(">> ERROR: Failed to send command: " + error);
        return false;
    }
    // Parsing affects the console line alone; the bytes already sent are the text as given.
    if (auto decoded = json::tryParse(text))
        console(">> SENT JSON: " + json::dumpIndented(*decoded));
    else
        console(">> SENT RAW: " + text);
    console(logData("SENT", text));
    console(">> SENT: " + text);
    return true;
}

bool ConnectionHandler::sendSettings(const Json& map) {
    if (!isConnected_ || !socket_) {
        console("Cannot send settings: Not connected");
        return false;
    }
    const std::string compact = json::dump(map);
    std::string error;
    if (!writeBytes(compact, &error)) {
        console("Failed to send settings: " + error);
        return false;
    }
    console(">> SENT JSON: " + json::dumpIndented(map));
    console(logData("SENT", compact));
    console("Sent: " + compact);
    return true;
}

void ConnectionHandler::sendRelayCommand(const Json& map) {
    // The prefix keeps the text from parsing as JSON, so it is logged as SENT RAW: {"A":1} goes
    // out as >{"A":1}. A failure shows on the console, since the result is not passed on.
    sendRawCommand(">" + json::dump(map));
}

// --- Status -----------------------------------------------------------------------------------

void ConnectionHandler::updateStatus(const std::string& text) {
    // Repeats are recognised by the text, though only the two flags are published. Two cleanups in
    // a row with the same message therefore publish once.
    if (lastStatusMessage_ == text) return;
    lastStatusMessage_ = text;
    const ConnectionStatus status{isConnected_, versionReceived_};
    // Going up is delayed, going down is immediate and cancels what was pending. With a 300 ms
    // debounce, a link that drops after 100 ms is never published as connected. A new text while
    // connected restarts the delay and replaces the waiting status.
    if (isConnected_) {
        pendingStatus_ = status;
        statusDebounceTimer_.start(settings_.timings.statusDebounceMs);
    } else {
        statusDebounceTimer_.stop();
        pendingStatus_.reset();
        publishStatus(status);
    }
}

void ConnectionHandler::onStatusDebounceElapsed() {
    statusDebounceTimer_.stop();
    if (!pendingStatus_) return;
    const ConnectionStatus status = *pendingStatus_;
    // Cleared before publishing, so a status queued by a listener during the signal is not wiped.
    pendingStatus_.reset();
    publishStatus(status);
}

void ConnectionHandler::publishStatus(const ConnectionStatus& status) {
    // Stored before the signal, so a listener that reads statusValue() gets the same state it was
    // handed.
    statusValue_ = status;
    emit statusChanged(status);
}

}  // namespace korvex
