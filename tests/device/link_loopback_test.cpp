// The link against the stand-in target over real loopback TCP.
#include <gtest/gtest.h>

#include <QByteArray>

#include "core/clock.h"
#include "core/scoring/target_scorer.h"
#include "core/settings/settings_service.h"
#include "device/peer_check.h"
#include "link_test_support.h"
#include "support/closing_peer.h"
#include "support/test_support.h"
#include "target_emulator/target_emulator.h"

namespace korvex {
namespace {

using emulator::TargetEmulator;
using test::ClosingPeer;
using test::RecordedLink;
using test::waitUntil;

QByteArray bytes(const std::string& s) { return QByteArray::fromStdString(s); }

// Each test gets a fresh fixture, with its own emulator on its own port. Settings and emulator
// answers changed before connectLink() shape the link, and changes to settings after that no
// longer reach a link already built.
class LinkLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so parallel runs do not collide; connectLink()
        // reads the number back through emu.port(). A failed assertion here skips the test body.
        ASSERT_TRUE(emu.listen(0)) << emu.errorString().toStdString();
        // The marker is worked out at each call from the identity the emulator has at that moment,
        // so a test that changes an identity field still gets a marker matching the new identity.
        emu.setMarkerProvider([this](const QString&) {
            // The target's key is the factory one, whatever the station is set to.
            return QString::fromStdString(peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
    }

    // Builds the link (after the test adjusted settings) and connects it.
    void connectLink(std::optional<EventType> event = EventType::airRifle10m,
                     TargetType targetType = TargetType::airRifle, bool waitForIdentity = true) {
        // A second call in one test reuses the same link and recorder, which is how the tests
        // observe connecting again. To apply changed settings, reset t first.
        if (!t) t = std::make_unique<RecordedLink>(settings);
        // The placeholder tells "not called yet" from an empty optional, which is how the callback
        // reports success.
        std::optional<std::string> error = "pending";
        // Read before connecting, so that requests from an earlier connection in the same test
        // cannot satisfy the sequence wait below.
        const qint64 sequenceAtConnect = emu.lastSequence();
        t->link->connect("127.0.0.1", emu.port(), targetType, event,
                         [&](const std::optional<std::string>& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return error != std::optional<std::string>("pending"); }));
        ASSERT_FALSE(error) << *error;
        // The client side may report success before the emulator has accepted. When the link was
        // connected before, this also waits for the old connection to be gone.
        ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 1; }));
        // The connect's own identity request has reached the target.
        ASSERT_TRUE(waitUntil([&] { return emu.lastSequence() > sequenceAtConnect; }));
        // Tests pass false when the emulator does not answer ECHO or when the link refuses the
        // target, since device info may then never be there to see.
        if (waitForIdentity) {
            ASSERT_TRUE(waitUntil([&] { return t->link->deviceInfo().has_value(); }));
        }
    }

    // Waits until everything the emulator sent so far has been routed and delivered: TCP keeps
    // the order, so a marker message sent last arrives last.
    void settle() {
        // The counter makes each marker unique, so a line left by an earlier settle() cannot end
        // this wait too soon.
        const std::string marker = "settled-" + std::to_string(++settles_);
        const bool joining = emu.isJoining();
        // While joining, messages are held to go out together. The marker has to go out now, so
        // joining is switched off for it and restored afterwards.
        if (joining) emu.setJoin(false);
        emu.send(bytes(R"({"STATUS":")" + marker + R"("})"));
        // The marker comes back as a console line, so settle() needs an open link and a recorder
        // that is not cleared before this returns.
        ASSERT_TRUE(waitUntil([&] { return t->rec.has("Status update: " + marker); }));
        if (joining) emu.setJoin(true);
        test::drainEvents();
    }

    // The raw bytes the emulator received since the last clearCommands(), in order of arrival, as
    // strings that compare directly with the literals in the tests.
    std::vector<std::string> sentCommands() const {
        std::vector<std::string> out;
        for (const QByteArray& b : emu.commandBytes()) out.push_back(b.toStdString());
        return out;
    }

    // Copied into the link when connectLink() builds it.
    LinkSettings settings;
    TargetEmulator emu;
    // Declared after the emulator so that it is destroyed first: the link goes away while its peer
    // still exists.
    std::unique_ptr<RecordedLink> t;
    int settles_ = 0;
};

TEST_F(LinkLoopback, IdentityOfACompatibleTarget) {
    connectLink(EventType::airRifle10m);
    // Only the first command is checked, because further requests may follow the identity request.
    EXPECT_EQ(sentCommands().front(), R"({"ECHO":1})");
    EXPECT_TRUE(t->rec.has("Initiating connection to target system at 127.0.0.1:" +
                           std::to_string(emu.port()) + "..."));
    EXPECT_TRUE(t->rec.has(">> ECHO REPLY: Model=10m Air, Firmware=v1.0.9, Network=RANGE"));
    EXPECT_TRUE(t->rec.has(">> Device compatible: 10m Air supports airRifle10m"));
    EXPECT_TRUE(t->link->hardwareVerified());
    EXPECT_EQ(t->link->targetNameValue(), "KORVEX");
    EXPECT_EQ(t->link->deviceInfo()->serialNumber, "KX-EMU-0001");
    ASSERT_TRUE(t->detection.deviceInfo());
    EXPECT_EQ(t->detection.deviceInfo()->connectionIp, "127.0.0.1");

    // A reply without a model is a legacy target: fine for a 10 m event.
    emu.setIdentityField("MODEL", std::nullopt);
    // The reply is built after the field was removed, so it carries no MODEL. It is sent unasked,
    // and the link handles it like an answer.
    emu.send(emu.identityReply());
    settle();
    EXPECT_TRUE(t->rec.has(">> ECHO REPLY: Legacy device (no MODEL field in response)"));
    EXPECT_TRUE(t->link->isConnected());
}

TEST_F(LinkLoopback, IncompatibleTargetIsRefusedAndNotReconnected) {
    // No wait for device info: the link drops this target as soon as it has read the model.
    connectLink(EventType::rapidFire25m, TargetType::airPistol, false);
    ASSERT_TRUE(waitUntil([&] { return !t->rec.incompatible.empty(); }));
    EXPECT_EQ(t->rec.incompatible[0].second, EventType::rapidFire25m);
    EXPECT_EQ(t->rec.incompatible[0].first.targetModel(), TargetModel::model1);
    EXPECT_TRUE(t->rec.has("⚠️ INCOMPATIBLE TARGET: 10m Air does not support rapidFire25m. Disconnecting."));
    EXPECT_TRUE(t->rec.has("Disconnected from target system"));
    // The order matters to the owner: the disconnect is reported first, then the reason for it.
    EXPECT_EQ(t->rec.events, (std::vector<std::string>{"disconnect", "incompatible"}));
    EXPECT_FALSE(t->link->isConnected());
    EXPECT_TRUE(t->link->isBlocked());
    EXPECT_FALSE(t->link->isReconnecting());
    // Seen from the target's side, the socket is closed as well, not just marked closed in the
    // link.
    EXPECT_TRUE(waitUntil([&] { return emu.connectionCount() == 0; }));

    // The next connect clears the block; a Pro target runs the event.
    emu.setIdentityField("MODEL", Json(2));
    // Runs on the same link object, so the block left by the refusal is really there to be
    // cleared.
    connectLink(EventType::rapidFire25m, TargetType::airPistol);
    EXPECT_FALSE(t->link->isBlocked());
    EXPECT_TRUE(t->rec.has(">> Device compatible: Pro (25m+50m) supports rapidFire25m"));
}

TEST_F(LinkLoopback, ShotsOfEveryForm) {
    // One wire message and what should come of it. For a message that is not delivered, the score
    // fields are ignored and keep their defaults.
    struct Case {
        const char* message;
        bool delivered;
        int score = 0;
        double decimal = 0;
        bool innerTen = false;
        bool miss = false;
        // The link flips the sign of y: 4 on the wire becomes -4, and 0 becomes -0.0, which is
        // visible in the console text.
        double y = 0;
        // A console line that must appear word for word; null means none is checked.
        const char* line = nullptr;
    };
    // Computed decimals fall a tenth for every 0.25 of distance: 2 gives 10.2, 4 gives 9.4, 5
    // (from 3 and 4) gives 9.0. A score and decimal sent by the target are kept, but a pair of
    // zeros counts as not sent. Only the number 1 marks a miss, so "miss":true is scored as usual.
    // A plain shot whose x is text is scored with x as 0, while the legacy form is rejected. A
    // score of 9 at the centre is held at 9.9, although the position alone would give 10.9.
    const Case cases[] = {
        {R"({"x":0,"y":0})", true, 10, 10.9, true, false, -0.0, ">> NOTE: Valid center shot detected (0,0)"},
        {R"({"x":0,"y":0,"error":1})", false, 0, 0, false, false, 0, ">> WARNING: (0,0) coordinates with explicit error flag"},
        {R"({"x":3,"y":4,"miss":1})", true, 0, 0.0, false, true, -4, ">> MISS SHOT DETECTED: miss=1 -> Score=0"},
        {R"({"x":0,"y":0,"miss":1})", true, 0, 0.0, false, true, -0.0, ">> MISS SHOT: (0,0) coordinates due to miss condition"},
        {R"({"x":3,"y":4,"miss":true})", true, 9, 9.0, false, false, -4, ">> SHOT DETECTED: Score=9.0 | x=3.0, y=-4.0 | distance=5.00"},
        {R"({"x":1,"y":-1,"score":9,"decimalScore":9.5,"isInnerTen":false})", true, 9, 9.5, false, false, 1, nullptr},
        {R"({"x":1,"y":1,"score":0,"decimalScore":0})", true, 10, 10.4, true, false, -1, nullptr},
        // A whole score without its decimal takes the decimal from the position, within the ring.
        {R"({"x":4,"y":0,"score":9})", true, 9, 9.4, false, false, -0.0, ">> SHOT DETECTED: Score=9.4 | x=4.0, y=-0.0 | distance=4.00"},
        {R"({"x":0,"y":0,"score":9})", true, 9, 9.9, false, false, -0.0, nullptr},
        {R"({"x":"a","y":2})", true, 10, 10.2, true, false, -2, ">> PROCESSING SHOT: x=a, y=2"},
        {R"({"x":1,"y":2,"isInnerTen":5})", false, 0, 0, false, false, 0, ">> ERROR: Processing shot failed: isInnerTen is not a boolean"},
        {R"({"shot":{"x":0,"y":0}})", true, 10, 10.9, true, false, -0.0, ">> NOTE: Valid legacy center shot detected (0,0)"},
        {R"({"shot":{"x":0,"y":0,"error":1}})", false, 0, 0, false, false, 0, ">> FILTERED: Invalid legacy shot data detected with invalid coordinates"},
        {R"({"shot":{"x":3,"y":4,"miss":1}})", true, 0, 0.0, false, true, -4, ">> LEGACY MISS SHOT DETECTED: miss=1 -> Score=0"},
        {R"({"shot":{"x":1,"y":0,"type":"sighter","index":4}})", true, 10, 10.6, true, false, -0.0, ">> PROCESSING LEGACY SHOT: {x: 1, y: 0, type: sighter, index: 4}"},
        {R"({"shot":{"x":"a","y":1}})", false, 0, 0, false, false, 0, nullptr},
        {R"({"shot":5})", false, 0, 0, false, false, 0, ">> ERROR: Invalid legacy shot data format"},
    };
    connectLink(EventType::airRifle10m);
    for (const Case& c : cases) {
        // Cleared for each case, so lines and shots found below belong to this message alone.
        t->rec.clear();
        emu.send(bytes(c.message));
        settle();
        SCOPED_TRACE(c.message);
        if (c.line) {
            EXPECT_TRUE(t->rec.has(c.line));
        }
        // Fatal on a mismatch, because the code below indexes the first shot.
        ASSERT_EQ(t->rec.shots.size(), c.delivered ? 1u : 0u);
        if (!c.delivered) continue;
        const Shot& s = t->rec.shots[0];
        EXPECT_EQ(s.score, c.score);
        EXPECT_DOUBLE_EQ(s.decimalScore, c.decimal);
        EXPECT_EQ(s.isInnerTen, c.innerTen);
        EXPECT_EQ(s.miss, c.miss);
        // This comparison treats 0.0 and -0.0 as equal, so the sign of a zero is checked only
        // through the console line.
        EXPECT_DOUBLE_EQ(s.y, c.y);
    }
    // One connection served all the cases, so none of the malformed messages cost the link its
    // connection.
    EXPECT_TRUE(t->link->isConnected());
}

TEST_F(LinkLoopback, EventGateHoldsShotsUntilTheIdentityConfirmsTheModel) {
    // The connect's own identity request stays unanswered, which leaves the model unknown while
    // the first shots arrive.
    emu.setAnswer(emulator::Answer::Echo, false);
    emu.setIdentityField("MODEL", Json(2));
    connectLink(EventType::rapidFire25m, TargetType::airPistol, false);
    emu.send(bytes(R"({"x":10,"y":0})"));
    // The plain and the legacy form both have to meet the gate, hence the count of two blocked
    // lines below.
    emu.send(bytes(R"({"shot":{"x":10,"y":0}})"));
    settle();
    EXPECT_TRUE(t->rec.shots.empty());
    EXPECT_EQ(t->rec.countPrefix(">> SHOT BLOCKED: Device compatibility not confirmed for rapidFire25m"), 2);
    EXPECT_TRUE(t->rec.has(">> Waiting for device info... Ensure target sends ECHO response"));

    // TCP keeps the order, so the identity is handled before the shot behind it and the gate is
    // open by then.
    emu.send(emu.identityReply());
    emu.send(bytes(R"({"x":10,"y":0})"));
    settle();
    // One shot, not three: those blocked earlier are dropped, not kept for later delivery.
    ASSERT_EQ(t->rec.shots.size(), 1u);
    // Scored with the event's scorer.
    const auto scorer = TargetScorerFactory::createScorer(EventType::rapidFire25m);
    // The shot lies at (10, 0), so its distance is 10; the expected value comes from the scorer
    // itself, not from a number written here.
    EXPECT_DOUBLE_EQ(t->rec.shots[0].decimalScore, scoreDistance(*scorer, 10).decimalScore);
}

// Every message kind routes the same whether it comes alone, joined with others in one chunk,
// or split over several chunks.
TEST_F(LinkLoopback, JoinedAndSplitMessagesRouteLikeSingleOnes) {
    // The mix is meant to trip the splitting of the stream: a name with braces inside its string,
    // nested objects, and a TABATA_ON message that also carries coordinates and so yields a shot
    // of its own. The identity stands last here but is sent first.
    const std::vector<std::string> messages = {
        R"({"type":"SESSION_START","lane":3,"msgId":"m1"})",
        R"({"STATE":"RED","S":1})",
        R"({"OTA_ACK":1})",
        R"({"TABATA_ON":1,"x":1,"y":1})",
        R"({"NAME":"LANE{07}"})",
        R"({"x":2.5,"y":-1})",
        R"({"shot":{"x":1,"y":1}})",
        R"({"VERSION":"1.1.0"})",
        R"({"STATUS":"ready"})",
        R"({"ECHO":1,"NAME":"LANE{07}","MODEL":2,"KX_VERSION":110})",
    };
    // What one run delivered, reduced to what must not depend on how the bytes were cut into
    // chunks.
    struct Outcome {
        std::vector<std::string> relay, training, m25;
        std::vector<double> shotX;
        std::vector<std::string> lines;
        bool operator==(const Outcome&) const = default;
    };
    auto outcome = [&] {
        Outcome o;
        for (const Json& m : t->rec.relay) o.relay.push_back(json::dump(m));
        for (const Json& m : t->rec.training) o.training.push_back(json::dump(m));
        o.m25 = t->rec.messages25m;
        for (const Shot& s : t->rec.shots) o.shotX.push_back(s.x);
        for (const std::string& l : t->rec.lines) {
            // Traffic lines differ with the chunking, and the settle marker is ours.
            if (l.rfind("<< RECEIVED", 0) == 0 || l.find("settled-") != std::string::npos) continue;
            if (l.rfind(">> SENT", 0) == 0 || l.rfind("Sent", 0) == 0) continue;
            // These lines quote traffic text, so only their number and their place among the other
            // lines are compared.
            const bool unrouted = l.rfind(">> PARSED: ", 0) == 0 || l.rfind("Received: ", 0) == 0;
            o.lines.push_back(unrouted ? "unrouted" : l);
        }
        return o;
    };
    // Plays the whole list through a new link in one delivery mode and returns what came out. It
    // returns a value, so it uses EXPECT: gtest's fatal assertions need a void function.
    auto run = [&](const std::string& mode) {
        // A new link and recorder for each mode, so nothing buffered or learned in the previous
        // run carries over. The emulator stays, and its identity and answers are set again below.
        t.reset();
        emu.resetIdentity();
        emu.setIdentityField("MODEL", Json(2));
        emu.setAnswer(emulator::Answer::Echo, false);  // the identity comes with the messages
        emu.setAnswer(emulator::Answer::Name, false);
        settings.timings = LinkTimings{};
        connectLink(EventType::standardPistol25m, TargetType::airPistol, false);
        // Drops the lines and commands of the connecting itself, which are not part of the
        // comparison.
        t->rec.clear();
        emu.clearCommands();
        if (mode == "joined") emu.setJoin(true);
        if (mode == "split") emu.setSplitPoints({1, 7, 13});
        if (mode == "pieces") {
            // Seven bytes cut every message several times, in keys, numbers and strings alike.
            emu.setSplitEvery(7);
            emu.setGapMs(1);
        }
        // The identity first, so the 25 m gate opens.
        std::vector<std::string> ordered = {messages.back()};
        ordered.insert(ordered.end(), messages.begin(), messages.end() - 1);
        for (const std::string& m : ordered) emu.send(bytes(m));
        // Joined messages wait in the emulator until this call sends them as one chunk.
        if (mode == "joined") emu.flush();
        // Splitting ends before settle(), so the marker goes out in one piece.
        emu.clearSplit();
        settle();
        emu.setGapMs(TargetEmulator::kDefaultGapMs);
        EXPECT_EQ(t->rec.disconnects, 0) << mode;
        // Taken before the emulator closes, so lines about the disconnect stay out of it.
        Outcome o = outcome();
        int acks = 0;
        // A bool adds 0 or 1, so this counts the acknowledgements; relay commands carry a leading
        // ">" on the wire.
        for (const QByteArray& b : emu.commandBytes()) acks += b.startsWith(">{\"type\":\"DISPLAY_ACK\"");
        // Stored as one more line, so the comparison of the lines covers the number of
        // acknowledgements too.
        o.lines.push_back("acks:" + std::to_string(acks));
        emu.setJoin(false);
        emu.close();
        // The next run waits for exactly one connection, and this one must not be mistaken for it.
        EXPECT_TRUE(waitUntil([&] { return emu.connectionCount() == 0; }));
        // A link whose target closes tries to reconnect, so it is disposed of before the next mode
        // sets up the emulator.
        t->link->dispose();
        return o;
    };
    // The baseline is checked against fixed values first; otherwise four equally empty outcomes
    // would pass. The three shots come from TABATA_ON (1), the plain shot (2.5) and the legacy
    // shot (1).
    const Outcome alone = run("alone");
    ASSERT_EQ(alone.relay.size(), 1u);
    ASSERT_EQ(alone.training.size(), 1u);
    ASSERT_EQ(alone.m25, (std::vector<std::string>{R"({"STATE":"RED","S":1})"}));
    ASSERT_EQ(alone.shotX, (std::vector<double>{1, 2.5, 1}));
    for (const char* mode : {"joined", "split", "pieces"}) {
        const Outcome o = run(mode);
        // Compared list by list, so a failure names the kind of message that went astray.
        EXPECT_EQ(o.relay, alone.relay) << mode;
        EXPECT_EQ(o.training, alone.training) << mode;
        EXPECT_EQ(o.m25, alone.m25) << mode;
        EXPECT_EQ(o.shotX, alone.shotX) << mode;
        EXPECT_EQ(o.lines, alone.lines) << mode;
    }
}

TEST_F(LinkLoopback, BufferOverflowKeepsTheLinkAndTheMessagesAfterIt) {
    connectLink();
    // The string never closes in this chunk, so no complete message can be cut from it and the
    // bytes pile up past the limit.
    emu.send(bytes(R"({"NAME":")" + std::string(9000, 'a')));
    // First the tail of the oversized object, then a complete shot. Only the shot may come
    // through, which shows that the link finds the next message again after dropping data.
    emu.send(bytes(R"(","x":1}{"x":0,"y":0})"));
    settle();
    EXPECT_TRUE(t->rec.hasPrefix("WARNING: Buffer overflow ("));
    ASSERT_FALSE(t->rec.logErrors.empty());
    // The recorder puts the tag in front of the message, so CONNECTION is the tag the link logged
    // under.
    EXPECT_EQ(t->rec.logErrors[0].rfind("CONNECTION: Buffer overflow: ", 0), 0u);
    ASSERT_EQ(t->rec.shots.size(), 1u);
    EXPECT_TRUE(t->link->isConnected());
    EXPECT_LE(t->link->receiveBuffer().size(), MessageFramer::kMaxBuffered);
}

TEST_F(LinkLoopback, RelayMessagesAreAcknowledgedByteForByte) {
    // A fixed clock makes the acknowledgement timestamps predictable: both below end in 123, like
    // this value.
    FakeClock clock(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'123));
    ScopedClock scoped(clock);
    connectLink();
    emu.clearCommands();
    emu.send(bytes(R"({"type":"SESSION_START","lane":3,"msgId":"a1"})"));
    // Without lane and msgId, the acknowledgement falls back to lane 0 and an empty id.
    emu.send(bytes(R"({"type":"TIMER_PAUSE","data":{"elapsed":5}})"));
    emu.send(bytes(R"({"type":"DISPLAY_PONG","lane":3})"));  // handled, not acknowledged
    settle();
    // All three reach the relay handler, though only two are acknowledged.
    EXPECT_EQ(t->rec.relay.size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return emu.commandBytes().size() == 2; }));
    EXPECT_EQ(sentCommands(),
              (std::vector<std::string>{
                  R"(>{"type":"DISPLAY_ACK","lane":3,"data":{"ackedMsgId":"a1","ackedType":"SESSION_START"},"timestamp":1700000000123})",
                  R"(>{"type":"DISPLAY_ACK","lane":0,"data":{"ackedMsgId":"","ackedType":"TIMER_PAUSE"},"timestamp":1700000000123})"}));
    // Relay messages stop at their handler and do not go on to the line for messages nobody
    // recognised.
    EXPECT_FALSE(t->rec.hasPrefix(">> PARSED"));
}

TEST_F(LinkLoopback, SettingsAndCommandsReachTheTargetExactlyAndPasswordsStayOutOfTheLog) {
    connectLink();
    // From here on the emulator's commands and the recorder's lines hold only what the four sends
    // below produce.
    emu.clearCommands();
    t->rec.clear();
    t->link->sendSettings(Json::parse(R"({"LED_BRIGHT":60})"));
    // The escaped quote inside the password matters: masking that stopped at the first quote
    // character would leave the rest of the password in the log.
    t->link->sendSettings(Json::parse(R"({"STA_SSID":"range","STA_PWD":"s3cr\"et"})"));
    t->link->sendRawCommand(R"({"WIFI_PWD":"hunter2","WIFI_SSID":"x"})");
    t->link->sendRelayCommand(Json::parse(R"({"type":"DISPLAY_PING","lane":5,"data":{},"timestamp":1})"));
    ASSERT_TRUE(waitUntil([&] { return emu.commandBytes().size() == 4; }));
    // The wire gets the real passwords and the keys in the order given; masking touches the
    // console text only. The relay command alone gets the ">" prefix.
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{
                                  R"({"LED_BRIGHT":60})",
                                  R"({"STA_SSID":"range","STA_PWD":"s3cr\"et"})",
                                  R"({"WIFI_PWD":"hunter2","WIFI_SSID":"x"})",
                                  R"(>{"type":"DISPLAY_PING","lane":5,"data":{},"timestamp":1})"}));
    // Settings are logged twice, indented and compact, and the indented form is a single recorded
    // line with line breaks in it.
    EXPECT_TRUE(t->rec.has(">> SENT JSON: {\n  \"LED_BRIGHT\": 60\n}"));
    EXPECT_TRUE(t->rec.has(R"(Sent: {"LED_BRIGHT":60})"));
    EXPECT_TRUE(t->rec.has(R"(Sent: {"STA_SSID":"range","STA_PWD":"********"})"));
    EXPECT_TRUE(t->rec.has(R"(>> SENT: {"WIFI_PWD":"********","WIFI_SSID":"x"})"));
    EXPECT_TRUE(t->rec.has(R"(>> SENT RAW: >{"type":"DISPLAY_PING","lane":5,"data":{},"timestamp":1})"));
    // Searches every recorded line, so a password leaking through some other wording is caught as
    // well.
    EXPECT_FALSE(t->rec.anyContains("s3cr"));
    EXPECT_FALSE(t->rec.anyContains("hunter2"));
    EXPECT_EQ(t->rec.countPrefix(">> SENT ["), 4);
}

TEST_F(LinkLoopback, ConnectTimeRequestsAndStatusDebounce) {
    // With the automatic answers off, the status changes only through messages this test sends.
    emu.setAnswer(emulator::Answer::Echo, false);
    emu.setAnswer(emulator::Answer::Name, false);
    int published = 0;
    connectLink(EventType::airRifle10m, TargetType::airRifle, false);
    // Attached after connecting, so publications made while connecting are not counted.
    QObject::connect(t->link.get(), &ConnectionHandler::statusChanged, [&] { ++published; });
    EXPECT_TRUE(t->link->isTimerActive(ConnectionHandler::Timer::statusDebounce));
    // The timer's handler is called directly, so the test does not wait for the interval to run
    // out.
    t->link->onStatusDebounceElapsed();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(t->link->statusValue(), (ConnectionStatus{true, false}));

    emu.clearCommands();
    // The name is unknown and the target unverified, so both follow-ups still have something to
    // ask.
    t->link->onEchoRetry();
    t->link->onNameRequest();
    ASSERT_TRUE(waitUntil([&] { return emu.commandBytes().size() == 2; }));
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{R"({"ECHO":1})", R"({"GET_NAME":0})"}));

    // A name and a version in quick succession publish once, with the version flag.
    emu.send(bytes(R"({"NAME":"LANE05"})"));
    emu.send(bytes(R"({"VERSION":"1.2.0"})"));
    settle();
    // Both changes have arrived, but nothing is published until the debounce runs out; then one
    // publication covers both.
    EXPECT_EQ(published, 1);
    t->link->onStatusDebounceElapsed();
    EXPECT_EQ(published, 2);
    EXPECT_EQ(t->link->statusValue(), (ConnectionStatus{true, true}));
    EXPECT_TRUE(t->rec.has("Target firmware version: 1.2.0"));
    // The same text again publishes nothing.
    emu.send(bytes(R"({"VERSION":"1.2.0"})"));
    settle();
    // A version equal to the known one is no change, so the debounce is not even started.
    EXPECT_FALSE(t->link->isTimerActive(ConnectionHandler::Timer::statusDebounce));

    // Once the name is known and the target verified, the follow-ups ask nothing more.
    emu.clearCommands();
    emu.send(emu.identityReply());
    settle();
    EXPECT_TRUE(t->link->hardwareVerified());
    t->link->onEchoRetry();
    t->link->onNameRequest();
    settle();
    EXPECT_TRUE(emu.commandBytes().isEmpty());
}

TEST_F(LinkLoopback, SilentTargetIsDeclaredDeadEvenBeforeThePeerCheck) {
    // Time stands still until the test advances it, so the silence is measured from the connect to
    // the millisecond.
    FakeClock clock;
    ScopedClock scoped(clock);
    // Without a marker the target stays unverified, which shows that the liveness check does not
    // wait for the peer check.
    emu.setMarkerAbsent();
    connectLink();
    EXPECT_FALSE(t->link->hardwareVerified());
    emu.setSilent(true);
    emu.clearCommands();

    clock.advance(std::chrono::milliseconds(29'900));
    t->link->onLivenessTick();  // 29.9 s of silence: a ping, no console line
    ASSERT_TRUE(waitUntil([&] { return emu.commandBytes().size() == 1; }));
    // The ping is an ordinary name request: any answer to it would prove the target alive.
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{R"({"GET_NAME":0})"}));
    EXPECT_FALSE(t->rec.anyContains(R"({"GET_NAME":0})"));

    // 29,900 ms plus 100 ms is 30,000 ms, so the limit itself already counts as dead.
    clock.advance(std::chrono::milliseconds(100));  // exactly 30 s
    t->link->onLivenessTick();
    EXPECT_TRUE(t->rec.has("Connection dead: no reply for 30s"));
    EXPECT_FALSE(t->link->isConnected());
    EXPECT_EQ(t->rec.disconnects, 1);
    // A target declared dead is not chased, unlike one that closes the connection itself.
    EXPECT_FALSE(t->link->isReconnecting());
    EXPECT_EQ(t->link->statusValue(), (ConnectionStatus{false, false}));
    EXPECT_FALSE(t->link->isTimerActive(ConnectionHandler::Timer::liveness));
}

TEST_F(LinkLoopback, RemoteCloseReconnectsWithTheSameParameters) {
    connectLink(EventType::airPistol10m, TargetType::airPistol);
    bool reconnected = false;
    // Requires one disconnect as well, so a late signal about the first connection's identity
    // cannot pass for the reconnection.
    QObject::connect(t->link.get(), &ConnectionHandler::deviceInfoChanged,
                     [&] { reconnected = t->link->deviceInfo().has_value() && t->rec.disconnects == 1; });
    emu.close();
    ASSERT_TRUE(waitUntil([&] { return reconnected; }));
    EXPECT_TRUE(t->rec.has("Reconnection attempt 1/30"));
    EXPECT_EQ(t->rec.disconnects, 1);
    EXPECT_TRUE(t->link->isConnected());
    EXPECT_FALSE(t->link->isReconnecting());
    EXPECT_EQ(t->link->eventType(), EventType::airPistol10m);
    EXPECT_EQ(t->link->targetType(), TargetType::airPistol);

    // A user disconnect is not undone.
    t->link->disconnect();
    // One from the remote close and one from this call.
    EXPECT_EQ(t->rec.disconnects, 2);
    test::drainEvents();
    EXPECT_FALSE(t->link->isReconnecting());
    EXPECT_FALSE(t->link->isConnected());
    bool result = true;
    // The result starts as true, so finding false right after the call proves that the callback
    // ran at once and refused.
    t->link->reconnect([&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
}

TEST_F(LinkLoopback, ReconnectionGivesUpAfterItsAttempts) {
    // Has to be set before connectLink(), since the link takes its timings when it is built.
    settings.timings.reconnectDelayMs = 1;
    connectLink();
    // Refuse first, close second: the link tries again quickly and could otherwise get back in
    // before the emulator stops accepting.
    ASSERT_TRUE(emu.setAccepting(false));
    emu.close();
    ASSERT_TRUE(waitUntil([&] { return t->rec.has("Reconnection failed after 30 attempts"); }, 20000));
    // Every attempt fails while connecting, so each one leaves both lines, and the disconnect
    // count stays at 1 because no later connection ever opened.
    EXPECT_EQ(t->rec.countPrefix("Reconnection attempt failed: "), 30);
    EXPECT_EQ(t->rec.countPrefix("Connection failed: "), 30);
    EXPECT_FALSE(t->link->isReconnecting());
    EXPECT_FALSE(t->link->isConnected());
    EXPECT_EQ(t->rec.disconnects, 1);
}

// The reconnection against peers that accept and close before they say who they are: every
// close is a failed attempt, each attempt waits the 2 s delay (its timer is driven here, not
// waited for), and after 30 attempts in all the link gives up and stays down.
TEST(LinkReconnection, APeerThatAcceptsAndClosesGetsBoundedSpacedAttempts) {
    const QByteArray text103 =
        "HTTP/1.1 400 Bad Request\r\nServer: not-a-target\r\nContent-Length: 0\r\n"
        "Connection: close\r\nX-Pad: 012345\r\n\r\n";
    // The case name states the length, so it is checked against the text.
    ASSERT_EQ(text103.size(), 103);
    // The first peer sends nothing at all; the second sends text that is not a message of the
    // protocol. Neither counts as identification.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {{"accepts and closes", {}}, {"sends 103 bytes of text and closes", text103}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClosingPeer peer(c.text);
        ASSERT_TRUE(peer.listen());
        test::RecordedLink t;  // the protocol's timings: 30 attempts, 2 s apart
        const int attempts = LinkTimings::kReconnectAttempts;
        std::optional<std::string> error = "pending";
        t.link->connect("127.0.0.1", peer.port(), TargetType::airRifle, EventType::airRifle10m,
                        [&](const std::optional<std::string>& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return error != std::optional<std::string>("pending"); }));
        ASSERT_FALSE(error) << *error;  // the TCP connection itself opens

        // Here k counts connections, and the first connect is number 1. It uses up one of the 30
        // attempts, so 29 reconnections follow.
        for (int k = 1; k <= attempts; ++k) {
            SCOPED_TRACE("connection " + std::to_string(k));
            // The peer closes: a failed attempt, and the next one waits for the delay.
            ASSERT_TRUE(waitUntil([&] {
                // The link is down and has settled on what comes next: either the delay is running
                // or, after the last attempt, the reconnection is over.
                return !t.link->isConnected() && !t.link->isConnecting() &&
                       (t.link->isTimerActive(ConnectionHandler::Timer::reconnectDelay) ||
                        !t.link->isReconnecting());
            }));
            EXPECT_EQ(peer.connections, k);
            EXPECT_EQ(t.link->reconnectAttempts(), k);
            EXPECT_EQ(t.rec.disconnects, k);
            // After the last connection there is no next attempt to drive, and the checks below
            // the loop take over.
            if (k == attempts)
                break;
            ASSERT_TRUE(t.link->isReconnecting());
            EXPECT_EQ(ConnectionHandlerTestAccess::reconnectDelayMs(*t.link),
                      LinkTimings::kReconnectDelayMs);
            // Gives an attempt sent too early the chance to reach the peer, so the unchanged count
            // means something.
            test::drainEvents();
            EXPECT_EQ(peer.connections, k) << "an attempt went out before its delay";
            t.link->onReconnectDelayElapsed();
            EXPECT_TRUE(t.rec.has("Reconnection attempt " + std::to_string(k + 1) + "/30"));
            ASSERT_TRUE(waitUntil([&] { return peer.connections == k + 1; }));
        }

        EXPECT_TRUE(t.rec.has("Connection closed before the target identified itself"));
        // One fewer than the attempts, because the first connection was not a reconnection.
        EXPECT_EQ(t.rec.countPrefix("Reconnection attempt failed: "), attempts - 1);
        EXPECT_TRUE(t.rec.has("Reconnection failed after 30 attempts"));
        EXPECT_FALSE(t.link->isReconnecting());
        EXPECT_FALSE(t.link->isTimerActive(ConnectionHandler::Timer::reconnectDelay));
        EXPECT_EQ(t.link->statusValue(), (ConnectionStatus{false, false}));
        // A peer that leaves before identifying itself is a failed attempt, not a refused target.
        EXPECT_EQ(t.rec.unauthorized, 0);

        // Given up: a further connect that meets the same peer starts no new round.
        error = "pending";
        // The count is already used up and only an identified target resets it, so this makes
        // connection 31 and no more.
        t.link->connect("127.0.0.1", peer.port(), TargetType::airRifle, EventType::airRifle10m,
                        [&](const std::optional<std::string>& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return peer.connections == attempts + 1; }));
        ASSERT_TRUE(waitUntil([&] { return !t.link->isConnected(); }));
        test::drainEvents();
        EXPECT_FALSE(t.link->isReconnecting());
        EXPECT_EQ(peer.connections, attempts + 1);
        EXPECT_EQ(t.rec.countPrefix("Reconnection failed after "), 1);
    }
}

TEST_F(LinkLoopback, OnlyATargetThatIdentifiesItselfRestartsTheAttempts) {
    ClosingPeer peer;
    ASSERT_TRUE(peer.listen());
    t = std::make_unique<RecordedLink>(settings);
    t->link->connect("127.0.0.1", peer.port(), TargetType::airRifle, EventType::airRifle10m);
    ASSERT_TRUE(waitUntil(
        [&] { return t->link->isTimerActive(ConnectionHandler::Timer::reconnectDelay); }));
    t->link->onReconnectDelayElapsed();
    // The first connection counted as attempt 1 and the driven retry as attempt 2, so there is a
    // count for the real target to reset.
    ASSERT_TRUE(waitUntil([&] { return t->link->reconnectAttempts() == 2; }));

    // The real target answers and passes the peer check: the count starts again.
    connectLink();
    EXPECT_TRUE(t->link->hardwareVerified());
    EXPECT_EQ(t->link->reconnectAttempts(), 0);
    EXPECT_FALSE(t->link->isReconnecting());

    // It closes after proving itself: the reconnection tries at once, from attempt 1.
    t->rec.clear();
    emu.close();
    // All four conditions together: the attempt line alone appears before the new connection has
    // proved itself.
    ASSERT_TRUE(waitUntil([&] {
        return t->rec.has("Reconnection attempt 1/30") && t->link->isConnected() &&
               t->link->hardwareVerified() && !t->link->isReconnecting();
    }));
    EXPECT_EQ(t->link->reconnectAttempts(), 0);
    // Counted since the clear above, so this is the emulator's close alone.
    EXPECT_EQ(t->rec.disconnects, 1);
}

TEST_F(LinkLoopback, TheUsersDisconnectBetweenAttemptsEndsTheReconnection) {
    ClosingPeer peer;
    ASSERT_TRUE(peer.listen());
    t = std::make_unique<RecordedLink>(settings);
    t->link->connect("127.0.0.1", peer.port(), TargetType::airRifle, EventType::airRifle10m);
    // The delay is running now, so the link sits between two attempts with no open connection when
    // the user steps in.
    ASSERT_TRUE(waitUntil(
        [&] { return t->link->isTimerActive(ConnectionHandler::Timer::reconnectDelay); }));
    t->link->disconnect();
    EXPECT_FALSE(t->link->isReconnecting());
    EXPECT_FALSE(t->link->isTimerActive(ConnectionHandler::Timer::reconnectDelay));
    t->link->onReconnectDelayElapsed();  // a late tick changes nothing
    test::drainEvents();
    EXPECT_EQ(peer.connections, 1);
    bool result = true;
    // Asking for a reconnection by hand is refused too, because the user's disconnect stands.
    t->link->reconnect([&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
}

TEST_F(LinkLoopback, ConnectFailureAndConnectWhileConnected) {
    // Built by hand, because connectLink() asserts that the connection succeeds.
    t = std::make_unique<RecordedLink>(settings);
    ASSERT_TRUE(emu.setAccepting(false));
    std::optional<std::string> error;
    // The error starts out empty, which would also mean success, so a separate flag tells when the
    // callback has run.
    bool done = false;
    t->link->connect("127.0.0.1", emu.port(), TargetType::airRifle, std::nullopt,
                     [&](const std::optional<std::string>& e) {
                         error = e;
                         done = true;
                     });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_TRUE(t->rec.has("Connection attempt failed: " + *error));
    EXPECT_TRUE(t->rec.has("Connection failed: " + *error));
    // Nothing was ever connected, so the owner is not told of a disconnect.
    EXPECT_EQ(t->rec.disconnects, 0);

    ASSERT_TRUE(emu.setAccepting(true));
    connectLink(std::nullopt);
    EXPECT_FALSE(t->rec.hasPrefix(">> Device compatible"));  // no event, no model check
    connectLink(EventType::airRifle10m);  // connecting again first disconnects
    EXPECT_EQ(t->rec.disconnects, 1);
    EXPECT_TRUE(t->rec.has("Disconnected from target system"));
    EXPECT_TRUE(t->link->isConnected());
}

TEST_F(LinkLoopback, PeerCheckPassesWithTheRightMarker) {
    connectLink();
    EXPECT_TRUE(t->link->hardwareVerified());
    EXPECT_FALSE(t->link->isTimerActive(ConnectionHandler::Timer::peerCheck));
    // A deadline that fires after the check has passed must change nothing.
    t->link->onPeerCheckDeadline();
    EXPECT_TRUE(t->link->isConnected());
    EXPECT_EQ(t->rec.unauthorized, 0);
}

TEST_F(LinkLoopback, PeerCheckRefusesAWrongMarkerAtOnce) {
    emu.setMarkerWrong();
    // Device info is gone once the link refuses the target, so waiting for it could time out.
    connectLink(EventType::airRifle10m, TargetType::airRifle, false);
    ASSERT_TRUE(waitUntil([&] { return t->rec.unauthorized == 1; }));
    EXPECT_TRUE(t->rec.hasPrefix("⚠️ UNAUTHORIZED TARGET: peer check failed"));
    EXPECT_EQ(t->rec.events, (std::vector<std::string>{"disconnect", "unauthorized"}));
    EXPECT_FALSE(t->link->isConnected());
    EXPECT_TRUE(t->link->isBlocked());
    EXPECT_FALSE(t->link->deviceInfo());
    EXPECT_FALSE(t->link->isReconnecting());
}

TEST_F(LinkLoopback, PeerCheckRefusesATargetWithoutMarkerAtTheDeadline) {
    emu.setMarkerAbsent();
    // The identity itself is accepted without a marker; the link only stays unverified until the
    // deadline.
    connectLink();
    EXPECT_FALSE(t->link->hardwareVerified());
    EXPECT_TRUE(t->link->isTimerActive(ConnectionHandler::Timer::peerCheck));
    // Driven by hand instead of waiting for the timer.
    t->link->onPeerCheckDeadline();
    EXPECT_EQ(t->rec.unauthorized, 1);
    EXPECT_FALSE(t->link->isConnected());

    // Another station key: the target's marker no longer matches.
    settings.peerCheckKey = "another key";
    // Without this, connectLink() would keep the old link, which still holds the previous key.
    t.reset();
    emu.setMarkerMode(emulator::MarkerMode::Computed);
    connectLink(EventType::airRifle10m, TargetType::airRifle, false);
    ASSERT_TRUE(waitUntil([&] { return t->rec.unauthorized == 1; }));
}

TEST_F(LinkLoopback, PeerCheckKeyComesFromTheSettings) {
    // Declared before the service, so the folder outlives the settings kept in it.
    test::TempFolder dir;
    SettingsService stored(QString::fromStdString(dir.path("prefs.ini")), nullptr);
    // With nothing stored, the key falls back to the default one, the same that the emulator's
    // marker uses.
    EXPECT_EQ(LinkSettings::fromSettings(stored).peerCheckKey, peer_check::kDefaultKey);

    // A changed key setting reaches the link: the target's factory marker no longer passes.
    ASSERT_TRUE(stored.setPeerCheckKey("range-7 key"));
    // Replaces all the settings before the link is built, so the key takes the same way as in the
    // program: stored, read, handed to the link.
    settings = LinkSettings::fromSettings(stored);
    emu.setMarkerMode(emulator::MarkerMode::Computed);
    connectLink(EventType::airRifle10m, TargetType::airRifle, false);
    ASSERT_TRUE(waitUntil([&] { return t->rec.unauthorized == 1; }));
}

}  // namespace
}  // namespace korvex
