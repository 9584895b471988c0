// The screen's connect, the handshake after it, the reaction to a lost link and the hooks run on
// each new identity, against the stand-in target on loopback.
#include <gtest/gtest.h>

#include "home_test_support.h"

namespace korvex {
namespace {

using test::drainEvents;
using test::waitUntil;

class HomeConnect : public ::testing::Test, public test::HomeConnectionFixture {};

TEST_F(HomeConnect, ConnectRunsTheHandshakeAndTheConnectActionOnlyDisconnects) {
    connectTo();
    const std::string where = "127.0.0.1:" + std::to_string(port());
    EXPECT_TRUE(screen.has("Connecting to target at " + where + "..."));
    EXPECT_TRUE(screen.has("Successfully connected to target system"));
    EXPECT_EQ(hc->lastConnectedHost(), "127.0.0.1");
    EXPECT_EQ(hc->lastConnectedPort(), port());
    EXPECT_EQ(screen.clockStarts, 1);
    // The scanner is told when a connect begins and when it is over. The pair must be complete, so
    // both marks are checked in order.
    EXPECT_EQ(scanner.handshakes, (std::vector<std::string>{"begin 127.0.0.1", "end"}));
    EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::nameFallback));
    EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::troubleshoot));
    ASSERT_EQ(savedDevices.saved.size(), 1u);
    EXPECT_EQ(savedDevices.saved[0], std::make_pair(std::string("127.0.0.1"), port()));

    // While connected, the connect action works as a disconnect. The count at the end shows that
    // it did not dial again afterwards.
    hc->connect();
    EXPECT_FALSE(hc->isConnected());
    EXPECT_FALSE(hc->link().isConnected());
    EXPECT_TRUE(screen.has("Disconnected from target system"));
    drainEvents();
    EXPECT_FALSE(hc->isConnecting());
    EXPECT_EQ(screen.count("Connecting to target at " + where + "..."), 1);
}

TEST_F(HomeConnect, EveryChangeOfTheLinkReachesTheScreenOnce) {
    make();
    connectTo();
    // Connected, then named and verified by the identity reply: each told, the last report
    // showing both.
    ASSERT_TRUE(waitUntil([&] {
        // The report list is checked for being empty first, because back() on an empty vector is
        // undefined.
        return !screen.linkReports.empty() && screen.linkReports.back().name == "KORVEX" &&
               screen.linkReports.back().verified;
    }));
    // The status the link publishes after connecting changes nothing shown: no further report.
    hc->link().onStatusDebounceElapsed();
    // The count is taken after the debounced status has been published, so any later growth would
    // be a report that repeats what is already shown.
    const std::size_t named = screen.linkReports.size();
    drainEvents();
    EXPECT_EQ(screen.linkReports.size(), named);

    // The target goes away: reported, and only as a link that is down.
    emu.setAccepting(false);
    emu.close();
    ASSERT_TRUE(waitUntil([&] { return !hc->isConnected(); }));
    drainEvents();
    // Without at least one new report the loop below would have nothing to check and would pass by
    // itself.
    ASSERT_GT(screen.linkReports.size(), named);
    for (std::size_t i = named; i < screen.linkReports.size(); ++i)
        EXPECT_FALSE(screen.linkReports[i].connected) << i;
}

TEST_F(HomeConnect, FailedConnectIsLoggedAndHandsOverToRecovery) {
    make();
    // Nobody answers at this address, so the connect fails. A failure is not a decision of the
    // user and sets no hold, which is why the recovery starts at once.
    hc->dropdownActions().connectTo(kDeadAddress, port());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(hc->isConnected());
    EXPECT_TRUE(screen.anyContains("Connection failed: "));
    EXPECT_TRUE(screen.has("Starting connection recovery..."));
    // Direct mode: the same address again after the step delay.
    EXPECT_TRUE(screen.has("Recovery: retrying direct AP (127.0.0.3:" + std::to_string(port()) +
                           ")..."));
    EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::recovery));
    // The end of the handshake is reported after a failure too; otherwise the scanner would go on
    // believing that a connect is under way.
    EXPECT_EQ(scanner.handshakes.back(), "end");
}

// The troubleshooting prompt depends only on the target naming itself, never on the station's
// own GET_NAME requests.
TEST_F(HomeConnect, TroubleshootingAppearsOnlyWhenTheTargetNeverNamedItself) {
    struct Case {
        const char* what;
        bool targetNamesItself;
        int dialogs;
    };
    for (const Case& c : {Case{"named", true, 0}, Case{"silent about its name", false, 1}}) {
        SCOPED_TRACE(c.what);
        emu.resetIdentity();
        // The target can name itself in two ways, by the answer to a name request and in its
        // identity reply. Both have to be silenced, since either one would count as a name.
        emu.setAnswer(emulator::Answer::Name, c.targetNamesItself);
        if (!c.targetNamesItself) emu.setIdentityField("NAME", std::nullopt);
        screen = {};
        emu.clearCommands();
        connectTo();
        hc->link().onNameRequest();  // the link's own 10 s request
        hc->onNameFallback();        // the screen's 15 s request
        // A target that is already named is not asked, so neither call sends anything. A silent
        // one is asked by the link and then by the screen, which makes two.
        const int requests = c.targetNamesItself ? 0 : 2;
        ASSERT_TRUE(waitUntil([&] { return commandCount(R"({"GET_NAME":0})") == requests; }));
        drainEvents();
        EXPECT_EQ(hc->responseSeen(), c.targetNamesItself);
        if (!c.targetNamesItself) {
            // The station's own requests were on the console with "NAME" in them.
            EXPECT_TRUE(std::any_of(screen.linkLines.begin(), screen.linkLines.end(),
                                    [](const std::string& l) {
                                        return l.find("GET_NAME") != std::string::npos;
                                    }));
        }
        EXPECT_EQ(screen.has("Requesting target name using fallback method"), !c.targetNamesItself);
        // Both rounds reach the check while connected, so the dialog depends on whether a name was
        // seen: none for the named target, one for the silent one.
        hc->onTroubleshootCheck();
        EXPECT_EQ(screen.troubleshooting, c.dialogs);
        hc.reset();
    }
}

TEST_F(HomeConnect, TroubleshootingCheckDoesNothingOnceDisconnected) {
    // The target is kept silent so that the check would open the dialog if the connection were
    // still up. The disconnect is then the reason that nothing appears.
    emu.setIdentityField("NAME", std::nullopt);
    emu.setAnswer(emulator::Answer::Name, false);
    connectTo();
    hc->disconnectByUser();
    hc->onTroubleshootCheck();
    hc->onNameFallback();
    EXPECT_EQ(screen.troubleshooting, 0);
    EXPECT_FALSE(screen.has("Requesting target name using fallback method"));
}

TEST_F(HomeConnect, LostLinkPausesTheClockOnceAndSavesOnlyARunningMatch) {
    for (bool alreadyPaused : {false, true}) {
        SCOPED_TRACE(alreadyPaused ? "paused" : "running");
        screen = {};
        connectTo();
        // The state of the clock is set after the connect, because connecting starts the clock.
        screen.clockPaused = alreadyPaused;
        screen.messages.clear();
        hc->disconnectByUser();
        EXPECT_TRUE(screen.clockPaused);
        // A running match is paused and saved once. With the clock already paused there is nothing
        // to stop, so there is no save and no line about the timer.
        EXPECT_EQ(screen.saves, alreadyPaused ? 0 : 1);
        const std::vector<std::string> expected =
            alreadyPaused ? std::vector<std::string>{"Disconnected from target system"}
                          : std::vector<std::string>{"Disconnected from target system",
                                                     "Timer paused due to connection loss"};
        EXPECT_EQ(screen.messages, expected);
        // The mark is cleared with the connection, so that the next one gets the settings again.
        EXPECT_FALSE(hc->settingsPushed());
        hc.reset();
    }
}

TEST_F(HomeConnect, HardwareSettingsArePushedOncePerConnectionAndReconfirmed) {
    struct Case {
        const char* what;
        HardwarePreferences prefs;
        std::vector<std::string> commands;
    };
    // Motor paper with eco set: it gives three separate commands, brightness 40, paper time 300
    // and eco 2. The default preferences give two, with paper time and both step values in one
    // command.
    HardwarePreferences v1;
    v1.useV2Paper = false;
    v1.paperTime = 300;
    v1.paperEco = 2;
    v1.ledBrightness = 40;
    const std::vector<Case> cases = {
        {"stepper paper, no eco", HardwarePreferences{},
         {R"({"LED_BRIGHT":75})", R"({"PAPER_TIME":0,"STEP_TIME":15,"STEP_COUNT":1})"}},
        {"motor paper with eco", v1,
         {R"({"LED_BRIGHT":40})", R"({"PAPER_TIME":300})", R"({"PAPER_ECO":2})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen = {};
        // The settings are in place before the connect, because the push follows the target's
        // identity reply without a call from the test.
        screen.hardware = c.prefs;
        emu.clearCommands();
        connectTo();
        ASSERT_TRUE(waitUntil([&] { return screen.has(">> Player settings synced to hardware"); }));
        // The log line tells that the station has sent everything; the emulator may receive it a
        // little later, so its own count is waited for as well.
        ASSERT_TRUE(waitUntil([&] { return settingsCommands().size() == c.commands.size(); }));
        EXPECT_EQ(settingsCommands(), c.commands);
        EXPECT_TRUE(hc->settingsPushed());
        EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::settingsReconfirm));

        // A second identity reply on the same connection: saved again, nothing pushed.
        const std::size_t savedBefore = savedDevices.saved.size();
        emu.send(emu.identityReply());
        // The extra save proves that the second reply has been handled, and just then does an
        // unchanged count of pushes mean anything.
        ASSERT_TRUE(waitUntil([&] { return savedDevices.saved.size() == savedBefore + 1; }));
        EXPECT_EQ(screen.count(">> Player settings synced to hardware"), 1);

        hc->onSettingsReconfirm();
        ASSERT_TRUE(
            waitUntil([&] { return screen.has(">> Player settings re-confirmed to hardware"); }));
        // The re-confirmation repeats the full list in the same order, so the target must have
        // received it twice, one after the other.
        std::vector<std::string> twice = c.commands;
        twice.insert(twice.end(), c.commands.begin(), c.commands.end());
        ASSERT_TRUE(waitUntil([&] { return settingsCommands().size() == twice.size(); }));
        EXPECT_EQ(settingsCommands(), twice);
        EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::settingsReconfirm));
        hc.reset();
    }
}

TEST_F(HomeConnect, NoPlayerMeansNoPush) {
    screen.hardware.reset();
    connectTo();
    // The push is also asked for directly. Without preferences it sends nothing and does not mark
    // the settings as pushed.
    hc->pushPlayerSettingsOnConnect();
    drainEvents();
    EXPECT_FALSE(hc->settingsPushed());
    EXPECT_EQ(commandCount(R"({"LED_BRIGHT":75})"), 0);
}

TEST_F(HomeConnect, ADisconnectDropsTheRestOfAPush) {
    connectTo();
    // The preferences are set after the connect, and the push is started by hand, so the test can
    // stop it in the pause after its first command.
    screen.hardware = HardwarePreferences{};
    hc->pushPlayerSettingsOnConnect();
    // The push has sent its first command and waits in its pause.
    ASSERT_TRUE(hc->isTimerActive(HomeConnection::Timer::settingsPushGap));
    hc->disconnectByUser();
    // The pause ends after the disconnect. The rest must be dropped quietly: it is not sent, no
    // error about a missing connection is logged and no re-confirmation is planned.
    hc->onSettingsPushGap();
    EXPECT_FALSE(screen.has(">> Player settings synced to hardware"));
    EXPECT_FALSE(screen.has("Cannot send settings: Not connected"));
    EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::settingsReconfirm));
}

TEST_F(HomeConnect, SavingTheDeviceMayFailWithoutHarm) {
    savedDevices.failing = true;
    screen.hardware = HardwarePreferences{};
    connectTo();
    // The push also follows the identity reply, so its completion shows that the failed save did
    // not stop the other work.
    ASSERT_TRUE(waitUntil([&] { return screen.has(">> Player settings synced to hardware"); }));
    EXPECT_TRUE(hc->isConnected());
}

TEST_F(HomeConnect, WrongDeviceChoiceDisconnectsAndStaysDown) {
    struct Case {
        const char* what;
        std::optional<WrongDeviceAction> answer;
        bool connectedAfter;
        bool warned;
    };
    // Closing the dialog without an answer keeps the connection. Both real answers end it, and
    // changing the event also warns the user that a new session is needed.
    for (const Case& c : {Case{"closed", std::nullopt, true, false},
                          Case{"disconnect", WrongDeviceAction::disconnect, false, false},
                          Case{"change event", WrongDeviceAction::changeEvent, false, true}}) {
        SCOPED_TRACE(c.what);
        screen = {};
        // The link knows no event (no player), so it does not refuse; the match's event is one
        // the 10 m target cannot run.
        screen.playerEvent.reset();
        screen.matchEvent = EventType::rapidFire25m;
        screen.wrongDeviceAnswer = [&c] { return c.answer; };
        connectTo();
        ASSERT_TRUE(waitUntil([&] { return !screen.wrongDeviceDialogs.empty(); }));
        drainEvents();
        EXPECT_EQ(screen.wrongDeviceDialogs[0].second, EventType::rapidFire25m);
        EXPECT_EQ(hc->isConnected(), c.connectedAfter);
        EXPECT_EQ(!screen.warnings.empty(), c.warned);
        if (c.warned) {
            EXPECT_EQ(screen.warnings[0],
                      "Please start a new session with a compatible event for this target.");
        }
        // Both answers that end the connection are decisions of the user, so the recovery handler
        // must do nothing even when it is called directly.
        if (!c.connectedAfter) {
            hc->onRecoveryAfterDisconnect();
            EXPECT_FALSE(screen.has("Starting connection recovery..."));
        }
        hc.reset();
    }
}

TEST_F(HomeConnect, ModeChangeMovesAForeignHostToTheAccessPoint) {
    struct Case {
        const char* host;
        int port;
        const char* expectedHost;
        int expectedPort;  // 0: the fixture's default port
    };
    const int kept = closedPort();
    for (const Case& c : {Case{"10.1.2.3", 2000, "127.0.0.2", 0},
                          Case{"127.0.0.9", kept, "127.0.0.9", kept}}) {
        SCOPED_TRACE(c.host);
        {
            SettingsService s = settings();
            s.saveConnectionSettings(c.host, c.port);
            s.setConnectionMode(NetworkMode::range);
        }
        screen = {};
        make();
        hc->loadConnectionSettings();
        // The change below has an effect only when the mode really differs, so the starting mode
        // is made certain first.
        ASSERT_EQ(hc->networkMode(), NetworkMode::range);
        // The range run that follows the change is not under test: no scan may find anything.
        hc->updateConnectionMode(NetworkMode::direct);
        EXPECT_EQ(hc->host(), c.expectedHost);
        EXPECT_EQ(hc->port(), c.expectedPort ? c.expectedPort : port());
        EXPECT_TRUE(screen.has("Connection mode: DIRECT — Direct WiFi Connection"));
        EXPECT_EQ(settings().getConnectionMode(), NetworkMode::direct);

        // Setting the mode that is already active must do nothing at all, which shows in the
        // number of log lines staying the same.
        const std::size_t lines = screen.messages.size();
        hc->updateConnectionMode(NetworkMode::direct);
        EXPECT_EQ(screen.messages.size(), lines);
        hc.reset();
    }
}

TEST_F(HomeConnect, NewAddressWhileConnectedDisconnectsThenAutoConnects) {
    connectTo();
    screen.messages.clear();
    hc->updateConnectionSettings("127.0.0.1", port());
    // The order matters: the new settings are announced, the old link is dropped, then
    // auto-connect dials. This holds even though the address given is the one already in use.
    const auto order = screen.linesStartingWith({"Connection settings", "Disconnected", "Direct"});
    EXPECT_TRUE(hc->isConnecting());
    // Stops the test if a line is missing, because the checks below read all three by index.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "Connection settings updated to 127.0.0.1:" + std::to_string(port()));
    EXPECT_EQ(order[1], "Disconnected from target system");
    EXPECT_EQ(order[2], "Direct (AP) mode — connecting to 127.0.0.1:" + std::to_string(port()) +
                            " (no scan)");
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(settings().getIpAddress(), "127.0.0.1");
    EXPECT_EQ(settings().getPort(), port());
}

TEST_F(HomeConnect, StartLoadsTheSettingsAndConnects) {
    {
        SettingsService s = settings();
        s.saveConnectionSettings("127.0.0.1", port());
        // The brightness is saved together with the address to show that start() loads it as well;
        // 42 differs from the 75 of the default preferences.
        s.saveLedBrightness(42);
    }
    make();
    hc->start();
    EXPECT_EQ(hc->ledBrightness(), 42);
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(scanner.scans, 0);
}

}  // namespace
}  // namespace korvex
