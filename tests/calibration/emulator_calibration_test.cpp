// The stand-in target's calibration memory: what {"INIT":1}, the offsets, ANGLE, DOPPLER and the
// console's maintenance commands do to it, and the control line that shows it.
#include <gtest/gtest.h>

#include "emulator_fixture.h"
#include "target_emulator/control_parser.h"

namespace korvex {
namespace {

using test::waitUntil;

// The emulator, runner and link come from the base fixture. Both helpers use ASSERT or EXPECT
// inside a function, so a failed ASSERT in send() leaves only send(), and the test that called it
// goes on.
class EmulatorCalibrationTest : public test::EmulatorLinkTest {
protected:
    // Counts the recorded commands first and then waits for one more, so the setting has reached
    // the emulator before the caller checks its effect. Without the wait the check would race the
    // loopback connection.
    void send(const char* text) {
        const std::size_t before = commands().size();
        ASSERT_TRUE(t->link->sendSettings(json::parse(text))) << text;
        ASSERT_TRUE(waitForCommands(before + 1)) << text;
    }
    // Runs the bare "calibration" control line, which takes no argument and shows the state, and
    // joins the reply so that one find() can search all its lines.
    std::string shown() {
        const auto reply = runner.execute(QStringLiteral("calibration"));
        EXPECT_TRUE(reply.ok);
        return reply.lines.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(EmulatorCalibrationTest, InitResetsOffsetsAndDopplerToTheModelsDefault) {
    struct Case {
        const char* model;
        const char* option;
        double doppler;
    };
    // A null option leaves the default to the model: 55 for "1" and "none", 70 for "2" and "3".
    // The last row gives model 2 a default of its own, and 61.5 must win over 70.
    const Case cases[] = {{"1", nullptr, 55.0},
                          {"none", nullptr, 55.0},
                          {"2", nullptr, 70.0},
                          {"3", nullptr, 70.0},
                          {"2", "default 61.5", 61.5}};
    connectLink();
    for (const auto& c : cases) {
        control(std::string("identity model=") + c.model);
        // One emulator serves all the rows, so each row sets its default outright and does not
        // lean on what the row before left behind.
        control(c.option ? std::string("calibration ") + c.option : "calibration default model");
        send(R"({"NORTH_X":3})");
        send(R"({"DOPPLER":80.5})");
        // Shows that 80.5 took hold. Without this, the check after INIT could pass although INIT
        // had reset nothing.
        EXPECT_EQ(emu.identity()["DOPPLER"], 80.5);
        send(R"({"INIT":1})");
        EXPECT_EQ(emu.calibration().offsets()["NORTH_X"], 0) << c.model;
        EXPECT_EQ(emu.identity()["DOPPLER"], c.doppler) << c.model;
    }
}

TEST_F(EmulatorCalibrationTest, KeepsOffsetsAngleAndRecordsMaintenanceCommands) {
    connectLink();
    for (const char* c : {R"({"WEST_Y":-2})", R"({"ANGLE":1.5})", R"({"TEST":14})",
                          R"({"RESET":1})", R"({"NONVOL_BACKUP":0})", R"({"NONVOL_RESTORE":0})"})
        send(c);
    // Lets pending socket events run, so that a disconnect caused by RESET 1 would be seen by the
    // next check.
    test::drainEvents();
    EXPECT_TRUE(t->link->isConnected()) << "a settings reset keeps the target running";
    const std::string text = shown();
    EXPECT_NE(text.find("WEST_Y=-2"), std::string::npos) << text;
    EXPECT_NE(text.find("angle 1.5"), std::string::npos) << text;
    // The record keeps the order of sending and starts at TEST: the offset and the angle sent
    // before it are not in the list.
    EXPECT_NE(text.find("recorded TEST 14, RESET 1, NONVOL_BACKUP 0, NONVOL_RESTORE 0"),
              std::string::npos)
        << text;

    // The console's factory reset acts as the guarded INIT.
    send(R"({"NAME_ID":7})");
    // The name must differ from KORVEX before the reset, or the check after it would prove
    // nothing.
    ASSERT_EQ(emu.targetName().toStdString(), "LANE07");
    send(R"({"FACTORY_RESET":1})");
    EXPECT_EQ(emu.targetName().toStdString(), "KORVEX");
    EXPECT_EQ(emu.calibration().offsets()["WEST_Y"], 0);
    EXPECT_FALSE(emu.calibration().angle());
    EXPECT_TRUE(emu.settings().empty());

    // A restart is still a restart.
    t->link->sendSettings(json::parse(R"({"RESET":0})"));
    // This RESET goes out without send(), because the awaited result is the dropped connection and
    // not one more recorded command.
    EXPECT_TRUE(waitUntil([&] { return !t->link->isConnected(); }));
}

TEST(EmulatorCalibrationLine, ParsesItsArguments) {
    using emulator::parseControlLine;
    for (const char* ok : {"calibration", "calibration default 60", "calibration default model"})
        EXPECT_TRUE(parseControlLine(QString::fromLatin1(ok)).action) << ok;
    // "inf" has its own row because common number parsers accept it, so being a number is not
    // enough for a default.
    for (const char* bad : {"calibration 60", "calibration default", "calibration default x",
                            "calibration default inf"})
        EXPECT_FALSE(parseControlLine(QString::fromLatin1(bad)).error.isEmpty()) << bad;
}

}  // namespace
}  // namespace korvex
