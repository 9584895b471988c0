// The System Controls' send routine, target naming, factory reset and the stand-in target's
// whole-target commands, over a real loopback link.
#include <gtest/gtest.h>

#include <QTcpSocket>

#include "core/settings/settings_service.h"
#include "core/settings/station_codes.h"
#include "device/link_test_support.h"
#include "device/peer_check.h"
#include "device_controls/system_controls.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "target_emulator/target_emulator.h"

namespace korvex::device_controls {
namespace {

using emulator::TargetEmulator;
using test::waitUntil;

class SystemControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so parallel runs do not collide; connectLink()
        // asks emu for the number it got.
        ASSERT_TRUE(emu.listen(0)) << emu.errorString().toStdString();
        emu.setMarkerProvider([this](const QString&) {
            return QString::fromStdString(
                peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
        t = std::make_unique<test::RecordedLink>();
        SystemControls::Hooks hooks;
        hooks.log = [this](const std::string& line) { log.push_back(line); };
        // Needs the link and hooks.log to exist already: the link is dereferenced here, and a log
        // hook assigned later would be passed on empty.
        hooks.send = SystemControls::sendThroughLink(*t->link, hooks.log);
        hooks.isConnected = [this] { return t->link->isConnected(); };
        // The brightness hooks read the fields when they are called, so a test can change a value
        // between a command and its delayed step.
        hooks.playerLedBrightness = [this] { return playerBrightness; };
        hooks.storedLedBrightness = [this] { return storedBrightness; };
        hooks.closeApplication = [this] { ++closes; };
        hooks.factoryResetGuard = [this] { return settings.getFactoryResetGuard(); };
        controls = std::make_unique<SystemControls>(hooks);
    }

    // A failed ASSERT in here leaves this helper and not the calling test, which then goes on with
    // a link that is not ready.
    void connectLink() {
        // The start value tells "no answer yet" apart from the two real outcomes: an empty
        // optional for success and a text for an error.
        std::optional<std::string> error = "pending";
        t->link->connect("127.0.0.1", emu.port(), TargetType::airRifle, EventType::airRifle10m,
                         [&](const std::optional<std::string>& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return error != std::optional<std::string>("pending"); }));
        ASSERT_FALSE(error) << *error;
        // The device info arrives after the connect callback. Waiting for it before the lists are
        // cleared keeps traffic from the connection phase out of the test's own commands.
        ASSERT_TRUE(waitUntil([&] { return t->link->deviceInfo().has_value(); }));
        emu.clearCommands();
        log.clear();
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const QByteArray& b : emu.commandBytes())
            out.push_back(b.toStdString());
        return out;
    }
    // Waits for at least n commands, not exactly n. A test that must rule out extra ones compares
    // the whole list afterwards.
    bool waitForCommands(std::size_t n) {
        return waitUntil([&] { return commands().size() >= n; });
    }

    // Stays above settings, whose initializer takes its path from this folder; members are built
    // in the order they are declared.
    test::TempFolder dir;
    SettingsService settings{QString::fromStdString(dir.path("prefs.ini")), nullptr};
    TargetEmulator emu;
    std::unique_ptr<test::RecordedLink> t;
    std::unique_ptr<SystemControls> controls;
    std::vector<std::string> log;
    // Empty means there is no player, and likewise no stored value below; restoreBrightness() then
    // moves on to its next source.
    std::optional<int> playerBrightness;
    std::optional<int> storedBrightness;
    int closes = 0;
};

// The value stays an integer, so it is written without quotes: map("BYE", 0) becomes {"BYE":0}.
Json map(const char* key, int value) {
    Json m = Json::object();
    m[key] = value;
    return m;
}

TEST_F(SystemControlsTest, EveryButtonSendsItsBytesAndLogsInOrder) {
    connectLink();
    for (const SystemCommand& c : systemCommands()) {
        // These three would disturb the loop: BYE and RESET make the target drop the connection
        // the following commands need, and TEST 14 schedules a brightness restore, which the check
        // after the loop expects not to be pending.
        if (c.key == "BYE" || c.key == "RESET" || (c.key == "TEST" && c.value == 14))
            continue;  // checked on their own below
        log.clear();
        emu.clearCommands();
        ASSERT_TRUE(controls->sendCommand(c.label, map(c.key.c_str(), c.value), true, c.shutdown));
        ASSERT_TRUE(waitForCommands(1));
        // Put together by hand so that the comparison covers the exact bytes, including the
        // absence of spaces, and not just an equal JSON value.
        const std::string text = "{\"" + c.key + "\":" + std::to_string(c.value) + "}";
        EXPECT_EQ(commands().front(), text);
        EXPECT_EQ(log, (std::vector<std::string>{"Sent test command: " + text,
                                                 "Sent command: " + c.label.toStdString()}));
    }
    EXPECT_FALSE(controls->isLedRestorePending());
    EXPECT_FALSE(controls->isExitPending());
}

TEST_F(SystemControlsTest, ShutdownClosesTheWindowAfterTheDelayAndTheTargetGoesAway) {
    connectLink();
    ASSERT_TRUE(controls->sendCommand("Shutdown Machine", map("BYE", 0), true, true));
    // Read straight after the call without waiting, so all three lines have to be written before
    // sendCommand() returns.
    EXPECT_EQ(log, (std::vector<std::string>{
                       R"(Sent test command: {"BYE":0})", "Sent command: Shutdown Machine",
                       "Device shutdown initiated - App will exit in 1500ms"}));
    EXPECT_TRUE(controls->isExitPending());
    // The exit is scheduled but has not run: the window must stay open until the delay is over.
    EXPECT_EQ(closes, 0);
    controls->onExit();
    EXPECT_EQ(closes, 1);
    // The stand-in target switched itself off: the link drops, new connections are refused.
    ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 0; }));
    EXPECT_FALSE(emu.isAccepting());
    // Comparing the whole list also shows that the exit step sent nothing after BYE.
    EXPECT_EQ(commands(), std::vector<std::string>{R"({"BYE":0})"});
}

TEST_F(SystemControlsTest, RefusedSendsReportNothingAsSentAndScheduleNothing) {
    // Built disconnected, or built connected with the link down since: the same refusal.
    for (bool panelConnected : {false, true}) {
        log.clear();
        // The link is never connected in this test. In the first round the panel's flag already
        // says so; in the second the flag claims a connection and the isConnected hook has to
        // cause the refusal.
        EXPECT_FALSE(
            controls->sendCommand("Shutdown Machine", map("BYE", 0), panelConnected, true));
        EXPECT_FALSE(controls->sendCommand("Test LED", map("TEST", 14), panelConnected));
        EXPECT_FALSE(controls->sendNameId(7, panelConnected));
        EXPECT_FALSE(controls->sendFactoryReset(panelConnected));
        for (const std::string& line : log)
            EXPECT_EQ(line.find("Sent command"), std::string::npos) << line;
        // One line per refused send: four calls in a round give four, as the log is emptied when
        // the round starts.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Please connect to ZAD first"), 4);
        EXPECT_FALSE(controls->isExitPending());
        EXPECT_FALSE(controls->isLedRestorePending());
    }
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(commands().empty());
}

TEST_F(SystemControlsTest, LedTestRestoresThePlayersBrightness) {
    connectLink();
    playerBrightness = 40;
    // Differs from the player's 40 so that a mix-up of the two sources would show in the message.
    storedBrightness = 60;
    ASSERT_TRUE(controls->sendCommand("Test LED", map("TEST", 14), true));
    // The announced figure is the one valid at the start, 40, even though the restore may later
    // send another.
    EXPECT_EQ(log.back(), "LED test initiated - will restore to 40% brightness after completion");
    EXPECT_TRUE(controls->isLedRestorePending());
    playerBrightness = 90;  // chosen during the test: the restore reads it when it runs
    controls->onLedRestore();
    ASSERT_TRUE(waitForCommands(2));
    EXPECT_EQ(commands(), (std::vector<std::string>{R"({"TEST":14})", R"({"LED_BRIGHT":90})"}));
    EXPECT_EQ(log.back(), ">> LED test completed - brightness restored to 90%");

    // Without a player the stored value, else 75.
    playerBrightness.reset();
    // With the player gone the stored 60 counts; once that is empty too, the fixed 75 remains.
    EXPECT_EQ(controls->restoreBrightness(), 60);
    storedBrightness.reset();
    EXPECT_EQ(controls->restoreBrightness(), 75);
}

TEST_F(SystemControlsTest, LedRestoreWithTheLinkDownSendsNothing) {
    connectLink();
    ASSERT_TRUE(controls->sendCommand("Test LED", map("TEST", 14), true));
    // The command has to arrive before the link is cut, otherwise it could be lost with the
    // connection and the final comparison would fail.
    ASSERT_TRUE(waitForCommands(1));
    t->link->disconnect();
    log.clear();
    // The restore was scheduled while connected, so it has to check the link again when it runs.
    controls->onLedRestore();
    EXPECT_EQ(log, std::vector<std::string>{
                       ">> LED test: brightness not restored - target not connected"});
    EXPECT_EQ(commands(), std::vector<std::string>{R"({"TEST":14})"});
}

TEST_F(SystemControlsTest, NamingAndFactoryReset) {
    connectLink();
    // Both ends of the accepted range and one value between them: 0 gives the default name, 7
    // shows the padding to two digits, 30 is the highest. 31 is refused below.
    for (int id : {0, 7, 30}) {
        log.clear();
        emu.clearCommands();
        ASSERT_TRUE(controls->sendNameId(id, true));
        ASSERT_TRUE(waitForCommands(1));
        EXPECT_EQ(commands().front(), "{\"NAME_ID\":" + std::to_string(id) + "}");
        EXPECT_EQ(log.front(), "Sending NAME_ID command with value: " + std::to_string(id));
        EXPECT_EQ(log.back(), "Sent command: Set Target Name");
        // The recorded bytes alone do not show that the target has applied the name, so its own
        // state is waited for.
        ASSERT_TRUE(waitUntil([&] { return emu.targetName() == targetNameFor(id); }));
    }
    EXPECT_FALSE(controls->sendNameId(31, true));
    EXPECT_EQ(targetNameFor(7), "LANE07");
    EXPECT_EQ(nameChoiceLabel(0), "0 - KORVEX (Default)");
    EXPECT_EQ(nameChoiceLabel(30), "30 - LANE30");

    // The factory reset carries the guard setting; the target takes it as a reset.
    ASSERT_TRUE(controls->sendNameId(7, true));
    ASSERT_TRUE(controls->sendCommand("LED", map("LED_BRIGHT", 33), true));
    // Waiting until the setting has landed keeps these two commands from turning up after
    // clearCommands() and being taken for the reset.
    ASSERT_TRUE(waitUntil([&] { return emu.settings().contains("LED_BRIGHT"); }));
    ASSERT_TRUE(settings.setFactoryResetGuard(1234));
    // Both sides need the same value: the panel sends the one from the settings, and the target
    // resets on its own guard value, keeping a different INIT as an ordinary setting.
    emu.setFactoryResetGuard(1234);
    emu.clearCommands();
    log.clear();
    ASSERT_TRUE(controls->sendFactoryReset(true));
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(commands().front(), R"({"INIT":1234})");
    EXPECT_EQ(log.back(), "Sent command: Factory Reset");
    ASSERT_TRUE(waitUntil([&] { return emu.targetName() == "KORVEX"; }));
    EXPECT_TRUE(emu.settings().empty());
}

TEST(FactoryResetGuardTest, DefaultSettingAndUnreadableValues) {
    test::TempFolder dir;
    SettingsService settings(QString::fromStdString(dir.path("prefs.ini")), nullptr);
    EXPECT_EQ(settings.getFactoryResetGuard(), station_codes::kDefaultFactoryResetGuard);
    // A refused value must leave the stored one untouched, as the read after both attempts shows.
    // Five digits are too many and 999 is too small, while 7001 is accepted.
    EXPECT_FALSE(settings.setFactoryResetGuard(99999));
    EXPECT_FALSE(settings.setFactoryResetGuard(999));
    EXPECT_EQ(settings.getFactoryResetGuard(), station_codes::kDefaultFactoryResetGuard);
    EXPECT_TRUE(settings.setFactoryResetGuard(7001));
    EXPECT_EQ(settings.getFactoryResetGuard(), 7001);
}

TEST(StationPasswordsTest, ExactMatchChangedSettingAndNothingInTheLog) {
    // Created before the settings so that whatever they log from their construction on is
    // captured.
    test::LogCapture logs;
    test::TempFolder dir;
    const QString ini = QString::fromStdString(dir.path("prefs.ini"));
    SettingsService settings(ini, nullptr);
    // Pairs the check and the setter of one password, so both passwords go through the same steps.
    struct Gate {
        std::function<bool(const std::string&)> check;
        std::function<bool(const std::string&)> set;
        std::string defaultValue;
    };
    const Gate gates[] = {
        {[&](const std::string& e) { return settings.checkConsolePassword(e); },
         [&](const std::string& p) { return settings.setConsolePassword(p); }, "TW583"},
        {[&](const std::string& e) { return settings.checkAdminPassword(e); },
         [&](const std::string& p) { return settings.setAdminPassword(p); }, "setup98761"},
    };
    for (const Gate& g : gates) {
        EXPECT_TRUE(g.check(g.defaultValue));
        // A space after, a space before, nothing at all and a missing first character: the entry
        // is neither trimmed nor matched in part.
        for (const std::string& wrong : {g.defaultValue + " ", " " + g.defaultValue,
                                         std::string(""), g.defaultValue.substr(1)})
            EXPECT_FALSE(g.check(wrong)) << "'" << wrong << "'";
        std::string upper = g.defaultValue;
        // The cast to unsigned char matters because std::toupper is undefined for negative values,
        // which a plain char may hold.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A default without lower-case letters equals its upper-case copy, and expecting a refusal
        // would then be wrong.
        if (upper != g.defaultValue) {
            EXPECT_FALSE(g.check(upper));
        }

        ASSERT_TRUE(g.set("Range-Officer 7"));
        EXPECT_TRUE(g.check("Range-Officer 7"));
        // A new password replaces the default instead of being accepted next to it.
        EXPECT_FALSE(g.check(g.defaultValue));
        EXPECT_FALSE(g.check("Range-Officer 7 "));
    }
    // The store holds no password as text, and no log line carries one.
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains("Range-Officer"));
    EXPECT_EQ(logs.read().find("Range-Officer"), std::string::npos);
    EXPECT_EQ(logs.read().find("TW583"), std::string::npos);
}

// Uses plain sockets without the link, so the command list holds just what is written here. It is
// not cleared between connections, and the counts below run on over all three of them.
TEST(EmulatorWholeTargetCommands, ResetRebootAndPowerOff) {
    TargetEmulator emu;
    ASSERT_TRUE(emu.listen(0));
    // Returns before the connection is up, which is why each use waits for connectionCount() to
    // reach 1 before it writes.
    auto open = [&] {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, emu.port());
        return socket;
    };
    // RESET: the connection closes and the target accepts again.
    auto first = open();
    ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 1; }));
    first->write(R"({"RESET":0})");
    ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 0; }));
    EXPECT_TRUE(emu.isAccepting());

    // STA_REBOOT: closes; the network name stays.
    auto second = open();
    ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 1; }));
    // Three keys in one object count as one command, the second in the list.
    second->write(R"({"STA_SSID":"Club","STA_PWD":"pw","STA_REBOOT":1})");
    ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 0; }));
    EXPECT_EQ(emu.settings().value("STA_SSID", ""), "Club");

    // INIT with another value is kept as a setting, not a reset.
    auto third = open();
    ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 1; }));
    third->write(R"({"NAME_ID":5}{"INIT":1})");
    // Two objects in a single write are split into two commands: RESET, the STA map, NAME_ID and
    // INIT make four.
    ASSERT_TRUE(waitUntil([&] { return emu.commandBytes().size() == 4; }));
    EXPECT_EQ(emu.targetName(), "LANE05");
    EXPECT_EQ(emu.settings().value("INIT", 0), 1);
    // Matches the guard this emulator has when none was set, so it resets. The connection
    // survives, and BYE can follow on the same socket.
    third->write(R"({"INIT":4826})");
    ASSERT_TRUE(waitUntil([&] { return emu.targetName() == "KORVEX"; }));
    EXPECT_FALSE(emu.settings().contains("STA_SSID"));

    // BYE: closes and refuses until switched on again.
    third->write(R"({"BYE":0})");
    ASSERT_TRUE(waitUntil([&] { return emu.connectionCount() == 0; }));
    EXPECT_FALSE(emu.isAccepting());
    EXPECT_EQ(emu.commandBytes().back(), R"({"BYE":0})");
    // The four from before, the INIT that reset the target, and BYE.
    EXPECT_EQ(emu.commandBytes().size(), 6);
}

}  // namespace
}  // namespace korvex::device_controls
