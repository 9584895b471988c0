#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <optional>

#include "platform/headband_link.h"

namespace korvex {

// The headband link over TCP to tools/headband_simulator (newline-delimited JSON, the frames as
// hex; src/focus/HEADBAND.md). It stands in for Bluetooth on machines without a radio and in
// tests; it only ever talks to a loopback address.
class SimulatedHeadbandLink : public HeadbandLink {
public:
    static constexpr qsizetype kMaxLineBytes = 4096;

    SimulatedHeadbandLink(QHostAddress host, quint16 port, QObject* parent = nullptr);
    ~SimulatedHeadbandLink() override;

    // The simulator's address from KORVEX_HEADBAND_SIM ("127.0.0.1:PORT"); none when the value is
    // not set, malformed, or outside 127.0.0.0/8 (that is logged).
    static std::optional<std::pair<QHostAddress, quint16>> addressFromEnvironment();

    bool isSupported() const override { return true; }
    bool isAdapterOn() const override { return true; }
    void startScan(const QString& serviceUuid) override;
    void stopScan() override;
    bool isScanning() const override { return scanning_; }
    std::vector<HeadbandAdvertisement> scanResults() const override { return results_; }
    void connectTo(const QString& id) override;
    void disconnectFromDevice() override;

private:
    enum class Phase { idle, scanning, connecting, connected };
    void ensureSocket();
    void sendJson(const QByteArray& json);
    void onReadyRead();
    void onSocketGone(const QString& reason);
    void handleLine(const QByteArray& line);
    void fail(const QString& message);
    void setScanning(bool on);
    void closeSocket();

    QHostAddress host_;
    quint16 port_;
    QPointer<QTcpSocket> socket_;
    QByteArray pending_;
    QByteArray queued_;  // written once the socket is up
    QString serviceUuid_;
    bool scanning_ = false;
    Phase phase_ = Phase::idle;
    std::vector<HeadbandAdvertisement> results_;
};

}  // namespace korvex
