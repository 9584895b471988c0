/*
 * Checks the four-byte headband frame, the simulator that produces such frames, and the simulated
 * link that carries them over a local TCP socket into LumivoService. The frame and simulator tests
 * call the code directly. The link tests run both ends of the socket in this process, so they wait
 * with QTest::qWaitFor, which keeps the event loop turning for server and client alike. Ports are
 * picked by the system, so runs do not collide on a fixed number.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "core/clock.h"
#include "focus/headband_frame.h"
#include "focus/lumivo_service.h"
#include "focus/simulated_headband_link.h"
#include "headband_simulator/headband_simulator.h"

namespace korvex {
namespace {

using headband_sim::FrameSource;
using headband_sim::HeadbandSimulator;

// The bytes are version, focus, distraction and flags: 01 46 32 00 is version 1, focus 70,
// distraction 50, no blink. The two percentages are checked one by one and need not add up to 100,
// as the accepted 100/100 frame shows.
TEST(HeadbandFrameTest, DecodesOnlyWellFormedFrames) {
    struct Case {
        const char* hex;
        std::optional<HeadbandFrame> expected;
    };
    const std::vector<Case> cases = {
        {"01463200", HeadbandFrame{70, 50, false}},
        {"01000001", HeadbandFrame{0, 0, true}},
        {"01646401", HeadbandFrame{100, 100, true}},
        {"01653200", std::nullopt},    // focus 101
        {"01466500", std::nullopt},    // distraction 101
        {"02463200", std::nullopt},    // version
        {"01463203", std::nullopt},    // an unknown flag bit beside the blink
        {"014632", std::nullopt},      // short
        {"0146320000", std::nullopt},  // long
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto frame = HeadbandFrame::decode(QByteArray::fromHex(c.hex));
        // Presence has to agree before the fields are compared, because c.expected is dereferenced
        // below.
        ASSERT_EQ(frame.has_value(), c.expected.has_value());
        if (frame) {
            EXPECT_EQ(frame->focus, c.expected->focus);
            EXPECT_EQ(frame->distraction, c.expected->distraction);
            EXPECT_EQ(frame->blink, c.expected->blink);
            // Encoding has to give back the same bytes. toHex() writes lower case, so hex digits
            // above 9 in the table must be lower case too.
            EXPECT_EQ(frame->encode().toHex(), QByteArray(c.hex));
        }
    }
}

// An accepted setting is echoed, a refused one answers with a line that starts with "error:". The
// simulator is not listening here, so blink, bad and drop also have to answer with no client
// connected.
TEST(HeadbandSimulatorTest, ControlLinesAnswerOrRefuse) {
    HeadbandSimulator sim({});
    struct Case {
        const char* line;
        const char* reply;
    };
    const std::vector<Case> cases = {
        {"focus 42", "focus 42"},       {"focus 101", "error: focus takes 0 to 100"},
        {"focus x", "error: focus takes 0 to 100"}, {"wave on", "wave on"},
        {"wave maybe", "error: wave takes on or off"}, {"noise 5", "noise 5"},
        {"noise 51", "error: noise takes 0 to 50"}, {"battery 12", "battery 12"},
        {"silent off", "silent off"},   {"blink", "blink"},
        {"bad", "bad frame sent"},      {"drop", "dropped"},
        {"# comment", ""},              {"", ""},
        {"fly", "error: unknown command fly (try help)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim.handleCommand(c.line).toStdString(), c.reply) << c.line;
    EXPECT_TRUE(sim.handleCommand("help").contains("silent on|off"));
}

TEST(HeadbandSimulatorTest, FramesFollowFocusBlinkWaveAndNoise) {
    FrameSource source(7);
    // Without noise the bytes are exact: focus 42 is 2a and distraction is the rest to 100, 58 or
    // 3a.
    source.setFocus(42);
    EXPECT_EQ(source.next().toHex(), "012a3a00");
    source.blink();
    EXPECT_EQ(source.next().toHex(), "012a3a01");
    EXPECT_EQ(source.next().toHex(), "012a3a00");  // one blink, one frame
    source.setFocus(95);
    // Noise of 50 around a focus of 95 can reach past 100, so this pair exercises the upper clamp.
    // The sum of 100 shows that distraction follows the focus after noise, not the 95 that was
    // set.
    source.setNoise(50);
    for (int i = 0; i < 200; ++i) {
        const auto frame = HeadbandFrame::decode(source.next());
        ASSERT_TRUE(frame);  // clamped into 0..100
        EXPECT_EQ(frame->focus + frame->distraction, 100);
    }
    FrameSource a(3), b(3);
    a.setNoise(10);
    b.setNoise(10);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a.next(), b.next());  // the seed makes runs repeatable
}

// The service over the simulated link, against the simulator in this process on a free port.
struct SimFixture {
    // Member order matters: the service holds a raw pointer to the link and its writer appends to
    // batches, so the service is declared last and destroyed first.
    FakeClock clock{DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000)};
    ScopedClock scoped{clock};
    // With autoFrames off, frames leave only on tick() or a command, which makes the row and blink
    // counts in the tests exact.
    HeadbandSimulator sim{{.name = "LumiBand-T1", .seed = 1, .battery = 55, .autoFrames = false}};
    std::unique_ptr<SimulatedHeadbandLink> link;
    std::vector<sql::Rows> batches;
    std::unique_ptr<LumivoService> service;

    SimFixture() {
        // Port 0 lets the system choose, so listen() has to come before sim.port() is read for the
        // link. EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(sim.listen(0));
        link = std::make_unique<SimulatedHeadbandLink>(QHostAddress::LocalHost, sim.port());
        service = std::make_unique<LumivoService>(LumivoService::Deps{
            .link = link.get(), .writeSamples = [this](const sql::Rows& r) {
                batches.push_back(r);
                return true;
            },
            .beep = {}});
    }
    // Goes through scan, stop and connect as a user would, and gives up with false at the first
    // step that fails. The service being connected and the simulator counting a streaming client
    // are separate events; both are awaited so that a following tick() has a receiver.
    bool connect() {
        service->startScan();
        if (!QTest::qWaitFor([&] { return !link->scanResults().empty(); }, 5000))
            return false;
        service->stopScan();
        if (service->foundDevices().size() != 1)
            return false;
        service->connectToDevice(service->foundDevices().front());
        return QTest::qWaitFor([&] { return service->isConnected(); }, 5000) &&
               QTest::qWaitFor([&] { return sim.streamingClients() == 1; }, 5000);
    }
};

TEST(SimulatedHeadbandTest, ScanConnectStreamAndDisconnect) {
    SimFixture f;
    ASSERT_TRUE(f.connect());
    EXPECT_EQ(f.service->foundDevices().front().name, "LumiBand-T1");
    EXPECT_EQ(f.service->deviceName(), std::optional<std::string>("LumiBand-T1"));
    EXPECT_EQ(f.service->deviceValue(), 55);

    f.service->startRecording("s1");
    f.sim.handleCommand("focus 64");
    f.sim.handleCommand("blink");
    f.sim.tick();
    f.sim.tick();
    f.sim.handleCommand("bad");  // dropped, the link stays up
    f.sim.handleCommand("battery 54");
    // The battery message was sent last and TCP keeps the order, so once 54 arrives the two frames
    // and the bad one have arrived as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.service->deviceValue() == 54; }, 5000));
    EXPECT_EQ(f.service->droppedFrames(), 1);
    EXPECT_TRUE(f.service->isConnected());
    EXPECT_DOUBLE_EQ(f.service->currentFocus(), 64);
    EXPECT_EQ(f.service->blinkCount(), 1);
    // Disconnecting ends the recording and writes its two rows as one batch; only then is there
    // anything in batches.
    f.service->disconnect();
    ASSERT_EQ(f.batches.size(), 1u);
    EXPECT_EQ(f.batches[0].size(), 2u);
    EXPECT_EQ(f.batches[0][0]["blink_detected"], 1);
    // The simulator learns of the closed socket through the event loop, hence another wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.sim.streamingClients() == 0; }, 5000));
}

TEST(SimulatedHeadbandTest, DropEndsTheLinkInError) {
    SimFixture f;
    ASSERT_TRUE(f.connect());
    f.sim.handleCommand("drop");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return f.service->connectionState() == LumivoConnectionState::error; }, 5000));
    EXPECT_FALSE(f.service->deviceName());
}

TEST(SimulatedHeadbandTest, NoSimulatorListeningIsAScanThatFindsNothing) {
    // Binds a free port just to learn its number; the probe closes at the end of the block, so
    // nothing listens there when the scan starts.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    SimulatedHeadbandLink link(QHostAddress::LocalHost, port);
    LumivoService service({.link = &link, .writeSamples = {}, .beep = {}});
    service.startScan();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return service.connectionState() == LumivoConnectionState::disconnected; }, 5000));
}

// A peer that sends what the simulator never would: the link closes with an error.
TEST(SimulatedHeadbandTest, BadLinesCloseTheLinkWithAnError) {
    struct Case {
        const char* name;
        QByteArray afterConnect;
    };
    // The overlong case has no newline: the link has to give up on the length alone instead of
    // waiting for the line to end. In the others the "\n" stands outside the raw string, where it
    // is a real line break.
    const std::vector<Case> cases = {
        {"not JSON", "hello\n"},
        {"unknown message", R"({"type":"firmware"})" "\n"},
        {"overlong line", QByteArray(5000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer peer;
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
        QTcpSocket* station = nullptr;
        QObject::connect(&peer, &QTcpServer::newConnection, [&] {
            station = peer.nextPendingConnection();
            QObject::connect(station, &QTcpSocket::readyRead, [&] {
                const QByteArray in = station->readAll();
                if (in.contains("scan"))
                    station->write(R"({"type":"advertisement","id":"X","name":"LumiBand-X","service":"109face1-babe-109d-eadf-ace109109001"})"
                                   "\n");
                // The good answer and the bad bytes go out in one write, so the link has to
                // process what follows "connected" in the same stream.
                if (in.contains("connect"))
                    station->write(R"({"type":"connected","name":"LumiBand-X","battery":10})" "\n" +
                                   c.afterConnect);
            });
        });
        SimulatedHeadbandLink link(QHostAddress::LocalHost, peer.serverPort());
        LumivoService service({.link = &link, .writeSamples = {}, .beep = {}});
        service.startScan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !link.scanResults().empty(); }, 5000));
        service.connectToDevice(service.foundDevices().front());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return service.connectionState() == LumivoConnectionState::error; }, 5000));
    }
}

TEST(SimulatedHeadbandTest, OnlyLoopbackAddressesFromTheEnvironment) {
    struct Case {
        const char* value;
        bool accepted;
    };
    for (const Case c : {Case{"127.0.0.1:10903", true}, Case{"127.4.5.6:2000", true},
                         Case{"192.168.1.5:10903", false}, Case{"10.0.0.1:1", false},
                         Case{"127.0.0.1", false}, Case{"127.0.0.1:0", false},
                         Case{"127.0.0.1:70000", false}, Case{"localhost:10903", false}}) {
        qputenv("KORVEX_HEADBAND_SIM", c.value);
        EXPECT_EQ(SimulatedHeadbandLink::addressFromEnvironment().has_value(), c.accepted) << c.value;
    }
    // The variable belongs to the whole process, so it is removed for the tests that follow; unset
    // also has to mean no address.
    qunsetenv("KORVEX_HEADBAND_SIM");
    EXPECT_FALSE(SimulatedHeadbandLink::addressFromEnvironment());
}

}  // namespace
}  // namespace korvex
