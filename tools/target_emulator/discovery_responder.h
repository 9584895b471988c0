#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class QUdpSocket;

namespace korvex::emulator {

class TargetEmulator;

// The target's answer to the discovery datagram: one comma-separated text line of eight fields
// sent back to whoever asked. It listens on loopback unless told otherwise, so a test reaches it
// with a unicast datagram and nothing is ever broadcast on a real network.
class DiscoveryResponder : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 10902;
    static constexpr const char* kRequest = "KX_DISCOVER_V2";

    // The reply's fields, in order.
    enum Field { Name, StaIp, EthIp, Port, Version, TotalShots, WifiState, LanState };
    static constexpr int kFieldCount = 8;
    static QString fieldName(Field field);
    static std::optional<Field> fieldFromName(const QString& name);

    explicit DiscoveryResponder(const TargetEmulator& target, QObject* parent = nullptr);
    ~DiscoveryResponder() override;

    bool listen(quint16 port = kDefaultPort,
                const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    void stop();
    bool isListening() const;
    quint16 port() const;
    QString errorString() const { return error_; }

    // A field's text; nullopt gives it back to the target's own value (name, address, port and
    // version of the emulator; 0 shots; Wi-Fi up, wired link down).
    void setField(Field field, std::optional<QString> text);
    // An exact reply text in place of the fields (for replies with too few fields and the like);
    // nullopt returns to the fields.
    void setReplyText(std::optional<QString> text) { replyText_ = std::move(text); }
    void setSilent(bool silent) { silent_ = silent; }
    bool isSilent() const { return silent_; }

    QString replyText() const;
    int requestsReceived() const { return requests_; }

signals:
    // Every datagram received, the request or not.
    void datagramReceived(const QHostAddress& from, quint16 port, const QByteArray& datagram);

private:
    void onReadyRead();

    const TargetEmulator& target_;
    std::unique_ptr<QUdpSocket> socket_;
    QString error_;
    std::array<std::optional<QString>, kFieldCount> fields_;
    std::optional<QString> replyText_;
    bool silent_ = false;
    int requests_ = 0;
};

}  // namespace korvex::emulator
