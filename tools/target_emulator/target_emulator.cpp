/*
 * Serves stations over TCP: each accepted socket gets an EmulatorConnection, which frames incoming
 * bytes into commands and queues outgoing ones. A command is recorded and announced in
 * onCommand(), then answerCommand() passes it to the range controller, the firmware receiver, or
 * the 25 m range and the settings. Replies enter the connection's queue, where join, split, pause
 * and manual stepping decide how they reach the wire. Identity, settings and controller session
 * are shared by all connections; challenge and queue belong to one. Signal handlers may close
 * connections, so onCommand() looks its connection up again after its signal.
 */
#include "target_emulator.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "discovery_responder.h"
#include "range_mode_25m.h"

namespace korvex::emulator {

namespace {

// The identity at construction and after resetIdentity(). A factory reset does not come here: it
// restores NAME and leaves the rest to calibration_.reset().
Json defaultIdentity() {
    Json id = Json::object();
    id["ECHO"] = 1;
    id["NAME"] = "KORVEX";
    id["MODEL"] = 1;
    id["KX_VERSION"] = 109;
    id["VERSION"] = "1.0.9";
    id["SN"] = "KX-EMU-0001";
    // Status flags go out as 0 / 1, as the firmware sends them. Out of the box the target runs
    // only its own access point: no station link, no wired link.
    id["CTRL_LOCKED"] = 0;
    id["DOPPLER"] = 0.0;
    id["STA_CONNECTED"] = 0;
    id["STA_IP"] = "0.0.0.0";
    id["ETH_LINK"] = 0;
    id["ETH_IP"] = "0.0.0.0";
    id["AP_IP"] = "192.168.4.1";
    id["AP_CLIENTS"] = 1;
    id["AP_MAX"] = 4;
    id["STA_CLIENTS"] = 0;
    id["STA_MAX"] = 4;
    id["ETH_CLIENTS"] = 0;
    id["ETH_MAX"] = 4;
    id["TOTAL_SHOTS"] = 0;
    // A locally administered address, so it can never be a real device's.
    id["MAC"] = "02:4B:58:00:00:01";
    return id;
}

// For log lines only: secrets are masked here, while the written signal and the recorded commands
// carry the bytes unchanged.
QString printable(const QByteArray& bytes) {
    return maskSecrets(QString::fromUtf8(bytes));
}

}  // namespace

// True when the word is a top-level key or the text of "type"; false for bytes that gave no JSON
// object.
bool ReceivedCommand::matches(const std::string& keyOrType) const {
    const auto& obj = command.object;
    if (!obj)
        return false;
    if (obj->contains(keyOrType))
        return true;
    const Json* type = json::child(*obj, "type");
    return type && type->is_string() && type->get<std::string>() == keyOrType;
}

// One station connected to the emulator: its socket, the framer of what it sends, and the queue
// of writes that carries join, split and the pause between writes.
class EmulatorConnection : public QObject {
public:
    EmulatorConnection(TargetEmulator& owner, int id, QTcpSocket* socket)
        : QObject(&owner), owner_(owner), id_(id), socket_(socket) {
        // A socket from nextPendingConnection() is a child of the server and would be deleted with
        // it; the connection takes it over so that closing the listener leaves it alone.
        socket_->setParent(this);
        // Turns off the system's holding back of small writes, which could join pieces that were
        // split on purpose.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Kept as text now, because the socket forgets its peer once disconnected.
        peer_ =
            QStringLiteral("%1:%2").arg(socket_->peerAddress().toString()).arg(socket_->peerPort());
        gapTimer_.setSingleShot(true);
        connect(&gapTimer_, &QTimer::timeout, this, &EmulatorConnection::pump);
        connect(socket_, &QTcpSocket::readyRead, this, &EmulatorConnection::onReadyRead);
        connect(socket_, &QTcpSocket::disconnected, this, &EmulatorConnection::onGone);
        // A close by the station also raises disconnected, so only other errors are handled here.
        // Both signals may come for one failure; the gone_ flag lets the first count.
        connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                onGone();
        });
    }

    int id() const { return id_; }
    const QString& peer() const { return peer_; }
    const QString& challenge() const { return challenge_; }
    void setChallenge(const QString& c) { challenge_ = c; }
    int writeCount() const { return writes_; }

    // Split pieces count one by one, a join buffer counts as one however many messages it holds,
    // and the closing marker counts as none.
    int pending() const {
        int n = joinBuffer_.isEmpty() ? 0 : 1;
        for (const auto& w : queue_)
            n += w.close ? 0 : 1;
        return n;
    }

    // Messages are dropped once closing has begun. While joining they gather in one buffer, which
    // flush() later turns into a single unit.
    void send(const QByteArray& message) {
        if (closing_)
            return;
        if (owner_.joining_) {
            joinBuffer_.append(message);
            return;
        }
        enqueueUnit(message);
    }

    void flush() {
        if (joinBuffer_.isEmpty())
            return;
        QByteArray unit;
        // Emptied before queueing, because the write may emit signals whose handlers send or flush
        // again; the same bytes must not go out twice.
        unit.swap(joinBuffer_);
        enqueueUnit(unit);
    }

    void closeAfterWrites() {
        if (closing_)
            return;
        flush();
        closing_ = true;
        // The marker takes its place behind the waiting writes, so with a pause or manual pacing
        // the socket stays open until they are out.
        queue_.push_back({QByteArray(), true});
        pump();
    }

    // Makes the next queued write; false when none is waiting.
    bool step() {
        // Makes one write regardless of the pause and of manual pacing; a closing marker counts as
        // a write here.
        if (queue_.empty() || gone_)
            return false;
        writeFront();
        return true;
    }

    // Writes what waits, as far as the pause between writes allows.
    void resume() { pump(); }

    void abortNow() {
        queue_.clear();
        joinBuffer_.clear();
        closing_ = true;
        socket_->abort();
        // abort() normally gets here through disconnected already; this call covers a socket that
        // was no longer connected and so gives no signal.
        onGone();
    }

private:
    struct Write {
        QByteArray bytes;
        bool close = false;
    };

    // Cuts one unit into queue entries. With a split every 4 bytes, 10 bytes become 4, 4 and 2;
    // with split points 3 and 12 they become 3 and 7, since offsets beyond the end are passed
    // over. Offsets start anew with each unit, and a regular split goes before split points.
    void enqueueUnit(const QByteArray& unit) {
        QList<int> cuts;
        if (owner_.splitEvery_ > 0) {
            for (int at = owner_.splitEvery_; at < unit.size(); at += owner_.splitEvery_)
                cuts << at;
        } else {
            for (int at : owner_.splitPoints_)
                if (at > 0 && at < unit.size())
                    cuts << at;
        }
        int from = 0;
        for (int at : cuts) {
            queue_.push_back({unit.mid(from, at - from), false});
            from = at;
        }
        queue_.push_back({unit.mid(from), false});
        pump();
    }

    // Writes until the queue is empty or the pause stops it. With a pause of 50 ms and the last
    // write 20 ms ago, the timer is set for 30 ms and then calls back here. The first write never
    // waits, as lastWrite_ is not yet valid. gone_ is tested each round because a handler of the
    // written signal may abort the connection.
    void pump() {
        if (owner_.manualPacing_)
            return;
        while (!queue_.empty() && !gone_) {
            if (owner_.gapMs_ > 0 && lastWrite_.isValid()) {
                const qint64 since = lastWrite_.elapsed();
                if (since < owner_.gapMs_) {
                    gapTimer_.start(int(owner_.gapMs_ - since));
                    return;
                }
            }
            if (!writeFront())
                return;
        }
    }

    // Returns false when the write closed the connection.
    bool writeFront() {
        // Taken off the queue before anything is written, since the signals below may lead back
        // here or clear the queue.
        Write w = std::move(queue_.front());
        queue_.pop_front();
        if (w.close) {
            emit owner_.logLine(QStringLiteral("[%1] closing").arg(id_));
            socket_->disconnectFromHost();
            return false;
        }
        socket_->write(w.bytes);
        // Pushes each piece to the system by itself; left in the socket's buffer, the pieces would
        // go out together and the split would be lost.
        socket_->flush();
        lastWrite_.start();
        ++writes_;
        if (owner_.isLogging()) {
            emit owner_.logLine(QStringLiteral("[%1] >> %2").arg(id_).arg(printable(w.bytes)));
        }
        emit owner_.written(id_, w.bytes);
        return true;
    }

    void onReadyRead() {
        const QByteArray bytes = socket_->readAll();
        // One read can hold several commands. If a handler of an earlier one ends the connection,
        // the rest are dropped; the object itself still exists then, because it is deleted later.
        for (auto& command : framer_.feed(bytes)) {
            if (gone_)
                return;
            owner_.onCommand(*this, std::move(command));
        }
    }

    void onGone() {
        if (gone_)
            return;
        // Set first, so that a second signal for the same loss, or a handler called from the
        // owner, finds the work done.
        gone_ = true;
        gapTimer_.stop();
        queue_.clear();
        // The owner forgets this connection and deletes it later; nothing here runs after.
        owner_.onConnectionGone(id_);
    }

    TargetEmulator& owner_;
    const int id_;
    QTcpSocket* socket_;
    QString peer_;
    CommandFramer framer_;
    QByteArray joinBuffer_;
    std::deque<Write> queue_;
    QTimer gapTimer_;
    // Invalid until the first write, which is how pump() knows there is nothing to pause after.
    QElapsedTimer lastWrite_;
    QString challenge_;
    int writes_ = 0;
    // A close is queued or forced: no further messages are taken, but those already queued still
    // go out unless aborted.
    bool closing_ = false;
    // The socket is lost and the owner has been told; nothing is written after this.
    bool gone_ = false;
};

TargetEmulator::TargetEmulator(QObject* parent)
    : QObject(parent),
      identity_(defaultIdentity()),
      discovery_(new DiscoveryResponder(*this, this)) {
    range25_ = new RangeMode25m(this);
    // Range messages take the same way as other sends, so join, split and pause apply to them.
    // While silent they are dropped, but a running series keeps counting.
    range25_->setSender([this](const QByteArray& message) {
        if (!silent_)
            send(message);
    });
}

TargetEmulator::~TargetEmulator() {
    // Listeners may already be gone; the emulator's end is no news to them.
    blockSignals(true);
    stop();
}

bool TargetEmulator::listen(quint16 port, const QHostAddress& address) {
    // Ends the earlier listener and its connections before the new address is tried, so they are
    // gone even when this call fails.
    stop();
    server_ = std::make_unique<QTcpServer>();
    connect(server_.get(), &QTcpServer::newConnection, this, &TargetEmulator::onNewConnection);
    if (!server_->listen(address, port)) {
        error_ = server_->errorString();
        server_.reset();
        return false;
    }
    address_ = address;
    // Read back from the server, because port 0 asks the system to choose one.
    port_ = server_->serverPort();
    error_.clear();
    emit logLine(QStringLiteral("listening on %1:%2").arg(address_.toString()).arg(port_));
    return true;
}

bool TargetEmulator::isLogging() const {
    // Traffic lines cost a copy and a masking pass per message; nobody listening, none is made.
    return isSignalConnected(QMetaMethod::fromSignal(&TargetEmulator::logLine));
}

bool TargetEmulator::isListening() const {
    return server_ && server_->isListening();
}

// Still the last port after stop() or while refusing connections, so that setAccepting(true) can
// open the same one again.
quint16 TargetEmulator::port() const {
    return port_;
}

QHostAddress TargetEmulator::address() const {
    return address_;
}

void TargetEmulator::stop() {
    // Works on a copy of the ids, as each abort removes an entry from connections_.
    for (int id : connectionIds())
        abort(id);
    if (server_)
        server_->close();
    server_.reset();
}

// Opens or closes the door for new stations only; connections already made stay. A port_ of 0
// means listen() has never succeeded, so there is no address to return to. Asking for the state
// already in force succeeds.
bool TargetEmulator::setAccepting(bool accepting) {
    if (port_ == 0) {
        error_ = QStringLiteral("not listening");
        return false;
    }
    if (!accepting) {
        if (server_)
            server_->close();
        emit logLine(QStringLiteral("refusing new connections"));
        return true;
    }
    if (isListening())
        return true;
    if (!server_) {
        server_ = std::make_unique<QTcpServer>();
        connect(server_.get(), &QTcpServer::newConnection, this, &TargetEmulator::onNewConnection);
    }
    if (!server_->listen(address_, port_)) {
        error_ = server_->errorString();
        return false;
    }
    emit logLine(
        QStringLiteral("accepting connections again on %1:%2").arg(address_.toString()).arg(port_));
    return true;
}

bool TargetEmulator::isAccepting() const {
    return isListening();
}

QList<int> TargetEmulator::connectionIds() const {
    QList<int> ids;
    for (const auto& [id, conn] : connections_)
        ids << id;
    return ids;
}

bool TargetEmulator::hasConnection(int id) const {
    return connections_.count(id) > 0;
}

QString TargetEmulator::peerText(int id) const {
    auto it = connections_.find(id);
    return it == connections_.end() ? QString() : it->second->peer();
}

void TargetEmulator::onNewConnection() {
    // One signal can stand for several waiting sockets. server_ is tested each round because a
    // handler of connectionOpened may call stop().
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        const int id = nextId_++;
        auto* conn = new EmulatorConnection(*this, id, socket);
        // Entered before the signals, so a handler can already use the id.
        connections_[id] = conn;
        emit logLine(QStringLiteral("[%1] connected from %2").arg(id).arg(conn->peer()));
        emit connectionOpened(id);
    }
}

void TargetEmulator::onConnectionGone(int id) {
    auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    EmulatorConnection* conn = it->second;
    // Removed from the map before the signals, so handlers no longer find it. Deletion waits for
    // the event loop because this is called from the connection's own code.
    connections_.erase(it);
    conn->deleteLater();
    emit logLine(QStringLiteral("[%1] disconnected").arg(id));
    emit connectionClosed(id);
}

void TargetEmulator::onCommand(EmulatorConnection& conn, FramedCommand command) {
    ReceivedCommand rec;
    rec.sequence = ++sequence_;
    rec.connection = conn.id();
    rec.command = std::move(command);
    commands_.push_back(rec);
    while (int(commands_.size()) > kMaxRecordedCommands)
        commands_.pop_front();

    // Refers to the local record, not the one in commands_, which a handler may clear while the
    // command is still to be answered.
    const FramedCommand& c = rec.command;
    if (isLogging()) {
        emit logLine(
            QStringLiteral("[%1] << %2%3")
                .arg(conn.id())
                .arg(printable(c.bytes))
                .arg(c.error.isEmpty() ? QString() : QStringLiteral("   (%1)").arg(c.error)));
    }
    const int id = conn.id();
    emit commandReceived(rec);
    // A slot may have closed the connection meanwhile.
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second != &conn)
        return;
    answerCommand(conn, c);
}

// Applies one command in a fixed order: note the challenge, hand relay and update messages to
// their own parts and stop there, then run the range, keep the settings, and reply last. Bytes
// that gave no JSON object are recorded but get no answer.
void TargetEmulator::answerCommand(EmulatorConnection& conn, const FramedCommand& command) {
    if (!command.object)
        return;
    const Json& obj = *command.object;

    // Noted before any reply, so an ECHO in the same command is already signed for its challenge.
    // It stays with the connection until another comes; a value that is not text is kept as JSON,
    // 7 as "7".
    if (!challengeKey_.isEmpty()) {
        const Json* challenge = json::child(obj, challengeKey_.toStdString());
        if (challenge) {
            conn.setChallenge(challenge->is_string()
                                  ? QString::fromStdString(challenge->get<std::string>())
                                  : QString::fromStdString(json::dump(*challenge)));
        }
    }

    if (command.relay) {
        // The controller settles acknowledgements even when it says nothing.
        const std::optional<QByteArray> answer = controller_.receive(obj);
        if (!silent_ && answerRelay_ && answer)
            conn.send(*answer);
        return;
    }

    if (FirmwareReceiver::isUpdateCommand(obj)) {
        // Returns before the receiver sees the command, so a silent target makes no progress with
        // an update.
        if (silent_)
            return;
        auto reply = firmware_.handle(obj);
        // The state can still be Complete for later update commands, so OTA_END is required too;
        // the version changes before the completion message goes out.
        if (firmware_.state() == FirmwareReceiver::State::Complete && obj.contains("OTA_END")) {
            adoptFirmwareVersion(firmware_.version());
        }
        if (reply)
            conn.send(*reply);
        return;
    }

    // The 25 m range's own commands run its series (when its range mode is on).
    if (!silent_)
        range25_->handle(obj);

    // What the target keeps: settings, and the name NAME_ID chooses.
    bool handledKey = false;
    bool factoryReset = false;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        if (key == "ECHO" || key == "GET_NAME") {
            handledKey = true;
            continue;
        }
        // Only an integer equal to the guard resets. Any other INIT goes on to calibration_ and is
        // stored like an ordinary key.
        if (key == "INIT" && it.value().is_number_integer() &&
            it.value().get<qint64>() == factoryResetGuard_) {
            factoryReset = true;
            continue;
        }
        // The console's factory reset asks for the same as the guarded INIT.
        if (key == "FACTORY_RESET") {
            factoryReset = true;
            calibration_.take(key, it.value(), identity_);
            continue;
        }
        // Keys that calibration_ takes are still stored below, except RESET, which is an action
        // and not a setting.
        if (calibration_.take(key, it.value(), identity_) && key == "RESET")
            continue;
        if (key == "BYE" || key == "RESET")
            continue;
        settings_[key] = it.value();
        // NAME_ID 5 makes the name LANE05; an id outside the known range is stored but leaves the
        // name as it was.
        if (key == "NAME_ID" && it.value().is_number_integer()) {
            if (auto name = nameForNameId(it.value().get<qint64>()))
                identity_["NAME"] = name->toStdString();
        }
    }
    // Done after the loop, so settings sent in the same command are wiped as well, whichever key
    // came first.
    if (factoryReset) {
        settings_ = Json::object();
        identity_["NAME"] = "KORVEX";
        calibration_.reset(identity_);
        if (isLogging())
            emit logLine(QStringLiteral("factory reset: name KORVEX, settings cleared"));
    }

    // Commands after which the target goes away: BYE powers it down (nothing answers until it
    // is switched on again: "accept on"), RESET and STA_REBOOT restart it (the SSID stays).
    const bool powersOff = obj.contains("BYE");
    // RESET 1 resets the stored settings and keeps running; other RESET values restart.
    const bool settingsReset = obj.contains("RESET") && obj["RESET"].is_number_integer() &&
                               obj["RESET"].get<qint64>() == 1;
    // {"RESET":1} therefore keeps the connection, while {"RESET":0} and STA_REBOOT end it.
    const bool restarts = (obj.contains("RESET") && !settingsReset) || obj.contains("STA_REBOOT");
    if (powersOff || restarts) {
        if (powersOff)
            setAccepting(false);
        // After the rest of the chunk: what arrived with the command is still recorded.
        const int id = conn.id();
        // Captures the id, not the connection, which may be gone by then; closing an unknown id
        // does nothing. The return below means such a command gets no reply.
        QTimer::singleShot(0, this, [this, id] { close(id); });
        return;
    }

    // Silence holds back replies only: the settings and name above have already changed.
    if (silent_)
        return;
    if (obj.contains("ECHO") && answerEcho_)
        conn.send(identityReply(conn.id()));
    if (obj.contains("GET_NAME") && answerName_) {
        const QByteArray reply = nameReply();
        if (!reply.isEmpty())
            conn.send(reply);
    }
    // The acknowledgement names the object's first key. A command with ECHO or GET_NAME gets none,
    // even when those replies are switched off. The test for an empty object guards begin().key().
    if (answerAcks_ && !handledKey && !obj.empty()) {
        WireObject ack;
        ack.addText("ACK", obj.begin().key());
        conn.send(ack.bytes());
    }
}

void TargetEmulator::adoptFirmwareVersion(const QString& version) {
    if (version.isEmpty())
        return;
    identity_["VERSION"] = version.toStdString();
    // "a.b.c" is the firmware number a*100 + b*10 + c, the form the identity reply carries.
    const QStringList parts = version.split(QLatin1Char('.'));
    // "1.0.9" becomes 109, as in the default identity. With fewer than three parts, or one that is
    // no number, VERSION changes and KX_VERSION stays.
    if (parts.size() >= 3) {
        bool okA = false, okB = false, okC = false;
        const int a = parts[0].toInt(&okA), b = parts[1].toInt(&okB), c = parts[2].toInt(&okC);
        if (okA && okB && okC)
            identity_["KX_VERSION"] = a * 100 + b * 10 + c;
    }
}

// No value removes the field from the reply; a JSON null keeps the field and sends null.
void TargetEmulator::setIdentityField(const std::string& key, std::optional<Json> value) {
    if (!value) {
        identity_.erase(key);
        return;
    }
    identity_[key] = std::move(*value);
}

void TargetEmulator::resetIdentity() {
    identity_ = defaultIdentity();
}

QString TargetEmulator::targetName() const {
    const Json* name = json::child(identity_, "NAME");
    if (!name || name->is_null())
        return {};
    if (name->is_string())
        return QString::fromStdString(name->get<std::string>());
    return QString::fromStdString(json::dump(*name));
}

QString TargetEmulator::currentChallenge(int connection) const {
    auto it = connections_.find(connection);
    return it == connections_.end() ? QString() : it->second->challenge();
}

// Storing a text also switches to sending it, just as setMarkerProvider() switches to computing.
void TargetEmulator::setMarkerValue(const QString& text) {
    markerValue_ = text;
    markerMode_ = MarkerMode::Value;
}

void TargetEmulator::setMarkerProvider(MarkerProvider provider) {
    provider_ = std::move(provider);
    markerMode_ = MarkerMode::Computed;
}

// Picks the marker for one reply; nullopt means the field is not added. Computed mode without a
// provider also gives none.
std::optional<QString> TargetEmulator::markerText(int connection) const {
    auto right = [&]() -> std::optional<QString> {
        if (provider_)
            return provider_(currentChallenge(connection));
        return std::nullopt;
    };
    switch (markerMode_) {
        case MarkerMode::Absent:
            return std::nullopt;
        case MarkerMode::Value:
            return markerValue_;
        case MarkerMode::Computed:
            return right();
        case MarkerMode::Wrong: {
            QString base = right().value_or(markerValue_);
            if (base.isEmpty())
                return QStringLiteral("0");
            // Changes only the last character, so the marker keeps its length but never matches:
            // "a1f7" becomes "a1f0" and "a1f0" becomes "a1f1".
            base.back() = base.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
            return base;
        }
    }
    return std::nullopt;
}

QByteArray TargetEmulator::identityReply(int connection) const {
    Json reply = identity_;
    // Stored hardware settings fill in fields the identity lacks; a field the identity has keeps
    // its own value.
    for (const char* key : kHardwareSettingKeys) {
        if (settings_.contains(key) && !reply.contains(key))
            reply[key] = settings_[key];
    }
    // Added last, so the marker replaces an identity field of the same name.
    if (auto marker = markerText(connection); marker && !markerKey_.isEmpty()) {
        reply.erase(markerKey_.toStdString());
        reply[markerKey_.toStdString()] = marker->toStdString();
    }
    return QByteArray::fromStdString(json::dump(reply));
}

// Empty when NAME was removed from the identity, which answerCommand() takes as no reply.
QByteArray TargetEmulator::nameReply() const {
    const Json* name = json::child(identity_, "NAME");
    if (!name)
        return {};
    WireObject reply;
    reply.addJson("NAME", *name);
    return reply.bytes();
}

void TargetEmulator::setAnswer(Answer answer, bool on) {
    switch (answer) {
        case Answer::Echo:
            answerEcho_ = on;
            break;
        case Answer::Name:
            answerName_ = on;
            break;
        case Answer::Relay:
            answerRelay_ = on;
            break;
        case Answer::Acks:
            answerAcks_ = on;
            break;
    }
}

bool TargetEmulator::answers(Answer answer) const {
    switch (answer) {
        case Answer::Echo:
            return answerEcho_;
        case Answer::Name:
            return answerName_;
        case Answer::Relay:
            return answerRelay_;
        case Answer::Acks:
            return answerAcks_;
    }
    return false;
}

void TargetEmulator::setJoin(bool on) {
    joining_ = on;
    if (!on)
        flush();
}

void TargetEmulator::flush(int connection) {
    for (auto* conn : targets(connection))
        conn->flush();
}

// enqueueUnit() relies on ascending offsets: {9, 3, 3, 0} is kept as {3, 9}. The regular split is
// switched off, as it would go first.
void TargetEmulator::setSplitPoints(QList<int> offsets) {
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.removeIf([](int at) { return at <= 0; });
    splitPoints_ = offsets;
    splitEvery_ = 0;
}

// Zero or less means no regular split; split points set earlier are dropped either way.
void TargetEmulator::setSplitEvery(int n) {
    splitEvery_ = qMax(0, n);
    splitPoints_.clear();
}

void TargetEmulator::clearSplit() {
    splitPoints_.clear();
    splitEvery_ = 0;
}

// Returns a list of its own, so callers may close connections while walking it; their deletion is
// deferred, so the pointers hold meanwhile. An unknown id gives an empty list.
QList<EmulatorConnection*> TargetEmulator::targets(int connection) const {
    QList<EmulatorConnection*> out;
    for (const auto& [id, conn] : connections_) {
        if (connection == kAllConnections || connection == id)
            out << conn;
    }
    return out;
}

int TargetEmulator::send(const QByteArray& message, int connection) {
    // A cheap search spares parsing messages that cannot be relay messages. The controller hears
    // of a message once, however many stations it goes to, and even with none connected.
    if (message.contains("\"type\"")) {
        if (const std::optional<Json> sent = json::tryParse(message.toStdString());
            sent && sent->is_object())
            controller_.noteSent(*sent);
    }
    const auto list = targets(connection);
    for (auto* conn : list)
        conn->send(message);
    // Counts the connections addressed, not the writes made: a message may still be queued,
    // joined, or dropped by a closing connection.
    return int(list.size());
}

int TargetEmulator::close(int connection) {
    const auto list = targets(connection);
    for (auto* conn : list)
        conn->closeAfterWrites();
    return int(list.size());
}

int TargetEmulator::abort(int connection) {
    const auto list = targets(connection);
    for (auto* conn : list)
        conn->abortNow();
    return int(list.size());
}

// Turning it on only holds the queues; turning it off lets them run at once, still subject to the
// pause.
void TargetEmulator::setManualPacing(bool on) {
    manualPacing_ = on;
    if (!on) {
        for (auto* conn : targets(kAllConnections))
            conn->resume();
    }
}

// At most one write per connection; the result is how many had one waiting.
int TargetEmulator::step(int connection) {
    int n = 0;
    for (auto* conn : targets(connection))
        n += conn->step() ? 1 : 0;
    return n;
}

int TargetEmulator::pendingWrites(int connection) const {
    int n = 0;
    for (auto* conn : targets(connection))
        n += conn->pending();
    return n;
}

int TargetEmulator::writeCount(int connection) const {
    auto it = connections_.find(connection);
    return it == connections_.end() ? 0 : it->second->writeCount();
}

// Oldest first, including commands of closed connections, as far back as the kMaxRecordedCommands
// limit reaches.
QList<ReceivedCommand> TargetEmulator::commandsOf(int connection) const {
    QList<ReceivedCommand> out;
    for (const auto& c : commands_) {
        if (connection == kAllConnections || c.connection == connection)
            out << c;
    }
    return out;
}

QList<QByteArray> TargetEmulator::commandBytes(int connection) const {
    QList<QByteArray> out;
    for (const auto& c : commands_) {
        if (connection == kAllConnections || c.connection == connection)
            out << c.command.bytes;
    }
    return out;
}

void TargetEmulator::clearCommands() {
    commands_.clear();
}

QString markerModeName(MarkerMode mode) {
    switch (mode) {
        case MarkerMode::Absent:
            return QStringLiteral("absent");
        case MarkerMode::Value:
            return QStringLiteral("value");
        case MarkerMode::Wrong:
            return QStringLiteral("wrong");
        case MarkerMode::Computed:
            return QStringLiteral("computed");
    }
    return {};
}

QString answerName(Answer answer) {
    switch (answer) {
        case Answer::Echo:
            return QStringLiteral("echo");
        case Answer::Name:
            return QStringLiteral("name");
        case Answer::Relay:
            return QStringLiteral("relay");
        case Answer::Acks:
            return QStringLiteral("acks");
    }
    return {};
}

// Searches the names answerName() gives, so both directions share one spelling; case matters.
std::optional<Answer> answerFromName(const QString& name) {
    for (Answer a : {Answer::Echo, Answer::Name, Answer::Relay, Answer::Acks}) {
        if (answerName(a) == name)
            return a;
    }
    return std::nullopt;
}

// 0 gives KORVEX and 1 to 30 give two digits, 7 being LANE07; other ids give no name.
std::optional<QString> nameForNameId(qint64 id) {
    if (id == 0)
        return QStringLiteral("KORVEX");
    if (id >= 1 && id <= 30)
        return QStringLiteral("LANE%1").arg(id, 2, 10, QLatin1Char('0'));
    return std::nullopt;
}

}  // namespace korvex::emulator

namespace korvex::emulator {

// The timer is made on first use and stopped before each change, so a new interval counts from
// now. Zero or less leaves it stopped.
void TargetEmulator::setTrainingAuto(int ms) {
    if (!trainingAuto_) {
        trainingAuto_ = std::make_unique<QTimer>();
        QObject::connect(trainingAuto_.get(), &QTimer::timeout, this, [this] { trainingAutoTick(); });
    }
    trainingAuto_->stop();
    if (ms > 0) trainingAuto_->start(ms);
}

int TargetEmulator::trainingAutoMs() const {
    return trainingAuto_ && trainingAuto_->isActive() ? trainingAuto_->interval() : 0;
}

// Sends only while the stored STAMINA_ENABLE is a nonzero number. Otherwise it returns false and
// leaves the timer running, so sending begins once a station enables it. With no connection the
// result is false too.
bool TargetEmulator::trainingAutoTick() {
    const auto it = settings_.find("STAMINA_ENABLE");
    if (it == settings_.end() || !it->is_number() || it->get<double>() == 0) return false;
    return send(WireObject().addRaw("TABATA_OFF", "1").bytes()) > 0;
}

}  // namespace korvex::emulator
