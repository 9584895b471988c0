#include <gtest/gtest.h>

#include "match/range25_test_support.h"
#include "target_emulator/range_mode_25m.h"

using namespace korvex;
using namespace korvex::test;

namespace {

const std::set<std::string> k25mCommandKeys = {
    "EVENT", "LOAD", "START_SIGHTING", "START_SERIES", "STAGE_CHANGE", "COURSE_CHANGE", "STOP"};

// A 25 m match against the stand-in target running its range mode on a loopback port.
class Range25Link : public SessionFixture {
protected:
    Range25Flow& startAndConnect(EventType event, MatchMode mode) {
        // A target model that shoots the 25 m events; its range times the series.
        emu.setIdentityField("MODEL", Json(2));
        emu.range25().setEnabled(true);
        EXPECT_TRUE(emu.range25().setTimeScale(0.01));
        Player p = storedPlayer(event);
        makeSession(configFor(mode, p)).start();
        flow = dynamic_cast<Range25Flow*>(&session->flow());
        EXPECT_NE(flow, nullptr);
        connectLink();
        return *flow;
    }
    std::vector<std::string> rangeCommands() const {
        std::vector<std::string> out;
        for (const auto& c : emu.commands())
            if (c.object() && c.object()->is_object() && !c.object()->empty() &&
                k25mCommandKeys.count(c.object()->begin().key()))
                out.push_back(c.bytes().toStdString());
        return out;
    }
    bool waitGreen() {
        return waitUntil([&] {
            return emu.range25().phase() == emulator::RangeMode25m::Phase::green &&
                   flow->phase25m() == CompetitionPhase25m::green;
        });
    }
    // One shot from the range during green, filed by the session.
    void rangeShot(double x) {
        const int before = filed;
        ASSERT_EQ(emu.range25().fireShot(x, 0), std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return filed > before; }));
    }

    Range25Flow* flow = nullptr;
};

TEST_F(Range25Link, SightingSeriesAndStageChangeSendTheExactCommands) {
    Range25Flow& f = startAndConnect(EventType::standardPistol25m, MatchMode::match40);
    // The EVENT command waits two seconds after the handshake.
    ASSERT_TRUE(f.isEventCommandPending());
    EXPECT_TRUE(rangeCommands().empty());
    f.onEventCommandTimer();
    ASSERT_TRUE(waitUntil([&] { return rangeCommands().size() == 1; }));

    // Sighting: shots are sighting shots; its end moves nothing on.
    f.doStart25mSighting();
    ASSERT_TRUE(waitGreen());
    rangeShot(0);
    ASSERT_TRUE(waitUntil([&] { return f.phase25m() == CompetitionPhase25m::seriesComplete; }));
    EXPECT_EQ(session->series()[0].sightingShots.size(), 1u);
    EXPECT_EQ(f.series25m(), 1);

    // Series 1: five shots end it early.
    f.doStart25mSeries();
    ASSERT_TRUE(waitGreen());
    for (int i = 0; i < 5; ++i)
        rangeShot(0);
    ASSERT_TRUE(waitUntil([&] { return f.series25m() == 2; }));
    EXPECT_EQ(session->series()[0].shots.size(), 5u);

    // Series 2, the last of the precision stage, ends by time with three shots.
    std::optional<double> stageScore;
    QObject::connect(&f, &Range25Flow::stageTransitionRequested,
                     [&](StageType25m, StageType25m, double s) { stageScore = s; });
    f.doStart25mSeries();
    ASSERT_TRUE(waitGreen());
    for (int i = 0; i < 3; ++i)
        rangeShot(0);
    ASSERT_TRUE(waitUntil([&] { return f.series25m() == 3; }, 10000));
    EXPECT_EQ(f.stage25m(), StageType25m::timed20s);
    EXPECT_EQ(session->series()[1].shots.size(), 3u);
    ASSERT_TRUE(stageScore);
    EXPECT_NEAR(*stageScore, 8 * 10.9, 1e-9);

    // Series 3 is stopped during its red period.
    f.doStart25mSeries();
    ASSERT_TRUE(waitUntil([&] { return f.phase25m() == CompetitionPhase25m::red; }));
    f.stop25m();
    ASSERT_TRUE(waitUntil([&] {
        return emu.range25().phase() == emulator::RangeMode25m::Phase::idle &&
               f.phase25m() == CompetitionPhase25m::stopped;
    }));

    EXPECT_EQ(
        rangeCommands(),
        (std::vector<std::string>{
            R"({"EVENT":"STANDARD_25M","MODE":"MATCH30"})", R"({"LOAD":60})",
            R"({"START_SIGHTING":true,"TIME":150,"RED_TIME":7})",
            R"({"START_SERIES":true,"SERIES_NUM":1,"RED_TIME":7,"GREEN_TIME":150,"MODE":"SERIES"})",
            R"({"START_SERIES":true,"SERIES_NUM":2,"RED_TIME":7,"GREEN_TIME":150,"MODE":"SERIES"})",
            R"({"STAGE_CHANGE":"20SEC"})",
            R"({"START_SERIES":true,"SERIES_NUM":3,"RED_TIME":7,"GREEN_TIME":20,"MODE":"SERIES"})",
            R"({"STOP":true})"}));
}

TEST_F(Range25Link, NoEventCommandForOtherEvents) {
    Player p = storedPlayer(EventType::airPistol10m);
    makeSession(configFor(MatchMode::match60, p)).start();
    connectLink();
    session->flow().sendEventCommandIfNeeded();
    EXPECT_TRUE(rangeCommands().empty());
    // 25 m texts are not handed to a flow that is off.
    EXPECT_EQ(dynamic_cast<Range25Flow*>(&session->flow()), nullptr);
}

}  // namespace
