/*
 * Plays a headband for stations that connect over local TCP and exchange one JSON object per line.
 * A station scans, connects with the advertised id, and then gets frames until it disconnects; one
 * timer and one FrameSource feed the streaming clients with the same bytes. Text commands change
 * the source, the battery or the silence, and can send a bad frame or cut the connections. A
 * client's entry is erased when its socket disconnects, which can happen in the middle of a call,
 * so code that may close a socket must not go on using the entry.
 */
#include "headband_simulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvex::headband_sim {

namespace {
constexpr int kWaveAmplitude = 15;
constexpr int kWavePeriodTicks = 200;  // 20 s
constexpr qsizetype kMaxLine = 4096;
const char* const kServiceUuid = "109face1-babe-109d-eadf-ace109109001";

QByteArray frameMessage(const QByteArray& bytes) {
    return QJsonDocument(QJsonObject{{"type", "frame"}, {"data", QString::fromLatin1(bytes.toHex())}})
        .toJson(QJsonDocument::Compact);
}

// Values out of range are refused, not clamped, and an empty text fails toInt(), so a command
// without its argument gets the error reply.
std::optional<int> parseInt(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}
}  // namespace

// Focus 70 without wave or noise gives 01 46 1e 00: version, focus, 100 minus focus, blink flag.
// With the wave on, tick 50 of 200 is the crest and adds 15, giving 85.
QByteArray FrameSource::next() {
    double focus = focus_;
    if (wave_)
        focus += kWaveAmplitude * std::sin(2 * std::numbers::pi * static_cast<double>(tick_) / kWavePeriodTicks);
    if (noise_ > 0)
        focus += std::uniform_int_distribution<int>(-noise_, noise_)(random_);
    ++tick_;
    // Wave and noise can push past the ends, as 95 + 15 = 110, so the clamp keeps both bytes
    // within 0 to 100.
    const int f = std::clamp(static_cast<int>(std::lround(focus)), 0, 100);
    QByteArray bytes(4, '\0');
    bytes[0] = 1;
    bytes[1] = static_cast<char>(f);
    bytes[2] = static_cast<char>(100 - f);
    bytes[3] = static_cast<char>(blinkPending_ ? 1 : 0);
    blinkPending_ = false;
    return bytes;
}

// Reads options_, since options has been moved from; members initialise in declaration order, so
// options_ has to be declared ahead of source_ and battery_.
HeadbandSimulator::HeadbandSimulator(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), source_(options_.seed), battery_(options_.battery) {
    frameTimer_.setInterval(kFrameIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, &HeadbandSimulator::tick);
}

HeadbandSimulator::~HeadbandSimulator() {
    // Cuts the socket signals first, so that none of them calls remove() or onReadyRead() while
    // the members go away.
    for (Client& c : clients_)
        c.socket->disconnect(this);
}

bool HeadbandSimulator::listen(quint16 port) {
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, port))
        return false;
    connect(server_, &QTcpServer::newConnection, this, &HeadbandSimulator::onNewConnection);
    return true;
}

quint16 HeadbandSimulator::port() const { return server_ ? server_->serverPort() : 0; }

int HeadbandSimulator::streamingClients() const {
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
                                          [](const Client& c) { return c.streaming; }));
}

void HeadbandSimulator::onNewConnection() {
    // One signal can stand for several waiting connections, so take them until none is left.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        clients_.push_back({socket, {}, false});
        emit log(QStringLiteral("station connected"));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { remove(socket); });
    }
}

void HeadbandSimulator::remove(QTcpSocket* socket) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [&](const Client& c) { return c.socket == socket; });
    if (it == clients_.end())
        return;
    clients_.erase(it);
    socket->disconnect(this);
    // This can run inside a signal of the socket, which must therefore outlive the call.
    socket->deleteLater();
    emit log(QStringLiteral("station disconnected"));
    if (streamingClients() == 0)
        frameTimer_.stop();
}

void HeadbandSimulator::onReadyRead(QTcpSocket* socket) {
    auto find = [&] {
        return std::find_if(clients_.begin(), clients_.end(),
                            [&](const Client& c) { return c.socket == socket; });
    };
    auto it = find();
    if (it == clients_.end())
        return;
    it->pending += socket->readAll();
    qsizetype newline;
    // Looks the client up again on each pass, because handling a line can disconnect the socket
    // and erase the entry. An unfinished line stays in pending until the rest arrives.
    while ((it = find()) != clients_.end() && (newline = it->pending.indexOf('\n')) >= 0) {
        const QByteArray line = it->pending.left(newline).trimmed();
        it->pending.remove(0, newline + 1);
        if (!line.isEmpty())
            handleMessage(*it, line);
    }
    // Complete lines are already gone, so this limits only a line without an end: 4096 bytes may
    // wait, 4097 drop the connection.
    if ((it = find()) != clients_.end() && it->pending.size() > kMaxLine)
        socket->abort();
}

// Text that is not a JSON object yields an empty type and is ignored without a reply.
void HeadbandSimulator::handleMessage(Client& client, const QByteArray& line) {
    const QJsonObject message = QJsonDocument::fromJson(line).object();
    const QString type = message.value("type").toString();
    if (type == "scan") {
        send(client.socket, QJsonDocument(QJsonObject{{"type", "advertisement"},
                                                      {"id", id()},
                                                      {"name", options_.name},
                                                      {"service", kServiceUuid}})
                                .toJson(QJsonDocument::Compact));
    } else if (type == "connect" && message.value("id").toString() == id()) {
        client.streaming = true;
        send(client.socket, QJsonDocument(QJsonObject{{"type", "connected"},
                                                      {"name", options_.name},
                                                      {"battery", battery_}})
                                .toJson(QJsonDocument::Compact));
        emit log(QStringLiteral("streaming to the station"));
        // Starting a running timer would restart its interval and delay the frames of clients
        // already streaming.
        if (options_.autoFrames && !frameTimer_.isActive())
            frameTimer_.start();
    } else if (type == "connect") {
        send(client.socket, QJsonDocument(QJsonObject{{"type", "error"},
                                                      {"message", "no such headband"}})
                                .toJson(QJsonDocument::Compact));
    } else if (type == "disconnect") {
        client.streaming = false;
        // The disconnected signal can come from within this call and erase the entry, so client
        // must not be used after it.
        client.socket->disconnectFromHost();
    }
}

void HeadbandSimulator::send(QTcpSocket* socket, const QByteArray& json) { socket->write(json + '\n'); }

void HeadbandSimulator::broadcast(const QByteArray& json) {
    for (const Client& c : clients_)
        if (c.streaming)
            send(c.socket, json);
}

void HeadbandSimulator::tick() {
    // Taken even while silent: the wave keeps its phase, and a blink requested meanwhile is used
    // up unseen.
    const QByteArray bytes = source_.next();
    if (!silent_)
        broadcast(frameMessage(bytes));
}

QString HeadbandSimulator::handleCommand(const QString& raw) {
    const QStringList words = raw.simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || words[0].startsWith('#'))
        return {};
    const QString& cmd = words[0];
    const QString arg = words.size() > 1 ? words[1] : QString();
    if (cmd == "help")
        return QStringLiteral(
            "focus N (0-100) | wave on|off | noise N (0-50) | blink | battery N (0-100) | "
            "silent on|off | bad | drop | help");
    if (cmd == "focus") {
        if (const auto v = parseInt(arg, 0, 100)) {
            source_.setFocus(*v);
            return "focus " + QString::number(*v);
        }
        return QStringLiteral("error: focus takes 0 to 100");
    }
    if (cmd == "noise") {
        if (const auto v = parseInt(arg, 0, 50)) {
            source_.setNoise(*v);
            return "noise " + QString::number(*v);
        }
        return QStringLiteral("error: noise takes 0 to 50");
    }
    if (cmd == "battery") {
        if (const auto v = parseInt(arg, 0, 100)) {
            // Stations that connect later get this value in their connected reply; those streaming
            // now are told at once.
            battery_ = *v;
            broadcast(QJsonDocument(QJsonObject{{"type", "battery"}, {"value", battery_}})
                          .toJson(QJsonDocument::Compact));
            return "battery " + QString::number(*v);
        }
        return QStringLiteral("error: battery takes 0 to 100");
    }
    if ((cmd == "wave" || cmd == "silent") && (arg == "on" || arg == "off")) {
        (cmd == "wave" ? source_.setWave(arg == "on") : void(silent_ = arg == "on"));
        return cmd + " " + arg;
    }
    if (cmd == "wave" || cmd == "silent")
        return "error: " + cmd + " takes on or off";
    if (cmd == "blink") {
        source_.blink();
        return QStringLiteral("blink");
    }
    if (cmd == "bad") {
        // A frame of a version the station does not know: it must drop it and stay connected.
        broadcast(frameMessage(QByteArray::fromHex("02463200")));
        return QStringLiteral("bad frame sent");
    }
    if (cmd == "drop") {
        // abort() emits disconnected at once, and remove() then erases from clients_, so the loop
        // runs over a copy.
        const auto sockets = clients_;
        for (const Client& c : sockets)
            c.socket->abort();
        return QStringLiteral("dropped");
    }
    return "error: unknown command " + cmd + " (try help)";
}

}  // namespace korvex::headband_sim
