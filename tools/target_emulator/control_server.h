#pragma once

#include <QHostAddress>
#include <QObject>
#include <memory>

#include "target_emulator.h"

class QTcpServer;

namespace korvex::emulator {

// The line-based control port: every client gets its own ControlRunner; each line it sends is
// answered with information lines and then "ok" or "error: ...". Loopback only: whoever reaches
// this port drives the emulator.
class ControlServer : public QObject {
    Q_OBJECT

public:
    explicit ControlServer(TargetEmulator& emulator, QObject* parent = nullptr);
    ~ControlServer() override;

    // Port 0 picks a free port.
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const { return error_; }

signals:
    void quitRequested();

private:
    void onNewConnection();

    TargetEmulator& emulator_;
    std::unique_ptr<QTcpServer> server_;
    QString error_;
};

}  // namespace korvex::emulator
