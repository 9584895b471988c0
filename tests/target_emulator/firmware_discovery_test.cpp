/*
 * Drives the firmware update dialogue and the discovery responder, and checks the control lines
 * for both. Some tests hand JSON commands straight to a receiver and compare the returned text;
 * the link tests send such commands through the station socket and read the answers there. A fault
 * table runs one fixed conversation per row, so a reply can depend on what an earlier step did to
 * the receiver. The discovery tests exchange real UDP datagrams over loopback, so they wait for a
 * result before checking it.
 */
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "emulator_test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/discovery_responder.h"
#include "target_emulator/firmware_receiver.h"

namespace korvex::emulator {
namespace {

using korvex::test::waitUntil;
using Fault = FirmwareReceiver::Fault;

// The checksum c1 and version 1.1.0 are fixed here, and later tests look for these same values.
Json start(int size) { return Json::parse(R"({"OTA_START":1,"SIZE":)" + std::to_string(size) + R"(,"CHECKSUM":"c1","VERSION":"1.1.0"})"); }
// Chunk numbers start at 1. The bytes travel as Base64 text, so "ab" goes out as YWI=.
Json chunk(int n, const QByteArray& bytes) {
    Json c = Json::object();
    c["OTA_CHUNK"] = n;
    c["DATA"] = bytes.toBase64().toStdString();
    return c;
}
Json end() { return Json::parse(R"({"OTA_END":1})"); }

// The receiver returns an empty optional when it stays silent. Turning that into (none) lets
// silence be compared like any other reply.
std::string reply(FirmwareReceiver& f, const Json& command) {
    auto r = f.handle(command);
    return r ? r->toStdString() : "(none)";
}

TEST(FirmwareReceiver, TakesAWholeUpdate) {
    FirmwareReceiver f;
    // The 6 announced bytes are the 4 of abcd plus the 2 of ef. A larger total would make the end
    // command fail.
    EXPECT_EQ(reply(f, start(6)), R"({"OTA_READY":1})");
    EXPECT_EQ(reply(f, chunk(1, "abcd")), R"({"OTA_ACK":1})");
    EXPECT_EQ(reply(f, chunk(2, "ef")), R"({"OTA_ACK":2})");
    EXPECT_EQ(reply(f, end()), R"({"OTA_COMPLETE":1})");
    EXPECT_EQ(f.state(), FirmwareReceiver::State::Complete);
    EXPECT_EQ(f.image(), QByteArray("abcdef"));
    EXPECT_EQ(f.checksum(), "c1");
    EXPECT_EQ(f.chunksReceived(), 2);
}

struct FaultCase {
    const char* name;
    Fault fault;
    // Number of the chunk the fault acts on; 0 in the rows whose fault is not tied to a chunk.
    int chunk;
    std::vector<std::string> replies;  // to start(4), chunk 1, chunk 2, end
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FirmwareFaults : public ::testing::TestWithParam<FaultCase> {};

// One receiver hears the whole conversation, so a fault shapes the later replies too. With
// silent_chunk, chunk 1 is neither answered nor counted, so chunk 2 is out of order and the end
// finds no update. With wrong_ack, chunk 1 is acknowledged as 2 but its bytes are kept, so the end
// still completes.
TEST_P(FirmwareFaults, AnswerAsAsked) {
    const FaultCase& c = GetParam();
    FirmwareReceiver f;
    f.setFault(c.fault, c.chunk);
    const std::vector<Json> conversation = {start(4), chunk(1, "ab"), chunk(2, "cd"), end()};
    for (size_t i = 0; i < conversation.size(); ++i) {
        SCOPED_TRACE(i);
        // The two lists run in step and the index is not checked, so a row needs four replies.
        EXPECT_EQ(reply(f, conversation[i]), c.replies[i]);
    }
}

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, FirmwareFaults,
    ::testing::Values(
        FaultCase{"silent", Fault::Silent, 0, {"(none)", "(none)", "(none)", "(none)"}},
        FaultCase{"fail_start", Fault::FailStart, 0,
                  {R"({"OTA_ERROR":"emulated start failure"})", R"({"OTA_ERROR":"no update in progress"})",
                   R"({"OTA_ERROR":"no update in progress"})", R"({"OTA_ERROR":"no update in progress"})"}},
        FaultCase{"fail_chunk", Fault::FailChunk, 2, 
                  {R"({"OTA_READY":1})", R"({"OTA_ACK":1})", R"({"OTA_ERROR":"emulated chunk failure"})",
                   R"({"OTA_ERROR":"no update in progress"})"}},
        FaultCase{"silent_chunk", Fault::SilentChunk, 1,
                  {R"({"OTA_READY":1})", "(none)", R"({"OTA_ERROR":"chunk 2 out of order"})",
                   R"({"OTA_ERROR":"no update in progress"})"}},
        FaultCase{"wrong_ack", Fault::WrongAck, 1,
                  {R"({"OTA_READY":1})", R"({"OTA_ACK":2})", R"({"OTA_ACK":2})", R"({"OTA_COMPLETE":1})"}},
        FaultCase{"fail_end", Fault::FailEnd, 0,
                  {R"({"OTA_READY":1})", R"({"OTA_ACK":1})", R"({"OTA_ACK":2})",
                   R"({"OTA_ERROR":"emulated end failure"})"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A new start is accepted after a failed chunk and counts from nothing again, which is why
// start(3) comes before each of the later cases.
TEST(FirmwareReceiver, RefusesBadInput) {
    FirmwareReceiver f;
    EXPECT_EQ(reply(f, chunk(1, "ab")), R"({"OTA_ERROR":"no update in progress"})");
    EXPECT_EQ(reply(f, Json::parse(R"({"OTA_START":1})")), R"({"OTA_ERROR":"bad size"})");
    EXPECT_EQ(reply(f, start(3)), R"({"OTA_READY":1})");
    // Written by hand, because the chunk helper would encode the stars into valid Base64.
    EXPECT_EQ(reply(f, Json::parse(R"({"OTA_CHUNK":1,"DATA":"***"})")), R"({"OTA_ERROR":"chunk 1 is not Base64"})");
    EXPECT_EQ(reply(f, start(3)), R"({"OTA_READY":1})");
    // Four bytes against three announced: the excess is refused at the chunk, before any end
    // command.
    EXPECT_EQ(reply(f, chunk(1, "abcd")), R"({"OTA_ERROR":"more data than announced"})");
    EXPECT_EQ(reply(f, start(3)), R"({"OTA_READY":1})");
    EXPECT_EQ(reply(f, chunk(1, "ab")), R"({"OTA_ACK":1})");
    EXPECT_EQ(reply(f, end()), R"({"OTA_ERROR":"received 2 of 3 bytes"})");
    EXPECT_EQ(f.lastError(), "received 2 of 3 bytes");
}

using FirmwareOverTheLink = test::EmulatorFixture;

// The 5000 bytes go as chunks of 4096 and 904, so the image must be put together again from two
// commands that arrive over the socket.
TEST_F(FirmwareOverTheLink, AnUpdateGivesTheTargetItsNewVersion) {
    emulator.setGapMs(0);
    QByteArray image(5000, 'k');
    station.write(QByteArray::fromStdString(json::dump(start(5000))));
    ASSERT_TRUE(station.waitFor(R"({"OTA_READY":1})"));
    station.write(QByteArray::fromStdString(json::dump(chunk(1, image.left(4096)))));
    station.write(QByteArray::fromStdString(json::dump(chunk(2, image.mid(4096)))));
    station.write(QByteArray::fromStdString(json::dump(end())));
    // The station's received bytes pile up, so the earlier OTA_READY is expected again in front.
    ASSERT_TRUE(station.waitFor(R"({"OTA_READY":1}{"OTA_ACK":1}{"OTA_ACK":2}{"OTA_COMPLETE":1})"))
        << station.received.toStdString();
    EXPECT_EQ(emulator.firmware().image(), image);
    EXPECT_EQ(emulator.identity()["VERSION"], "1.1.0");
    // The version announced in the start command also shows as a number: 1.1.0 becomes 110.
    EXPECT_EQ(emulator.identity()["KX_VERSION"], 110);
    // Chunks are not settings.
    EXPECT_FALSE(emulator.settings().contains("DATA"));
}

TEST_F(FirmwareOverTheLink, ControlLinesSetFaultsAndShowProgress) {
    ControlRunner control(emulator);
    ASSERT_TRUE(control.execute("ota fail-end").ok);
    EXPECT_EQ(emulator.firmware().fault(), Fault::FailEnd);
    ASSERT_TRUE(control.execute("ota wrong-ack 3").ok);
    EXPECT_EQ(emulator.firmware().fault(), Fault::WrongAck);
    // Clears the wrong-ack fault, so the update below starts without one.
    ASSERT_TRUE(control.execute("ota ok").ok);
    station.write(QByteArray::fromStdString(json::dump(start(2))));
    ASSERT_TRUE(station.waitFor(R"({"OTA_READY":1})"));
    EXPECT_EQ(control.execute("ota").lines, QStringList{"update receiving: 0 chunks, 0 of 2 bytes, version 1.1.0"});
    // Chunks count from 1, so there is no chunk 0 to answer wrongly.
    EXPECT_FALSE(control.execute("ota wrong-ack 0").ok);
    EXPECT_FALSE(control.execute("ota explode").ok);
}

// Both listeners and the asking socket take port 0, so the system picks free ports and parallel
// runs do not collide. The replies collect in one list over the whole test.
class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(emulator.listen(0));
        ASSERT_TRUE(emulator.discovery().listen(0)) << emulator.discovery().errorString().toStdString();
        ASSERT_TRUE(asker.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // One signal can stand for several datagrams, so the loop reads until none is left; an
        // unread one would hold back further signals.
        QObject::connect(&asker, &QUdpSocket::readyRead, [this] {
            while (asker.hasPendingDatagrams()) replies << QString::fromUtf8(asker.receiveDatagram().data());
        });
    }

    void ask(const QByteArray& datagram = DiscoveryResponder::kRequest) {
        asker.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), emulator.discovery().port());
    }

    TargetEmulator emulator;
    QUdpSocket asker;
    QStringList replies;
};

TEST_F(DiscoveryTest, AnswersWithEightFields) {
    ask();
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(replies.front(), QString("KORVEX,127.0.0.1,,%1,1.0.9,0,1,0").arg(emulator.port()));
    // Splitting keeps empty parts, so the empty third field still counts towards the eight.
    EXPECT_EQ(replies.front().split(',').size(), 8);
}

TEST_F(DiscoveryTest, FieldsAndWholeRepliesCanBeSet) {
    ControlRunner control(emulator);
    ASSERT_TRUE(control.execute("discovery name=LANE12 eth=10.1.1.12 lan=GREEN shots=340").ok);
    ask();
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0], QString("LANE12,127.0.0.1,10.1.1.12,%1,1.0.9,340,1,GREEN").arg(emulator.port()));

    // A fixed reply replaces the whole text, even the port, which is 0 here and not the real one.
    ASSERT_TRUE(control.execute("discovery reply A,B,C,0,1.0.9,0,1,0").ok);
    ask();
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[1], "A,B,C,0,1.0.9,0,1,0");

    ASSERT_TRUE(control.execute("discovery reply default").ok);
    // The name LANE12 set above is dropped and the standard name returns.
    ASSERT_TRUE(control.execute("discovery name=none").ok);
    EXPECT_TRUE(emulator.discovery().replyText().startsWith("KORVEX,"));
}

TEST_F(DiscoveryTest, IgnoresOtherDatagramsAndCanBeSilent) {
    int seen = 0;
    QObject::connect(&emulator.discovery(), &DiscoveryResponder::datagramReceived, [&] { ++seen; });
    ask("KX_DISCOVER_V1");
    emulator.discovery().setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return seen == 1; }));
    ask();
    // The request must be handled while the responder is still silent; switching silence off
    // earlier would let it be answered.
    ASSERT_TRUE(waitUntil([&] { return seen == 2; }));
    // Both datagrams raised the signal, but just the real request counts, even though it got no
    // reply.
    EXPECT_EQ(emulator.discovery().requestsReceived(), 1);
    emulator.discovery().setSilent(false);
    ask();
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(replies.size(), 1);
}

TEST(DiscoveryControl, LinesAreChecked) {
    // The list mixes unknown words, missing arguments, a chunk that is no number, and 70000, which
    // is above the highest port, 65535.
    for (const char* bad : {"discovery maybe", "discovery colour=red", "discovery reply", "discovery on 70000",
                            "discovery silent", "ota fail-chunk", "ota fail-chunk x"}) {
        ParsedLine p = parseControlLine(bad);
        EXPECT_FALSE(p.ok()) << bad;
        EXPECT_FALSE(p.error.isEmpty());
    }
    ParsedLine p = parseControlLine("discovery on 10902");
    ASSERT_TRUE(p.action);
    EXPECT_EQ(p.action->verb, Verb::DiscoveryListen);
    EXPECT_TRUE(p.action->on);
    EXPECT_EQ(p.action->number, 10902);
    p = parseControlLine("ota silent-chunk 4");
    ASSERT_TRUE(p.action);
    EXPECT_EQ(p.action->fault, Fault::SilentChunk);
    // The port of a discovery line and the chunk of an ota line share this field.
    EXPECT_EQ(p.action->number, 4);
}

}  // namespace
}  // namespace korvex::emulator
