/*
 * Accepts TCP clients on loopback and turns the bytes of each into lines for a runner of its own.
 * A socket's readyRead puts complete lines into that runner's queue, and the runner's output
 * signal carries the answers back to the same socket. The runners share one emulator, and a quit
 * request from any of them leaves as the server's own signal.
 */
#include "control_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "control_runner.h"

namespace korvex::emulator {

namespace {

// A control line longer than this is not a command a person typed; the client is dropped.
constexpr qsizetype kMaxControlLine = 256 * 1024;

}  // namespace

ControlServer::ControlServer(TargetEmulator& emulator, QObject* parent)
    : QObject(parent), emulator_(emulator) {}

ControlServer::~ControlServer() = default;

bool ControlServer::listen(quint16 port) {
    server_ = std::make_unique<QTcpServer>();
    connect(server_.get(), &QTcpServer::newConnection, this, &ControlServer::onNewConnection);
    if (!server_->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        error_ = server_->errorString();
        server_.reset();
        return false;
    }
    return true;
}

quint16 ControlServer::port() const { return server_ ? server_->serverPort() : 0; }

void ControlServer::onNewConnection() {
    // One newConnection signal can stand for several waiting clients, so take them until none is
    // left.
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        socket->setParent(this);
        auto* runner = new ControlRunner(emulator_, socket);
        runner->setSource(QStringLiteral("control"));
        // Output can come long after its line, once a sleep or wait ends, so the client may have
        // gone by then.
        connect(runner, &ControlRunner::output, socket, [socket](const QString& line) {
            if (socket->state() == QAbstractSocket::ConnectedState) socket->write(line.toUtf8() + '\n');
        });
        connect(runner, &ControlRunner::quitRequested, this, &ControlServer::quitRequested);
        connect(socket, &QTcpSocket::readyRead, runner, [socket, runner] {
            while (socket->canReadLine()) {
                QString line = QString::fromUtf8(socket->readLine());
                while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
                runner->enqueue(line);
            }
            // The loop above has taken every complete line, so what is left to count is an
            // unfinished one.
            if (socket->bytesAvailable() > kMaxControlLine) {
                socket->write("error: line too long\n");
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

}  // namespace korvex::emulator
