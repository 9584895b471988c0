/*
 * Speaks to a headband simulator over one TCP socket, one JSON object per line each way. Commands
 * open the socket on demand and wait in queued_ until it is up; incoming bytes gather in pending_,
 * are cut into lines and become the link's signals. phase_ decides which messages count and how a
 * lost socket is reported. A message that breaks the protocol ends the connection through fail().
 */
#include "focus/simulated_headband_link.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "core/models/record_fields.h"

namespace korvex {

using records::debugPrint;

SimulatedHeadbandLink::SimulatedHeadbandLink(QHostAddress host, quint16 port, QObject* parent)
    : HeadbandLink(parent), host_(std::move(host)), port_(port) {}

// Cuts the socket's signals first, so none reaches this object while it is being torn down.
SimulatedHeadbandLink::~SimulatedHeadbandLink() { closeSocket(); }

std::optional<std::pair<QHostAddress, quint16>> SimulatedHeadbandLink::addressFromEnvironment() {
    const QByteArray value = qgetenv("KORVEX_HEADBAND_SIM");
    if (value.isEmpty())
        return std::nullopt;
    // The last colon splits host from port, so "::1:9000" still parses and is then refused below
    // as not IPv4. Without a colon ok stays false and the value is rejected.
    const qsizetype colon = value.lastIndexOf(':');
    bool ok = false;
    const uint port = colon > 0 ? value.mid(colon + 1).toUInt(&ok) : 0;
    const QHostAddress host(QString::fromLatin1(value.left(colon)));
    if (!ok || port == 0 || port > 65535 || host.isNull()) {
        debugPrint("Lumivo: KORVEX_HEADBAND_SIM must be 127.0.0.1:PORT; using Bluetooth");
        return std::nullopt;
    }
    if (!host.isLoopback() || host.protocol() != QAbstractSocket::IPv4Protocol) {
        debugPrint("Lumivo: KORVEX_HEADBAND_SIM " + value.toStdString() +
                   " is not in 127.0.0.0/8; the simulator is only reached on loopback. Using Bluetooth");
        return std::nullopt;
    }
    return std::make_pair(host, static_cast<quint16>(port));
}

void SimulatedHeadbandLink::ensureSocket() {
    if (socket_)
        return;
    // Half a line left from an earlier connection must not be joined to the first line of this
    // one.
    pending_.clear();
    socket_ = new QTcpSocket(this);
    QTcpSocket* socket = socket_;
    connect(socket, &QTcpSocket::connected, this, [this] {
        if (!queued_.isEmpty() && socket_) {
            socket_->write(queued_);
            queued_.clear();
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, &SimulatedHeadbandLink::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { onSocketGone(QStringLiteral("the headband closed the link")); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        // An error from a socket that has already been replaced or dropped must not end the
        // current one.
        if (socket == socket_)
            onSocketGone(socket->errorString());
    });
    socket->connectToHost(host_, port_);
}

void SimulatedHeadbandLink::sendJson(const QByteArray& json) {
    ensureSocket();
    if (socket_->state() == QAbstractSocket::ConnectedState)
        socket_->write(json + '\n');
    else
        queued_ += json + '\n';
}

void SimulatedHeadbandLink::startScan(const QString& serviceUuid) {
    serviceUuid_ = serviceUuid;
    results_.clear();
    // Scanning is on before the request goes out, because handleLine() drops advertisements while
    // it is off.
    setScanning(true);
    sendJson(R"({"type":"scan"})");
}

void SimulatedHeadbandLink::stopScan() { setScanning(false); }

void SimulatedHeadbandLink::setScanning(bool on) {
    if (scanning_ == on)
        return;
    scanning_ = on;
    emit scanningChanged(on);
}

void SimulatedHeadbandLink::connectTo(const QString& id) {
    setScanning(false);
    // Set before sending: a "connected" reply counts only in this phase.
    phase_ = Phase::connecting;
    sendJson(QJsonDocument(QJsonObject{{"type", "connect"}, {"id", id}}).toJson(QJsonDocument::Compact));
}

void SimulatedHeadbandLink::disconnectFromDevice() {
    // Idle first, so a disconnect asked for here is not reported as a lost link.
    phase_ = Phase::idle;
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        socket_->write(R"({"type":"disconnect"})" "\n");
    closeSocket();
}

void SimulatedHeadbandLink::closeSocket() {
    queued_.clear();
    pending_.clear();
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    // socket_ is cleared and the signals are cut before the close, so the close cannot come back
    // through onSocketGone(). The object is deleted later because this may run inside one of its
    // own signals.
    socket_ = nullptr;
    socket->disconnect(this);
    socket->disconnectFromHost();
    socket->deleteLater();
}

void SimulatedHeadbandLink::onSocketGone(const QString& reason) {
    // The old phase picks the signal, but the state is reset before any signal goes out, so a slot
    // can start a new connection. A loss during a mere scan only ends the scan.
    const Phase phase = phase_;
    phase_ = Phase::idle;
    closeSocket();
    setScanning(false);
    if (phase == Phase::connected)
        emit linkLost(reason);
    else if (phase == Phase::connecting)
        emit failure("Connection failed: " + reason);
}

void SimulatedHeadbandLink::fail(const QString& message) {
    phase_ = Phase::idle;
    closeSocket();
    setScanning(false);
    emit failure(message);
}

void SimulatedHeadbandLink::onReadyRead() {
    if (!socket_)
        return;
    pending_ += socket_->readAll();
    qsizetype newline;
    // socket_ is tested again on each round, since handling a line can close it. "A\nB" handles A
    // and keeps B for the next read.
    while (socket_ && (newline = pending_.indexOf('\n')) >= 0) {
        if (newline > kMaxLineBytes) {
            fail(QStringLiteral("Line from the headband over %1 bytes").arg(kMaxLineBytes));
            return;
        }
        const QByteArray line = pending_.left(newline).trimmed();
        // Removed before handling, because the handler may clear pending_.
        pending_.remove(0, newline + 1);
        if (!line.isEmpty())
            handleLine(line);
    }
    // The limit also covers a line whose newline has not come, which keeps the buffer from growing
    // without end. 4096 bytes pass, 4097 fail.
    if (socket_ && pending_.size() > kMaxLineBytes)
        fail(QStringLiteral("Line from the headband over %1 bytes").arg(kMaxLineBytes));
}

void SimulatedHeadbandLink::handleLine(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        fail(QStringLiteral("Not a JSON message from the headband"));
        return;
    }
    const QJsonObject message = doc.object();
    const QString type = message.value("type").toString();
    if (type == "advertisement") {
        const QString id = message.value("id").toString();
        const QString name = message.value("name").toString();
        // The platform scan keeps only the headband's service; so does this one.
        if (!scanning_ || id.isEmpty() ||
            message.value("service").toString().compare(serviceUuid_, Qt::CaseInsensitive) != 0)
            return;
        // The first advertisement of an id stays; repeats change nothing and send no signal.
        if (std::none_of(results_.begin(), results_.end(),
                         [&](const HeadbandAdvertisement& a) { return a.id == id; })) {
            results_.push_back({id, name});
            emit resultsChanged();
        }
    } else if (type == "connected") {
        if (phase_ != Phase::connecting)
            return;
        phase_ = Phase::connected;
        // A battery that is missing or not a number is passed on as -1.
        const QJsonValue battery = message.value("battery");
        emit connected(message.value("name").toString(), battery.isDouble() ? battery.toInt() : -1);
    } else if (type == "frame") {
        if (phase_ != Phase::connected)
            return;
        const QString hex = message.value("data").toString();
        // Whatever the bytes say is for the one decoder; only unreadable hex stops here.
        emit frame(QByteArray::fromHex(hex.toLatin1()));
    } else if (type == "battery") {
        if (phase_ == Phase::connected && message.value("value").isDouble())
            emit valueChanged(message.value("value").toInt());
    } else if (type == "error") {
        fail("Headband refused: " + message.value("message").toString());
    } else {
        // The unknown type is cut to 40 characters to keep the message short.
        fail("Unknown message from the headband: " + type.left(40));
    }
}

}  // namespace korvex
