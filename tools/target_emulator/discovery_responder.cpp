/*
 * Answers discovery datagrams over UDP with one comma-separated line. Each datagram is announced
 * by signal first; only one that matches the request text is counted and, unless the responder is
 * silent, answered to its sender. The reply is built afresh each time from the target's current
 * values, field overrides, or a fixed text that replaces both.
 */
#include "discovery_responder.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "target_emulator.h"

namespace korvex::emulator {

namespace {

// Indexed by Field, so the order here must stay that of the enum.
const char* const kFieldNames[DiscoveryResponder::kFieldCount] = {"name",    "sta",   "eth",  "port",
                                                                  "version", "shots", "wifi", "lan"};

}  // namespace

QString DiscoveryResponder::fieldName(Field field) { return QString::fromLatin1(kFieldNames[field]); }

std::optional<DiscoveryResponder::Field> DiscoveryResponder::fieldFromName(const QString& name) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (name == QLatin1String(kFieldNames[i])) return Field(i);
    }
    return std::nullopt;
}

DiscoveryResponder::DiscoveryResponder(const TargetEmulator& target, QObject* parent)
    : QObject(parent), target_(target) {}

DiscoveryResponder::~DiscoveryResponder() = default;

// A repeated call drops the earlier socket first, so a failed bind leaves nothing listening. The
// error text has to be copied before the socket that holds it is destroyed.
bool DiscoveryResponder::listen(quint16 port, const QHostAddress& address) {
    stop();
    socket_ = std::make_unique<QUdpSocket>();
    if (!socket_->bind(address, port)) {
        error_ = socket_->errorString();
        socket_.reset();
        return false;
    }
    connect(socket_.get(), &QUdpSocket::readyRead, this, &DiscoveryResponder::onReadyRead);
    error_.clear();
    return true;
}

void DiscoveryResponder::stop() { socket_.reset(); }

bool DiscoveryResponder::isListening() const { return socket_ != nullptr; }

quint16 DiscoveryResponder::port() const { return socket_ ? socket_->localPort() : 0; }

// An empty string is still an override and sends a blank field; only nullopt brings the default
// back.
void DiscoveryResponder::setField(Field field, std::optional<QString> text) { fields_[field] = std::move(text); }

QString DiscoveryResponder::replyText() const {
    if (replyText_) return *replyText_;
    const Json& identity = target_.identity();
    const QString version = QString::fromStdString(json::string(identity, "VERSION").value_or(""));
    const QString defaults[kFieldCount] = {target_.targetName(),
                                           target_.address().isNull() ? QStringLiteral("127.0.0.1")
                                                                      : target_.address().toString(),
                                           QString(),
                                           QString::number(target_.port() ? target_.port() : kDefaultPort),
                                           version,
                                           QStringLiteral("0"),
                                           QStringLiteral("1"),
                                           QStringLiteral("0")};
    QStringList out;
    for (int i = 0; i < kFieldCount; ++i) out << fields_[i].value_or(defaults[i]);
    return out.join(QLatin1Char(','));
}

void DiscoveryResponder::onReadyRead() {
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        emit datagramReceived(datagram.senderAddress(), quint16(datagram.senderPort()), datagram.data());
        // Whitespace around the request is ignored, so a trailing newline still matches.
        if (datagram.data().trimmed() != kRequest) continue;
        ++requests_;
        // Silent requests have already been counted. A slot on datagramReceived may have called
        // stop(), hence the second look at socket_.
        if (silent_ || !socket_) continue;
        socket_->writeDatagram(replyText().toUtf8(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

}  // namespace korvex::emulator
