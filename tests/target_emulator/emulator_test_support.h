#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "target_emulator/target_emulator.h"

namespace korvex::emulator::test {

// The station's side of a connection, reduced to what the tests look at: every chunk read, in
// order, and whether the emulator ended the connection.
class StationSocket {
public:
    StationSocket() {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            const QByteArray chunk = socket.readAll();
            if (!chunk.isEmpty()) {
                chunks << chunk;
                received += chunk;
            }
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { ended = true; });
        QObject::connect(&socket, &QTcpSocket::errorOccurred,
                         [this](QAbstractSocket::SocketError e) { errors << e; });
    }

    bool connectTo(quint16 port) {
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        return korvex::test::waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }

    void write(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }

    bool waitForBytes(qsizetype n) {
        return korvex::test::waitUntil([&] { return received.size() >= n; });
    }
    bool waitFor(const QByteArray& expected) {
        return waitForBytes(expected.size()) && received == expected;
    }

    QTcpSocket socket;
    QList<QByteArray> chunks;
    QByteArray received;
    QList<QAbstractSocket::SocketError> errors;
    bool ended = false;
};

// An emulator on a free loopback port with one station connected.
class EmulatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(emulator.listen(0)) << emulator.errorString().toStdString();
        ASSERT_TRUE(station.connectTo(emulator.port()));
        ASSERT_TRUE(korvex::test::waitUntil([this] { return emulator.connectionCount() == 1; }));
        id = emulator.connectionIds().front();
    }

    // Waits until the emulator has recorded n commands in all.
    bool waitForCommands(int n) {
        return korvex::test::waitUntil([&] { return int(emulator.commands().size()) >= n; });
    }

    TargetEmulator emulator;
    StationSocket station;
    int id = 0;
};

}  // namespace korvex::emulator::test
