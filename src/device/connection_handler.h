#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "core/models/shot.h"
#include "device/device_info.h"
#include "device/link_services.h"
#include "device/message_framer.h"

class QTcpSocket;

namespace korvex {

// The published state of the link: connected, and whether a VERSION reply ever arrived.
struct ConnectionStatus {
    bool isConnected = false;
    bool versionReceived = false;
    bool operator==(const ConnectionStatus&) const = default;
};

// One received chunk as the link keeps it (the last kReceivedLinesLimit of them).
struct ReceivedText {
    DateTime time;
    std::string text;  // Wi-Fi passwords masked
};

// The device link: one TCP connection from the station to one target. It connects, asks the
// target who it is, keeps the link alive and reconnects after the target closed it; it frames
// and routes everything the target sends (shots, identity, relay, 25 m, training, firmware
// update) and reports every event as a console line through onMessage.
//
// Everything runs on the thread's event loop. Shots are delivered in queued calls after the
// whole chunk that carried them has been routed; while the calibration hook is set, to it alone.
class ConnectionHandler : public QObject {
    Q_OBJECT
public:
    using MessageCallback = std::function<void(const std::string&)>;
    using ShotCallback = std::function<void(const Shot&)>;
    using IncompatibleCallback = std::function<void(const DeviceInfo&, EventType)>;
    // Completes a connect: none on success, else the error's text.
    using ConnectDone = std::function<void(const std::optional<std::string>& error)>;

    static constexpr std::size_t kReceivedLinesLimit = 1000;

    ConnectionHandler(std::function<void()> onDisconnect, IncompatibleCallback onIncompatibleDevice,
                      MessageCallback onMessage, ShotCallback onShot,
                      std::function<void()> onUnauthorizedHardware, LinkSettings settings = {},
                      LinkServices services = {}, QObject* parent = nullptr);
    ~ConnectionHandler() override;

    // Handlers the owner sets after construction (none by default).
    std::function<void(const std::string&)> on25mMessage;  // the message's text
    std::function<void(const Json&)> onTrainingMessage;
    std::function<void(const Json&)> onRelayMessage;
    ShotCallback onCalibrationShot;  // set by the calibration wizard: it takes every shot then

    // --- Connecting -----------------------------------------------------------------------
    // Opens the link (after a user-style disconnect when one is up). done runs once: with none
    // when the link is up, with the error's text when opening failed. A connect while another
    // one is still opening the socket is refused at once.
    void connect(const std::string& host, int port, TargetType targetType,
                 std::optional<EventType> eventType = std::nullopt, ConnectDone done = {});
    // Reconnects with the last connect's parameters, a delay after each failed attempt. An
    // attempt succeeds only when the target answers the identity request and passes the peer
    // check: a connection refused, timed out, or closed before that counts as failed. The count
    // of failed attempts goes back to 0 only when a target passes the peer check, so a peer that
    // accepts and closes meets the set number of attempts in all, then the loop gives up.
    // done(true) when a target is back, done(false) when the loop did not start (running, after
    // the user's disconnect, no earlier connect, attempts used up), gave up or was stopped.
    void reconnect(std::function<void(bool)> done = {});
    // The user's disconnect: no automatic reconnection until the next successful connect. It
    // also ends a reconnection that waits between attempts.
    void disconnect();
    // Ends the link object: disconnects, cancels the status publication, drops the listeners of
    // the name and identity values.
    void dispose();
    // Reports a link error and tears the link down.
    void onConnectionError(const std::string& text);

    // --- Sending --------------------------------------------------------------------------
    // Writes the text unchanged (no terminator) and reports it on the console. True when the
    // bytes were written; false when the link is down or the write failed (reported too).
    bool sendRawCommand(const std::string& text);
    // Writes the map as compact JSON. True when written, as sendRawCommand.
    bool sendSettings(const Json& map);
    // Writes ">" and the map as compact JSON, for the range controller.
    void sendRelayCommand(const Json& map);

    // --- State ----------------------------------------------------------------------------
    bool isConnected() const { return isConnected_; }
    bool isConnecting() const { return connecting_; }
    bool versionReceived() const { return versionReceived_; }
    bool isBlocked() const { return isBlocked_; }
    bool hardwareVerified() const { return hardwareVerified_; }
    bool isReconnecting() const { return isReconnecting_; }
    // Failed attempts since a target last passed the peer check.
    int reconnectAttempts() const { return reconnectAttempts_; }
    bool isManualDisconnect() const { return isManualDisconnect_; }
    int corruptionCount() const { return corruptionCount_; }
    const std::optional<std::string>& host() const { return lastHost_; }
    std::optional<int> port() const { return lastPort_; }
    std::optional<TargetType> targetType() const { return targetType_; }
    std::optional<EventType> eventType() const { return eventType_; }
    // The target's identity (none before the first identity reply and after a cleanup).
    const std::optional<DeviceInfo>& deviceInfo() const { return deviceInfo_; }
    // The published target name; a cleanup does not clear it.
    const std::optional<std::string>& targetNameValue() const { return targetNameValue_; }
    // The last published status.
    const ConnectionStatus& statusValue() const { return statusValue_; }
    const std::deque<ReceivedText>& receivedLines() const { return receivedLines_; }
    // What the framer holds back (the start of a split message).
    std::string_view receiveBuffer() const { return framer_.buffer(); }
    const LinkSettings& settings() const { return settings_; }

    // --- Incoming -------------------------------------------------------------------------
    // One received chunk. The socket hands its chunks here; tests and the fuzzer may too.
    // Never throws.
    void handleSocketData(std::string_view chunk);

    // --- Timer handlers (their timers call them; tests call them directly) ------------------
    void onLivenessTick();
    void onEchoRetry();
    void onNameRequest();
    void onPeerCheckDeadline();
    void onStatusDebounceElapsed();
    void onReconnectDelayElapsed();
    void onConnectTimeout();

    enum class Timer { liveness, echoRetry, nameRequest, peerCheck, statusDebounce, reconnectDelay };
    bool isTimerActive(Timer timer) const;

signals:
    // A shot handed over, to the calibration hook or to onShot, just before the call: for
    // observers that measure or log the delivery and must not take the shot from its receiver.
    void shotDelivered(const korvex::Shot& shot);
    void statusChanged(const korvex::ConnectionStatus& status);
    void targetNameChanged();
    void deviceInfoChanged();
    // The connected target passed the peer check: hardwareVerified() turned true. (It turns
    // false again only with the next connect.)
    void peerCheckPassed();
    // isReconnecting() turned on (the link lost its target and brings it back by itself) or off
    // (back, given up, or stopped by the user).
    void reconnectingChanged();

private:
    friend struct ConnectionHandlerTestAccess;

    enum class Path { whole, buffered };

    // Connection (connection_handler.cpp)
    void onSocketConnected();
    void onSocketReadyRead();
    void onSocketDisconnected();
    void onSocketError();
    void failConnect(const std::string& error);
    void startListening();
    void cleanup(const std::string& message = "Disconnected");
    void releaseSocket();
    void updateStatus(const std::string& text);
    void publishStatus(const ConnectionStatus& status);
    void abandonConnect(const std::string& reason);
    void attemptReconnect();
    // Whether a running reconnection waits for the outcome of a link that is now gone.
    bool reconnectionWaitsOnLink() const;
    void lostBeforeIdentity(const std::string& reason);
    void reconnectAttemptFailed(const std::string& error);
    void countFailedAttempt();
    void targetIdentified();
    void finishReconnect(bool success);
    void setReconnecting(bool on);
    void sendRelayAck(const Json& message);
    bool writeBytes(std::string_view bytes, std::string* error);
    std::string logData(std::string_view tag, std::string_view text) const;

    // Routing (connection_routing.cpp)
    void routeFramed();
    void routeDecoded(const Json& m, std::string_view text, Path path);
    void routeMessage(const Json& m, std::string_view text, Path path);
    bool takeName(const Json& m);
    void reportOverflow(std::size_t size);

    // Identity (connection_identity.cpp)
    bool looksLikeEchoReply(const Json& m) const;
    void handleEchoResponse(const Json& m);
    void handleVersionResponse(const Json& m);
    void handleStatusResponse(const Json& m);
    void checkPeerMarker(const Json& m);
    void refusePeer(const std::string& reason);
    void setTargetName(const std::string& name);

    // Shots (connection_shots.cpp)
    void processShot(const Json& m);
    void processLegacyShot(const Json& m);
    bool passesEventGate(const char* debugTag);
    void handleFirmwareCorruption(double x, double y);
    void deliverShot(const Shot& shot);

    void console(const std::string& line);
    // Whether anyone reads the console lines: costly lines are built only then.
    bool listening() const { return static_cast<bool>(onMessage_); }
    // The discovery address book while it exists, else null.
    DiscoveryAddressBook* discovery() const;

    // Callbacks given at construction.
    std::function<void()> onDisconnect_;
    IncompatibleCallback onIncompatibleDevice_;
    MessageCallback onMessage_;
    ShotCallback onShot_;
    std::function<void()> onUnauthorizedHardware_;

    LinkSettings settings_;
    LinkServices services_;
    std::weak_ptr<const void> discoveryAlive_;

    QPointer<QTcpSocket> socket_;
    MessageFramer framer_;
    std::optional<std::string> lastStatusMessage_;
    std::optional<ConnectionStatus> pendingStatus_;
    ConnectionStatus statusValue_;
    bool isConnected_ = false;
    bool connecting_ = false;
    ConnectDone connectDone_;
    bool versionReceived_ = false;
    std::optional<std::string> targetName_;
    std::optional<std::string> targetNameValue_;
    std::optional<DeviceInfo> deviceInfo_;
    std::optional<DateTime> lastDataTime_;
    std::deque<ReceivedText> receivedLines_;

    bool isReconnecting_ = false;
    int reconnectAttempts_ = 0;
    std::function<void(bool)> reconnectDone_;
    std::optional<std::string> lastHost_;
    std::optional<int> lastPort_;
    std::optional<TargetType> targetType_;
    std::optional<EventType> eventType_;
    bool isManualDisconnect_ = false;
    bool isBlocked_ = false;
    bool hardwareVerified_ = false;
    int corruptionCount_ = 0;
    bool disposed_ = false;

    QTimer livenessTimer_;
    QTimer echoRetryTimer_;
    QTimer nameRequestTimer_;
    QTimer peerCheckTimer_;
    QTimer statusDebounceTimer_;
    QTimer reconnectDelayTimer_;
    QTimer connectTimeoutTimer_;
};

}  // namespace korvex
