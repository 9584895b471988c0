/*
 * Runs the 25 m range mode through its red and green periods and checks the messages the station
 * reads. Commands arrive over the station socket, so a test first waits for the phase to change;
 * after that it calls tick and fireShot directly, and these change the phase before they return.
 * The messages still travel back over the socket and are gathered by takeThrough, which empties
 * the buffer so that the next comparison starts fresh. One test uses the real timer instead, with
 * very short seconds.
 */
#include <gtest/gtest.h>

#include "emulator_test_support.h"
#include "target_emulator/control_parser.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/range_mode_25m.h"

namespace korvex::emulator {
namespace {

using korvex::test::waitUntil;

// The range's seconds are ticked by hand: a scale of 100 keeps its own timer out of the way.
class RangeMode25mTest : public test::EmulatorFixture {
protected:
    // The base class must connect the station first; the mode is then switched on, since a range
    // that is off does not react to the start commands.
    void SetUp() override {
        EmulatorFixture::SetUp();
        range().setEnabled(true);
        ASSERT_TRUE(range().setTimeScale(100));
    }
    RangeMode25m& range() { return emulator.range25(); }
    // What the station has read up to and with the message that holds `last`; forgotten after.
    QByteArray takeThrough(const QByteArray& last) {
        // The result of the wait is not looked at: after a timeout the bytes that did arrive are
        // returned, and the caller's comparison shows them.
        waitUntil([&] { return station.received.contains(last); });
        QByteArray out = station.received;
        station.received.clear();
        return out;
    }
};

// The start itself reports red with 7 left. Six ticks count down to 1 and the seventh turns the
// light green with C at 2, which makes eight messages.
TEST_F(RangeMode25mTest, SeriesRunsRedGreenAndCompletesEarlyAfterFiveShots) {
    station.write(
        R"({"START_SERIES":true,"SERIES_NUM":3,"RED_TIME":7,"GREEN_TIME":2,"MODE":"SERIES"})");
    ASSERT_TRUE(waitUntil([&] { return range().phase() == RangeMode25m::Phase::red; }));
    for (int i = 0; i < 7; ++i)
        range().tick();
    EXPECT_EQ(range().phase(), RangeMode25m::Phase::green);
    EXPECT_EQ(takeThrough(R"("STATE":"GREEN")"),
              QByteArray(R"({"STATE":"RED","C":7,"SERIES":3,"SHOTS":0,"SIGHTING":false})"
                         R"({"STATE":"RED","C":6,"SERIES":3,"SHOTS":0,"SIGHTING":false})"
                         R"({"STATE":"RED","C":5,"SERIES":3,"SHOTS":0,"SIGHTING":false})"
                         R"({"STATE":"RED","C":4,"SERIES":3,"SHOTS":0,"SIGHTING":false})"
                         R"({"STATE":"RED","C":3,"SERIES":3,"SHOTS":0,"SIGHTING":false})"
                         R"({"STATE":"RED","C":2,"SERIES":3,"SHOTS":0,"SIGHTING":false})"
                         R"({"STATE":"RED","C":1,"SERIES":3,"SHOTS":0,"SIGHTING":false})"
                         R"({"STATE":"GREEN","C":2,"SERIES":3,"SHOTS":0,"SIGHTING":false})"));
    // No tick happens in this loop, so it is the fifth shot and not the end of the 2 green seconds
    // that completes the series.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(range().fireShot(1.5, -2), std::nullopt);
    EXPECT_EQ(range().phase(), RangeMode25m::Phase::idle);
    const QByteArray after = takeThrough(R"("STATE":"COMPLETE")");
    // The check stops before the value of T, which is left open. The whole number -2 goes out as
    // -2.0.
    EXPECT_TRUE(after.startsWith(R"({"S":1,"X":1.5,"Y":-2.0,"T":)")) << after.toStdString();
    EXPECT_TRUE(
        after.endsWith(R"({"STATE":"COMPLETE","C":0,"SERIES":3,"SHOTS":5,"SIGHTING":false})"))
        << after.toStdString();
    // No green period: no shot.
    EXPECT_EQ(range().fireShot(0, 0), QStringLiteral("no green period"));
}

// Covers both ends of a sighting period: its time running out, and a STOP during red. Sighting
// messages carry no SERIES member.
TEST_F(RangeMode25mTest, SightingRunsItsTimeAndStopEndsIt) {
    station.write(R"({"EVENT":"RAPIDFIRE_25M","MODE":"PRACTICE"})");
    station.write(R"({"START_SIGHTING":true,"TIME":1,"RED_TIME":7})");
    ASSERT_TRUE(waitUntil([&] { return range().phase() == RangeMode25m::Phase::red; }));
    EXPECT_EQ(range().eventCode(), QStringLiteral("RAPIDFIRE_25M"));
    for (int i = 0; i < 7; ++i)
        range().tick();
    // Called just to empty the buffer, so the shots can be looked at alone.
    takeThrough(R"("STATE":"GREEN")");
    // Rapid-fire shots carry their target number and time.
    ASSERT_EQ(range().fireShot(3, 4), std::nullopt);
    ASSERT_EQ(range().fireShot(3, 4), std::nullopt);
    const QByteArray shots = takeThrough(R"({"S":2,)");
    // For the second shot S and T are both 2 while shot stays 1. The value of time is left open.
    EXPECT_TRUE(shots.contains(R"({"S":2,"X":3.0,"Y":4.0,"T":2,"shot":1,"time":)"))
        << shots.toStdString();
    // TIME was 1, so a single green tick ends the period.
    range().tick();
    EXPECT_EQ(takeThrough("COMPLETE"),
              QByteArray(R"({"STATE":"COMPLETE","C":0,"SHOTS":2,"SIGHTING":true})"));

    station.write(R"({"START_SIGHTING":true,"TIME":100,"RED_TIME":7})");
    ASSERT_TRUE(waitUntil([&] { return range().phase() == RangeMode25m::Phase::red; }));
    station.write(R"({"STOP":true})");
    ASSERT_TRUE(waitUntil([&] { return range().phase() == RangeMode25m::Phase::idle; }));
    // The red message comes before STOPPED in the buffer, so just the end is compared. SHOTS is 0
    // again: the two shots of the first period are not carried over.
    EXPECT_TRUE(
        takeThrough("STOPPED").endsWith(R"({"STATE":"STOPPED","C":0,"SHOTS":0,"SIGHTING":true})"));
}

TEST_F(RangeMode25mTest, RunsOnItsOwnTimerWithATimeScale) {
    // At 0.002 a range second lasts about 2 ms, so the 7 red and 3 green seconds pass in roughly
    // 20 ms.
    ASSERT_TRUE(range().setTimeScale(0.002));
    station.write(
        R"({"START_SERIES":true,"SERIES_NUM":1,"RED_TIME":7,"GREEN_TIME":3,"MODE":"SERIES"})");
    ASSERT_TRUE(waitUntil([&] { return station.received.contains(R"("STATE":"COMPLETE")"); }));
    // Without shots the green period runs its full length and reports 3, 2 and 1.
    EXPECT_EQ(station.received.count(R"("STATE":"GREEN")"), 3);
}

TEST_F(RangeMode25mTest, OffItOnlyRecords) {
    range().setEnabled(false);
    station.write(
        R"({"START_SERIES":true,"SERIES_NUM":1,"RED_TIME":7,"GREEN_TIME":3,"MODE":"SERIES"})");
    // The phase is idle from the beginning, so checking it proves something only once the command
    // has been handled.
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(range().phase(), RangeMode25m::Phase::idle);
    EXPECT_EQ(range().fireShot(0, 0), QStringLiteral("the 25 m range mode is off"));
}

TEST_F(RangeMode25mTest, ControlLines) {
    ControlRunner runner(emulator);
    EXPECT_TRUE(runner.execute("range25 off").ok);
    EXPECT_FALSE(range().isEnabled());
    EXPECT_TRUE(runner.execute("range25 on").ok);
    EXPECT_TRUE(runner.execute("range25 scale 0.5").ok);
    EXPECT_DOUBLE_EQ(range().timeScale(), 0.5);
    // A scale of 0 would leave the seconds without length and is refused.
    EXPECT_FALSE(runner.execute("range25 scale 0").ok);
    const ControlReply shot = runner.execute("range25 shot 1 2");
    EXPECT_FALSE(shot.ok);
    // The runner puts the command in front of the reason that fireShot gives.
    EXPECT_EQ(shot.error, QStringLiteral("range25 shot: no green period"));
    EXPECT_FALSE(parseControlLine("range25 shot 1").ok());
    EXPECT_FALSE(parseControlLine("range25 scale x").ok());
    EXPECT_FALSE(parseControlLine("range25 maybe").ok());
    const ControlReply status = runner.execute("range25");
    ASSERT_TRUE(status.ok);
    // value(0) gives an empty string for an empty list, so a missing line fails the check instead
    // of stopping the program.
    EXPECT_TRUE(status.lines.value(0).startsWith("range25 on phase=idle"))
        << status.lines.value(0).toStdString();
}

}  // namespace
}  // namespace korvex::emulator
