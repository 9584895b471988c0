/*
 * Checks the 25m protocol helper on three sides: scores from hit positions, recognition of
 * incoming messages and the text of outgoing commands. The functions are called on the class
 * itself and the cases don't build on each other. Commands are compared as text, so the order of
 * their keys counts too.
 */
#include <gtest/gtest.h>

#include "device/firmware_protocol_25m.h"

namespace korvex {
namespace {

using P = FirmwareProtocol25m;

TEST(FirmwareProtocol25m, RingScoresOnBothFaces) {
    struct Case {
        double x, y, precision, rapid;
    };
    // Both faces end at 250, and a hit exactly on that line still scores: 1.0 on the precision
    // face, 5.0 on the rapid one. On the precision face 100 gives 7.0 and 250 gives 1.0, so rings
    // are 25 apart; 237.5 lies halfway through the last ring and gives 1.4. A coordinate that is
    // not a number scores 0.0 on both.
    const Case cases[] = {
        {0, 0, 10.9, 10.9},
        {250, 0, 1.0, 5.0},        // on the outer line
        {250.001, 0, 0.0, 0.0},    // just outside
        {100, 0, 7.0, 8.6},        // the precision face's 7 line
        {237.5, 0, 1.4, 5.2},
        {20, 0, 10.3, 10.9},
        {12.5, 0, 10.9, 10.9},
        {0, -150, 5.0, 7.4},       // y counts like x
        {std::nan(""), 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(P::calculateScore(c.x, c.y), c.precision) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(P::calculateRapidFireScore(c.x, c.y), c.rapid) << c.x << "," << c.y;
    }
}

TEST(FirmwareProtocol25m, RecognisesItsMessages) {
    struct Case {
        const char* json;
        bool protocol, state, shot;
    };
    // The kinds overlap: S with T makes a protocol message and S with X and Y a shot, so a message
    // with all four is both. A name of 3 is accepted as text or as an integer, but not as 3.0, and
    // the names 6, 12 and empty are refused.
    const Case cases[] = {
        {R"({"STATE":"RED"})", true, true, false},
        {R"({"S":1,"T":2})", true, false, false},
        {R"({"S":1,"X":0,"Y":0})", false, false, true},
        {R"({"S":1,"T":2,"X":0,"Y":0})", true, false, true},
        {R"({"STAGE":"150SEC"})", true, false, false},
        {R"({"COURSE":"RAPID"})", true, false, false},
        {R"({"name":"3","time":1.2})", true, false, false},
        {R"({"name":3,"time":1.2})", true, false, false},
        {R"({"name":"6","time":1.2})", false, false, false},
        {R"({"name":"12","time":1.2})", false, false, false},
        {R"({"name":"","time":1.2})", false, false, false},
        {R"({"name":3.0,"time":1.2})", false, false, false},
        {R"({"x":1,"y":2})", false, false, false},
    };
    for (const auto& c : cases) {
        const Json m = Json::parse(c.json);
        EXPECT_EQ(P::is25mProtocol(m), c.protocol) << c.json;
        EXPECT_EQ(P::isStateMessage(m), c.state) << c.json;
        EXPECT_EQ(P::isShotMessage(m), c.shot) << c.json;
    }
}

TEST(FirmwareProtocol25m, CommandTexts) {
    // The caller passes the green time only; the red time of 7 is added by the command, for
    // sighting as well.
    EXPECT_EQ(P::generateStartSeriesCommand(150, "SERIES", 2),
              R"({"START_SERIES":true,"SERIES_NUM":2,"RED_TIME":7,"GREEN_TIME":150,"MODE":"SERIES"})");
    EXPECT_EQ(P::generateStartSightingCommand(300), R"({"START_SIGHTING":true,"TIME":300,"RED_TIME":7})");
    EXPECT_EQ(P::generateLoadCommand(), R"({"LOAD":60})");
    EXPECT_EQ(P::generateCourseChangeCommand("RAPID"), R"({"COURSE_CHANGE":"RAPID"})");
    EXPECT_EQ(P::generateStageChangeCommand(StageType25m::precision240s), R"({"STAGE_CHANGE":"300SEC"})");
    EXPECT_EQ(P::generateStopCommand(), R"({"STOP":true})");

    using E = EventType;
    using M = MatchMode25mStandard;
    EXPECT_EQ(P::generateEventCommand(M::practice, E::standardPistol25m),
              R"({"EVENT":"STANDARD_25M","MODE":"PRACTICE"})");
    EXPECT_EQ(P::generateEventCommand(M::match60, E::rapidFire25m),
              R"({"EVENT":"RAPIDFIRE_25M","MODE":"MATCH60"})");
    EXPECT_EQ(P::generateEventCommand(M::match30, E::sportsPistol25m),
              R"({"EVENT":"SPORTS_25M","MODE":"MATCH30"})");
    EXPECT_EQ(P::generateEventCommand(M::match30, E::centreFire25m),
              R"({"EVENT":"CENTREFIRE_25M","MODE":"MATCH30"})");
    // An air pistol event, which is not a 25m one, and a missing event both fall back to the
    // standard pistol text.
    EXPECT_EQ(P::generateEventCommand(M::practice, E::airPistol10m),
              R"({"EVENT":"STANDARD_25M","MODE":"PRACTICE"})");
    EXPECT_EQ(P::generateEventCommand(M::practice, std::nullopt),
              R"({"EVENT":"STANDARD_25M","MODE":"PRACTICE"})");
}

}  // namespace
}  // namespace korvex
