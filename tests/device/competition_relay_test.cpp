/*
 * Feeds the competition relay with controller messages and checks its state, the messages it sends
 * and the lines it logs. The first two tests cover the message builders and the copying of the
 * state. The others use a fixture whose callbacks record into sent, lines and paused and answer
 * from connected. There enter() switches competition mode on, without which a SESSION_START is
 * ignored.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "device/competition_relay.h"

namespace korvex {
namespace {

TEST(RelayMessages, AcknowledgementEchoesLaneAndMessageId) {
    EXPECT_EQ(json::dump(relayAck(Json::parse(R"({"type":"SESSION_START","lane":3,"msgId":"a1"})"), 1500)),
              R"({"type":"DISPLAY_ACK","lane":3,"data":{"ackedMsgId":"a1","ackedType":"SESSION_START"},"timestamp":1500})");
    // A null lane becomes 0 and a missing msgId an empty text, so the reply keeps all its keys.
    // The comparison is on the dumped text, which makes key order part of the check.
    EXPECT_EQ(json::dump(relayAck(Json::parse(R"({"type":"TIMER_PAUSE","lane":null})"), 7)),
              R"({"type":"DISPLAY_ACK","lane":0,"data":{"ackedMsgId":"","ackedType":"TIMER_PAUSE"},"timestamp":7})");
    EXPECT_EQ(json::dump(relayMessage("DISPLAY_PING", 5, Json::object(), 9)),
              R"({"type":"DISPLAY_PING","lane":5,"data":{},"timestamp":9})");
}

TEST(CompetitionState, CopyKeepsTextsAndPrints) {
    auto s = CompetitionState::active(7);
    EXPECT_EQ(s.toString(),
              "CompetitionState(lane: 7, verified: false, session: false, phase: null, paused: false)");
    CompetitionState::Changes c;
    c.shooterName = "Ana";
    s = s.copyWith(c);
    s = s.copyWith({});  // nothing given: nothing cleared
    EXPECT_EQ(s.shooterName, "Ana");
    EXPECT_EQ(CompetitionState::inactive().toString(), "CompetitionState(inactive)");
}

class CompetitionRelayTest : public ::testing::Test {
protected:
    CompetitionRelayTest()
        : relay({[this](const Json& m) { sent.push_back(json::dump(m)); },
                 [this](const std::string& l) { lines.push_back(l); },
                 [this] { return connected; }, [this](bool p) { paused = p; }}) {}

    void enter(const std::string& name = "LANE07") {
        DeviceInfo info;
        info.name = name;
        // The lock is what starts competition mode; the name only supplies the lane.
        info.ctrlLocked = true;
        relay.checkCompetitionMode(info);
    }
    void receive(const char* json) { relay.handleRelayMessage(Json::parse(json)); }

    // Held at 1000 ms, the timestamp expected in every message the fixture's relay sends.
    FakeClock clock{DateTime::fromMillisecondsSinceEpoch(1000)};
    ScopedClock scoped{clock};
    std::vector<std::string> sent, lines;
    bool connected = true;
    // Empty until the relay first calls the pause callback, so "not called yet" differs from
    // "called with false".
    std::optional<bool> paused;
    // Declared last so that it is built after, and destroyed before, the members its callbacks
    // use.
    CompetitionRelay relay;
};

TEST_F(CompetitionRelayTest, LaneNumberFromTheName) {
    // The digits must follow "lane" directly, though the word may end a longer one: PLANE12 gives
    // 12, while the hyphen in Lane-3 gives 0. A missing name and a number too large for an int
    // also give 0.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {"LANE07", 7}, {"Lane-3", 0}, {"PLANE12", 12}, {std::nullopt, 0}, {"lane99999999999", 0}};
    for (const auto& [name, lane] : cases)
        EXPECT_EQ(CompetitionRelay::extractLaneNumber(name), lane) << name.value_or("none");
}

TEST_F(CompetitionRelayTest, LockedTargetStartsCompetitionModeOnce) {
    enter();
    EXPECT_TRUE(relay.state().isActive);
    EXPECT_EQ(relay.state().lane, 7);
    EXPECT_EQ(lines.back(), ">> COMPETITION MODE  -  Lane 7 (Controller locked)");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], R"({"type":"DISPLAY_PING","lane":7,"data":{},"timestamp":1000})");
    enter("LANE09");  // already on: no second ping, the lane stays
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(relay.state().lane, 7);

    // A default DeviceInfo is not locked, and that alone ends the mode.
    DeviceInfo unlocked;
    relay.checkCompetitionMode(unlocked);
    EXPECT_FALSE(relay.state().isActive);
    EXPECT_EQ(lines.back(), ">> Competition Mode ended  -  Controller unlocked");
}

TEST_F(CompetitionRelayTest, ControllerMessagesMoveTheState) {
    receive(R"({"type":"SESSION_START"})");  // not in competition mode: ignored
    EXPECT_TRUE(lines.empty());
    enter();
    receive(R"({"type":"SESSION_START","lane":3})");  // another lane
    EXPECT_FALSE(relay.state().isSessionActive);

    // A message without a lane is taken as meant for this target, and so is lane 0 in the
    // PHASE_CHANGE below.
    receive(R"({"type":"SESSION_START"})");
    EXPECT_TRUE(relay.state().isSessionActive);
    EXPECT_EQ(relay.state().currentPhase, "SIGHTING");
    EXPECT_EQ(paused, false);
    // With no phase in the data the state goes to MATCH, just as a bare SESSION_START went to
    // SIGHTING.
    receive(R"({"type":"PHASE_CHANGE","lane":0,"data":{}})");
    EXPECT_EQ(relay.state().currentPhase, "MATCH");
    receive(R"({"type":"TIMER_PAUSE","lane":7,"data":{"elapsed":42}})");
    EXPECT_TRUE(relay.state().isPaused);
    EXPECT_EQ(relay.state().elapsedSeconds, 42);
    EXPECT_EQ(paused, true);
    EXPECT_EQ(lines.back(), ">> Competition PAUSED at 42s");
    receive(R"({"type":"TIMER_RESUME"})");
    EXPECT_EQ(paused, false);
    receive(R"({"type":"SESSION_CONFIG","data":{"shooter":{"name":"Ana","club":"KC"},"event":{"type":"AR","name":"Air Rifle"},"session":{"type":"Q","name":"Qualification"}}})");
    EXPECT_EQ(lines.back(), ">> Competition Config: Ana | Air Rifle | Qualification");
    // The log line prints what this message holds, hence the nulls, while the state keeps the name
    // from the earlier one.
    receive(R"({"type":"SESSION_CONFIG","data":{}})");
    EXPECT_EQ(lines.back(), ">> Competition Config: null | null | null");
    EXPECT_EQ(relay.state().shooterName, "Ana");
    receive(R"({"type":"STATE_RESPONSE","data":{"isSessionActive":true,"isPaused":true,"elapsed":5}})");
    EXPECT_EQ(relay.state().currentPhase, "MATCH");  // no phase: kept
    EXPECT_EQ(paused, true);
    // With no reason given the line says COMPLETED. The pause callback last received true from the
    // STATE_RESPONSE, and stopping must not release it.
    receive(R"({"type":"SESSION_STOP"})");
    EXPECT_EQ(lines.back(), ">> Competition Session Ended  -  Reason: COMPLETED");
    EXPECT_FALSE(relay.state().isSessionActive);
    EXPECT_EQ(paused, true);
}

TEST_F(CompetitionRelayTest, WronglyTypedMessageChangesNothing) {
    enter();
    const CompetitionState before = relay.state();
    // Each message has a known type but one value of the wrong kind: a text lane, an array as
    // data, a fractional elapsed time, a number as name. The whole state is compared afterwards,
    // so a message must be checked before any part of it is applied.
    for (const char* bad : {R"({"type":"SESSION_START","lane":"7"})",
                            R"({"type":"SESSION_START","data":[]})",
                            R"({"type":"TIMER_PAUSE","data":{"elapsed":1.5}})",
                            R"({"type":"SESSION_CONFIG","data":{"shooter":{"name":5}}})"}) {
        EXPECT_THROW(receive(bad), std::invalid_argument) << bad;
        EXPECT_EQ(relay.state(), before) << bad;
    }
}

TEST_F(CompetitionRelayTest, StateRequestsFollowTheControllerAnswer) {
    enter();
    EXPECT_FALSE(relay.isStateRequestTimerActive());
    // The controller's answer, not entering the mode, marks it as verified and starts the timer.
    receive(R"({"type":"DISPLAY_PONG"})");
    EXPECT_TRUE(relay.state().controllerVerified);
    EXPECT_TRUE(relay.isStateRequestTimerActive());
    EXPECT_EQ(sent.size(), 1u);  // the first request waits for the timer
    // The tick is called by hand, so the test needn't wait for the timer.
    relay.onStateRequestTick();
    EXPECT_EQ(sent.back(), R"({"type":"STATE_REQUEST","lane":7,"data":{},"timestamp":1000})");
    connected = false;
    // Without a connection a tick sends nothing, so the count stays at the ping and one request.
    relay.onStateRequestTick();
    EXPECT_EQ(sent.size(), 2u);
    relay.handleDisconnect();
    EXPECT_FALSE(relay.state().isActive);
    EXPECT_FALSE(relay.isStateRequestTimerActive());
}

}  // namespace
}  // namespace korvex
