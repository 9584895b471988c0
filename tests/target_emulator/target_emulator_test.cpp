/*
 * Checks the emulated target over a real local socket: what it answers, what it records, and how
 * it cuts or joins its writes. A station connects in the fixture and is known to the emulator by a
 * connection id; its received bytes and chunks pile up over a test, so later expectations often
 * repeat earlier answers. Commands are split into objects and recorded even when no answer is
 * given. To prove that nothing was sent, a test waits until the command is recorded and then looks
 * at the write counters.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "emulator_test_support.h"

namespace korvex::emulator {
namespace {

using korvex::test::waitUntil;
using test::EmulatorFixture;
using test::StationSocket;

// Network and status fields as a target on its own access point reports them; flags are 0 / 1.
const QByteArray kNetworkFields =
    R"("STA_CONNECTED":0,"STA_IP":"0.0.0.0","ETH_LINK":0,"ETH_IP":"0.0.0.0","AP_IP":"192.168.4.1",)"
    R"("AP_CLIENTS":1,"AP_MAX":4,"STA_CLIENTS":0,"STA_MAX":4,"ETH_CLIENTS":0,"ETH_MAX":4,)"
    R"("TOTAL_SHOTS":0)";
// Compared byte for byte, so member order and number format matter, such as 0.0 for DOPPLER. It is
// built from the network fields above, which must stay defined before it.
const QByteArray kDefaultIdentity =
    R"({"ECHO":1,"NAME":"KORVEX","MODEL":1,"KX_VERSION":109,"VERSION":"1.0.9","SN":"KX-EMU-0001","CTRL_LOCKED":0,"DOPPLER":0.0,)" +
    kNetworkFields + R"(,"MAC":"02:4B:58:00:00:01"})";

using TargetEmulatorTest = EmulatorFixture;

// The bytes on the wire and the text from identityReply must be the same, since later tests use
// either one.
TEST_F(TargetEmulatorTest, AnswersEchoWithTheIdentityReply) {
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(station.waitFor(kDefaultIdentity)) << station.received.toStdString();
    EXPECT_EQ(emulator.identityReply(), kDefaultIdentity);
}

// A field set to nullopt leaves the reply altogether, while a changed one keeps its place. The
// JSON type is kept too: true stays a boolean and "55" stays a quoted string.
TEST_F(TargetEmulatorTest, IdentityFieldsShapeTheReply) {
    emulator.setIdentityField("MODEL", std::nullopt);  // an older target: no model number
    emulator.setIdentityField("NAME", Json("LANE07"));
    emulator.setIdentityField("CTRL_LOCKED", Json(true));
    emulator.setIdentityField("DOPPLER", Json("55"));
    emulator.setIdentityField("MAC", Json("AA:BB"));
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(station.waitFor(
        R"({"ECHO":1,"NAME":"LANE07","KX_VERSION":109,"VERSION":"1.0.9","SN":"KX-EMU-0001","CTRL_LOCKED":true,"DOPPLER":"55",)" +
        kNetworkFields + R"(,"MAC":"AA:BB"})"))
        << station.received.toStdString();
    // MODEL must come back in its old place and not at the end, or the exact comparison fails.
    emulator.resetIdentity();
    EXPECT_EQ(emulator.identityReply(), kDefaultIdentity);
}

TEST_F(TargetEmulatorTest, AnswersGetNameWithTheNameReply) {
    station.write(R"({"GET_NAME":0})");
    ASSERT_TRUE(station.waitFor(R"({"NAME":"KORVEX"})"));

    // A name the target reports as a number goes out as one.
    emulator.setIdentityField("NAME", Json(7));
    station.write(R"({"GET_NAME":0})");
    ASSERT_TRUE(station.waitFor(R"({"NAME":"KORVEX"}{"NAME":7})"))
        << station.received.toStdString();

    // A target without a name answers nothing.
    emulator.setIdentityField("NAME", std::nullopt);
    station.write(R"({"GET_NAME":0})");
    // Silence cannot be waited for, so the test waits for the third command to be recorded and
    // then finds the write count still at 2.
    ASSERT_TRUE(waitForCommands(3));
    EXPECT_EQ(emulator.pendingWrites(), 0);
    EXPECT_EQ(emulator.writeCount(id), 2);
}

// NAME_ID does not show up as a field of its own but turns into the name: 7 gives LANE07. The
// other two settings are added to the reply after MAC.
TEST_F(TargetEmulatorTest, KeepsSettingsAndNameIdLikeATarget) {
    station.write(R"({"LED_BRIGHT":60}{"NAME_ID":7}{"PAPER_ECO":1})");
    ASSERT_TRUE(waitForCommands(3));
    EXPECT_EQ(emulator.settings()["LED_BRIGHT"], 60);
    EXPECT_EQ(emulator.targetName(), "LANE07");
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(station.waitFor(
        R"({"ECHO":1,"NAME":"LANE07","MODEL":1,"KX_VERSION":109,"VERSION":"1.0.9","SN":"KX-EMU-0001","CTRL_LOCKED":0,"DOPPLER":0.0,)" +
        kNetworkFields + R"(,"MAC":"02:4B:58:00:00:01","LED_BRIGHT":60,"PAPER_ECO":1})"))
        << station.received.toStdString();
}

// Commands are cut by JSON object, not by write. A leading > stays with its object, a half object
// waits for its other half, and bytes that are no JSON become a record of their own with an error.
TEST_F(TargetEmulatorTest, RecordsEveryCommandSplitIntoObjects) {
    QSignalSpy spy(&emulator, &TargetEmulator::commandReceived);
    // Joined in one write, then one command cut over two writes, then stray bytes.
    station.write(
        R"({"ECHO":1}>{"type":"DISPLAY_ACK","lane":3,"data":{"ackedMsgId":"a1","ackedType":"SESSION_START"},"timestamp":1}{"LED_BRIGHT":60})");
    ASSERT_TRUE(waitForCommands(3));
    // TCP may still deliver these two writes as one; the record is the same either way.
    station.write(R"({"GET_)");
    station.write(R"(NAME":0})");
    ASSERT_TRUE(waitForCommands(4));
    station.write("\x01\x02");
    ASSERT_TRUE(waitForCommands(5));

    const QList<QByteArray> expected = {
        R"({"ECHO":1})",
        R"(>{"type":"DISPLAY_ACK","lane":3,"data":{"ackedMsgId":"a1","ackedType":"SESSION_START"},"timestamp":1})",
        R"({"LED_BRIGHT":60})", R"({"GET_NAME":0})", "\x01\x02"};
    EXPECT_EQ(emulator.commandBytes(), expected);
    EXPECT_EQ(emulator.commandBytes(id), expected);
    // The signal comes once per recorded command, not once per write.
    EXPECT_EQ(spy.count(), 5);

    const auto& c = emulator.commands();
    EXPECT_FALSE(c[0].isRelay());
    EXPECT_TRUE(c[1].isRelay());
    EXPECT_TRUE(c[1].matches("DISPLAY_ACK"));
    EXPECT_EQ((*c[1].object())["data"]["ackedMsgId"], "a1");
    // The body leaves out the > that the recorded bytes still have.
    EXPECT_EQ(c[1].command.body().left(9), QByteArray(R"({"type":")"));
    EXPECT_TRUE(c[3].matches("GET_NAME"));
    // A record without valid JSON has no object, so this must be checked before the object is
    // used.
    EXPECT_FALSE(c[4].object());
    EXPECT_FALSE(c[4].command.error.isEmpty());
    EXPECT_EQ(c[0].connection, id);
    EXPECT_LT(c[0].sequence, c[4].sequence);

    emulator.clearCommands();
    EXPECT_TRUE(emulator.commands().empty());
}

// Held messages count as one pending write however many there are, and the write count moves only
// when they leave together.
TEST_F(TargetEmulatorTest, JoinModeWritesHeldMessagesInOneChunk) {
    emulator.setJoin(true);
    emulator.send(R"({"NAME":"KORVEX"})");
    emulator.send(R"({"x":1.2,"y":-0.4})");
    EXPECT_EQ(emulator.pendingWrites(), 1);
    EXPECT_EQ(emulator.writeCount(id), 0);
    emulator.flush();
    const QByteArray both = R"({"NAME":"KORVEX"}{"x":1.2,"y":-0.4})";
    ASSERT_TRUE(station.waitFor(both));
    EXPECT_EQ(station.chunks, QList<QByteArray>{both});
    EXPECT_EQ(emulator.writeCount(id), 1);

    // Automatic answers are held too; switching join off sends what is held.
    station.write(R"({"GET_NAME":0})");
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(emulator.pendingWrites(), 1);
    emulator.setJoin(false);
    // The answer {"NAME":"KORVEX"} is 17 bytes long and follows the 35 bytes already received.
    ASSERT_TRUE(station.waitForBytes(both.size() + 17));
    EXPECT_EQ(station.chunks.back(), QByteArray(R"({"NAME":"KORVEX"})"));
}

// Each piece is let out by hand and seen by the station before the next leaves, so the chunk
// boundaries the station sees are exactly the cuts.
class PacedSplitTest : public EmulatorFixture {
protected:
    // Pacing is switched on after the station has connected and before a test sends anything, so
    // no piece can leave by itself.
    void SetUp() override {
        EmulatorFixture::SetUp();
        emulator.setManualPacing(true);
    }

    // Lets out every waiting write one by one; returns the chunks the station saw.
    QList<QByteArray> releaseAll() {
        while (emulator.pendingWrites(id) > 0) {
            // The count is taken before the step, so the wait below can tell the new chunk from
            // the earlier ones.
            const qsizetype chunks = station.chunks.size();
            emulator.step(id);
            // If a chunk does not arrive, the loop stops here and the caller's comparison fails,
            // instead of waiting again for each remaining piece.
            if (!korvex::test::waitUntil([&] { return station.chunks.size() > chunks; }))
                break;
        }
        return station.chunks;
    }
};

// The 18 bytes are cut at 5 and 12 into pieces of 5, 7 and 6. Each piece counts as a write of its
// own, and only once it has left.
TEST_F(PacedSplitTest, SplitModeCutsEachWriteAtTheOffsets) {
    emulator.setSplitPoints({12, 5, 999});  // order does not matter; past the end is ignored
    const QByteArray shot = R"({"x":1.2,"y":-0.4})";
    emulator.send(shot);
    EXPECT_EQ(emulator.pendingWrites(id), 3);
    EXPECT_EQ(emulator.writeCount(id), 0);
    EXPECT_EQ(releaseAll(), (QList<QByteArray>{shot.left(5), shot.mid(5, 7), shot.mid(12)}));
    EXPECT_EQ(emulator.writeCount(id), 3);
}

TEST_F(PacedSplitTest, JoinAndSplitTogetherCutTheJoinedWrite) {
    // Two messages in one write, cut inside the second: the station must join the halves.
    const QByteArray name = R"({"NAME":"LANE07"})";
    const QByteArray shot = R"({"x":3,"y":4})";
    // The name is 17 bytes long, so the cut falls at 21 of the joined 30 bytes, four bytes into
    // the second message. The offsets count from the start of the joined write, not of each
    // message.
    emulator.setSplitPoints({int(name.size()) + 4});
    emulator.setJoin(true);
    emulator.send(name);
    emulator.send(shot);
    // Leaving join mode queues the held bytes as one write, which is then cut; with manual pacing
    // nothing leaves yet.
    emulator.setJoin(false);
    EXPECT_EQ(releaseAll(), (QList<QByteArray>{name + shot.left(4), shot.mid(4)}));
}

// Ten bytes cut by four give 4, 4 and 2: the last piece takes what is left.
TEST_F(PacedSplitTest, SplitEveryCutsIntoEqualPieces) {
    emulator.setSplitEvery(4);
    emulator.send("0123456789");
    EXPECT_EQ(releaseAll(), (QList<QByteArray>{"0123", "4567", "89"}));
    emulator.clearSplit();
    emulator.send("abc");
    // The chunks of the first message are still in the list, so just the last one is compared.
    EXPECT_EQ(releaseAll().back(), QByteArray("abc"));
    // A step with nothing waiting is allowed and returns 0.
    EXPECT_EQ(emulator.step(id), 0);
}

// Automatic answers go through the same queue as messages sent by a test, so pacing holds them as
// well.
TEST_F(PacedSplitTest, AnswersWaitForTheirTurnToo) {
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(emulator.pendingWrites(id), 1);
    // Switching pacing off lets out what waits.
    emulator.setManualPacing(false);
    ASSERT_TRUE(station.waitFor(kDefaultIdentity));
}

TEST_F(TargetEmulatorTest, TimedSplitDeliversEveryPieceInOrder) {
    // With a pause between writes the pieces usually arrive one by one; the bytes and their order
    // are certain either way.
    emulator.setSplitEvery(3);
    const QByteArray both = R"({"NAME":"KORVEX"}{"x":1,"y":2})";
    emulator.send(both.left(17));
    emulator.send(both.mid(17));
    ASSERT_TRUE(station.waitFor(both));
    // Each send is cut separately: 17 bytes make 6 pieces and 13 make 5. Joined first, the 30
    // bytes would make just 10.
    EXPECT_EQ(emulator.writeCount(id), 6 + 5);
    EXPECT_EQ(emulator.pendingWrites(), 0);
}

TEST_F(TargetEmulatorTest, SilentTargetAnswersNothingButStillRecords) {
    emulator.setSilent(true);
    // One command of each kind that would normally be answered: echo, name and relay ping.
    station.write(R"({"ECHO":1}{"GET_NAME":0}>{"type":"DISPLAY_PING","lane":1})");
    ASSERT_TRUE(waitForCommands(3));
    // Answers are written while the command is handled, so none is coming.
    EXPECT_EQ(emulator.writeCount(id), 0);
    EXPECT_EQ(emulator.pendingWrites(), 0);

    emulator.setSilent(false);
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(station.waitFor(kDefaultIdentity));
}

// Switching off the echo answer must leave the name answer working.
TEST_F(TargetEmulatorTest, EachAnswerCanBeSwitchedOff) {
    emulator.setAnswer(Answer::Echo, false);
    EXPECT_FALSE(emulator.answers(Answer::Echo));
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(emulator.writeCount(id), 0);
    station.write(R"({"GET_NAME":0})");
    ASSERT_TRUE(station.waitFor(R"({"NAME":"KORVEX"})"));
}

TEST_F(TargetEmulatorTest, RelayPingIsAnsweredByTheController) {
    station.write(R"(>{"type":"DISPLAY_PING","lane":5,"data":{},"timestamp":1})");
    ASSERT_TRUE(waitUntil([&] { return station.received.endsWith('}'); }));
    // The timestamp varies between runs, so the reply is parsed and checked by member, and its
    // text is compared just up to that value.
    auto pong = json::tryParse(station.received.toStdString());
    ASSERT_TRUE(pong) << station.received.toStdString();
    EXPECT_EQ((*pong)["type"], "DISPLAY_PONG");
    EXPECT_EQ((*pong)["lane"], 5);
    EXPECT_EQ((*pong)["data"], Json::object());
    EXPECT_TRUE((*pong)["timestamp"].is_number_integer());
    EXPECT_TRUE(
        station.received.startsWith(R"({"type":"DISPLAY_PONG","lane":5,"data":{},"timestamp":)"));

    emulator.setAnswer(Answer::Relay, false);
    // The second ping is recorded but not answered, so the write count stays at the 1 from the
    // first pong.
    station.write(R"(>{"type":"DISPLAY_PING","lane":5})");
    ASSERT_TRUE(waitForCommands(2));
    EXPECT_EQ(emulator.writeCount(id), 1);
}

TEST_F(TargetEmulatorTest, AcksWhenAsked) {
    emulator.setAnswer(Answer::Acks, true);
    station.write(R"({"LED_BRIGHT":60})");
    // The acknowledgement names the key that was set and leaves out its value.
    ASSERT_TRUE(station.waitFor(R"({"ACK":"LED_BRIGHT"})"));
}

// One way to configure the identity marker, with the echo to send and the marker text that must
// come back.
struct MarkerCase {
    const char* name;
    // Runs on the test's fresh emulator before the echo is sent.
    std::function<void(TargetEmulator&)> setUp;
    QByteArray echo;
    std::optional<std::string> marker;  // nullopt: the reply carries no marker
};

void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.name;
}

// EmulatorFixture is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in the Test base a second time.
class MarkerModes : public EmulatorFixture, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerModes, IdentityReplyCarriesTheConfiguredMarker) {
    const MarkerCase& c = GetParam();
    c.setUp(emulator);
    station.write(c.echo);
    ASSERT_TRUE(waitUntil([&] { return station.received.endsWith('}'); }));
    auto reply = json::tryParse(station.received.toStdString());
    ASSERT_TRUE(reply);
    // Read after the set-up, because a case may have renamed the key, as the one with PEER does.
    const std::string key = emulator.markerKey().toStdString();
    if (!c.marker) {
        EXPECT_FALSE(reply->contains(key)) << station.received.toStdString();
        // Without a marker the reply must match the plain identity exactly, so an empty member
        // would fail here too.
        EXPECT_EQ(station.received, kDefaultIdentity);
        return;
    }
    ASSERT_TRUE(reply->contains(key)) << station.received.toStdString();
    EXPECT_EQ((*reply)[key], *c.marker);
    // The marker is the last member, after the identity.
    EXPECT_TRUE(station.received.startsWith(kDefaultIdentity.chopped(1) + ",\"" +
                                            QByteArray::fromStdString(key)));
}

QString fakeScheme(const QString& challenge) {
    return QStringLiteral("mac(%1)").arg(challenge);
}

// A marker is either a fixed value or computed by a provider from the challenge. The cases cover
// both, each with its wrong form, and the return to no marker.
INSTANTIATE_TEST_SUITE_P(
    Modes, MarkerModes,
    ::testing::Values(MarkerCase{"absent", [](TargetEmulator&) {}, R"({"ECHO":1})", std::nullopt},
                      MarkerCase{"value", [](TargetEmulator& e) { e.setMarkerValue("3f9a"); },
                                 R"({"ECHO":1})", "3f9a"},
                      MarkerCase{"value_under_another_key",
                                 [](TargetEmulator& e) {
                                     e.setMarkerKey("PEER");
                                     e.setMarkerValue("3f9a");
                                 },
                                 R"({"ECHO":1})", "3f9a"},
                      MarkerCase{"wrong_value",
                                 [](TargetEmulator& e) {
                                     e.setMarkerValue("3f9a");
                                     // The wrong form replaces the last character with 0, so 3f9a
                                     // goes out as 3f90 and keeps its length.
                                     e.setMarkerWrong();
                                 },
                                 R"({"ECHO":1})", "3f90"},
                      MarkerCase{"computed_without_challenge",
                                 [](TargetEmulator& e) { e.setMarkerProvider(fakeScheme); },
                                 R"({"ECHO":1})", "mac()"},
                      MarkerCase{"computed_from_the_challenge",
                                 [](TargetEmulator& e) {
                                     // Names the member of the echo command from which the
                                     // challenge is taken; here NONCE holds n-17.
                                     e.setChallengeKey("NONCE");
                                     e.setMarkerProvider(fakeScheme);
                                 },
                                 R"({"ECHO":1,"NONCE":"n-17"})", "mac(n-17)"},
                      MarkerCase{"wrong_computed",
                                 [](TargetEmulator& e) {
                                     e.setChallengeKey("NONCE");
                                     e.setMarkerProvider(fakeScheme);
                                     // The change is applied to the computed text: the closing
                                     // bracket of mac(n-17) becomes a 0.
                                     e.setMarkerWrong();
                                 },
                                 R"({"ECHO":1,"NONCE":"n-17"})", "mac(n-170"},
                      MarkerCase{"absent_again",
                                 [](TargetEmulator& e) {
                                     e.setMarkerProvider(fakeScheme);
                                     // This wins over the provider set just before it.
                                     e.setMarkerAbsent();
                                 },
                                 R"({"ECHO":1})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A challenge sent in a command of its own is remembered for that connection and used when the
// marker is computed later.
TEST_F(TargetEmulatorTest, ChallengeMayComeBeforeTheEcho) {
    emulator.setChallengeKey("NONCE");
    emulator.setMarkerProvider(fakeScheme);
    station.write(R"({"NONCE":"c1"})");
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(emulator.markerText(id), QString("mac(c1)"));
    // Each connection has its own challenge.
    EXPECT_EQ(emulator.markerText(TargetEmulator::kAllConnections), QString("mac()"));
}

TEST_F(TargetEmulatorTest, CloseEndsTheConnectionAfterQueuedWrites) {
    QSignalSpy closed(&emulator, &TargetEmulator::connectionClosed);
    emulator.setSplitEvery(3);
    emulator.send(R"({"x":1,"y":2})");
    // Close returns how many connections it acts on. The 13 bytes are still queued in pieces of
    // three, and all of them must reach the station before it sees the end.
    EXPECT_EQ(emulator.close(), 1);
    ASSERT_TRUE(waitUntil([&] { return station.ended; }));
    EXPECT_EQ(station.received, QByteArray(R"({"x":1,"y":2})"));
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    // The first argument of the signal is the connection id.
    EXPECT_EQ(closed.at(0).at(0).toInt(), id);
    EXPECT_EQ(emulator.connectionCount(), 0);
    // Nothing is left to send to.
    EXPECT_EQ(emulator.send("{}"), 0);
    EXPECT_EQ(emulator.close(), 0);
}

// Unlike close, abort drops what is held. Join mode keeps the message back, so it is certain that
// it had not left before the abort.
TEST_F(TargetEmulatorTest, AbortResetsTheConnectionAtOnce) {
    emulator.setJoin(true);
    emulator.send(R"({"x":1,"y":2})");
    EXPECT_EQ(emulator.abort(id), 1);
    // The connection is gone as soon as abort returns, without a turn of the event loop.
    EXPECT_EQ(emulator.connectionCount(), 0);
    // The station may see the reset as an error or as the end of the connection, so either one is
    // accepted.
    ASSERT_TRUE(waitUntil([&] { return station.ended || !station.errors.isEmpty(); }));
    EXPECT_TRUE(station.received.isEmpty());
}

TEST_F(TargetEmulatorTest, NoticesTheStationClosing) {
    QSignalSpy closed(&emulator, &TargetEmulator::connectionClosed);
    station.socket.disconnectFromHost();
    // The emulator learns of the closing from its own socket, so the test must wait for the signal
    // before it looks at the count.
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(emulator.connectionCount(), 0);
}

TEST_F(TargetEmulatorTest, ServesSeveralStationsAtOnce) {
    StationSocket second;
    ASSERT_TRUE(second.connectTo(emulator.port()));
    ASSERT_TRUE(waitUntil([&] { return emulator.connectionCount() == 2; }));
    // The newest connection is last in the list; the fixture's own station came first.
    const int secondId = emulator.connectionIds().back();
    EXPECT_NE(secondId, id);

    EXPECT_EQ(emulator.send(R"({"x":1,"y":1})", secondId), 1);
    // Without an id the message goes to both stations, so the result is 2.
    EXPECT_EQ(emulator.send(R"({"x":2,"y":2})"), 2);
    ASSERT_TRUE(second.waitFor(R"({"x":1,"y":1}{"x":2,"y":2})"));
    ASSERT_TRUE(station.waitFor(R"({"x":2,"y":2})"));

    second.write(R"({"ECHO":1})");
    // The two shots of 13 bytes each make 26, and the identity follows them.
    ASSERT_TRUE(second.waitForBytes(26 + kDefaultIdentity.size()));
    EXPECT_EQ(emulator.commandsOf(secondId).size(), 1);
    EXPECT_TRUE(emulator.commandsOf(id).isEmpty());
    // The echo came from the second station, so its answer must not reach the first.
    EXPECT_EQ(station.received, QByteArray(R"({"x":2,"y":2})"));
}

// Accepting can be switched off and on without closing the emulator: a new station is refused
// meanwhile, while the connected one is still served.
TEST_F(TargetEmulatorTest, RefusesAndAcceptsNewConnections) {
    ASSERT_TRUE(emulator.setAccepting(false));
    EXPECT_FALSE(emulator.isAccepting());
    StationSocket refused;
    refused.socket.connectToHost(QHostAddress(QHostAddress::LocalHost), emulator.port());
    ASSERT_TRUE(waitUntil([&] { return !refused.errors.isEmpty(); }));
    EXPECT_EQ(refused.errors.front(), QAbstractSocket::ConnectionRefusedError);
    // The open connection is not touched.
    EXPECT_EQ(emulator.connectionCount(), 1);
    station.write(R"({"GET_NAME":0})");
    ASSERT_TRUE(station.waitFor(R"({"NAME":"KORVEX"})"));

    ASSERT_TRUE(emulator.setAccepting(true));
    StationSocket later;
    ASSERT_TRUE(later.connectTo(emulator.port()));
    ASSERT_TRUE(waitUntil([&] { return emulator.connectionCount() == 2; }));
}

// Passwords are masked in the log lines but kept in the records. The second one contains an
// escaped quote, where a mask that ended at the first quote would let the rest through.
TEST_F(TargetEmulatorTest, LogLinesHideWifiPasswords) {
    QStringList lines;
    QObject::connect(&emulator, &TargetEmulator::logLine, [&](const QString& l) { lines << l; });
    station.write(R"({"STA_SSID":"range","STA_PWD":"hunter2","STA_REBOOT":1}{"WIFI_PWD":"x\"y"})");
    ASSERT_TRUE(waitForCommands(2));
    ASSERT_GE(lines.size(), 2);
    for (const QString& l : lines) {
        EXPECT_FALSE(l.contains("hunter2")) << l.toStdString();
        EXPECT_FALSE(l.contains("x\\\"y")) << l.toStdString();
    }
    // Just the value is masked and the members after it stay readable. The eight stars do not
    // follow the length of the password, which has seven characters.
    EXPECT_TRUE(lines.join('\n').contains(R"("STA_PWD":"********","STA_REBOOT":1)"));
    // The record keeps the exact bytes for the tests.
    EXPECT_TRUE(emulator.commandBytes().front().contains("hunter2"));
}

// The first emulator takes a free port and keeps it, so the second must fail on the same one, give
// an error text and not count as listening.
TEST(TargetEmulatorListen, ReportsAPortInUse) {
    TargetEmulator first;
    ASSERT_TRUE(first.listen(0));
    TargetEmulator second;
    EXPECT_FALSE(second.listen(first.port()));
    EXPECT_FALSE(second.errorString().isEmpty());
    EXPECT_FALSE(second.isListening());
}

// Ids 0 to 30 have names: 0 is the standard name, and the others are LANE with the id, padded to
// two digits as in LANE07. The ids just outside, 31 and -1, give an empty optional.
TEST(TargetEmulatorNames, NameIdGivesTheTargetsNames) {
    EXPECT_EQ(nameForNameId(0), QString("KORVEX"));
    EXPECT_EQ(nameForNameId(7), QString("LANE07"));
    EXPECT_EQ(nameForNameId(30), QString("LANE30"));
    EXPECT_FALSE(nameForNameId(31));
    EXPECT_FALSE(nameForNameId(-1));
}

}  // namespace
}  // namespace korvex::emulator
