// Framing and routing with chunks handed straight to the link (no socket): hostile input, the
// blocked link, delivery order, the console lines of the routing.
#include <gtest/gtest.h>

#include <cmath>

#include "core/clock.h"
#include "link_test_support.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::RecordedLink;

TEST(LinkRouting, HostileInputIsDroppedAndTheNextMessageStillArrives) {
    const std::string hostile[] = {
        std::string("\x00\x01\xff\xfe garbage \x80", 15),
        std::string(20000, '{'),
        std::string(300, '[') + std::string(300, ']'),
        "{" + std::string(400, '[') ,
        R"({"x":NaN,"y":1})",
        R"({"x":1e999,"y":1})",
        R"({"NAME":"unterminated)",
        "{\"NAME\":\"bad \xc3\x28 utf8\"}",
        R"([1,2,3])",
        R"("just a text")",
        R"({"shot":{"x":"a","y":[]}})",
        "}}}}]]]",
    };
    for (const std::string& chunk : hostile) {
        RecordedLink t;
        ConnectionHandlerTestAccess::setSession(*t.link, EventType::airRifle10m);
        t.feed(chunk);
        t.feed(R"({"x":0,"y":0})");
        test::drainEvents();
        EXPECT_LE(t.link->receiveBuffer().size(), MessageFramer::kMaxBuffered);
        EXPECT_EQ(t.rec.disconnects, 0);
        ASSERT_EQ(t.rec.shots.size(), 1u) << chunk.substr(0, 40);
        EXPECT_DOUBLE_EQ(t.rec.shots[0].decimalScore, 10.9);
    }
}

TEST(LinkRouting, BufferOverflowIsReportedAndEmptied) {
    RecordedLink t;
    t.feed(R"({"NAME":")" + std::string(9000, 'a'));
    EXPECT_TRUE(t.link->receiveBuffer().empty());
    EXPECT_TRUE(t.rec.has("WARNING: Buffer overflow (9009 bytes) - some data may have been lost"));
    ASSERT_EQ(t.rec.logErrors.size(), 1u);
    EXPECT_EQ(t.rec.logErrors[0],
              "CONNECTION: Buffer overflow: 9009 bytes exceeded 8192 limit. Data discarded.");
}

TEST(LinkRouting, ShotsAreDeliveredAfterTheWholeChunkToTheCalibrationHookAlone) {
    RecordedLink t;
    ConnectionHandlerTestAccess::setSession(*t.link, EventType::airPistol10m, TargetType::airPistol);
    t.link->onCalibrationShot = [&](const Shot& s) {
        t.rec.calibration.push_back(s);
        t.rec.events.push_back("cal");
    };
    // An observer of the delivery sees every shot, whoever receives it, just before it does.
    QObject::connect(t.link.get(), &ConnectionHandler::shotDelivered,
                     [&](const Shot& s) { t.rec.events.push_back("seen " + std::to_string(s.x)); });
    t.feed(R"({"x":1,"y":0}{"x":2,"y":0}{"NAME":"LANE01"})");
    // Routing finished (the name after the shots is taken) before anything is delivered.
    EXPECT_TRUE(t.rec.has(">> TARGET NAME: LANE01"));
    EXPECT_TRUE(t.rec.events.empty());
    test::drainEvents();
    // While the wizard holds its hook, its shots are not filed into the match.
    EXPECT_EQ(t.rec.events,
              (std::vector<std::string>{"seen 1.000000", "cal", "seen 2.000000", "cal"}));
    EXPECT_TRUE(t.rec.shots.empty());
    ASSERT_EQ(t.rec.calibration.size(), 2u);
    EXPECT_EQ(t.rec.calibration[0].x, 1);
    EXPECT_EQ(t.rec.calibration[1].x, 2);

    // A wizard that closes before its call runs misses the shot; the match gets it again.
    t.rec.clear();
    t.feed(R"({"x":3,"y":0})");
    t.link->onCalibrationShot = nullptr;
    test::drainEvents();
    EXPECT_EQ(t.rec.events, (std::vector<std::string>{"seen 3.000000", "shot"}));
}

TEST(LinkRouting, BlockedLinkRoutesOnlyNamesAndIdentity) {
    RecordedLink t;
    ConnectionHandlerTestAccess::setBlocked(*t.link, true);
    for (const char* m : {R"({"x":1,"y":2})", R"({"VERSION":"1.2"})", R"({"STATUS":"ok"})",
                          R"({"shot":{"x":1,"y":2}})"})
        t.feed(m);
    t.feed(R"({"NAME":"LANE02"})");
    t.feed(R"({"ECHO":1,"MODEL":1})");
    test::drainEvents();
    EXPECT_TRUE(t.rec.shots.empty());
    for (const char* parsed : {R"({"x":1,"y":2})", R"({"VERSION":"1.2"})", R"({"STATUS":"ok"})",
                               R"({"shot":{"x":1,"y":2}})"})
        EXPECT_TRUE(t.rec.has(std::string(">> PARSED: ") + parsed)) << parsed;
    EXPECT_TRUE(t.rec.has(">> TARGET NAME: LANE02"));
    EXPECT_TRUE(t.link->deviceInfo());
    EXPECT_FALSE(t.link->versionReceived());
}

TEST(LinkRouting, QuietMessagesAndUnroutedOnes) {
    RecordedLink t;
    t.feed(R"({"ACK":"KEEP_ALIVE"})");
    EXPECT_TRUE(t.rec.lines.empty());  // neither logged nor routed
    t.feed(R"({"ACK":"LED_BRIGHT"})");
    EXPECT_EQ(t.rec.countPrefix("<< RECEIVED ["), 1);
    EXPECT_FALSE(t.rec.hasPrefix(">> PARSED"));
    t.feed(R"({"type":"status","battery":80})");
    EXPECT_EQ(t.rec.relay.size(), 1u);  // the relay handler sees it, then routing goes on
    EXPECT_FALSE(t.rec.hasPrefix(">> PARSED"));
    EXPECT_EQ(t.rec.countPrefix("<< RECEIVED ["), 1);
    // A 25 m state message outside a 25 m event is nobody's.
    ConnectionHandlerTestAccess::setSession(*t.link, EventType::airRifle10m);
    t.feed(R"({"STATE":"RED"})");
    EXPECT_TRUE(t.rec.messages25m.empty());
    EXPECT_TRUE(t.rec.has(R"(>> PARSED: {"STATE":"RED"})"));
    // Joined, the unrouted object is reported as cut from the buffer.
    t.feed(R"({"FOO":1}{"BAR": 2})");
    EXPECT_TRUE(t.rec.has(R"(Received: {"BAR": 2})"));
}

TEST(LinkRouting, ShotWithIdentityKeyIsAShotOnBothPaths) {
    RecordedLink t;
    ConnectionHandlerTestAccess::setSession(*t.link, EventType::airRifle10m);
    t.feed(R"({"x":1,"y":1,"MODEL":1})");
    t.feed(R"({"x":1,"y":1,"MODEL":1}{"x":2,"y":2,"MODEL":1})");
    test::drainEvents();
    EXPECT_EQ(t.rec.shots.size(), 3u);
    EXPECT_FALSE(t.link->deviceInfo());
}

TEST(LinkRouting, FailingHandlerLosesOnlyItsOwnMessage) {
    RecordedLink t;
    ConnectionHandlerTestAccess::setSession(*t.link, EventType::airRifle10m);
    t.link->onRelayMessage = [](const Json&) { throw std::invalid_argument("bad relay"); };
    t.feed(R"({"type":"SESSION_CONFIG","lane":"x"}{"x":0,"y":0})");
    t.feed(R"({"type":"SESSION_CONFIG","lane":"x"})");
    t.feed(R"({"x":0,"y":0})");
    test::drainEvents();
    EXPECT_EQ(t.rec.shots.size(), 2u);
    EXPECT_EQ(t.rec.disconnects, 0);
}

TEST(LinkRouting, ReceivedTextsAreBoundedAndMasked) {
    RecordedLink t;
    for (int i = 0; i < 1005; ++i) t.feed(R"({"ACK":)" + std::to_string(i) + "}");
    ASSERT_EQ(t.link->receivedLines().size(), ConnectionHandler::kReceivedLinesLimit);
    EXPECT_EQ(t.link->receivedLines().front().text, R"({"ACK":5})");
    t.feed(R"({"STA_SSID":"home","STA_PWD":"hunter2"})");
    EXPECT_EQ(t.link->receivedLines().back().text, R"({"STA_SSID":"home","STA_PWD":"********"})");
    EXPECT_FALSE(t.rec.anyContains("hunter2"));
}

TEST(LinkRouting, CorruptCoordinatesAreReportedAndEveryThirdGivesTheResetSteps) {
    RecordedLink t;
    ConnectionHandlerTestAccess::setSession(*t.link, EventType::airRifle10m);
    Json m = Json::object();
    m["x"] = std::nan("");
    m["y"] = 1.5;
    for (int i = 1; i <= 3; ++i) {
        ConnectionHandlerTestAccess::processShot(*t.link, m);
        EXPECT_EQ(t.link->corruptionCount(), i % 3);
    }
    test::drainEvents();
    EXPECT_TRUE(t.rec.shots.empty());
    EXPECT_EQ(t.rec.countPrefix(">> CRITICAL: Invalid coordinate values detected (x=NaN, y=1.5)"), 3);
    EXPECT_EQ(t.rec.countPrefix(">> ⚠️  FIRMWARE CORRUPTION DETECTED! ⚠️"), 3);
    EXPECT_EQ(t.rec.countPrefix(">> FILTERED: Invalid shot data detected with invalid coordinates"), 3);
    EXPECT_EQ(t.rec.countPrefix(">> ⚠️  MULTIPLE CORRUPTIONS DETECTED (3 times)"), 1);
}

TEST(LinkRouting, ABlankChunkInsideAMessageIsKept) {
    RecordedLink t;
    t.feed(R"({"ECHO":1,"NAME":"LANE)");
    t.feed(" ");
    t.feed(R"(7"})");
    EXPECT_EQ(t.link->targetNameValue(), "LANE 7");
    t.feed("  ");  // between messages: nothing
    EXPECT_TRUE(t.link->receiveBuffer().empty());
}

// From the wire: a coordinate too large for a double is not lost in the JSON reader but reaches
// the corruption report, whichever form the shot has and however it is split; nothing is filed.
TEST(LinkRouting, OverflowingCoordinatesFromTheWireReachTheCorruptionReport) {
    RecordedLink t;
    ConnectionHandlerTestAccess::setSession(*t.link, EventType::airRifle10m);
    t.feed(R"({"x":1e999,"y":1})");
    t.feed(R"({"x":2,"y":-1e9)");
    t.feed(R"(99}{"shot":{"x":)" + std::string(400, '9') + R"(,"y":0}})");
    test::drainEvents();
    EXPECT_TRUE(t.rec.shots.empty());
    EXPECT_TRUE(t.rec.has(">> CRITICAL: Invalid coordinate values detected (x=Infinity, y=1.0)"));
    EXPECT_TRUE(t.rec.has(">> CRITICAL: Invalid coordinate values detected (x=2.0, y=-Infinity)"));
    EXPECT_TRUE(t.rec.has(">> CRITICAL: Invalid coordinate values detected (x=Infinity, y=0.0)"));
    EXPECT_EQ(t.rec.countPrefix(">> ⚠️  FIRMWARE CORRUPTION DETECTED! ⚠️"), 3);
    EXPECT_EQ(t.rec.countPrefix(">> FILTERED: Invalid shot data detected with invalid coordinates"), 2);
    EXPECT_EQ(t.rec.countPrefix(">> FILTERED: Invalid legacy shot data detected with invalid coordinates"), 1);
    EXPECT_EQ(t.rec.countPrefix(">> ⚠️  MULTIPLE CORRUPTIONS DETECTED (3 times)"), 1);
    EXPECT_EQ(t.link->corruptionCount(), 0);
}

// The Wi-Fi passwords never show, wherever TCP splits the target's bytes and however the key is
// spelled: not in a console line, not in the kept received texts.
TEST(LinkRouting, PasswordsAreMaskedAtEverySplitPointAndInEveryKeySpelling) {
    const std::string stream =
        R"({"STA_SSID":"home","STA_PWD":"Zq7x9Kw2Vb","LED":5}{"WIFI_\u0050WD" : "Pm4Ty8Rc3",)"
        R"("\u0053TA_PWD":["Hj6Gf5"],"STA_\u0050\u0057D":"Nb3Lk7"})";
    const std::string secrets[] = {"Zq7x9Kw2Vb", "Pm4Ty8Rc3", "Hj6Gf5", "Nb3Lk7"};
    auto leaks = [&](const std::string& text) {
        for (const std::string& secret : secrets)
            for (std::size_t i = 0; i + 3 <= secret.size(); ++i)
                if (text.find(secret.substr(i, 3)) != std::string::npos) return true;
        return false;
    };
    auto check = [&](const std::vector<std::string>& chunks, const std::string& how) {
        RecordedLink t;
        for (const std::string& chunk : chunks) t.feed(chunk);
        for (const std::string& line : t.rec.lines) EXPECT_FALSE(leaks(line)) << how << ": " << line;
        for (const ReceivedText& r : t.link->receivedLines())
            EXPECT_FALSE(leaks(r.text)) << how << ": " << r.text;
        EXPECT_TRUE(t.rec.anyContains("\"********\"")) << how;
    };
    check({stream}, "one chunk");
    for (std::size_t at = 1; at < stream.size(); ++at)
        check({stream.substr(0, at), stream.substr(at)}, "split at " + std::to_string(at));
    std::vector<std::string> bytes;
    for (char c : stream) bytes.emplace_back(1, c);
    check(bytes, "byte by byte");
    // Whole, the kept text reads as the target sent it, the values masked.
    RecordedLink t;
    t.feed(R"({"STA_\u0050WD":"Zq7x9Kw2Vb","n":1})");
    EXPECT_EQ(t.link->receivedLines().back().text, R"({"STA_\u0050WD":"********","n":1})");
}

TEST(LinkRouting, NothingIsSentWhileDisconnected) {
    RecordedLink t;
    t.link->sendRawCommand(R"({"ECHO":1})");
    t.link->sendSettings(Json::parse(R"({"LED_BRIGHT":60})"));
    t.link->sendRelayCommand(Json::parse(R"({"type":"DISPLAY_PING"})"));
    EXPECT_EQ(t.rec.lines, (std::vector<std::string>{">> ERROR: Cannot send command: Not connected",
                                                     "Cannot send settings: Not connected",
                                                     ">> ERROR: Cannot send command: Not connected"}));
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// The discovery address book goes before the link (its owner shuts down first): the link's
// cleanup leaves it alone instead of calling into freed memory.
TEST(LinkLifetime, AnAddressBookDestroyedFirstIsNotCalled) {
    struct Book : DiscoveryAddressBook {
        explicit Book(std::vector<std::string>* calls) : calls(calls) {}
        void addKnownDeviceIp(const std::string& a) override { calls->push_back("known " + a); }
        void setConnectedIp(const std::optional<std::string>& a) override {
            calls->push_back("connected " + a.value_or("none"));
        }
        std::vector<std::string>* calls;
    };
    std::vector<std::string> calls;
    auto book = std::make_unique<Book>(&calls);
    DeviceDetectionService detection;
    LinkServices services;
    services.detection = &detection;
    services.discovery = book.get();
    ConnectionHandler link([] {}, [](const DeviceInfo&, EventType) {}, {}, {}, [] {}, {}, services);
    link.onConnectionError("first");  // tears the link down: clears the connected address
    EXPECT_EQ(calls, (std::vector<std::string>{"connected none"}));
    book.reset();
    link.onConnectionError("second");
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace korvex
