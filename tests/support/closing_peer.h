#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace korvex::test {

// A loopback peer that is no target: it accepts every connection, writes its text (if any) and
// closes, counting the connections it took.
class ClosingPeer {
public:
    explicit ClosingPeer(QByteArray text = {}) : text_(std::move(text)) {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                if (!text_.isEmpty())
                    s->write(text_);
                s->disconnectFromHost();
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    int port() const { return server_.serverPort(); }

    int connections = 0;

private:
    QTcpServer server_;
    QByteArray text_;
};

}  // namespace korvex::test
