// A target locked by a range controller turns the scoring screen into that lane's display: the
// program as a user starts it, linked to the stand-in target, which plays the controller.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/home/home_connection.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "home/ui/timer_widgets.h"
#include "match/match_session.h"
#include "match/ui/match_dialogs.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

class CompetitionLaneTest : public ::testing::Test {
public:  // the table's checks reach the screen through the fixture
    void SetUp() override {
        // The controller locked lane 7's target.
        tour.emu.setIdentityField("NAME", Json("LANE07"));
        tour.emu.setIdentityField("CTRL_LOCKED", Json(1));
        tour.start();
        const Player p = tour.addPlayer("Asha Verma", EventType::airRifle10m);
        home = tour.openScoring(p, MatchMode::match60);
        ASSERT_TRUE(home);
        tour.link(*home);
        ASSERT_TRUE(waitUntil([&] { return lane().controllerVerified; }))
            << "the controller never answered the display";
        drainEvents();
    }

    const CompetitionState& lane() { return home->connection().competitionState(); }
    // The relay messages the station sent the controller, in order.
    std::vector<Json> relayed(const std::string& type) const {
        std::vector<Json> out;
        for (const auto& c : tour.emu.commands())
            if (c.isRelay() && c.object() && json::string(*c.object(), "type") == type)
                out.push_back(*c.object());
        return out;
    }
    std::optional<Json> ackFor(const std::string& msgId) const {
        for (const Json& ack : relayed("DISPLAY_ACK"))
            if (ack["data"]["ackedMsgId"] == msgId)
                return ack;
        return std::nullopt;
    }
    bool logged(const std::string& line) { return timesLogged(line) > 0; }
    int timesLogged(const std::string& line) {
        const auto& m = home->session().messages();
        return static_cast<int>(std::count(m.begin(), m.end(), line));
    }
    QLabel* label(const char* name) { return home->findChild<QLabel*>(QString::fromLatin1(name)); }
    bool bannerShown() {
        auto* slot = home->findChild<QWidget*>(QStringLiteral("competitionBannerSlot"));
        return slot && slot->isVisibleTo(home);
    }
    bool shown(QWidget* w) { return w && w->isVisibleTo(home); }
    QToolButton* trainingButton() { return home->toolbar()->button(QStringLiteral("Training")); }
    // How far the skip button's icon stands out from its fill, as the window shows it: the
    // lightness of its brightest pixel less that of its darkest.
    int skipInkSpread() {
        QWidget* skip = home->skipButton();
        drainEvents();
        const QImage shown = skip->window()->grab().toImage().copy(
            QRect(skip->mapTo(skip->window(), QPoint(0, 0)), skip->size()).adjusted(3, 3, -3, -3));
        int lightest = 0;
        int darkest = 255;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const int l = shown.pixelColor(x, y).lightness();
                lightest = std::max(lightest, l);
                darkest = std::min(darkest, l);
            }
        return lightest - darkest;
    }

    Tour tour;
    QPointer<HomeScreen> home;
};

TEST_F(CompetitionLaneTest, LockedTargetMakesTheScreenTheLanesDisplay) {
    // The display announced itself once, for its lane, in the relay form.
    const auto pings = relayed("DISPLAY_PING");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0]["lane"], 7);
    EXPECT_EQ(pings[0]["data"], Json::object());
    bool pingForm = false;
    for (const auto& c : tour.emu.commands())
        pingForm |= c.bytes().startsWith(R"(>{"type":"DISPLAY_PING","lane":7,"data":{},"timestamp":)");
    EXPECT_TRUE(pingForm);
    EXPECT_TRUE(logged(">> COMPETITION MODE  -  Lane 7 (Controller locked)"));
    EXPECT_TRUE(logged(">> Controller verified  -  starting state sync"));

    ASSERT_TRUE(bannerShown());
    EXPECT_EQ(label("competitionTitle")->text(), QStringLiteral("COMPETITION  -  Lane 7"));
    EXPECT_FALSE(shown(label("competitionShooter")));
    EXPECT_FALSE(shown(label("competitionPausedChip")));

    // The controller runs the match: the screen withholds what would change it.
    EXPECT_FALSE(home->appBar()->modeButton()->isEnabled());
    EXPECT_FALSE(shown(trainingButton()));
    EXPECT_TRUE(shown(home->skipButton()));
    EXPECT_FALSE(home->skipButton()->isEnabled());
    EXPECT_FALSE(shown(home->followThroughSwitch()));
    const bool paused = home->session().isPaused();
    home->matchTimer()->playPauseButton()->click();
    drainEvents();
    EXPECT_EQ(home->session().isPaused(), paused) << "play/pause acted on a controller's lane";
    if (shown(home->matchTimer()->resetButton()))
        home->matchTimer()->resetButton()->click();
    home->appBar()->modeButton()->click();
    drainEvents();
    EXPECT_EQ(tour.shown<ChangeModeDialog>(0), nullptr);
    EXPECT_EQ(tour.shown<ResetMatchDialog>(0), nullptr);
}

// The controller's lines, in the order a session sends them; each is followed, logged and (for
// the five that ask for it) acknowledged with its lane and message id.
// The relay type of a control line ("relay SESSION_START lane=7" -> "SESSION_START").
std::string typeOf(const std::string& line) {
    const auto from = line.find(' ') + 1;
    return line.substr(from, line.find(' ', from) - from);
}

struct ControllerLine {
    const char* line;
    const char* console;            // nullptr: nothing logged
    const char* ackId;              // nullptr: no acknowledgement
    int ackLane;
    std::function<void(CompetitionLaneTest&)> check;
};

TEST_F(CompetitionLaneTest, ControllerSessionIsFollowedAndAcknowledged) {
    using T = CompetitionLaneTest;
    const ControllerLine lines[] = {
        {R"(relay SESSION_CONFIG lane=7 data={"shooter":{"name":"Mira Kade","club":"Pune RC"},"event":{"type":"AR10","name":"10m Air Rifle"},"session":{"type":"QUAL","name":"Qualification"}})",
         ">> Competition Config: Mira Kade | 10m Air Rifle | Qualification", nullptr, 0,
         [](T& t) {
             EXPECT_TRUE(t.shown(t.label("competitionShooter")));
             EXPECT_EQ(t.label("competitionShooter")->text(), QStringLiteral("Mira Kade"));
             EXPECT_EQ(t.lane().eventTypeName, "AR10");
         }},
        {"relay SESSION_START lane=7 msgId=s1",
         ">> Competition Session Started  -  Phase: SIGHTING", "s1", 7,
         [](T& t) {
             EXPECT_TRUE(t.lane().isSessionActive);
             EXPECT_FALSE(t.home->session().isPaused());
         }},
        {"relay PHASE_CHANGE lane=0 msgId=p1 phase=MATCH", ">> Competition Phase Change: MATCH",
         "p1", 0, [](T& t) { EXPECT_EQ(t.lane().currentPhase, "MATCH"); }},
        {"relay TIMER_PAUSE lane=7 msgId=t1 elapsed=42", ">> Competition PAUSED at 42s", "t1", 7,
         [](T& t) {
             EXPECT_TRUE(t.shown(t.label("competitionPausedChip")));
             EXPECT_EQ(t.label("competitionPausedChip")->text(), QStringLiteral("PAUSED"));
             EXPECT_TRUE(t.home->session().isPaused());
             EXPECT_EQ(t.lane().elapsedSeconds, 42);
         }},
        {"relay TIMER_RESUME msgId=t2", ">> Competition RESUMED", "t2", 0,
         [](T& t) {
             EXPECT_FALSE(t.shown(t.label("competitionPausedChip")));
             EXPECT_FALSE(t.home->session().isPaused());
         }},
        // Another lane's pause: acknowledged by the link, ignored by this lane.
        {"relay TIMER_PAUSE lane=3 msgId=x1 elapsed=5", nullptr, "x1", 3,
         [](T& t) {
             EXPECT_FALSE(t.lane().isPaused);
             EXPECT_FALSE(t.shown(t.label("competitionPausedChip")));
             EXPECT_FALSE(t.home->session().isPaused());
         }},
        {"relay SESSION_STOP lane=7 msgId=e1 reason=ABORTED",
         ">> Competition Session Ended  -  Reason: ABORTED", "e1", 7,
         [](T& t) {
             EXPECT_FALSE(t.lane().isSessionActive);
             EXPECT_TRUE(t.home->session().isPaused());
             // The session ended, the lane stays the controller's.
             EXPECT_TRUE(t.bannerShown());
         }},
    };
    for (const ControllerLine& c : lines) {
        SCOPED_TRACE(c.line);
        tour.emulatorControl(QString::fromUtf8(c.line));
        ASSERT_TRUE(waitUntil([&] {
            return (!c.console || logged(c.console)) && (!c.ackId || ackFor(c.ackId));
        })) << "the station did not follow";
        drainEvents();
        if (c.ackId) {
            const Json ack = *ackFor(c.ackId);
            EXPECT_EQ(ack["lane"], c.ackLane);
            EXPECT_EQ(ack["data"]["ackedType"], typeOf(c.line));
        }
        c.check(*this);
    }
    // The controller holds no message the display left unacknowledged.
    EXPECT_TRUE(tour.emu.controller().awaited().empty())
        << tour.emu.controller().describe().toStdString();
}

// A controller message with a field of the wrong kind changes nothing on the lane, yet the
// controller still gets its acknowledgement (it would otherwise wait for it for ever), and the
// link and the lane go on: the next well-formed message is followed.
TEST_F(CompetitionLaneTest, MalformedControllerMessagesAreStillAcknowledged) {
    struct Malformed {
        const char* message;  // as the target sends it
        const char* msgId;
        Json ackLane;
    };
    const Malformed cases[] = {
        {R"({"type":"TIMER_PAUSE","lane":7,"msgId":"m1","data":{"elapsed":"42"}})", "m1", 7},
        {R"({"type":"TIMER_PAUSE","lane":7,"msgId":"m2","data":{"elapsed":4.5}})", "m2", 7},
        {R"({"type":"SESSION_START","lane":7,"msgId":"m3","data":{"phase":5}})", "m3", 7},
        {R"({"type":"PHASE_CHANGE","lane":7,"msgId":"m4","data":"MATCH"})", "m4", 7},
        {R"({"type":"SESSION_STOP","lane":"7","msgId":"m5","data":{}})", "m5", "7"},
        {R"({"type":"SESSION_STOP","lane":7,"msgId":"m6","data":{"reason":{"code":1}}})", "m6", 7},
        {R"({"type":"TIMER_RESUME","lane":0,"msgId":"m7","data":[1,2]})", "m7", 0},
    };
    const CompetitionState before = lane();
    const bool pausedBefore = home->session().isPaused();
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.message);
        tour.emu.send(QByteArray(c.message));
        ASSERT_TRUE(waitUntil([&] { return ackFor(c.msgId).has_value(); }))
            << "no acknowledgement";
        const Json ack = *ackFor(c.msgId);
        const Json sent = Json::parse(c.message);
        EXPECT_EQ(ack["lane"], c.ackLane);
        EXPECT_EQ(ack["data"]["ackedType"], sent["type"]);
        drainEvents();
        EXPECT_TRUE(lane() == before) << lane().toString();
        EXPECT_EQ(home->session().isPaused(), pausedBefore);
        ASSERT_TRUE(home->connection().isConnected());
    }
    tour.emulatorControl(QStringLiteral("relay TIMER_PAUSE lane=7 msgId=ok elapsed=12"));
    ASSERT_TRUE(waitUntil([&] { return lane().isPaused && ackFor("ok").has_value(); }));
    EXPECT_EQ(lane().elapsedSeconds, 12);
    EXPECT_TRUE(logged(">> Competition PAUSED at 12s"));
    EXPECT_TRUE(tour.emu.controller().awaited().empty())
        << tour.emu.controller().describe().toStdString();
}

TEST_F(CompetitionLaneTest, StateRequestEveryThirtySecondsCatchesUpWithTheController) {
    EXPECT_EQ(CompetitionRelay::kStateRequestIntervalMs, 30'000);
    EXPECT_TRUE(home->connection().competition().isStateRequestTimerActive());
    EXPECT_TRUE(relayed("STATE_REQUEST").empty()) << "the first request waits its 30 s";

    // The controller paused its session in a message this display missed.
    tour.emu.controller().noteSent(Json::parse(
        R"({"type":"SESSION_START","lane":7,"data":{"phase":"MATCH"}})"));
    tour.emu.controller().noteSent(
        Json::parse(R"({"type":"TIMER_PAUSE","lane":7,"data":{"elapsed":311}})"));
    home->connection().competition().onStateRequestTick();
    ASSERT_TRUE(waitUntil([&] { return lane().elapsedSeconds == 311; }));
    drainEvents();
    const auto requests = relayed("STATE_REQUEST");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["lane"], 7);
    EXPECT_TRUE(lane().isSessionActive);
    EXPECT_EQ(lane().currentPhase, "MATCH");
    EXPECT_TRUE(home->session().isPaused());
    EXPECT_TRUE(shown(label("competitionPausedChip")));
}

// How a lane ends: the controller lets go of the target, or the link drops. Either way the lane
// display goes and the screen's own controls come back.
struct LaneEnd {
    const char* name;
    std::vector<const char*> controlLines;
    const char* console;
    bool linkUp;  // the link stays up
};

void PrintTo(const LaneEnd& c, std::ostream* os) {
    *os << c.name;
}

class LaneEnds : public CompetitionLaneTest, public ::testing::WithParamInterface<LaneEnd> {};

TEST_P(LaneEnds, EverythingIsReset) {
    const LaneEnd& c = GetParam();
    tour.emulatorControl(QStringLiteral("relay TIMER_PAUSE lane=7 msgId=t1 elapsed=9"));
    ASSERT_TRUE(waitUntil([&] { return lane().isPaused; }));
    // The skip button the controller withholds is drawn faded, not as the working one.
    const int held = skipInkSpread();
    const int before = timesLogged(c.console);
    for (const char* line : c.controlLines)
        tour.emulatorControl(QString::fromUtf8(line));
    ASSERT_TRUE(waitUntil([&] { return timesLogged(c.console) > before; })) << c.console;
    drainEvents();

    EXPECT_TRUE(lane() == CompetitionState::inactive()) << lane().toString();
    EXPECT_FALSE(home->connection().competition().isStateRequestTimerActive());
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(home->appBar()->modeButton()->isEnabled());
    EXPECT_TRUE(shown(trainingButton()));
    EXPECT_TRUE(home->skipButton()->isEnabled());
    const int working = skipInkSpread();
    EXPECT_GT(working, 150) << "the working button's icon stands out from its fill";
    EXPECT_LT(held, working - 60) << "the withheld button draws as the working one";
    EXPECT_EQ(shown(home->followThroughSwitch()), c.linkUp);
    EXPECT_EQ(home->connection().isConnected(), c.linkUp);
    // The screen's own pause works again.
    const bool paused = home->session().isPaused();
    home->matchTimer()->playPauseButton()->click();
    drainEvents();
    EXPECT_NE(home->session().isPaused(), paused);
}

INSTANTIATE_TEST_SUITE_P(
    Lane, LaneEnds,
    ::testing::Values(
        LaneEnd{"controllerUnlocks", {"identity lock=0", "echo"},
                ">> Competition Mode ended  -  Controller unlocked", true},
        // The target goes away (it would come back still locked, and the lane with it).
        LaneEnd{"linkDrops", {"accept off", "close"}, "Disconnected from target system", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
