#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "calibration_memory.h"
#include "command_framer.h"
#include "core/json.h"
#include "core/settings/station_codes.h"
#include "firmware_receiver.h"
#include "range_controller.h"
#include "wire_message.h"

class QTcpServer;

namespace korvex::emulator {

class EmulatorConnection;
class DiscoveryResponder;
class RangeMode25m;

// One command received from the station, in the order of arrival over all connections.
struct ReceivedCommand {
    qint64 sequence = 0;  // 1, 2, ... over the emulator's life; never reused
    int connection = 0;   // id of the connection it came on
    FramedCommand command;

    const QByteArray& bytes() const { return command.bytes; }
    bool isRelay() const { return command.relay; }
    const std::optional<Json>& object() const { return command.object; }
    // Whether the decoded object has this key (for a relay message: or this "type").
    bool matches(const std::string& keyOrType) const;
};

// How the identity reply carries the peer-check marker.
enum class MarkerMode {
    Absent,    // no marker key
    Value,     // the text given with setMarkerValue
    Wrong,     // a value that differs from the right one in its last character
    Computed,  // the text the marker provider returns
};

// The automatic answers a target gives; each can be switched off.
enum class Answer {
    Echo,   // {"ECHO":..} -> identity reply
    Name,   // {"GET_NAME":..} -> {"NAME":..}
    Relay,  // the range controller: >DISPLAY_PING -> DISPLAY_PONG, >STATE_REQUEST -> STATE_RESPONSE
    Acks,   // any other command -> {"ACK":"<its first key>"}; off unless asked for
};

// A stand-in target: a TCP server that speaks the target's side of the wire protocol. It answers
// the station's identity and name requests, records every command it receives, and sends
// whatever a test or a person asks for, alone, joined with others in one write, or split across
// writes. Several stations may be connected at once; a message goes to all of them unless a
// connection id is given.
class TargetEmulator : public QObject {
    Q_OBJECT

public:
    using MarkerProvider = std::function<QString(const QString& challengeOrEmpty)>;

    static constexpr int kAllConnections = 0;
    // Pause between two writes on one connection, so that each write reaches the station as a
    // chunk of its own; join mode is the way to make one chunk of several messages.
    static constexpr int kDefaultGapMs = 5;
    // The record of received commands keeps the most recent ones.
    static constexpr int kMaxRecordedCommands = 10000;
    static constexpr const char* kDefaultMarkerKey = "KX_AUTH";

    explicit TargetEmulator(QObject* parent = nullptr);
    ~TargetEmulator() override;

    // Listening. Port 0 picks a free port (see port()). Loopback unless told otherwise.
    bool listen(quint16 port = kDefaultPort,
                const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    QString errorString() const { return error_; }
    // Closes every connection and stops listening.
    void stop();
    // Refuse (false) or accept (true) new connections on the same port; open ones stay.
    bool setAccepting(bool accepting);
    bool isAccepting() const;

    // Open connections, oldest first.
    QList<int> connectionIds() const;
    int connectionCount() const { return int(connections_.size()); }
    bool hasConnection(int id) const;
    QString peerText(int id) const;

    // The identity reply's members, in order; the marker is added when a reply is built.
    const Json& identity() const { return identity_; }
    // Sets one member (a new key goes last); nullopt removes it.
    void setIdentityField(const std::string& key, std::optional<Json> value);
    void resetIdentity();
    // The target's name as text ("" when the identity has none).
    QString targetName() const;
    // The bytes the target answers ECHO with now, on this connection.
    QByteArray identityReply(int connection = kAllConnections) const;
    // The bytes the target answers GET_NAME with; empty when the identity has no name.
    QByteArray nameReply() const;

    // Peer-check marker.
    void setMarkerKey(const QString& key) { markerKey_ = key; }
    QString markerKey() const { return markerKey_; }
    MarkerMode markerMode() const { return markerMode_; }
    void setMarkerAbsent() { markerMode_ = MarkerMode::Absent; }
    void setMarkerValue(const QString& text);
    void setMarkerWrong() { markerMode_ = MarkerMode::Wrong; }
    // Chooses the mode and keeps the value and provider already given.
    void setMarkerMode(MarkerMode mode) { markerMode_ = mode; }
    // Computes the marker from the challenge (empty when the station sent none); selects the
    // computed mode. An empty function leaves the marker out.
    void setMarkerProvider(MarkerProvider provider);
    bool hasMarkerProvider() const { return bool(provider_); }
    // The key of a station command that carries a challenge; its latest value on a connection
    // is handed to the provider. Empty (the default): no challenge is looked for.
    void setChallengeKey(const QString& key) { challengeKey_ = key; }
    QString challengeKey() const { return challengeKey_; }
    // The marker text the next identity reply carries; nullopt when it carries none.
    std::optional<QString> markerText(int connection = kAllConnections) const;

    // Automatic answers. Silent mode answers nothing at all (a target that stopped talking).
    void setSilent(bool silent) { silent_ = silent; }
    bool isSilent() const { return silent_; }
    void setAnswer(Answer answer, bool on);
    bool answers(Answer answer) const;

    // Join mode: messages are held and written together in one write by flush() (or when join
    // mode is switched off).
    void setJoin(bool on);
    bool isJoining() const { return joining_; }
    void flush(int connection = kAllConnections);
    // Split mode: each write unit (a message, or what a flush joined) is cut at these byte
    // offsets into separate writes; offsets past its end are ignored.
    void setSplitPoints(QList<int> offsets);
    // Cut into pieces of n bytes each.
    void setSplitEvery(int n);
    void clearSplit();
    QList<int> splitPoints() const { return splitPoints_; }
    int splitEvery() const { return splitEvery_; }
    void setGapMs(int ms) { gapMs_ = qMax(0, ms); }
    int gapMs() const { return gapMs_; }
    // Manual pacing: after a message is queued nothing is written until step() is called, one
    // write per call, so a test can see each piece arrive before the next one leaves. Switching
    // it off writes what is waiting.
    void setManualPacing(bool on);
    bool isManuallyPaced() const { return manualPacing_; }
    // Makes the next waiting write on one connection or on each; returns how many were made.
    int step(int connection = kAllConnections);

    // Queues a message (exact bytes) for one connection or all; returns how many connections
    // will get it.
    int send(const QByteArray& message, int connection = kAllConnections);
    // Closes after what is queued has been written (the station sees the end of the stream).
    int close(int connection = kAllConnections);
    // Resets the connection at once; queued writes are dropped.
    int abort(int connection = kAllConnections);
    // Writes not yet made (held by join mode included); 0 when everything went out.
    int pendingWrites(int connection = kAllConnections) const;
    // Number of writes made on a connection so far.
    int writeCount(int connection) const;

    // Received commands, oldest first (the most recent kMaxRecordedCommands).
    const std::deque<ReceivedCommand>& commands() const { return commands_; }
    QList<ReceivedCommand> commandsOf(int connection) const;
    // Bytes of the recorded commands of one connection (or all), in order.
    QList<QByteArray> commandBytes(int connection = kAllConnections) const;
    qint64 lastSequence() const { return sequence_; }
    void clearCommands();
    // The last value the station gave each settings key (LED_BRIGHT, NAME_ID, ...).
    const Json& settings() const { return settings_; }

    // Every `ms` (0: off) while the station has a stamina drill enabled (STAMINA_ENABLE not 0),
    // sends {"TABATA_OFF":1}, the end of one drill cycle.
    void setTrainingAuto(int ms);
    int trainingAutoMs() const;
    // One tick of that timer (tests call it directly); true when it sent.
    bool trainingAutoTick();

    // The value of INIT that confirms a factory reset (name back to "KORVEX", kept settings
    // cleared); any other INIT value is kept as a setting like the rest.
    void setFactoryResetGuard(qint64 guard) { factoryResetGuard_ = guard; }
    qint64 factoryResetGuard() const { return factoryResetGuard_; }

    // The firmware update conversation (OTA_START, OTA_CHUNK, OTA_END) and its faults. A
    // completed update gives the identity the new version.
    FirmwareReceiver& firmware() { return firmware_; }
    const FirmwareReceiver& firmware() const { return firmware_; }

    // The answer to the discovery datagram; it does not listen until told to.
    DiscoveryResponder& discovery() { return *discovery_; }

    // The range controller behind a locked target: its session follows the relay messages
    // sent (send(), the control line relay), and it answers the lane display's relay messages.
    RangeController& controller() { return controller_; }
    const RangeController& controller() const { return controller_; }

    // The 25 m range that times series itself; off until switched on.
    RangeMode25m& range25() { return *range25_; }
    // The calibration the target keeps ({"INIT":1}, the sensor offsets, ANGLE, DOPPLER) and
    // the maintenance commands it recorded.
    CalibrationMemory& calibration() { return calibration_; }
    const CalibrationMemory& calibration() const { return calibration_; }

signals:
    void connectionOpened(int id);
    void connectionClosed(int id);
    void commandReceived(const korvex::emulator::ReceivedCommand& command);
    void written(int id, const QByteArray& bytes);
    // A line for people: connections, commands (passwords masked) and writes.
    void logLine(const QString& line);

private:
    friend class EmulatorConnection;

    void onNewConnection();
    void onConnectionGone(int id);
    void onCommand(EmulatorConnection& conn, FramedCommand command);
    void answerCommand(EmulatorConnection& conn, const FramedCommand& command);
    QList<EmulatorConnection*> targets(int connection) const;
    QString currentChallenge(int connection) const;
    bool isLogging() const;
    void adoptFirmwareVersion(const QString& version);

    std::unique_ptr<QTcpServer> server_;
    QHostAddress address_;
    quint16 port_ = 0;
    QString error_;
    std::map<int, EmulatorConnection*> connections_;
    int nextId_ = 1;

    Json identity_;
    Json settings_ = Json::object();
    FirmwareReceiver firmware_;
    DiscoveryResponder* discovery_;
    RangeMode25m* range25_ = nullptr;
    QString markerKey_ = QString::fromLatin1(kDefaultMarkerKey);
    MarkerMode markerMode_ = MarkerMode::Absent;
    QString markerValue_;
    MarkerProvider provider_;
    QString challengeKey_;

    qint64 factoryResetGuard_ = station_codes::kDefaultFactoryResetGuard;
    CalibrationMemory calibration_;
    RangeController controller_;

    bool silent_ = false;
    bool answerEcho_ = true;
    bool answerName_ = true;
    bool answerRelay_ = true;
    bool answerAcks_ = false;

    bool joining_ = false;
    QList<int> splitPoints_;
    int splitEvery_ = 0;
    int gapMs_ = kDefaultGapMs;
    bool manualPacing_ = false;

    std::deque<ReceivedCommand> commands_;
    qint64 sequence_ = 0;
    std::unique_ptr<QTimer> trainingAuto_;
};

// Text forms for messages and listings.
QString markerModeName(MarkerMode mode);
QString answerName(Answer answer);
std::optional<Answer> answerFromName(const QString& name);
// The name a NAME_ID number gives the target: 0 "KORVEX", 1..30 "LANE01".."LANE30".
std::optional<QString> nameForNameId(qint64 id);

}  // namespace korvex::emulator
