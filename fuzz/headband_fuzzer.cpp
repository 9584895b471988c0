// What a focus headband sends, through the focus service that records it.
//
// Byte 0 picks the way in (its value modulo 3) and, divided by 3, the set-up. 0: the rest is cut
// into data frames at 0x1F bytes and handed to the service as a link delivers notifications (the
// one frame decoder). 1: the rest is what the simulated headband writes on its TCP line
// (newline-delimited JSON, at most 4 KiB a line), played by a loopback server of this process;
// set-up bit 0 connects before the bytes arrive (else the service only scans), bit 1 records a
// session meanwhile. 2: the rest is what a station writes to the headband simulator
// (tools/headband_simulator), whose line reader takes any client on loopback.
//
// A finding, besides crashes and sanitizer reports: a focus value outside 0..100, or a link that
// never ends when the headband closes its side.
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "focus/lumivo_service.h"
#include "focus/simulated_headband_link.h"
#include "fuzz_support.h"
#include "headband_simulator/headband_simulator.h"

namespace {

using namespace korvex;

// A link that only delivers what the target hands it.
class FrameLink : public HeadbandLink {
public:
    bool isSupported() const override { return true; }
    bool isAdapterOn() const override { return true; }
    void startScan(const QString&) override {}
    void stopScan() override {}
    bool isScanning() const override { return false; }
    std::vector<HeadbandAdvertisement> scanResults() const override { return {}; }
    void connectTo(const QString&) override {}
    void disconnectFromDevice() override {}
};

std::size_t g_written = 0;

LumivoService::Deps deps(HeadbandLink* link) {
    LumivoService::Deps d;
    d.link = link;
    d.writeSamples = [](const sql::Rows& rows) {
        g_written += rows.size();
        return true;
    };
    return d;
}

void checkValues(const LumivoService& service) {
    for (double v : {service.currentFocus(), service.currentDistraction()}) {
        if (!(v >= 0 && v <= 100))
            fuzz::finding("a focus value outside 0..100");
    }
}

void frames(const uint8_t* data, size_t size) {
    FrameLink link;
    LumivoService service(deps(&link));
    service.connectToDevice({"SIM", "LumiBand-SIM"});
    emit link.connected(QStringLiteral("LumiBand-SIM"), 80);
    service.startRecording("session");
    const QByteArray rest = fuzz::bytes(data, size);
    qsizetype from = 0;
    while (from <= rest.size()) {
        qsizetype cut = rest.indexOf('\x1f', from);
        if (cut < 0)
            cut = rest.size();
        emit link.frame(rest.mid(from, cut - from));
        checkValues(service);
        from = cut + 1;
    }
    service.stopRecording();
}

QTcpServer& server() {
    static QTcpServer s;
    if (!s.isListening() && !s.listen(QHostAddress(QHostAddress::LocalHost), 0))
        fuzz::finding("cannot listen on loopback");
    return s;
}

void lines(uint8_t config, const uint8_t* data, size_t size) {
    QTcpServer& headband = server();
    auto link = std::make_unique<SimulatedHeadbandLink>(QHostAddress(QHostAddress::LocalHost),
                                                        headband.serverPort());
    LumivoService service(deps(link.get()));
    service.startScan();
    if (config & 1)
        service.connectToDevice({"SIM-LumiBand-SIM01", "LumiBand-SIM01"});
    if (config & 2)
        service.startRecording("session");

    QEventLoop loop;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    QObject::connect(link.get(), &HeadbandLink::failure, &loop, end);
    QObject::connect(link.get(), &HeadbandLink::linkLost, &loop, end);
    QObject::connect(link.get(), &HeadbandLink::scanningChanged, &loop, [&](bool on) {
        if (!on)
            end();
    });
    QObject::connect(link.get(), &HeadbandLink::frame, &loop, [&] { checkValues(service); });

    QTcpSocket* peer = nullptr;
    QObject::connect(&headband, &QTcpServer::newConnection, &loop, [&] {
        peer = headband.nextPendingConnection();
        if (!peer)
            return;
        peer->write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        peer->disconnectFromHost();
    });
    QTimer::singleShot(10000, &loop, [] { fuzz::finding("the link never ended"); });
    if (!ended)
        loop.exec();
    checkValues(service);
    service.stopRecording();
    service.disconnect();
    link.reset();
    if (peer) {
        peer->abort();
        delete peer;
    }
    // Connections the link never made (refused before connecting) are dropped.
    while (QTcpSocket* stale = headband.nextPendingConnection())
        delete stale;
}

headband_sim::HeadbandSimulator& simulator() {
    static headband_sim::HeadbandSimulator s([] {
        headband_sim::HeadbandSimulator::Options o;
        o.autoFrames = false;
        return o;
    }());
    if (s.port() == 0 && !s.listen(0))
        fuzz::finding("the simulator cannot listen on loopback");
    return s;
}

// A station's bytes to the simulator; the simulator drops the client once it has read them.
void station(const uint8_t* data, size_t size) {
    headband_sim::HeadbandSimulator& sim = simulator();
    QEventLoop loop;
    bool gone = false;
    QObject::connect(&sim, &headband_sim::HeadbandSimulator::log, &loop, [&](const QString& line) {
        if (line == QStringLiteral("station disconnected")) {
            gone = true;
            loop.quit();
        }
    });
    QTcpSocket client;
    QObject::connect(&client, &QTcpSocket::connected, &loop, [&] {
        client.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        client.disconnectFromHost();
    });
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), sim.port());
    QTimer::singleShot(10000, &loop, [] { fuzz::finding("the simulator never let the station go"); });
    if (!gone)
        loop.exec();
    sim.tick();  // a frame to whoever still streams (nobody)
    if (sim.streamingClients() != 0)
        fuzz::finding("a station that left still streams");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initialize(argc, argv);
    server();
    simulator();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
        case 0:
            frames(data + 1, size - 1);
            break;
        case 1:
            lines(static_cast<uint8_t>(data[0] / 3), data + 1, size - 1);
            break;
        default:
            station(data + 1, size - 1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
